// The writing of the show model as a family's dialect text, in the pieces
// both families' writers put together: values, entries and lists of
// entries, a cue's head lines, its levels and spot values outside and in
// its parts, library entries, and the spot tables of the device file. Each
// piece takes the dialect's form (openers, widths, entries to a line) as a
// parameter; the order of the pieces stays with the family.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "show/dialect_text.h"
#include "show/show.h"
#include "show/show_values.h"

namespace ustconv::show::dialect {

// Tenths as "[minutes:]seconds.tenth" ("1:30.0"), the seconds after the
// minutes padded with zeros to `seconds_width` digits.
void AppendTime(std::string& out, Tenths tenths, int seconds_width = 0);

// `opener`, `text` and `after`, when there is a text (a label, the play text).
void AppendTextLine(std::string& out, std::string_view opener, std::string_view text, std::string_view after);
// A count of the header: `name` (the SET line up to its value) and `value`.
void AppendCountLine(std::string& out, std::string_view name, unsigned value);

// How a dialect writes one entry of a list: between `before` and `after`,
// its numbers joined by their marks ("1<1", "0001<0001@100", "001=001<101/1"),
// each padded with zeros to its width (0: as it is).
struct EntryForm {
  std::string_view before;
  std::array<int, 4> widths{};
  std::string_view after;
};

// first<second
void AppendPairEntry(std::string& out, unsigned first, unsigned second, const EntryForm& form);

// A list of entries as a dialect writes it: `per_line` entries after each
// `opener`.
struct ListForm {
  std::string_view opener;
  int per_line = 1;
  EntryForm entry;
};

// first<second entries.
void AppendPairs(std::string& out, const std::vector<NumberPair>& pairs, const ListForm& form);
// channel<dimmer@level entries; channel<dimmer only without `levels`.
void AppendPatch(std::string& out, const std::vector<PatchEntry>& patch, const ListForm& form, bool levels = true);
// spot=device<dimmer/line entries.
void AppendSpotPatch(std::string& out, const std::vector<SpotPatchEntry>& spots, const ListForm& form);

// The device definitions, each as `append_device` writes it, then after a
// line break the spot patch and a line break.
template <typename AppendDevice>
void AppendDevices(std::string& out, const Show& show, const ListForm& spot_patch_form, AppendDevice&& append_device) {
  for (const Device& device : show.devices) append_device(device);
  out += '\n';
  AppendSpotPatch(out, show.spot_patch, spot_patch_form);
  out += '\n';
}

// A part's times: `opener`, its time, `separator` and its delay.
void AppendPartTimes(std::string& out, std::string_view opener, const Timing& timing, std::string_view separator);

// The lines of a cue's head: its label, then each of the other lines in
// the dialect's order, each after its opener and ended by a line break.
enum class CueHeadField { kUp, kDown, kDelay, kLoop, kLink };
struct CueHeadForm {
  std::string_view label_opener;
  std::array<std::pair<CueHeadField, std::string_view>, 5> lines;
  // Writes the up and down times; null: AppendTime, as the delay.
  void (*append_fade_time)(std::string& out, Tenths tenths) = nullptr;
};
void AppendCueHead(std::string& out, const Cue& cue, const CueHeadForm& form);

// What of a cue fades in its parts: the channels and scrollers of all its
// parts (sorted) and, per spot, the part of each value (empty when the cue
// has no parts).
struct CueParts {
  std::vector<unsigned> channels;
  std::vector<unsigned> scrollers;
  std::vector<std::vector<unsigned>> value_parts;
};
// Fills `parts` for `cue`, reusing its room.
void FindCueParts(const Cue& cue, CueParts& parts);

// How a dialect writes a spot's values: the spot's opener (`opener`, the
// spot number padded to `number_width`, then `after_number`) before every
// `per_line` values; its palette references on a line of their own, the
// opener then ending in `after_number_of_palettes`.
struct SpotForm {
  std::string_view opener;
  int number_width = 0;
  std::string_view after_number;
  std::string_view after_number_of_palettes;
  int per_line = 1;
  EntryForm value;  // attribute@level
  bool writes_zeros = false;  // values at 0 are written too
};

// How a dialect writes a cue's values.
struct CueValuesForm {
  ListForm channels;
  ListForm scrollers;
  SpotForm spots;
};

// The values of `cue` that fade in `part` (null: outside parts), `parts`
// found for it: channels and scrollers (not those at 0), then the spot
// values with their palette references, in the order of each spot's device
// (`devices`). In a part, `lead` (its PART line) goes out before the
// part's first channel or scroller, even one at 0, which is not written,
// and again before its first line of spot values.
void AppendCueValues(std::string& out, const Cue& cue, const CueParts& parts, const Part* part,
                     const SpotDevices& devices, const CueValuesForm& form, std::string_view lead = {});

// A library entry: `before`, the keyword of its kind and its number, its
// label on a TEXT line, then the values of its spots (no palettes).
void AppendLibraryEntry(std::string& out, const LibraryEntry& entry, std::string_view before,
                        const SpotDevices& devices, const SpotForm& form);

// The spot tables of a device file: every spot without a device
// (`no_device`), then for each spot of the patch from 1 to `spots` (at most
// the tables' size) the record of its device (`no_device` for a type
// without one) and its patch word (its dimmer in the low 12 bits, its line
// less one in the top four).
void FillSpotTables(const std::vector<SpotPatchEntry>& spot_patch,
                    const std::map<unsigned, std::size_t>& record_of_type, std::size_t spots, std::uint8_t no_device,
                    std::span<std::uint8_t> devices, std::span<std::uint16_t> words);

}  // namespace ustconv::show::dialect

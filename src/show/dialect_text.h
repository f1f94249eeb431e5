// What the two families' dialect readers and writers of the show model share:
// the reading of a dialect text into the model (its lines split as the
// imports split them: tokens between the separators, the keyword cut to 10
// characters and upper-cased), the written text and the show its family's
// export should give back of it, and what both writers leave out alike.
// The pieces the writers put together are in dialect_writing.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "show/show.h"

namespace ustconv::show::dialect {

// A plain decimal number; nothing for anything else.
std::optional<unsigned> Number(std::string_view token);
// A percentage, or H and the hexadecimal byte.
std::optional<Level> ReadLevel(std::string_view token);

// Collects what a writer leaves out, each phrase once, in the order found.
class NotCarried {
 public:
  void Add(std::string phrase);
  std::vector<std::string> Take() { return std::move(phrases_); }

 private:
  std::vector<std::string> phrases_;
};

// A show written as a family's dialect text for that family's import.
struct WrittenText {
  std::string text;                      // lines ended by "\n"
  std::vector<std::string> not_carried;  // what the family's show cannot hold, one phrase each
  // The device file (.MIX) of the show the import makes of the text, which
  // the import does not write.
  std::vector<std::uint8_t> device_file;
  // The show the family's export should show of the imported text: the
  // show written, less what the import does not keep (all named in
  // not_carried) and with what the family's text shows otherwise (16-bit
  // values, device numbering, patch levels) as it shows it.
  Show expected;
};

// The parts of the expected show that both families share: every spot of a
// show without a spot patch shows with no device (255), dimmer 0 and line
// 1, as the device file written for it has them; spot values whose spot
// lost them all lose their palettes too; parts lose the members the cue no
// longer sets.
void ExpectNoSpotPatch(Show& show);
void DropLostPartMembers(Cue& cue);
// Neither family's import keeps a dimmer's level in the patch: the export
// shows 100. Other levels are named.
void ExpectFullPatchLevels(Show& show, NotCarried& not_carried);
void DropEmptySpots(Show& show);

// How a family's dialect differs where the reader has to know.
struct Dialect {
  std::string_view family;  // "Quill", "R8"
  // $PATCHSCRL entries are scroller, dimmer and level (else scroller, dimmer).
  bool scroller_patch_has_levels = false;
};

// The show a dialect text holds, as written: the header counts, patch,
// devices, cue lists with their cues and parts (a part's values belong to
// the last PART line; $$PTIME lines give the times of that part, or of the
// next one when it has them already), library entries and play text; spot
// values and part members in rising number order, as the model has them.
// Lines the dialect does not have are passed over; nothing after ENDDATA is
// read.
Show ReadText(std::string_view text, const Dialect& dialect);

// The device of each spot, for the order in which a text writes a spot's
// values: the order of its device's slots (sections), values of attributes
// the device does not name first.
class SpotDevices {
 public:
  explicit SpotDevices(const Show& show);
  // The indices of the spot's attribute values in the order of the text.
  std::vector<std::size_t> TextOrder(const SpotValues& spot) const;

 private:
  std::map<unsigned, const Device*> device_of_spot_;
};

// The device type of each spot the spot patch names.
std::map<unsigned, unsigned> DeviceTypeOfSpots(const Show& show);

// For the phrases of what is not carried: "3, 4, 7"; the noun and a blank,
// with an s for more than one ("spots ").
std::string ListOf(const std::set<unsigned>& numbers);
std::string Plural(std::string_view noun, std::size_t count);

// Names the values a writer left out: those of whole spots, "the values of
// spots 3, 4 (why)", then by spot those of single attributes, "attributes
// 5, 6 of spot 3 (not in its device definition)" (`noun`: what the family
// calls an attribute).
void NameSpotValuesLeftOut(NotCarried& not_carried, const std::set<unsigned>& spots, std::string_view why,
                           const std::map<unsigned, std::set<unsigned>>& attributes_by_spot,
                           std::string_view noun = "attribute");

}  // namespace ustconv::show::dialect

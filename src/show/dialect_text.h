// What the two families' dialect readers and writers of the show model share:
// the lines of a text as the imports split them (tokens between the
// separators, the keyword cut to 10 characters and upper-cased), the values
// of the text read into the model (levels, tenths, numbers) and written back.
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

// One line of text: the raw line (without its line end), its tokens as
// written (not cut, case kept) and its keyword as the imports compare it.
struct Line {
  std::string_view raw;
  std::vector<std::string_view> tokens;
  std::string keyword;  // token 0, at most 10 characters, upper case; empty for a blank line

  std::string_view token(std::size_t index) const { return index < tokens.size() ? tokens[index] : std::string_view(); }
  // The raw line after its first word and the separators after it.
  std::string_view rest() const;
};

// Splits one raw line.
void Split(std::string_view raw, Line& line);

// Calls `take(line)` for each line of a text-mode text (a line ends at LF,
// CR or NUL), until it returns false. One Line is reused for all lines.
template <typename Take>
void ForEachLine(std::string_view text, Take&& take) {
  Line line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r' && text[end] != '\0') ++end;
    Split(text.substr(start, end - start), line);
    if (!take(static_cast<const Line&>(line))) return;
    start = end + 1;
  }
}

std::string Upper(std::string_view text);

// A plain decimal number; nothing for anything else.
std::optional<unsigned> Number(std::string_view token);
// Hexadecimal digits (either case) after an optional H; nothing for anything else.
std::optional<unsigned> HexNumber(std::string_view token);
// A percentage, or H and the hexadecimal byte.
std::optional<Level> ReadLevel(std::string_view token);
// [[h:]m:]s[.t] in tenths of a second; nothing when the text is no time.
std::optional<Tenths> ReadTenths(std::string_view token);

// Writing: tenths as "[minutes:]seconds.tenth" ("1:30.0") and as a
// one-decimal number of seconds ("90.0").
void AppendTime(std::string& out, Tenths tenths);
void AppendOneDecimal(std::string& out, Tenths tenths);
// `value` in decimal padded with zeros to `width` digits.
void AppendPadded(std::string& out, unsigned value, int width);
void AppendHex(std::string& out, unsigned value);
// A level as a percentage padded to `width` digits, or as H and the byte.
void AppendLevel(std::string& out, Level level, int width);

// The index of the spot `number` in `spots` (rising spot order), added at
// its place when missing.
SpotValues& SpotIn(std::vector<SpotValues>& spots, unsigned number);
// Sets channel or scroller `number` of a rising list to `level`.
void SetLevelIn(std::vector<NumberedLevel>& levels, unsigned number, Level level);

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
  // The most entries a $DEVICEDEF line holds before the next line of the
  // same type goes on with the device (0: any line of its type goes on).
  std::size_t device_entries_per_line = 0;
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

// The part (0: outside parts) of each attribute value of a cue's spot, whose
// values are in the order of the text: part 0 first, then the parts in
// rising order.
std::vector<unsigned> PartsOfValues(const Cue& cue, const SpotValues& spot);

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

// The patch word of a spot: its dimmer in the low 12 bits, its line less
// one in the top four.
std::uint16_t SpotPatchWord(const SpotPatchEntry& spot);

// For the phrases of what is not carried: "3, 4, 7"; the noun and a blank,
// with an s for more than one ("spots ").
std::string ListOf(const std::set<unsigned>& numbers);
std::string Plural(std::string_view noun, std::size_t count);


}  // namespace ustconv::show::dialect

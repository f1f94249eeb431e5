/*
 * Reads a show text into the Show model and holds the helpers that prepare a Show for writing in a
 * dialect. ReadText runs one TextReading, which splits the text into lines and tokens, picks a
 * handler by keyword and files the values under the cue, part or library entry opened last, so the
 * order of the lines matters. The functions after it work on a finished Show: they look up
 * devices, fill in or drop values, and word what is not carried over. Their searches rely on the
 * rising order of numbers that reading sets up.
 */
#include "show/dialect_text.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

#include "core/ascii_case.h"
#include "show/show_values.h"
#include "showtext/keywords.h"
#include "showtext/scanner.h"

namespace ustconv::show::dialect {

namespace {


// The value 0 to 15 of one hexadecimal digit: 'f' and 'F' both give 15, 'G' gives nothing.
std::optional<unsigned> DigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  const char upper = UpperCaseOf(c);
  if (upper >= 'A' && upper <= 'F') return static_cast<unsigned>(upper - 'A' + 10);
  return std::nullopt;
}

// One line of text: the raw line (without its line end), its tokens as
// written (not cut, case kept) and its keyword as the imports compare it.
struct Line {
  // This and the tokens are views into the text being read, so they hold only as long as that
  // text; what the show keeps is copied into strings.
  std::string_view raw;
  std::vector<std::string_view> tokens;
  std::string keyword;  // token 0, at most 10 characters, upper case; empty for a blank line

  // An index past the end gives an empty view, which the number and time readers refuse like any
  // unreadable token, so handlers need no bounds check for a missing value.
  std::string_view token(std::size_t index) const { return index < tokens.size() ? tokens[index] : std::string_view(); }
  // The raw line after its first word and the separators after it.
  std::string_view rest() const { return TextAfterFirstWord(raw, true); }
};

// The scanner's separators, looked up by byte.
const std::array<bool, 256> kSeparators = [] {
  // The scanner's own test is asked once for each byte value, so Split separates words exactly as
  // the scanner does at the cost of a table lookup.
  std::array<bool, 256> separators{};
  for (std::size_t c = 0; c < separators.size(); ++c) separators[c] = IsTokenSeparator(static_cast<char>(c));
  return separators;
}();

// Without the cast, bytes from 0x80 up would be negative indexes where char is signed.
bool Separates(char c) { return kSeparators[static_cast<unsigned char>(c)]; }

// Refills the line instead of making a new one, so the token vector keeps its storage from line to
// line. Everything from the previous line has to be cleared here.
void Split(std::string_view raw, Line& line) {
  line.raw = raw;
  line.tokens.clear();
  std::size_t i = 0;
  while (i < raw.size()) {
    while (i < raw.size() && Separates(raw[i])) ++i;
    const std::size_t start = i;
    while (i < raw.size() && !Separates(raw[i])) ++i;
    // Separators at the end of a line lead here with an empty stretch, which is not a token.
    if (i > start) line.tokens.push_back(raw.substr(start, i - start));
  }
  line.keyword.clear();
  if (!line.tokens.empty()) {
    // Only the keyword is cut; token 0 itself stays whole.
    const std::string_view first = line.tokens[0].substr(0, kMaxTokenLength);
    for (char c : first) line.keyword += UpperCaseOf(c);
  }
}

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
    // Steps over one line end character, so CR LF yields an extra blank line, which Take passes
    // over. After the last line this lands past the end and the loop stops.
    start = end + 1;
  }
}


// Hexadecimal digits (either case) after an optional H; nothing for anything else.
std::optional<unsigned> HexNumber(std::string_view token) {
  if (!token.empty() && UpperCaseOf(token[0]) == 'H') token.remove_prefix(1);
  // A lone H is empty by now and refused. Seven digits at most keep the value within 28 bits, so
  // the sum below cannot overflow.
  if (token.empty() || token.size() > 7) return std::nullopt;
  unsigned value = 0;
  for (char c : token) {
    const std::optional<unsigned> digit = DigitValue(c);
    if (!digit) return std::nullopt;
    value = value * 16 + *digit;
  }
  return value;
}

// [[h:]m:]s[.t] in tenths of a second; nothing when the text is no time.
std::optional<Tenths> ReadTenths(std::string_view token) {
  if (token.empty()) return std::nullopt;
  const std::size_t point = token.find('.');
  std::string_view clock = token.substr(0, point);
  unsigned tenth = 0;
  if (point != std::string_view::npos) {
    const std::string_view decimals = token.substr(point + 1);
    // A point needs exactly one digit after it: "5.", "5.25" and "5.x" are no times.
    if (decimals.size() != 1 || decimals[0] < '0' || decimals[0] > '9') return std::nullopt;
    tenth = static_cast<unsigned>(decimals[0] - '0');
  }
  // Each further field multiplies the sum by 60: "1:40.0" gives 1, then 1 * 60 + 40 = 100 seconds,
  // and so 1000 tenths. Fields may exceed 59, so "90" is 900 tenths.
  unsigned long long seconds = 0;
  int fields = 0;
  while (true) {
    const std::size_t colon = clock.find(':');
    const std::optional<unsigned> field = Number(clock.substr(0, colon));
    // An empty field, as in ":30" or ".5", is no number and refuses the whole time, as does a
    // fourth field.
    if (!field || ++fields > 3) return std::nullopt;
    seconds = seconds * 60 + *field;
    if (colon == std::string_view::npos) break;
    clock.remove_prefix(colon + 1);
  }
  const unsigned long long tenths = seconds * 10 + tenth;
  // Three fields of nine digits go far beyond 32 bits, which is why the sum is kept in a wider
  // type until this check.
  if (tenths > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<Tenths>(tenths);
}

// The spot `number` of `spots` (rising spot order), added at its place
// when missing.
SpotValues& SpotIn(std::vector<SpotValues>& spots, unsigned number) {
  // Spares the search when line after line adds to the last spot of the list.
  if (!spots.empty() && spots.back().spot == number) return spots.back();
  auto at = std::lower_bound(spots.begin(), spots.end(), number,
                             [](const SpotValues& spot, unsigned wanted) { return spot.spot < wanted; });
  if (at != spots.end() && at->spot == number) return *at;
  SpotValues added;
  added.spot = number;
  // Inserting may move the other spots, so a reference from an earlier call must not be used after
  // this one.
  return *spots.insert(at, std::move(added));
}

// Sets channel or scroller `number` of a rising list to `level`.
void SetLevelIn(std::vector<NumberedLevel>& levels, unsigned number, Level level) {
  // Numbers that come in rising order are simply appended; only a number out of order or repeated
  // needs the search below.
  if (levels.empty() || levels.back().number < number) {
    levels.push_back({number, level});
    return;
  }
  auto at = std::lower_bound(levels.begin(), levels.end(), number,
                             [](const NumberedLevel& entry, unsigned wanted) { return entry.number < wanted; });
  if (at != levels.end() && at->number == number) {
    // A number given again replaces its level, so the last one in the text counts.
    at->level = level;
  } else {
    levels.insert(at, {number, level});
  }
}

}  // namespace

// Plain decimal digits only, with no sign or blank. The limit of nine digits keeps the largest
// value, 999999999, within 32 bits; leading zeros count towards it.
std::optional<unsigned> Number(std::string_view token) {
  if (token.empty() || token.size() > 9) return std::nullopt;
  unsigned value = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

// A leading H, in either case, marks a byte from 0 to FF: "H80" gives 128 with the flag true,
// "H100" gives nothing. Without H the token is a decimal percentage; it is limited only by its 16
// bits, not to 100.
std::optional<Level> ReadLevel(std::string_view token) {
  if (!token.empty() && UpperCaseOf(token[0]) == 'H') {
    const std::optional<unsigned> byte = HexNumber(token);
    if (!byte || *byte > 0xFF) return std::nullopt;
    return Level{static_cast<std::uint16_t>(*byte), true};
  }
  const std::optional<unsigned> percent = Number(token);
  if (!percent || *percent > 0xFFFF) return std::nullopt;
  return Level{static_cast<std::uint16_t>(*percent), false};
}

namespace {

// The reading of one text: the show and where in it the lines go.
class TextReading {
 public:
  explicit TextReading(const Dialect& dialect) : dialect_(dialect) {}

  // Serves for one text only: the show is moved out at the end and the reading position is not
  // reset.
  Show Read(std::string_view text) {
    show_.family = std::string(dialect_.family);
    ForEachLine(text, [this](const Line& line) { return Take(line); });
    // A part's members in rising order, as the model has them.
    for (CueList& list : show_.cue_lists) {
      for (Cue& cue : list.cues) {
        for (Part& part : cue.parts) {
          // The handlers append a number each time a line names it, so a channel set twice in one
          // part stands there twice until this point.
          for (std::vector<unsigned>* numbers : {&part.channels, &part.scrollers}) {
            std::sort(numbers->begin(), numbers->end());
            numbers->erase(std::unique(numbers->begin(), numbers->end()), numbers->end());
          }
          // Repeats stay here, unlike in the two lists above, because a spot can hold several
          // values under one attribute number.
          std::stable_sort(part.spot_values.begin(), part.spot_values.end());
        }
      }
    }
    return std::move(show_);
  }

 private:
  // False ends the reading, which only the end-of-data keyword does; blank and unknown lines
  // return true.
  bool Take(const Line& line) {
    if (line.keyword.empty()) return true;
    const ShowTextKeyword keyword = ShowTextKeywordOf(line.keyword);
    if (keyword == ShowTextKeyword::kEndData) return false;
    // The groups are tried in turn and the first that knows the keyword takes the line. A header
    // or patch line between the lines of a cue leaves that cue open.
    if (!TakeHeaderLine(line, keyword) && !TakePatchLine(line, keyword)) TakeBlockLine(line, keyword);
    return true;
  }

  // The facts and counts of the header; false for any other line.
  bool TakeHeaderLine(const Line& line, ShowTextKeyword keyword) {
    switch (keyword) {
      case ShowTextKeyword::kManufacturer:
        show_.manufacturer = std::string(line.rest());
        return true;
      case ShowTextKeyword::kConsole:
        show_.console = std::string(line.token(1));
        return true;
      case ShowTextKeyword::kDiskVersion:
        // Stays without a value when the token is no number, instead of falling back to 0.
        show_.disk_version = Number(line.token(1));
        return true;
      case ShowTextKeyword::kPlayText:
        show_.play_text = std::string(line.rest());
        return true;
      case ShowTextKeyword::kSet:
        ReadCount(line);
        return true;
      default:
        return false;
    }
  }

  // The patch and the devices; false for any other line.
  bool TakePatchLine(const Line& line, ShowTextKeyword keyword) {
    switch (keyword) {
      case ShowTextKeyword::kPatchXy:
        ReadPairs(line, 1, show_.spot_xy);
        return true;
      case ShowTextKeyword::kPatch:
        ReadPatch(line, show_.patch);
        return true;
      case ShowTextKeyword::kPatchScroller:
        ReadScrollerPatch(line);
        return true;
      case ShowTextKeyword::kScrollerToChannel:
        ReadPairs(line, 1, show_.scroller_to_channel);
        return true;
      case ShowTextKeyword::kInputToChannel:
        ReadPairs(line, 1, show_.input_to_channel);
        return true;
      case ShowTextKeyword::kDeviceDefinition:
        ReadDevice(line);
        return true;
      case ShowTextKeyword::kPatchSpot:
        ReadSpotPatch(line);
        return true;
      default:
        return false;
    }
  }

  // The lines that open a cue or a library entry, and those inside them.
  void TakeBlockLine(const Line& line, ShowTextKeyword keyword) {
    switch (keyword) {
      case ShowTextKeyword::kCueList:
        // Takes effect with the next cue line; the cue that is open stays in its list.
        list_number_ = NumberAt(line, 1);
        break;
      case ShowTextKeyword::kCue:
        StartCue(line);
        break;
      case ShowTextKeyword::kPositionLibrary:
        StartLibraryEntry(line, LibraryKind::kPosition);
        break;
      case ShowTextKeyword::kGoboLibrary:
        StartLibraryEntry(line, LibraryKind::kGobo);
        break;
      case ShowTextKeyword::kColourLibrary:
        StartLibraryEntry(line, LibraryKind::kColour);
        break;
      case ShowTextKeyword::kText:
        // At most one of the two pointers is set, so the label goes to the cue or library entry
        // opened last, or nowhere if none is open.
        if (cue_ != nullptr) cue_->label = std::string(line.rest());
        if (entry_ != nullptr) entry_->label = std::string(line.rest());
        break;
      case ShowTextKeyword::kSpot:
        ReadSpot(line);
        break;
      default:
        // Cue lines inside a library entry, or before the first cue, are passed over here.
        if (cue_ != nullptr) ReadCueLine(line, keyword);
        break;
    }
  }

  // A missing or unreadable number counts as 0.
  static unsigned NumberAt(const Line& line, std::size_t index) {
    return Number(line.token(index)).value_or(0);
  }
  // A missing or unreadable time counts as 0, so a line with one time leaves the second at 0.
  static Tenths TenthsOf(const Line& line, std::size_t index) {
    return ReadTenths(line.token(index)).value_or(0);
  }

  // Every count is kept in text order under its upper-case name, unknown names and repeats
  // included. The names below also set a field of the show, where the last one counts.
  void ReadCount(const Line& line) {
    const std::string name = UpperCased(line.token(1));
    const unsigned value = NumberAt(line, 2);
    show_.counts.push_back({name, value});
    if (name == "CHANNELS") show_.channels = value;
    if (name == "DIMMERS") show_.dimmers = value;
    if (name == "$SPOTS") show_.spots = value;
    if (name == "$SCROLLERS") show_.scrollers = value;
    if (name == "$FRAMES") show_.frames = value;
    if (name == "$INPUT") show_.inputs = value;
  }

  // Takes tokens two by two from `first`; a single token left at the end is dropped, so 1 4 2
  // gives just the pair {1, 4}.
  static void ReadPairs(const Line& line, std::size_t first, std::vector<NumberPair>& pairs) {
    for (std::size_t i = first; i + 1 < line.tokens.size(); i += 2) pairs.push_back({NumberAt(line, i), NumberAt(line, i + 1)});
  }

  // After the page: number, dimmer and level.
  static void ReadPatch(const Line& line, std::vector<PatchEntry>& patch) {
    // Token 1, the page, is skipped: after the keyword, 1 5 12 100 gives the one entry {5, 12, 100
    // percent}. An unreadable level leaves the entry in place with a default level.
    for (std::size_t i = 2; i + 2 < line.tokens.size(); i += 3) {
      patch.push_back({NumberAt(line, i), NumberAt(line, i + 1),
                       ReadLevel(line.token(i + 2)).value_or(Level{})});
    }
  }

  void ReadScrollerPatch(const Line& line) {
    // The dialect decides the group size. Reading groups of three as pairs, or the reverse, would
    // shift every number after the first group.
    if (dialect_.scroller_patch_has_levels) {
      ReadPatch(line, show_.scroller_patch);
      return;
    }
    for (std::size_t i = 2; i + 1 < line.tokens.size(); i += 2) {
      show_.scroller_patch.push_back({NumberAt(line, i), NumberAt(line, i + 1), Level{}});
    }
  }

  void ReadSpotPatch(const Line& line) {
    // Groups of four tokens, with no page before them; an incomplete group at the end is dropped.
    for (std::size_t i = 1; i + 3 < line.tokens.size(); i += 4) {
      show_.spot_patch.push_back(
          {NumberAt(line, i), NumberAt(line, i + 1), NumberAt(line, i + 2), NumberAt(line, i + 3)});
    }
  }

  // A device's slots go on over further lines of its type, in rising slot
  // order; a line of the same type that starts lower, or one after a line
  // with room left, is the next device.
  // Consecutive lines of one type fill one definition, as both imports
  // read them; a line of another type begins the next.
  void ReadDevice(const Line& line) {
    const unsigned type = NumberAt(line, 1);
    // Only the type of the last definition is compared, so lines of types 3, 3, 4, 3 make three
    // definitions, the first filled by two lines.
    if (show_.devices.empty() || show_.devices.back().type != type) show_.devices.push_back({type, {}});
    for (std::size_t i = 2; i + 1 < line.tokens.size(); i += 2) {
      show_.devices.back().slots.push_back({NumberAt(line, i), NumberAt(line, i + 1)});
    }
  }

  // Closes the library entry and part that were open; later lines belong to the new cue until the
  // next cue or library line.
  void StartCue(const Line& line) {
    entry_ = nullptr;
    // Lists are found by number, so one that is named again later goes on collecting cues. A list
    // comes into being with its first cue, not with its own line.
    auto list = std::find_if(show_.cue_lists.begin(), show_.cue_lists.end(),
                             [&](const CueList& cues) { return cues.number == list_number_; });
    if (list == show_.cue_lists.end()) {
      show_.cue_lists.push_back({list_number_, {}});
      list = show_.cue_lists.end() - 1;
    }
    list->cues.emplace_back();
    // Growing the vectors can move cues already stored, so the pointer is taken only after the new
    // cue is in place.
    cue_ = &list->cues.back();
    cue_->number = std::string(line.token(1));
    part_ = nullptr;
    part_timed_ = false;
  }

  // Closes the open cue and part, so the spot and text lines that follow go to this entry.
  void StartLibraryEntry(const Line& line, LibraryKind kind) {
    cue_ = nullptr;
    part_ = nullptr;
    LibraryEntry entry;
    entry.kind = kind;
    entry.number = std::string(line.token(1));
    show_.libraries.push_back(std::move(entry));
    entry_ = &show_.libraries.back();
  }

  // Finds or adds the part in the open cue, keeping the parts in rising order; cue_ must be set.
  // Adding one can move the others, so callers put the result into part_ at once.
  Part& PartNumbered(unsigned number) {
    auto& parts = cue_->parts;
    auto at = std::lower_bound(parts.begin(), parts.end(), number,
                               [](const Part& part, unsigned wanted) { return part.number < wanted; });
    if (at == parts.end() || at->number != number) {
      Part part;
      part.number = number;
      at = parts.insert(at, std::move(part));
    }
    return *at;
  }

  // Needs an open cue. Levels are stored in the cue itself, while a part only notes which numbers
  // were set in it.
  void ReadCueLine(const Line& line, ShowTextKeyword keyword) {
    if (keyword == ShowTextKeyword::kChannel || keyword == ShowTextKeyword::kScroller) {
      const bool channels = keyword == ShowTextKeyword::kChannel;
      for (std::size_t i = 1; i + 1 < line.tokens.size(); i += 2) {
        const std::optional<Level> level = ReadLevel(line.token(i + 1));
        // A pair with an unreadable level is skipped whole, so neither the cue nor the part gets
        // its number.
        if (!level) continue;
        const unsigned number = NumberAt(line, i);
        SetLevelIn(channels ? cue_->channels : cue_->scrollers, number, *level);
        if (part_ != nullptr) (channels ? part_->channels : part_->scrollers).push_back(number);
      }
    } else if (keyword == ShowTextKeyword::kPart) {
      // Part 0 is the cue itself.
      const unsigned number = NumberAt(line, 1);
      // An unreadable part number also reads as 0 and so returns to the cue.
      part_ = number == 0 ? nullptr : &PartNumbered(number);
      part_timed_ = false;
    } else if (keyword == ShowTextKeyword::kPartTime) {
      // Each part section ends with its times; times without a PART line
      // before them belong to a part with nothing of its own to show.
      if (part_ == nullptr || part_timed_) part_ = &PartNumbered(part_ == nullptr ? 1 : part_->number + 1);
      // Two time lines in a row without a PART line fill parts 1 and 2; after PART 3 they fill
      // parts 3 and 4.
      part_->timing = {TenthsOf(line, 1), TenthsOf(line, 2)};
      part_timed_ = true;
    } else if (keyword == ShowTextKeyword::kUp) {
      cue_->up = {TenthsOf(line, 1), TenthsOf(line, 2)};
    } else if (keyword == ShowTextKeyword::kDown) {
      cue_->down = {TenthsOf(line, 1), TenthsOf(line, 2)};
    } else if (keyword == ShowTextKeyword::kDelay) {
      cue_->extra_delay = TenthsOf(line, 1);
    } else if (keyword == ShowTextKeyword::kLoop) {
      cue_->loop_cue = std::string(line.token(1));
      // The count is hexadecimal even without an H: "10" is 16.
      cue_->loop_count = HexNumber(line.token(2)).value_or(0);
    } else if (keyword == ShowTextKeyword::kLink) {
      cue_->link = std::string(line.token(1));
    }
  }

  void ReadSpot(const Line& line) {
    // Spot lines have the same form in cues and library entries; with neither open, the line is
    // dropped.
    std::vector<SpotValues>* spots = cue_ != nullptr ? &cue_->spots : entry_ != nullptr ? &entry_->spots : nullptr;
    if (spots == nullptr) return;
    const unsigned spot_number = NumberAt(line, 1);
    // Further lines for the same spot add to its values. A line that names only the spot still
    // creates it, without attributes.
    SpotValues& spot = SpotIn(*spots, spot_number);
    for (std::size_t i = 2; i + 1 < line.tokens.size(); i += 2) {
      const std::string name = UpperCased(line.token(i));
      // Palette numbers belong to the spot as a whole, so they replace an earlier one and are not
      // noted in the part.
      if (name == "POS" || name == "GOB" || name == "COL") {
        const unsigned palette = NumberAt(line, i + 1);
        (name == "POS" ? spot.palettes.position : name == "GOB" ? spot.palettes.gobo : spot.palettes.colour) = palette;
        continue;
      }
      const std::optional<Level> level = ReadLevel(line.token(i + 1));
      if (!level) continue;
      const unsigned attribute = NumberAt(line, i);
      // In rising attribute order; values of one number keep the order of the text.
      auto at = std::upper_bound(spot.attributes.begin(), spot.attributes.end(), attribute,
                                 [](unsigned wanted, const NumberedLevel& value) { return wanted < value.number; });
      // With attributes 3 and 5 present, a second 3 goes between them. Both values of 3 stay,
      // unlike channel levels, where the later replaces the earlier.
      spot.attributes.insert(at, {attribute, *level});
      if (part_ != nullptr) part_->spot_values.push_back({spot_number, attribute});
    }
  }

  // Held by reference, so the dialect must outlive the reading.
  const Dialect& dialect_;
  Show show_;
  // Cues that come before any cue list line go to list 1.
  unsigned list_number_ = 1;
  // Points into show_; null before the first cue and inside a library entry.
  Cue* cue_ = nullptr;
  // Points into the parts of cue_; null while lines belong to the cue itself.
  Part* part_ = nullptr;
  // Set once part_ has its times, so that another time line opens the next part instead of
  // overwriting them.
  bool part_timed_ = false;
  // Points to the last library entry; null once a cue has started.
  LibraryEntry* entry_ = nullptr;
};

}  // namespace

Show ReadText(std::string_view text, const Dialect& dialect) { return TextReading(dialect).Read(text); }

// Links each patched spot to its device definition by type. The links are pointers into
// show.devices, so the show must outlive this object and its devices must not move meanwhile.
SpotDevices::SpotDevices(const Show& show) {
  std::map<unsigned, const Device*> device_of_type;
  // emplace keeps what is there, so of several definitions of one type the first counts.
  for (const Device& device : show.devices) device_of_type.emplace(device.type, &device);
  for (const SpotPatchEntry& spot : show.spot_patch) {
    auto device = device_of_type.find(spot.device);
    if (device != device_of_type.end()) device_of_spot_[spot.spot] = device->second;
  }
}

// Returns indexes into spot.attributes, not attribute numbers, in the order of the device's slots;
// a spot without a known device keeps the order it has.
std::vector<std::size_t> SpotDevices::TextOrder(const SpotValues& spot) const {
  std::vector<std::size_t> order(spot.attributes.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto device = device_of_spot_.find(spot.spot);
  if (device == device_of_spot_.end()) return order;
  const std::vector<NumberPair>& slots = device->second->slots;
  // The rank is the place in the slot list plus 1, and 0 for an attribute the device lacks, which
  // puts those first. With slot attributes 5, 3, 7 and spot attributes 3, 4, 5 the ranks are 2, 0,
  // 1 and the order is 1, 2, 0.
  const auto rank = [&](std::size_t index) {
    const unsigned number = spot.attributes[index].number;
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
      if (slots[slot].second == number) return slot + 1;
    }
    return std::size_t{0};
  };
  // Ranks are worked out once, so the sort does not search the slots at each comparison. The
  // stable sort keeps repeated attributes in their order.
  std::vector<std::size_t> ranks(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) ranks[i] = rank(i);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return ranks[x] < ranks[y]; });
  return order;
}

// Sets every patch level to 100 percent and reports it if that changes one. Levels are compared as
// bytes, so an H level with the same byte as 100 percent is no loss. Entries for channel 0 are set
// too but not reported.
void ExpectFullPatchLevels(Show& show, NotCarried& not_carried) {
  const Level full{100, false};
  const bool other_levels = std::any_of(show.patch.begin(), show.patch.end(), [&](const PatchEntry& entry) {
    return entry.channel != 0 && LevelByte(entry.level) != LevelByte(full);
  });
  if (other_levels) not_carried.Add("the dimmer levels of the patch");
  for (PatchEntry& entry : show.patch) entry.level = full;
}

// Gives a show without a spot patch one entry per spot, so 2 spots yield {1, 255, 0, 1} and {2,
// 255, 0, 1}. A patch with even one entry is left as it is.
void ExpectNoSpotPatch(Show& show) {
  if (!show.spot_patch.empty()) return;
  constexpr unsigned kNoDevice = 255;
  for (unsigned spot = 1; spot <= show.spots; ++spot) show.spot_patch.push_back({spot, kNoDevice, 0, 1});
}

// To be called after values are removed from a cue, so that its parts name nothing the cue no
// longer sets. The cue's lists must be in rising order for the searches; a part left empty stays,
// with its times.
void DropLostPartMembers(Cue& cue) {
  const auto sets = [](const std::vector<NumberedLevel>& levels, unsigned number) {
    return std::binary_search(levels.begin(), levels.end(), NumberedLevel{number, {}},
                              [](const NumberedLevel& x, const NumberedLevel& y) { return x.number < y.number; });
  };
  for (Part& part : cue.parts) {
    std::erase_if(part.channels, [&](unsigned channel) { return !sets(cue.channels, channel); });
    std::erase_if(part.scrollers, [&](unsigned scroller) { return !sets(cue.scrollers, scroller); });
    std::erase_if(part.spot_values, [&](const SpotAttribute& value) {
      auto spot = std::lower_bound(cue.spots.begin(), cue.spots.end(), value.spot,
                                   [](const SpotValues& values, unsigned wanted) { return values.spot < wanted; });
      return spot == cue.spots.end() || spot->spot != value.spot || !sets(spot->attributes, value.attribute);
    });
  }
}

namespace {

// `cue` is the owner of `spots`, or null for a library entry, which has no parts to bring into
// line.
void DropEmptySpotsOf(std::vector<SpotValues>& spots, Cue* cue) {
  // Attributes alone decide: a spot with only palette numbers goes as well.
  std::erase_if(spots, [](const SpotValues& spot) { return spot.attributes.empty(); });
  if (cue != nullptr) DropLostPartMembers(*cue);
}

}  // namespace

void DropEmptySpots(Show& show) {
  for (CueList& list : show.cue_lists) {
    for (Cue& cue : list.cues) DropEmptySpotsOf(cue.spots, &cue);
  }
  for (LibraryEntry& entry : show.libraries) DropEmptySpotsOf(entry.spots, nullptr);
}

// Takes the type from the patch whether or not a definition for it exists; a spot patched twice
// gets the type of its last entry.
std::map<unsigned, unsigned> DeviceTypeOfSpots(const Show& show) {
  std::map<unsigned, unsigned> types;
  for (const SpotPatchEntry& spot : show.spot_patch) types[spot.spot] = spot.device;
  return types;
}

// The set makes the list rising and free of repeats: 7, 1 and 3 give "1, 3, 7".
std::string ListOf(const std::set<unsigned>& numbers) {
  std::string list;
  for (unsigned number : numbers) {
    if (!list.empty()) list += ", ";
    list += std::to_string(number);
  }
  return list;
}

// The blank at the end is part of the result, ready for the list of numbers: "spot " for one,
// "spots " for two.
std::string Plural(std::string_view noun, std::size_t count) { return std::string(noun) + (count > 1 ? "s " : " "); }

// Adds one phrase for the spots left out whole, such as "the values of spots 2, 5 (...)" with
// `why` in the brackets, and then one for each spot that loses single attributes.
void NameSpotValuesLeftOut(NotCarried& not_carried, const std::set<unsigned>& spots, std::string_view why,
                           const std::map<unsigned, std::set<unsigned>>& attributes_by_spot, std::string_view noun) {
  if (!spots.empty()) {
    not_carried.Add("the values of " + Plural("spot", spots.size()) + ListOf(spots) + " (" + std::string(why) + ")");
  }
  // A spot with an empty set would still get a phrase, so only spots that lose something belong in
  // the map.
  for (const auto& [spot, attributes] : attributes_by_spot) {
    not_carried.Add(Plural(noun, attributes.size()) + ListOf(attributes) + " of spot " + std::to_string(spot) +
                    " (not in its device definition)");
  }
}

// A phrase already present is not added again, so a loss met in many cues is named once, at the
// place where it first came up.
void NotCarried::Add(std::string phrase) {
  if (std::find(phrases_.begin(), phrases_.end(), phrase) == phrases_.end()) phrases_.push_back(std::move(phrase));
}

}  // namespace ustconv::show::dialect

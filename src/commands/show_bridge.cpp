/*
 * Rewrites show text between the Quill and R8 dialects, builds a device or mix file from a text,
 * and words a message about what was lost. Both bridges split the text into lines, gather device
 * definitions and the spot patch in an earlier pass, then walk the lines again and pass each
 * through, rewrite it or drop it. Losses gather in sets and a phrase list that come back beside
 * the new text. The two file builders share another reader, whose devices and spots they place in
 * numbered records before writing the bytes.
 */
#include "commands/show_bridge.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "binary/byte_writer.h"
#include "quill/quill_files.h"
#include "r8/r8_export_show.h"
#include "r8/r8_files.h"
#include "r8/r8_levels.h"
#include "showtext/scanner.h"

namespace ustconv {

namespace {

// Limits of a Quill show.
constexpr int kQuillMaxSpots = static_cast<int>(quill::kMaxSpots);
// Channels and scrollers share this one range, so every scroller kept takes a place from the
// channels.
constexpr int kQuillMaxChannelIndices = static_cast<int>(quill::kMaxChannelIndices);
constexpr int kQuillMaxScrollers = 255;
constexpr int kQuillMaxFrames = 68;
constexpr int kQuillMaxDimmers = 1024;
constexpr int kQuillMaxAttribute = 33;  // a device definition has entries 1 to 33
constexpr std::size_t kQuillCueTextLimit = quill::kCueTextFieldSize;
constexpr std::size_t kQuillLabelLimit = quill::kMaxLabelLength;
constexpr int kQuillFirstSixteenBitSlot = 18;
constexpr int kQuillSecondSixteenBitSlot = 19;
constexpr int kQuillHighestEightBitSlot = 17;
constexpr int kHighestPart = r8::kHighestPart;
constexpr int kDeviceDefinitions = 16;
constexpr int kR8HighestParameter = 34;  // the R8 import reads parameters 0 to 34

// One line of show text: the raw line, its tokens as written and its keyword
// as the importers compare it (upper case, at most 10 characters).
struct Line {
  // Kept so that a line needing no change can go out exactly as it came in, spacing included.
  std::string raw;
  std::vector<std::string> tokens;
  // Stays empty for a blank line, which therefore matches no keyword and passes through.
  std::string keyword;
};

// Cuts at LF only. A CR stays in the raw line but counts as a separator, so it never ends up in a
// token. A final LF adds no empty line after it.
std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    // The npos case needs its own branch: npos + 1 wraps to 0, nothing would be removed and the
    // loop would never end.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    Line line;
    line.raw = std::string(raw);
    std::size_t i = 0;
    while (i < raw.size()) {
      while (i < raw.size() && (IsTokenSeparator(raw[i]) || raw[i] == '\r')) ++i;
      std::size_t start = i;
      while (i < raw.size() && !IsTokenSeparator(raw[i]) && raw[i] != '\r') ++i;
      if (i > start) line.tokens.emplace_back(raw.substr(start, i - start));
    }
    if (!line.tokens.empty()) {
      // Only the first characters are compared, so a longer word that begins with a ten-character
      // keyword counts as that keyword. The token itself keeps its full length and case.
      line.keyword = line.tokens[0].substr(0, kMaxTokenLength);
      std::transform(line.keyword.begin(), line.keyword.end(), line.keyword.begin(),
                     [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// Ends every line with LF, the last one too, even where the source text had none.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper;
}

// A plain decimal number as the exporters write it; nothing for other tokens.
std::optional<int> NumberOf(const std::string& token) {
  // Six digits give at most 999999, so the sum below cannot overflow an int. Signs, points and
  // letters make the token no number.
  if (token.empty() || token.size() > 6) return std::nullopt;
  int value = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// A missing token and one that is not a plain number give the same fallback, so callers choose a
// value that fits both, such as -1 where 0 would be a real number.
int NumberOr(const Line& line, std::size_t index, int fallback) {
  if (index >= line.tokens.size()) return fallback;
  return NumberOf(line.tokens[index]).value_or(fallback);
}

// The format must take exactly one int; a result longer than 31 characters is cut.
std::string Format(const char* format, int value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// "3, 4, 7" for a set of numbers.
std::string ListOf(const std::set<int>& numbers) {
  std::string list;
  for (int number : numbers) {
    if (!list.empty()) list += ", ";
    list += std::to_string(number);
  }
  return list;
}

// True for every way of writing zero: "0:00.0" leaves "0000". A token of separators alone leaves
// nothing and also counts as zero, since all_of holds for an empty range.
bool IsZeroValue(const std::string& token) {
  std::string digits;
  for (char c : token) {
    if (c != '.' && c != ':' && c != 'H' && c != 'h') digits += c;
  }
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
}

// These lines open a library entry; both bridges treat what follows as library content until the
// next CUE line.
bool IsLibraryKeyword(const std::string& keyword) {
  return keyword == "$LIB_P" || keyword == "$LIB_G" || keyword == "$LIB_C";
}

// The device types of $DEVICEDEF lines in the order the importers fill their
// definitions (consecutive lines of one type fill one), and the device type
// of each spot from $PATCHSPOT (spot number, type).
struct DeviceLines {
  // A type can stand here twice: lines of types 5, 5, 7, 5 give 5, 7, 5. The length is the number
  // of definitions used.
  std::vector<int> types;
  std::map<int, int> spot_type;
  // The identifiers (attribute or parameter numbers) of the first definition of each type.
  std::map<int, std::set<int>> identifiers;
};

// Runs over the whole text before any line is rewritten, so a $$SPOT line finds its definition
// wherever that stands.
DeviceLines ReadDeviceLines(const std::vector<Line>& lines) {
  DeviceLines devices;
  std::optional<int> current;
  bool first_of_type = false;
  for (const Line& line : lines) {
    if (line.keyword == "$DEVICEDEF") {
      int type = NumberOr(line, 1, 0);
      // A change of type starts a new definition. If the type was seen before, the flag turns
      // false and the new identifiers are ignored, because a lookup by type finds the first
      // definition.
      if (!current || *current != type) {
        first_of_type = !devices.identifiers.contains(type);
        devices.types.push_back(type);
        // Makes an empty set even when the line has no pairs, so the type counts as seen from here
        // on.
        devices.identifiers[type];
      }
      current = type;
      // Pairs are slot then identifier; only the second number is kept.
      for (std::size_t i = 2; first_of_type && i + 1 < line.tokens.size(); i += 2) {
        devices.identifiers[type].insert(NumberOr(line, i + 1, -1));
      }
    } else if (line.keyword == "$PATCHSPOT") {
      // Groups of four: spot, type, dimmer, line. An incomplete last group is skipped, and a later
      // entry for the same spot replaces the earlier one.
      for (std::size_t i = 1; i + 3 < line.tokens.size(); i += 4) {
        devices.spot_type[NumberOr(line, i, 0)] = NumberOr(line, i + 1, 0);
      }
    }
  }
  return devices;
}

// The import's choice of a definition for a device type: the first with that
// type; a type without one finds a definition no line filled (type 0) while
// one is left.
bool HasDefinition(const DeviceLines& devices, int type) {
  if (std::find(devices.types.begin(), devices.types.end(), type) != devices.types.end()) return true;
  // With 16 definitions filled, no empty one is left for type 0 to match.
  return type == 0 && static_cast<int>(devices.types.size()) < kDeviceDefinitions;
}

// Collects what a bridge leaves out, each phrase once, in the order found.
class NotCarried {
 public:
  void Add(std::string phrase) {
    if (std::find(phrases_.begin(), phrases_.end(), phrase) == phrases_.end()) phrases_.push_back(std::move(phrase));
  }
  // Hands the phrases over and empties the collector, so it belongs at the very end of a bridge.
  std::vector<std::string> Take() { return std::move(phrases_); }

 private:
  std::vector<std::string> phrases_;
};

// Quill attribute slot of an R8 section: 1 to 17 are the same, the two
// 16-bit sections 21 and 22 are slots 18 and 19; the others have none.
std::optional<int> QuillSlotOfSection(int section) {
  if (section >= 1 && section <= kQuillHighestEightBitSlot) return section;
  if (section == r8::kFirstWordSection) return kQuillFirstSixteenBitSlot;
  if (section == r8::kSecondWordSection) return kQuillSecondSixteenBitSlot;
  return std::nullopt;
}

// An R8 time written as a one-decimal number of seconds ("123.4") in the
// [m:]s.t form that the importers' time reader takes whole ("2:03.4").
std::string MinutesForm(const std::string& token) {
  // Only times from 100 seconds up change: "123.4" gives 123 / 60 = 2 and 123 % 60 = 3, hence
  // "2:03.4", and "100" becomes "1:40.0". Shorter times, times with a colon and tokens that are no
  // number come back as they are.
  std::size_t point = token.find('.');
  std::string whole = token.substr(0, point);
  std::optional<int> seconds = NumberOf(whole);
  if (!seconds || *seconds < 100 || token.find(':') != std::string::npos) return token;
  std::string tenth = point == std::string::npos ? "0" : token.substr(point + 1);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d:%02d.%s", *seconds / 60, *seconds % 60, tenth.c_str());
  return buffer;
}

}  // namespace

// Most lines go out untouched; the work is in $$SPOT lines, whose values are checked against the
// definition of the spot's device type. Spots and attributes left out are collected by number and
// worded after the loop, so one phrase can name them all.
BridgedText BridgeQuillTextToR8(std::string_view quill_text) {
  const std::vector<Line> lines = SplitLines(quill_text);
  const DeviceLines devices = ReadDeviceLines(lines);
  NotCarried not_carried;
  std::set<int> spots_left_out;
  std::map<int, std::set<int>> attributes_left_out;  // by spot
  std::vector<std::string> out;
  // Carried from line to line, since a $$SPOT or TEXT line does not itself show whether it belongs
  // to a cue or to a library entry.
  bool in_library = false;
  for (const Line& line : lines) {
    const std::string& keyword = line.keyword;
    if (keyword == "CUE") in_library = false;
    if (IsLibraryKeyword(keyword)) in_library = true;
    if (keyword == "$$SPOT") {
      int spot = NumberOr(line, 1, 0);
      auto type = devices.spot_type.find(spot);
      // A spot without a patch entry is looked up as type 0, which may still match an unfilled
      // definition.
      const int device_type = type == devices.spot_type.end() ? 0 : type->second;
      if (!HasDefinition(devices, device_type)) {
        spots_left_out.insert(spot);
        continue;
      }
      // An attribute the definition does not name would land on the R8
      // spot's presence byte, and one above 34 is not read at all. In a
      // library entry the first such value is slot 0, the presence count
      // itself, which an R8 library record does not keep.
      auto identifiers = devices.identifiers.find(device_type);
      // From here on the type has a definition, but perhaps only an unfilled one. That one has no
      // identifier set, so all its numbered values are dropped and only palette references stay.
      std::string rewritten = line.tokens[0] + " " + line.tokens[1] + " ";
      bool dropped = false;
      for (std::size_t i = 2; i + 1 < line.tokens.size(); i += 2) {
        const std::string first = Upper(line.tokens[i]);
        const int attribute = NumberOr(line, i, -1);
        // Palette references name a library entry rather than an attribute, so the definition
        // check does not apply to them.
        const bool palette = first == "POS" || first == "GOB" || first == "COL";
        if (!palette && (identifiers == devices.identifiers.end() || !identifiers->second.contains(attribute) ||
                         attribute > kR8HighestParameter)) {
          dropped = true;
          if (!in_library) attributes_left_out[spot].insert(attribute);
          continue;
        }
        rewritten += ' ';
        // Palette references are joined with "<" and attribute values with "@".
        rewritten += line.tokens[i] + (palette ? "<" : "@") + line.tokens[i + 1];
      }
      // The rebuilt line is used only if a value was dropped; otherwise the original spacing is
      // kept.
      out.push_back(dropped ? rewritten : line.raw);
      continue;
    } else if (keyword == "$INP2CHAN" && line.tokens.size() > 2) {
      // This branch and the two after it only note the loss; the line still goes out below.
      not_carried.Add("the input patch ($INP2CHAN)");
    } else if (keyword == "TEXT" && in_library && line.tokens.size() > 1) {
      not_carried.Add("library entry labels");
    } else if (keyword == "PART" && NumberOr(line, 1, 0) > kHighestPart) {
      not_carried.Add("parts above " + std::to_string(kHighestPart));
    }
    out.push_back(line.raw);
  }
  if (!spots_left_out.empty()) {
    not_carried.Add("the values of spot" + std::string(spots_left_out.size() > 1 ? "s " : " ") +
                    ListOf(spots_left_out) + " (device none or undefined)");
  }
  // One phrase per spot, so the same attribute can be named again for another spot.
  for (const auto& [spot, attributes] : attributes_left_out) {
    not_carried.Add(std::string("attribute").append(attributes.size() > 1 ? "s " : " ") + ListOf(attributes) +
                    " of spot " + std::to_string(spot) + " (not in its device definition)");
  }
  return {JoinLines(out), not_carried.Take()};
}

// Works in three passes: the SET counts, then the device lines, then the rewriting. Lines are cut
// by the final counts, so those must be known first, even if a SET line stands late in the text.
BridgedText BridgeR8TextToQuill(std::string_view r8_text) {
  const std::vector<Line> lines = SplitLines(r8_text);
  NotCarried not_carried;

  // The counts, cut to what a Quill show holds.
  int channels = 1024, scrollers = 0, dimmers = 1024, spots = 0, frames = 0;
  // The last SET line for a name wins. Without one, 1024 channels and dimmers are assumed but no
  // scrollers, spots or frames, so numbers above 0 of those three kinds are over the limit.
  for (const Line& line : lines) {
    if (line.keyword != "SET" || line.tokens.size() < 3) continue;
    std::string name = Upper(line.tokens[1]);
    int value = NumberOr(line, 2, 0);
    if (name == "CHANNELS") channels = value;
    if (name == "$SCROLLERS") scrollers = value;
    if (name == "DIMMERS") dimmers = value;
    if (name == "$SPOTS") spots = value;
    if (name == "$FRAMES") frames = value;
  }
  const int kept_scrollers = std::min(scrollers, kQuillMaxScrollers);
  // Scrollers are served first and channels get the rest: 300 scrollers are cut to 255, and the
  // channel limit is then the shared range less 255.
  const int kept_channels = std::min(channels, kQuillMaxChannelIndices - kept_scrollers);
  const int kept_dimmers = std::min(dimmers, kQuillMaxDimmers);
  const int kept_spots = std::min(spots, kQuillMaxSpots);
  const int kept_frames = std::min(frames, kQuillMaxFrames);
  // Scrollers, frames and spots are reported by count here. Channels and dimmers are reported
  // later by number, and only if a line really uses one above the limit.
  if (kept_scrollers < scrollers) not_carried.Add("scrollers above " + std::to_string(kept_scrollers));
  if (kept_frames < frames) not_carried.Add("scroller frames above " + std::to_string(kept_frames));
  if (kept_spots < spots) not_carried.Add("spots above " + std::to_string(kept_spots));
  std::set<int> channels_left_out;
  std::set<int> dimmers_left_out;

  // Per device type, the section of each parameter, for the $$SPOT values.
  std::map<int, std::map<int, int>> section_of_parameter;
  std::map<int, int> spot_type;
  for (const Line& line : lines) {
    if (line.keyword == "$DEVICEDEF") {
      // The entry is made even for a line without pairs, so the type counts as defined. Further
      // lines of the type add to the same map.
      auto& sections = section_of_parameter[NumberOr(line, 1, 0)];
      for (std::size_t i = 2; i + 1 < line.tokens.size(); i += 2) {
        // The text has section then parameter; the map turns this round, because a $$SPOT line
        // gives the parameter and needs the section. A repeated parameter keeps its last section.
        sections[NumberOr(line, i + 1, -1)] = NumberOr(line, i, -1);
      }
    } else if (line.keyword == "$PATCHSPOT") {
      for (std::size_t i = 1; i + 3 < line.tokens.size(); i += 4) spot_type[NumberOr(line, i, 0)] = NumberOr(line, i + 1, 0);
    }
  }
  std::set<int> spots_without_definition;
  std::map<int, std::set<int>> parameters_without_section;  // by spot

  std::vector<std::string> out;
  bool in_library = false;
  for (const Line& line : lines) {
    const std::string& keyword = line.keyword;
    const auto& t = line.tokens;
    if (keyword == "CUE") in_library = false;
    if (IsLibraryKeyword(keyword)) in_library = true;

    if (keyword == "CONSOLE") {
      // One source line becomes two: the console name and the disk version that goes with it.
      out.push_back("CONSOLE\t QUILL");
      out.push_back(Format("$DISKVER\t %d", quill::kFirstQuillDiskVersion));
    } else if (keyword == "SET" && t.size() >= 3) {
      std::string name = Upper(t[1]);
      // These size counts are dropped; $SPOTS and $SPOTS_L below both carry the whole number of
      // spots kept.
      if (name == "$SPOTS_S" || name == "$SPOTS_M" || name == "$SPOTS_E") continue;
      int value = NumberOr(line, 2, 0);
      if (name == "CHANNELS") value = kept_channels;
      if (name == "$SCROLLERS") value = kept_scrollers;
      if (name == "DIMMERS") value = kept_dimmers;
      if (name == "$SPOTS" || name == "$SPOTS_L") value = kept_spots;
      if (name == "$FRAMES") value = kept_frames;
      out.push_back("SET " + t[1] + " " + std::to_string(value));
    } else if (keyword == "PATCH" && t.size() >= 2) {
      std::string rewritten = "PATCH " + t[1];
      // Triples of channel, dimmer and level. The bound asks only for the first two, so a last
      // pair without a level is kept and gets 100.
      for (std::size_t i = 2; i + 1 < t.size(); i += 3) {
        int channel = NumberOr(line, i, 0), dimmer = NumberOr(line, i + 1, 0);
        if (dimmer > kept_dimmers) {
          // An entry for channel 0 patches nothing, so dropping it is no loss to report.
          if (channel != 0) dimmers_left_out.insert(dimmer);
          continue;
        }
        if (channel > kept_channels) {
          channels_left_out.insert(channel);
          // The dimmer keeps its entry and level but loses the channel: with 800 channels kept,
          // 900<12@100 becomes 0<12@100.
          channel = 0;
        }
        rewritten += ' ';
        rewritten += std::to_string(channel) + "<" + std::to_string(dimmer) + "@" +
                     (i + 2 < t.size() ? t[i + 2] : std::string("100"));
      }
      out.push_back(rewritten);
    } else if (keyword == "$PATCHSCRL" && t.size() >= 2) {
      // The R8 export writes scroller and dimmer pairs; the Quill import reads
      // triples with a level, as the Quill export writes them.
      std::string rewritten = "$PATCHSCRL " + t[1];
      for (std::size_t i = 2; i + 1 < t.size(); i += 2) {
        int scroller = NumberOr(line, i, 0), dimmer = NumberOr(line, i + 1, 0);
        if (scroller > kept_scrollers || dimmer > kept_dimmers) {
          // The loss is recorded under the dimmer, whichever of the two numbers was too high.
          dimmers_left_out.insert(dimmer);
          continue;
        }
        rewritten += ' ';
        // The pair 3 and 17 goes out as 3<17@100, with a fixed level since the source has none.
        rewritten += std::to_string(scroller) + "<" + std::to_string(dimmer) + "@100";
      }
      out.push_back(rewritten);
    } else if (keyword == "$SCRL2CHAN" || keyword == "$PATCHXY") {
      // The first number is a spot in $PATCHXY and a scroller in $SCRL2CHAN. Only the second
      // keyword has a channel to check as well.
      const int first_limit = keyword == "$PATCHXY" ? kept_spots : kept_scrollers;
      std::string rewritten = t[0];
      for (std::size_t i = 1; i + 1 < t.size(); i += 2) {
        int first = NumberOr(line, i, 0), second = NumberOr(line, i + 1, 0);
        if (first > first_limit || (keyword == "$SCRL2CHAN" && second > kept_channels)) continue;
        rewritten += ' ';
        rewritten += std::to_string(first) + "<" + std::to_string(second);
      }
      out.push_back(rewritten);
    } else if (keyword == "$DEVICEDEF" && t.size() >= 2) {
      std::string rewritten = "$DEVICEDEF " + t[1] + " ";
      std::set<int> parameters_left_out;
      for (std::size_t i = 2; i + 1 < t.size(); i += 2) {
        int section = NumberOr(line, i, -1), parameter = NumberOr(line, i + 1, -1);
        // Section 21 with parameter 30 goes out as 18<30. A section without a slot, or a parameter
        // outside 0 to 33, drops the pair and is named in the note for this device.
        std::optional<int> slot = QuillSlotOfSection(section);
        if (!slot || parameter < 0 || parameter > kQuillMaxAttribute) {
          parameters_left_out.insert(parameter);
          continue;
        }
        rewritten += ' ';
        rewritten += Format("%02d", *slot) + "<" + Format("%02d", parameter);
      }
      if (!parameters_left_out.empty()) {
        not_carried.Add("parameter" + std::string(parameters_left_out.size() > 1 ? "s " : " ") +
                        ListOf(parameters_left_out) + " of device " + t[1] + " (no Quill attribute slot)");
      }
      out.push_back(rewritten);
    } else if (keyword == "$PATCHSPOT") {
      std::string rewritten = t[0];
      for (std::size_t i = 1; i + 3 < t.size(); i += 4) {
        // No note here, since the spot count was reported before the loop.
        if (NumberOr(line, i, 0) > kept_spots) continue;
        rewritten += ' ';
        rewritten += t[i] + "=" + t[i + 1] + "<" + t[i + 2] + "/" + t[i + 3];
      }
      out.push_back(rewritten);
    } else if (keyword == "$QLIST") {
      // The Quill import reads the cue list as hexadecimal digits.
      out.push_back(Format("$QLIST\t%02X", NumberOr(line, 1, 1) & 0xFF));
    } else if (keyword == "TEXT") {
      std::string_view text = TextAfterFirstWord(line.raw, true);
      // The text itself goes out whole in either case; only the note depends on the limit, which
      // differs between labels and cue texts.
      if (in_library && text.size() > kQuillLabelLimit) {
        not_carried.Add("library entry labels past " + std::to_string(kQuillLabelLimit) + " characters");
      } else if (!in_library && text.size() > kQuillCueTextLimit) {
        not_carried.Add("cue texts past " + std::to_string(kQuillCueTextLimit) + " characters");
      }
      out.push_back(line.raw);
    } else if ((keyword == "UP" || keyword == "DOWN") && t.size() >= 2) {
      // Rebuilt from at most two times, each turned to minutes where needed: "123.4" and "5" give
      // "2:03.4 , 5".
      std::string rewritten = t[0] + " " + MinutesForm(t[1]);
      if (t.size() >= 3) rewritten += " , " + MinutesForm(t[2]);
      out.push_back(rewritten);
    } else if (keyword == "LINK" || keyword == "$$LOOP") {
      // The Quill import does not read them.
      if (std::any_of(t.begin() + 1, t.end(), [](const std::string& token) { return !IsZeroValue(token); })) {
        // Reached only if some value is not zero, so a plain "LINK 0" raises no note. The line
        // goes out either way.
        not_carried.Add(keyword == "LINK" ? "cue links (LINK)" : "cue loops ($$LOOP)");
      }
      out.push_back(line.raw);
    } else if (keyword == "CHAN" || keyword == "$$SCROLLER") {
      const int limit = keyword == "CHAN" ? kept_channels : kept_scrollers;
      std::string rewritten = t[0];
      for (std::size_t i = 1; i + 1 < t.size(); i += 2) {
        int number = NumberOr(line, i, 0);
        if (number > limit) {
          // Only channels are named, because scrollers above the limit were already reported by
          // count.
          if (keyword == "CHAN") channels_left_out.insert(number);
          continue;
        }
        rewritten += ' ';
        rewritten += t[i] + "@" + t[i + 1];
      }
      out.push_back(rewritten);
    } else if (keyword == "$$SPOT" && t.size() >= 2) {
      int spot = NumberOr(line, 1, 0);
      // Dropped without a further note, as with the spot patch.
      if (spot > kept_spots) continue;
      auto type = spot_type.find(spot);
      auto definition = section_of_parameter.find(type == spot_type.end() ? 0 : type->second);
      if (definition == section_of_parameter.end()) {
        spots_without_definition.insert(spot);
        // Unlike the bridge to R8, which drops such a line, this one passes it on as written and
        // still names the spot in the notes.
        out.push_back(line.raw);
        continue;
      }
      std::string rewritten = t[0] + " " + t[1] + " ";
      for (std::size_t i = 2; i + 1 < t.size(); i += 2) {
        std::string first = Upper(t[i]);
        if (first != "POS" && first != "GOB" && first != "COL") {
          // A parameter without a section would land in the Quill spot's
          // slot 0, its presence count.
          auto section = definition->second.find(NumberOr(line, i, -1));
          if (section == definition->second.end()) {
            parameters_without_section[spot].insert(NumberOr(line, i, -1));
            continue;
          }
          // Skipped in silence, because the $DEVICEDEF branch already reports parameters whose
          // section has no slot.
          if (!QuillSlotOfSection(section->second)) continue;
        }
        rewritten += ' ';
        rewritten += t[i] + (first == "POS" || first == "GOB" || first == "COL" ? "<" : "@") + t[i + 1];
      }
      out.push_back(rewritten);
    } else {
      // Everything not named above passes through unchanged, blank lines included.
      out.push_back(line.raw);
    }
  }
  // The numbers come from PATCH and CHAN lines together, each named once and in rising order.
  if (!channels_left_out.empty()) {
    not_carried.Add("channel" + std::string(channels_left_out.size() > 1 ? "s " : " ") + ListOf(channels_left_out) +
                    " (above " + std::to_string(kept_channels) + ")");
  }
  if (!dimmers_left_out.empty()) {
    not_carried.Add("the patch of dimmer" + std::string(dimmers_left_out.size() > 1 ? "s " : " ") +
                    ListOf(dimmers_left_out));
  }
  if (!spots_without_definition.empty()) {
    not_carried.Add("the values of spot" + std::string(spots_without_definition.size() > 1 ? "s " : " ") +
                    ListOf(spots_without_definition) + " (device undefined)");
  }
  for (const auto& [spot, parameters] : parameters_without_section) {
    not_carried.Add(std::string("parameter").append(parameters.size() > 1 ? "s " : " ") + ListOf(parameters) +
                    " of spot " + std::to_string(spot) + " (not in its device definition)");
  }
  return {JoinLines(out), not_carried.Take()};
}

namespace {

// The device definitions and spot patch of a text, as the family's import reads them.
struct TextDevices {
  struct Device {
    int type = 0;
    std::vector<std::pair<int, int>> entries;  // location (slot or section), identifier (attribute or parameter)
  };
  std::vector<Device> devices;  // at most 16
  // As the text gives it; each file builder clamps it to its own limit.
  int spot_count = 0;
  struct Spot {
    int type = 0;
    int dimmer = 0;
    int line = 1;
  };
  std::map<int, Spot> spots;  // by spot number
  // Tells the R8 builder that slots 18 and 19 in the definitions stand for its two 16-bit
  // sections.
  bool quill_console = false;
};

// Gathers full entries and patch data for the file builders, where ReadDeviceLines keeps only what
// the line check needs. With the flag set, $SPOTS_L also gives the spot count, and the last
// matching SET line wins.
TextDevices ReadTextDevices(std::string_view text, bool spots_from_large_count) {
  TextDevices result;
  for (const Line& line : SplitLines(text)) {
    if (line.keyword == "CONSOLE" && line.tokens.size() > 1) {
      std::string console = Upper(line.tokens[1]);
      result.quill_console = console == "QUILL" || console == "MERIDIAN";
    } else if (line.keyword == "SET" && line.tokens.size() >= 3) {
      std::string name = Upper(line.tokens[1]);
      if (name == "$SPOTS" || (spots_from_large_count && name == "$SPOTS_L")) result.spot_count = NumberOr(line, 2, 0);
    } else if (line.keyword == "$DEVICEDEF") {
      int type = NumberOr(line, 1, 0);
      if (result.devices.empty() || result.devices.back().type != type) {
        // With 16 definitions present, a line of a new type is skipped. A line that repeats the
        // sixteenth type never gets here and still adds its entries.
        if (static_cast<int>(result.devices.size()) == kDeviceDefinitions) continue;
        result.devices.push_back({type, {}});
      }
      for (std::size_t i = 2; i + 1 < line.tokens.size(); i += 2) {
        result.devices.back().entries.emplace_back(NumberOr(line, i, -1), NumberOr(line, i + 1, -1));
      }
    } else if (line.keyword == "$PATCHSPOT") {
      for (std::size_t i = 1; i + 3 < line.tokens.size(); i += 4) {
        result.spots[NumberOr(line, i, 0)] = {NumberOr(line, i + 1, 0), NumberOr(line, i + 2, 0),
                                              NumberOr(line, i + 3, 1)};
      }
    }
  }
  return result;
}

std::uint16_t SpotPatchWord(const TextDevices::Spot& spot) {
  return static_cast<std::uint16_t>((spot.dimmer & 0x0FFF) | ((std::max(spot.line, 1) - 1) & 0xF) << 12);
}

}  // namespace

// Places devices in two rounds, first those whose type ties them to a record, then the rest in the
// free ones. Spots refer to records, so they are filled in last.
std::vector<std::uint8_t> QuillDeviceFileFromText(std::string_view text) {
  const TextDevices devices = ReadTextDevices(text, true);
  quill::DeviceFile file = quill::DeviceFile::WithoutDevices();

  // A type byte of 0x20 or more shows as its high four bits and the record
  // index: such a device goes to the record that gives its type back.
  std::array<std::optional<std::size_t>, kDeviceDefinitions> record_of{};
  std::array<bool, kDeviceDefinitions> taken{};
  for (std::size_t d = 0; d < devices.devices.size(); ++d) {
    int type = devices.devices[d].type;
    // The low four bits name the record: type 0x35 wants record 5. If 0x25 took that record
    // before, 0x35 goes to a free one in the second round.
    std::size_t wanted = static_cast<std::size_t>(type & 0x0F);
    if (type >= 0x20 && type != quill::kNoDevice && !taken[wanted]) {
      record_of[d] = wanted;
      taken[wanted] = true;
    }
  }
  for (std::size_t d = 0; d < devices.devices.size(); ++d) {
    if (record_of[d]) continue;
    // Always finds one: the reader returns at most 16 devices, and each takes just one of the 16
    // records.
    auto free = std::find(taken.begin(), taken.end(), false);
    record_of[d] = static_cast<std::size_t>(free - taken.begin());
    *free = true;
  }
  std::map<int, std::size_t> record_of_type;
  for (std::size_t d = 0; d < devices.devices.size(); ++d) {
    const auto& device = devices.devices[d];
    const std::size_t record = *record_of[d];
    // emplace keeps the first record when a type occurs twice, so spots of that type point to its
    // first definition.
    record_of_type.emplace(device.type, record);
    file.SetDevice(record, static_cast<std::uint8_t>(device.type));
    for (const auto& [slot, attribute] : device.entries) {
      // The slot is an index into the function table, so it must be checked before the lookup.
      // Unreadable numbers arrive as -1 and are skipped here.
      if (slot < 0 || slot >= static_cast<int>(quill::kFunctionTable.size()) || attribute < 0) continue;
      file.SetAttributeNumber(record, quill::kFunctionTable[static_cast<std::size_t>(slot)],
                              static_cast<std::uint8_t>(attribute));
    }
  }
  const std::size_t spots = static_cast<std::size_t>(std::clamp(devices.spot_count, 0, kQuillMaxSpots));
  // Every spot starts without a device; those the text does not patch stay so.
  std::fill(file.spot_device.begin(), file.spot_device.end(), quill::kNoDevice);
  for (const auto& [number, spot] : devices.spots) {
    if (number < 1 || static_cast<std::size_t>(number) > spots) continue;
    auto record = record_of_type.find(spot.type);
    const auto index = static_cast<std::size_t>(number - 1);
    // What is stored is the record index, not the device type.
    file.spot_device[index] = record == record_of_type.end() ? quill::kNoDevice : static_cast<std::uint8_t>(record->second);
    file.spot_patch[index] = SpotPatchWord(spot);
  }
  quill::QuillFileHeader header;
  header.spots = static_cast<std::uint8_t>(spots);
  std::vector<std::uint8_t> bytes;
  ByteWriter writer(bytes);
  quill::WriteDeviceFile(writer, header, file, spots);
  return bytes;
}

// Builds on the same reader, but devices take records in text order, with no placing by type, and
// only $SPOTS gives the spot count.
std::vector<std::uint8_t> R8MixFileFromText(std::string_view text) {
  const TextDevices devices = ReadTextDevices(text, false);
  r8::MixTables mix = r8::MixTables::WithoutDevices();
  mix.table_set_code = r8::kMixCodeWithOneBlock;
  mix.spot_count = static_cast<std::uint16_t>(std::clamp(devices.spot_count, 0, static_cast<int>(r8::kMixMaxSpots)));
  std::map<int, std::size_t> record_of_type;
  for (std::size_t record = 0; record < devices.devices.size(); ++record) {
    const auto& device = devices.devices[record];
    record_of_type.emplace(device.type, record);
    mix.SetDevice(record, static_cast<std::uint8_t>(device.type));
    // The pair is copied, so the section can be changed below without touching the list that was
    // read.
    for (auto [section, parameter] : device.entries) {
      // After a Quill console line the import stores slots 18 and 19 in the
      // two 16-bit sections.
      if (devices.quill_console && section == kQuillFirstSixteenBitSlot) section = r8::kFirstWordSection;
      else if (devices.quill_console && section == kQuillSecondSixteenBitSlot) section = r8::kSecondWordSection;
      // Checked after the change of slots, so the final section is what counts. Section 0, the
      // level slot and unreadable numbers are left out.
      if (section < 1 || section >= r8::kSectionCount || section == r8::kLevelSlot || parameter < 0) continue;
      mix.SetParameter(record, section, static_cast<std::uint8_t>(parameter));
    }
  }
  std::fill(mix.spot_devices.begin(), mix.spot_devices.end(), r8::kNoDevice);
  for (const auto& [number, spot] : devices.spots) {
    // Uses the clamped count, which keeps the index number - 1 within the spots the file declares.
    if (number < 1 || number > mix.spot_count) continue;
    auto record = record_of_type.find(spot.type);
    const auto index = static_cast<std::size_t>(number - 1);
    mix.spot_devices[index] = record == record_of_type.end() ? r8::kNoDevice : static_cast<std::uint8_t>(record->second);
    mix.spot_patch[index] = SpotPatchWord(spot);
  }
  std::vector<std::uint8_t> bytes;
  ByteWriter writer(bytes);
  r8::WriteMixFile(writer, r8::R8FileHeader{}, mix);
  return bytes;
}

// Joins the phrases with "; " into one message. An empty list still gives the full frame with
// nothing named, so test for that before the call.
std::string NotCarriedMessage(std::string_view family, const std::vector<std::string>& not_carried) {
  std::string message = "\nWarning - not carried to the " + std::string(family) + " show: ";
  for (std::size_t i = 0; i < not_carried.size(); ++i) {
    if (i > 0) message += "; ";
    message += not_carried[i];
  }
  return message + " !!!\n";
}

}  // namespace ustconv

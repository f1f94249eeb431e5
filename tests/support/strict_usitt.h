// A strict reader of plain USITT ASCII 3.0 for the tests, written from the
// standard's rules alone and sharing no code with the program: it reads
// what a desk that keeps to the standard reads, and names every place where
// a text leaves the standard (a line over 80 characters, a byte above 127,
// IDENT 3:0 not first, a keyword outside the standard's list, a value that
// is not one, a secondary keyword outside its block, a channel twice in a
// cue, a cue whose own UP or DOWN comes after its parts, no ENDDATA).
//
// Makers' `$` blocks are skipped up to the next basic or primary keyword
// and `$$` lines are skipped wherever they are, as other desks do.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ustconv::testing {

// A level as the standard writes it: a percentage (FL is 100), or H00 to HFF.
struct StrictLevel {
  unsigned value = 0;
  bool hex = false;
  bool operator==(const StrictLevel&) const = default;
};

struct StrictTiming {
  unsigned time = 0;   // tenths of a second
  unsigned delay = 0;  // tenths of a second
  bool operator==(const StrictTiming&) const = default;
};

struct StrictPart {
  unsigned number = 0;
  StrictTiming up;
  std::vector<unsigned> channels;  // as listed
};

struct StrictCue {
  std::string number;  // as written
  unsigned page = 0;   // 0 when not given
  std::string label;   // TEXT: the rest of the line, comment and trailing blanks off
  std::optional<StrictTiming> up;
  std::optional<StrictTiming> down;
  std::optional<unsigned> follow_on;
  std::string link;
  std::map<unsigned, StrictLevel> channels;  // every channel of the cue, its parts' included
  std::vector<StrictPart> parts;
};

struct StrictPatchEntry {
  unsigned page = 0;
  unsigned channel = 0;
  unsigned dimmer = 0;
  StrictLevel level;
};

struct StrictText {
  std::string manufacturer;
  std::string console;
  std::map<std::string, std::string> set;  // SET name (upper case) -> value
  std::vector<StrictPatchEntry> patch;
  std::vector<StrictCue> cues;
  std::size_t maker_lines = 0;  // `$` and `$$` lines skipped
  // "line N: what" for each place the text leaves the standard.
  std::vector<std::string> errors;
};

StrictText ReadStrictUsitt(std::string_view text);

namespace strict_detail {

inline char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline bool IsSeparator(char c) { return std::string_view(" \t,/<>=@").find(c) != std::string_view::npos; }

inline std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsSeparator(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsSeparator(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The keyword as the standard names it: its first ten characters, upper case.
inline std::string KeywordOf(std::string_view word) {
  std::string keyword;
  for (char c : word.substr(0, 10)) keyword += Upper(c);
  return keyword;
}

inline bool Digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

inline std::optional<unsigned> Whole(std::string_view text) {
  if (!Digits(text) || text.size() > 9) return std::nullopt;
  return static_cast<unsigned>(std::stoul(std::string(text)));
}

// A decimal number: digits, or digits, a point and digits.
inline bool IsDecimal(std::string_view text) {
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos) return Digits(text);
  return Digits(text.substr(0, point)) && Digits(text.substr(point + 1));
}

inline std::optional<StrictLevel> Level(std::string_view text) {
  if (std::optional<unsigned> percent = Whole(text); percent && *percent <= 100 && text.size() <= 3) {
    return StrictLevel{*percent, false};
  }
  if (KeywordOf(text) == "FL") return StrictLevel{100, false};
  if (text.size() >= 2 && text.size() <= 3 && Upper(text[0]) == 'H') {
    unsigned value = 0;
    for (char c : text.substr(1)) {
      const char u = Upper(c);
      if (u >= '0' && u <= '9') {
        value = value * 16 + static_cast<unsigned>(u - '0');
      } else if (u >= 'A' && u <= 'F') {
        value = value * 16 + static_cast<unsigned>(u - 'A' + 10);
      } else {
        return std::nullopt;
      }
    }
    return StrictLevel{value, true};
  }
  return std::nullopt;
}

// [hh:][mm:]ss[.t] in tenths: the fields after the first two digits below 60.
inline std::optional<unsigned> Time(std::string_view text) {
  unsigned tenths = 0;
  if (const std::size_t point = text.find('.'); point != std::string_view::npos) {
    if (point + 2 != text.size() || !Digits(text.substr(point + 1))) return std::nullopt;
    tenths = static_cast<unsigned>(text[point + 1] - '0');
    text = text.substr(0, point);
  }
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t colon = text.find(':', start);
    fields.push_back(text.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (fields.size() > 3) return std::nullopt;
  unsigned seconds = 0;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    std::optional<unsigned> value = Whole(fields[i]);
    if (!value || (i > 0 && (fields[i].size() != 2 || *value >= 60))) return std::nullopt;
    seconds = seconds * 60 + *value;
  }
  return seconds * 10 + tenths;
}

}  // namespace strict_detail

inline StrictText ReadStrictUsitt(std::string_view text) {
  using namespace strict_detail;
  StrictText result;
  enum class Block { kNone, kCue, kGroup, kSub, kMaker } block = Block::kNone;
  StrictCue* cue = nullptr;
  StrictPart* part = nullptr;
  bool first_record = true;
  bool ended = false;
  std::optional<unsigned> channels;
  std::size_t number = 0;
  auto error = [&](const std::string& what) { result.errors.push_back("line " + std::to_string(number) + ": " + what); };

  while (!text.empty() && !ended) {
    const std::size_t end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    // CR LF, LF and a lone CR each end a line.
    const bool cr_lf = end != std::string_view::npos && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + (cr_lf ? 2 : 1));
    ++number;
    if (line.size() > 80) error("line of " + std::to_string(line.size()) + " characters");
    for (char c : line) {
      if (static_cast<unsigned char>(c) > 127) {
        error("byte above 127");
        break;
      }
    }
    const std::string_view code = line.substr(0, line.find('!'));
    const std::vector<std::string_view> words = strict_detail::Words(code);
    if (words.empty()) continue;
    const std::string keyword = KeywordOf(words[0]);
    const bool was_first = first_record;
    first_record = false;
    if (was_first && keyword != "IDENT") error("the first record is not IDENT 3:0");
    auto rest_of_line = [&] {
      std::string_view rest = code.substr(static_cast<std::size_t>(words[0].data() + words[0].size() - code.data()));
      while (!rest.empty() && IsSeparator(rest.front())) rest.remove_prefix(1);
      while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
      return std::string(rest);
    };

    if (keyword.starts_with("$$")) {
      ++result.maker_lines;
      continue;
    }
    if (keyword.starts_with('$')) {
      ++result.maker_lines;
      block = Block::kMaker;
      cue = nullptr;
      continue;
    }
    // The basic keywords close the open block.
    if (keyword == "IDENT" || keyword == "MANUFACTUR" || keyword == "CONSOLE" || keyword == "CLEAR" ||
        keyword == "SET" || keyword == "PATCH" || keyword == "ENDDATA") {
      block = Block::kNone;
      cue = nullptr;
      if (keyword == "IDENT") {
        if (!was_first) error("IDENT is not the first record");
        if (words.size() != 2 || words[1] != "3:0") error("IDENT is not IDENT 3:0");
      } else if (keyword == "MANUFACTUR") {
        result.manufacturer = rest_of_line();
      } else if (keyword == "CONSOLE") {
        result.console = rest_of_line();
      } else if (keyword == "CLEAR") {
        const std::string what = words.size() > 1 ? KeywordOf(words[1]) : "";
        if (what != "ALL" && what != "CUES" && what != "GROUPS" && what != "SUBS" && what != "PATCH") {
          error("CLEAR of no kind");
        }
      } else if (keyword == "SET") {
        if (words.size() != 3) error("SET without a name and one value");
        if (words.size() >= 3) {
          result.set[KeywordOf(words[1])] = std::string(words[2]);
          if (KeywordOf(words[1]) == "CHANNELS") channels = Whole(words[2]);
        }
      } else if (keyword == "PATCH") {
        std::optional<unsigned> page = words.size() > 1 ? Whole(words[1]) : std::nullopt;
        if (!page) error("PATCH without its page");
        if (words.size() < 5 || (words.size() - 2) % 3 != 0) error("PATCH entries are not channel, dimmer, level");
        for (std::size_t i = 2; i + 2 < words.size(); i += 3) {
          std::optional<unsigned> channel = Whole(words[i]);
          std::optional<unsigned> dimmer = Whole(words[i + 1]);
          std::optional<StrictLevel> level = Level(words[i + 2]);
          if (!channel || *channel == 0 || (channels && *channel > *channels)) error("PATCH channel out of range");
          if (!dimmer || *dimmer == 0) error("PATCH dimmer out of range");
          if (!level) error("PATCH level is no level");
          result.patch.push_back({page.value_or(0), channel.value_or(0), dimmer.value_or(0), level.value_or(StrictLevel{})});
        }
      } else {
        ended = true;
      }
      continue;
    }
    if (keyword == "CUE" || keyword == "GROUP" || keyword == "SUB") {
      if (words.size() < 2 || words.size() > 3 || !IsDecimal(words[1])) error(keyword + " without a decimal number");
      if (words.size() == 3 && !Whole(words[2])) error(keyword + " page is no number");
      part = nullptr;
      if (keyword == "CUE") {
        block = Block::kCue;
        result.cues.emplace_back();
        cue = &result.cues.back();
        if (words.size() > 1) cue->number = std::string(words[1]);
        if (words.size() > 2) cue->page = Whole(words[2]).value_or(0);
      } else {
        block = keyword == "GROUP" ? Block::kGroup : Block::kSub;
        cue = nullptr;
      }
      continue;
    }
    const bool secondary = keyword == "CHAN" || keyword == "UP" || keyword == "DOWN" || keyword == "FOLLOWON" ||
                           keyword == "LINK" || keyword == "PART" || keyword == "TEXT";
    if (!secondary) {
      error("'" + std::string(words[0]) + "' is no keyword of the standard");
      continue;
    }
    if (block == Block::kMaker) continue;  // a line of the maker's block
    if (block == Block::kNone) {
      error(keyword + " outside any block");
      continue;
    }
    if (block != Block::kCue) continue;  // GROUP and SUB blocks are not kept

    if (keyword == "TEXT") {
      cue->label = rest_of_line();
    } else if (keyword == "UP" || keyword == "DOWN") {
      if (words.size() < 2 || words.size() > 3) error(keyword + " without a time and at most a delay");
      StrictTiming timing;
      if (words.size() > 1) {
        std::optional<unsigned> time = Time(words[1]);
        if (!time) error(keyword + " time is no time");
        timing.time = time.value_or(0);
      }
      if (words.size() > 2) {
        std::optional<unsigned> delay = Time(words[2]);
        if (!delay) error(keyword + " delay is no time");
        timing.delay = delay.value_or(0);
      }
      if (part != nullptr) {
        if (keyword == "UP") part->up = timing;
      } else {
        std::optional<StrictTiming>& own = keyword == "UP" ? cue->up : cue->down;
        if (own) error("a second " + keyword + " in the cue");
        own = timing;
      }
    } else if (keyword == "FOLLOWON") {
      std::optional<unsigned> time;
      if (words.size() == 2) time = Time(words[1]);
      if (!time) error("FOLLOWON without one time");
      cue->follow_on = time;
    } else if (keyword == "LINK") {
      if (words.size() != 2 || !IsDecimal(words[1])) error("LINK without one cue number");
      if (words.size() > 1) cue->link = std::string(words[1]);
    } else if (keyword == "PART") {
      std::optional<unsigned> part_number;
      if (words.size() == 2) part_number = Whole(words[1]);
      if (!part_number || *part_number == 0) error("PART without its number");
      if (!cue->up || !cue->down) error("the cue's own UP and DOWN do not come before its parts");
      for (const StrictPart& other : cue->parts) {
        if (other.number == part_number.value_or(0)) error("PART " + std::to_string(other.number) + " twice");
      }
      cue->parts.push_back({part_number.value_or(0), {}, {}});
      part = &cue->parts.back();
    } else {  // CHAN
      if (words.size() < 3 || (words.size() - 1) % 2 != 0) error("CHAN entries are not channel and level");
      for (std::size_t i = 1; i + 1 < words.size(); i += 2) {
        std::optional<unsigned> channel = Whole(words[i]);
        std::optional<StrictLevel> level = Level(words[i + 1]);
        if (!channel || *channel == 0 || (channels && *channel > *channels)) error("CHAN channel out of range");
        if (!level) error("CHAN level is no level");
        if (!channel || !level) continue;
        if (!cue->channels.emplace(*channel, *level).second) error("channel " + std::to_string(*channel) + " twice in the cue");
        if (part != nullptr) part->channels.push_back(*channel);
      }
    }
  }
  if (!ended) result.errors.push_back("no ENDDATA");
  return result;
}

}  // namespace ustconv::testing

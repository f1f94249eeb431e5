// Cue listings for the tests of show texts for and from other consoles:
// the cues of a text with their numbers, up times and channel levels.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "showtext/import_account.h"

namespace ustconv::testing {

enum class Family { kQuill, kR8 };

struct Cue {
  std::string number;         // as the exports write it: 12.0, 2.5
  int up_tenths = 40;         // 4.0 s unless the cue says otherwise
  std::map<int, int> levels;  // channel to percent, levels above 0 only

  bool operator==(const Cue&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Cue& cue) {
  out << "CUE " << cue.number << " up " << cue.up_tenths << " tenths:";
  for (const auto& [channel, percent] : cue.levels) out << " " << channel << "@" << percent;
  return out;
}

inline std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The words of a line, cut where the standard cuts them.
inline std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  for (char c : line) {
    if (std::string_view(" \t,/<>=@\r").find(c) != std::string_view::npos) {
      if (!word.empty()) words.push_back(UpperCase(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(UpperCase(word));
  return words;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// [[h:]m:]s[.t] in tenths of a second.
inline bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A time as the standard writes it, [hh:][mm:]ss[.t], in tenths (at most
// 999.9 s, what a show holds); nothing for anything else.
inline std::optional<int> Tenths(const std::string& time) {
  const std::size_t point = time.find('.');
  const std::string whole = time.substr(0, point);
  long total = 0;
  int parts = 0;
  std::istringstream in(whole);
  for (std::string part; std::getline(in, part, ':'); ++parts) {
    if (!AllDigits(part) || part.size() > 6) return std::nullopt;
    total = total * 60 + std::atol(part.c_str());
  }
  if (parts == 0 || parts > 3 || whole.ends_with(':')) return std::nullopt;
  total *= 10;
  if (point != std::string::npos) {
    if (point + 2 != time.size() || !AllDigits(time.substr(point + 1))) return std::nullopt;
    total += time[point + 1] - '0';
  }
  return static_cast<int>(std::min(total, 9999L));
}

// 12, 0012 and 12.0 all give 12.0; nothing when the show cannot store it.
inline std::optional<std::string> StorableCueNumber(const std::string& token) {
  if (!IsStorableCueNumber(token)) return std::nullopt;
  std::size_t point = token.find('.');
  std::string whole = token.substr(0, point);
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  std::string tenth = point == std::string::npos ? "0" : token.substr(point + 1);
  return (whole.empty() ? "0" : whole) + "." + tenth;
}

// A level as the standard writes it: 0 to 100 percent (more is full), FL,
// or H and hexadecimal digits; nothing for anything else.
inline std::optional<int> Percent(const std::string& level) {
  if (level == "FL") return 100;
  if (level.size() > 1 && level[0] == 'H') {
    if (level.find_first_not_of("0123456789ABCDEF", 1) != std::string::npos || level.size() > 5) return std::nullopt;
    int byte = std::min(255, static_cast<int>(std::strtol(level.c_str() + 1, nullptr, 16)));
    return byte == 1 ? 1 : (byte * 100 + 127) / 255;
  }
  if (!AllDigits(level)) return std::nullopt;
  return level.size() > 3 ? 100 : std::min(100, std::atoi(level.c_str()));
}

// Pairs of channel and level; a word in either place leaves out the rest of
// the line, whose pairs are out of step after it.
inline void AddLevels(Cue& cue, const std::vector<std::string>& words, int channel_limit) {
  for (std::size_t i = 1; i + 1 < words.size(); i += 2) {
    const std::optional<int> percent = Percent(words[i + 1]);
    if (!AllDigits(words[i]) || !percent) break;
    if (words[i].size() > 5) continue;
    int channel = std::atoi(words[i].c_str());
    if (channel < 1 || channel > channel_limit) continue;
    if (*percent == 0) {
      cue.levels.erase(channel);
    } else {
      cue.levels[channel] = *percent;
    }
  }
}

// The cues of a cue list (by default the first) in a text one of our
// exports wrote.
inline std::vector<Cue> CuesOfExportedText(const std::string& text, std::optional<int> wanted_list = std::nullopt) {
  std::vector<Cue> cues;
  std::optional<int> first_list = wanted_list;
  int list = 1;
  bool in_cue = false;
  for (const std::string& line : Lines(text)) {
    std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    const std::string& keyword = words[0];
    if (keyword == "$QLIST" && words.size() > 1) list = std::atoi(words[1].c_str());
    if (keyword == "CUE") {
      if (!first_list) first_list = list;
      in_cue = list == *first_list;
      if (in_cue) cues.push_back(Cue{words.at(1), 40, {}});
      continue;
    }
    if (keyword.starts_with("$LIB") || keyword == "ENDDATA") in_cue = false;
    if (!in_cue) continue;
    if (keyword == "UP") cues.back().up_tenths = Tenths(words.at(1)).value_or(cues.back().up_tenths);
    if (keyword == "CHAN") AddLevels(cues.back(), words, 1 << 16);
  }
  return cues;
}

// The channels a family's show keeps of a text.
inline int ChannelLimit(const std::string& text, Family family) {
  int given = family == Family::kQuill ? 512 : 1024;
  for (const std::string& line : Lines(text)) {
    std::vector<std::string> words = Words(line);
    if (words.size() > 2 && words[0] == "SET" && words[1] == "CHANNELS") given = std::atoi(words[2].c_str());
  }
  return family == Family::kQuill ? std::min(given, 1024) : given;
}

}  // namespace ustconv::testing

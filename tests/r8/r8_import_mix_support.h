// The mix file that belongs to a show text: the import writes none, while the
// export needs one, so round trips and the example show make it from the
// text's $DEVICEDEF and $PATCHSPOT lines through the test-side writer.
#pragma once

#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "r8_fixture_writer.h"

namespace ustconv::r8::testing {

// The words of a show text line, cut at the scanner's separators.
inline std::vector<std::string> ShowTextWords(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  for (char c : line) {
    if (std::string_view(" \t\b,/<>=@\r").find(c) != std::string_view::npos) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// Device definitions in the order of their first line (consecutive lines of
// one type fill one record) and the spot patch, spot by spot.
inline fixture::MixFileValues MixFromShowText(std::string_view text) {
  fixture::MixFileValues mix;
  auto number = [](const std::string& word) { return std::atoi(word.c_str()); };
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::vector<std::string> words = ShowTextWords(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (words.size() >= 2 && words[0] == "$DEVICEDEF") {
      const auto type = static_cast<std::uint8_t>(number(words[1]));
      if (mix.devices.empty() || mix.devices.back().type != type) {
        if (mix.devices.size() == 16) continue;
        mix.devices.push_back({type, {}});
      }
      for (std::size_t i = 2; i + 1 < words.size(); i += 2) {
        mix.devices.back().parameters.emplace_back(number(words[i]), number(words[i + 1]));
      }
    } else if (!words.empty() && words[0] == "$PATCHSPOT") {
      for (std::size_t i = 1; i + 3 < words.size(); i += 4) {
        const int spot = number(words[i]);
        if (spot < 1) continue;
        if (mix.spots.size() < static_cast<std::size_t>(spot)) mix.spots.resize(static_cast<std::size_t>(spot));
        fixture::MixSpot& entry = mix.spots[static_cast<std::size_t>(spot - 1)];
        entry.device_type = static_cast<std::uint8_t>(number(words[i + 1]));
        entry.dimmer = static_cast<std::uint16_t>(number(words[i + 2]));
        entry.line = static_cast<std::uint8_t>(number(words[i + 3]));
      }
    }
  }
  return mix;
}

}  // namespace ustconv::r8::testing

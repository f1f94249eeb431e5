// The entry the Quill dialect writes most, without printf.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "showtext/formatting.h"

namespace ustconv::quill {

namespace internal {

// "@%02d " of the percentage of each level byte, in eight bytes of which
// the last holds the length (4, or 5 for "@100 ").
constexpr std::array<std::array<char, 8>, 256> MakeLevelTexts() {
  std::array<std::array<char, 8>, 256> texts{};
  for (int level = 0; level < 256; ++level) {
    const int percent = LevelToPercent(static_cast<std::uint16_t>(level));
    auto& text = texts[static_cast<std::size_t>(level)];
    std::size_t length = 0;
    text[length++] = '@';
    if (percent >= 100) text[length++] = static_cast<char>('0' + percent / 100);
    text[length++] = static_cast<char>('0' + percent / 10 % 10);
    text[length++] = static_cast<char>('0' + percent % 10);
    text[length++] = ' ';
    text[7] = static_cast<char>(length);
  }
  return texts;
}
inline constexpr std::array<std::array<char, 8>, 256> kLevelTexts = MakeLevelTexts();

// "%02u" of the numbers a rig's entries carry, 0 to 1024, in four bytes.
inline constexpr unsigned kNumberTextCount = 1025;
constexpr std::array<std::array<char, 4>, kNumberTextCount> MakeNumberTexts() {
  std::array<std::array<char, 4>, kNumberTextCount> texts{};
  for (unsigned number = 0; number < kNumberTextCount; ++number) {
    auto& text = texts[number];
    const unsigned length = number < 100 ? 2 : number < 1000 ? 3 : 4;
    for (unsigned place = 0, rest = number; place < length; ++place, rest /= 10) {
      text[length - 1 - place] = static_cast<char>('0' + rest % 10);
    }
  }
  return texts;
}
inline constexpr std::array<std::array<char, 4>, kNumberTextCount> kNumberTexts = MakeNumberTexts();

}  // namespace internal

// The most bytes PutLevelEntry writes (or touches past its end).
inline constexpr std::size_t kLevelEntryRoom = 32;

// "%02d@%02d " of a number and the percentage of a level byte: a channel or
// scroller level, or a spot attribute. Writes at `out`, which has
// kLevelEntryRoom bytes, and returns the end.
inline char* PutLevelEntry(char* out, unsigned number, std::uint8_t level) {
  if (number < internal::kNumberTextCount) {
    std::memcpy(out, internal::kNumberTexts[number].data(), 4);
    out += 2 + (number >= 100 ? 1 : 0) + (number >= 1000 ? 1 : 0);
  } else {
    out = PutTwoDigitsOrMore(out, number);
  }
  const std::array<char, 8>& text = internal::kLevelTexts[level];
  std::memcpy(out, text.data(), 8);
  return out + text[7];
}

}  // namespace ustconv::quill

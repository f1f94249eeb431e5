// Show text values from show file values: packed BCD cue numbers and times,
// level bytes as percentages. Every call yields its own text.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace ustconv {

// d0 + 10 d1 + 100 d2 + 1000 d3, groups of 10 to 15 counting at their value.
std::int16_t BcdToDecimal(std::uint16_t bcd);

// "12.5" for 0x0125: the integer digits without leading zeros, a point, a digit.
std::string FormatOneDecimal(std::uint16_t bcd);

// level * 100 / 255 rounded half up; level 1 gives 1.
constexpr std::int16_t LevelToPercent(std::uint16_t level) {
  if (level == 1) return 1;
  // level * 100 / 255 + 1/2, floored, in integers: never exactly a half for
  // whole levels, so this equals the rounding of the real quotient.
  return static_cast<std::int16_t>((200u * level + 255u) / 510u);
}

// "00" to "99".
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Fixed fields written in place, without printf: each writes at `out` and
// returns the end. `value` in decimal, zero-padded to at least `width` digits
// (printf "%0<width>u"; width 0 or 1 is "%u"). At most 20 characters.
char* PutDecimal(char* out, std::uint64_t value, int width = 0);
// Lower-case hexadecimal without padding (printf "%x"). At most 16 characters.
char* PutHex(char* out, std::uint64_t value);
// FormatOneDecimal in place; at most 8 characters.
char* PutOneDecimal(char* out, std::uint16_t bcd);
// Tenths of a second as "[minutes:]seconds.tenth", seconds not padded:
// "1:5.0"; at most 8 characters.
char* PutTime(char* out, std::uint16_t bcd_tenths);

// PutDecimal(out, value, 2) with the numbers below 1000 written here: the
// entries of a cue are numbered so.
inline char* PutTwoDigitsOrMore(char* out, std::uint64_t value) {
  if (value < 100) {
    std::memcpy(out, &kDigitPairs[2 * value], 2);
    return out + 2;
  }
  if (value < 1000) {
    out[0] = static_cast<char>('0' + value / 100);
    std::memcpy(out + 1, &kDigitPairs[2 * (value % 100)], 2);
    return out + 3;
  }
  return PutDecimal(out, value, 2);
}

// The bytes of a label, cue text or play text that would break its line of
// show text, or end the text in text mode: those below 0x20 (tab, line
// breaks and Ctrl-Z among them) and 0x7F. They are written in caret
// notation, ^@ to ^_ for 0x00 to 0x1F and ^? for 0x7F: a line break is ^J,
// Ctrl-Z is ^Z. Read back, the two characters stay as they are.
constexpr bool IsLineBreakingByte(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }
// `text` with such bytes in caret notation; unchanged (and not copied)
// when it holds none.
void ShowControlBytes(std::string& text);
// The same written at `out`: at most twice the text's length.
char* PutLineText(char* out, std::string_view text);

// Copies a text literal without its NUL; returns the end.
template <std::size_t N>
char* PutLiteral(char* out, const char (&text)[N]) {
  std::memcpy(out, text, N - 1);
  return out + (N - 1);
}

}  // namespace ustconv

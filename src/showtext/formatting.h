// Show text values from show file values: packed BCD cue numbers and times,
// level bytes as percentages. Every call yields its own text.
#pragma once

#include <cstdint>
#include <string>

namespace ustconv {

// d0 + 10 d1 + 100 d2 + 1000 d3, groups of 10 to 15 counting at their value.
std::int16_t BcdToDecimal(std::uint16_t bcd);

// "12.5" for 0x0125: the integer digits without leading zeros, a point, a digit.
std::string FormatOneDecimal(std::uint16_t bcd);

// Tenths of a second as "[minutes:]seconds.tenth", seconds not padded: "1:5.0".
std::string FormatTime(std::uint16_t bcd_tenths);

// level * 100 / 255 rounded half up; level 1 gives 1.
std::int16_t LevelToPercent(std::uint16_t level);

// Fixed fields written in place, without printf: each writes at `out` and
// returns the end. `value` in decimal, zero-padded to at least `width` digits
// (printf "%0<width>u"; width 0 or 1 is "%u"). At most 20 characters.
char* PutDecimal(char* out, std::uint64_t value, int width = 0);
// Lower-case hexadecimal without padding (printf "%x"). At most 16 characters.
char* PutHex(char* out, std::uint64_t value);
// FormatOneDecimal and FormatTime in place; at most 8 characters each.
char* PutOneDecimal(char* out, std::uint16_t bcd);
char* PutTime(char* out, std::uint16_t bcd_tenths);

}  // namespace ustconv

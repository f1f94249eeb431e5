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

}  // namespace ustconv

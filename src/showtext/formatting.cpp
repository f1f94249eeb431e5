#include "showtext/formatting.h"

#include <cmath>

namespace ustconv {

std::int16_t BcdToDecimal(std::uint16_t bcd) {
  return static_cast<std::int16_t>((bcd & 0xF) + 10 * ((bcd >> 4) & 0xF) + 100 * ((bcd >> 8) & 0xF) +
                                   1000 * ((bcd >> 12) & 0xF));
}

std::string FormatOneDecimal(std::uint16_t bcd) {
  int n = BcdToDecimal(bcd);
  return std::to_string(n / 10) + "." + std::to_string(n % 10);
}

std::string FormatTime(std::uint16_t bcd_tenths) {
  int tenths = BcdToDecimal(bcd_tenths);
  int whole_seconds = tenths / 10;
  int minutes = whole_seconds / 60;
  std::string text;
  if (minutes != 0) text = std::to_string(minutes) + ":";
  text += std::to_string(whole_seconds % 60) + "." + std::to_string(tenths % 10);
  return text;
}

std::int16_t LevelToPercent(std::uint16_t level) {
  if (level == 1) return 1;
  double exact = static_cast<double>(level) * 100.0 / 255.0;
  return static_cast<std::int16_t>(std::floor(exact + 0.5));
}

}  // namespace ustconv

/*
 * Turns show file values into show text by writing characters straight into the caller's buffer
 * and returning the new end, so that calls can be chained. The buffer must be large enough, as
 * nothing here checks its size. Times and one-decimal numbers go through BcdToDecimal and then
 * PutDecimal, which takes its digits in pairs from kDigitPairs.
 */
#include "showtext/formatting.h"

#include <algorithm>

namespace ustconv {

// 0x0125 gives 5 + 20 + 100 = 125. The largest result, for 0xFFFF, is 15 * 1111 = 16665, which
// fits the return type.
std::int16_t BcdToDecimal(std::uint16_t bcd) {
  return static_cast<std::int16_t>((bcd & 0xF) + 10 * ((bcd >> 4) & 0xF) + 100 * ((bcd >> 8) & 0xF) +
                                   1000 * ((bcd >> 12) & 0xF));
}

char* PutDecimal(char* out, std::uint64_t value, int width) {
  // Numbers below 100 are nearly all that the show text holds, and the R8
  // dialect pads to three and four digits.
  if (value < 100 && width <= 2) {
    // One digit is enough only when no padding is asked for: 7 gives "7" at width 0 or 1, but "07"
    // from the pair table at width 2.
    if (value < 10 && width < 2) {
      *out = static_cast<char>('0' + value);
      return out + 1;
    }
    out[0] = kDigitPairs[2 * value];
    out[1] = kDigitPairs[2 * value + 1];
    return out + 2;
  }
  if (value < 10000 && width == 4) {
    // 1234 splits into the pairs 12 and 34; 56 into 00 and 56, which pads it to "0056".
    const std::uint64_t high = value / 100;
    const std::uint64_t low = value % 100;
    out[0] = kDigitPairs[2 * high];
    out[1] = kDigitPairs[2 * high + 1];
    out[2] = kDigitPairs[2 * low];
    out[3] = kDigitPairs[2 * low + 1];
    return out + 4;
  }
  if (value < 1000 && width == 3) {
    const std::uint64_t low = value % 100;
    out[0] = static_cast<char>('0' + value / 100);
    out[1] = kDigitPairs[2 * low];
    out[2] = kDigitPairs[2 * low + 1];
    return out + 3;
  }
  // Counts up to five digits directly, then one more for each digit above the fifth: 1234567
  // leaves 12 after the division, which makes 5 + 2 = 7.
  int count = value < 10 ? 1 : value < 100 ? 2 : value < 1000 ? 3 : value < 10000 ? 4 : 5;
  for (std::uint64_t rest = value / 100000; rest != 0; rest /= 10) ++count;
  for (int pad = count; pad < width; ++pad) *out++ = '0';
  char* const end = out + count;
  char* digit = end;
  // Fills the digits from the end backwards, two at a time: 12345 writes 45, then 23, and leaves 1
  // for the step below.
  for (; value >= 100; value /= 100) {
    digit -= 2;
    digit[0] = kDigitPairs[2 * (value % 100)];
    digit[1] = kDigitPairs[2 * (value % 100) + 1];
  }
  if (value >= 10) {
    digit[-2] = kDigitPairs[2 * value];
    digit[-1] = kDigitPairs[2 * value + 1];
  } else {
    digit[-1] = static_cast<char>('0' + value);
  }
  return end;
}

char* PutLineText(char* out, std::string_view text) {
  for (char c : text) {
    if (IsLineBreakingByte(c)) {
      *out++ = '^';
      // Adding '@' (0x40) turns a control byte into its caret letter: 0x0A becomes 'J'. 0x7F lies
      // outside that range and needs its own case.
      c = c == 0x7F ? '?' : static_cast<char>(c + '@');
    }
    *out++ = c;
  }
  return out;
}

void ShowControlBytes(std::string& text) {
  if (std::none_of(text.begin(), text.end(), IsLineBreakingByte)) return;
  // Sized for the worst case, in which every byte becomes two characters, then cut to what was
  // written.
  std::string shown(2 * text.size(), '\0');
  shown.resize(static_cast<std::size_t>(PutLineText(shown.data(), text) - shown.data()));
  text = std::move(shown);
}

char* PutHex(char* out, std::uint64_t value) {
  char digits[16];
  int count = 0;
  // The body runs at least once, so that 0 gives "0" and not an empty text.
  do {
    digits[count++] = "0123456789abcdef"[value & 0xF];
    value >>= 4;
  } while (value != 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

char* PutOneDecimal(char* out, std::uint16_t bcd) {
  const int n = BcdToDecimal(bcd);
  out = PutDecimal(out, static_cast<unsigned>(n / 10));
  *out++ = '.';
  *out++ = static_cast<char>('0' + n % 10);
  return out;
}

char* PutTime(char* out, std::uint16_t bcd_tenths) {
  // 0x0650 is 650 tenths, so 65 whole seconds and 1 minute: "1:5.0". Below one minute the minutes
  // and the colon are left out: 0x0125 gives "12.5".
  const int tenths = BcdToDecimal(bcd_tenths);
  const int whole_seconds = tenths / 10;
  const int minutes = whole_seconds / 60;
  if (minutes != 0) {
    out = PutDecimal(out, static_cast<unsigned>(minutes));
    *out++ = ':';
  }
  out = PutDecimal(out, static_cast<unsigned>(whole_seconds % 60));
  *out++ = '.';
  *out++ = static_cast<char>('0' + tenths % 10);
  return out;
}

std::string FormatOneDecimal(std::uint16_t bcd) {
  char text[8];
  return std::string(text, PutOneDecimal(text, bcd));
}

}  // namespace ustconv

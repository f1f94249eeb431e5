/*
 * Converts between the stored values of a show and their written forms. Times are held as whole
 * tenths of a second, and levels carry a flag that tells a byte from a percentage. The Append
 * functions write to an existing string and the Format ones wrap them. The listing and search code
 * uses the canonical numbers and ordered spot values made here, and the USITT reader uses
 * ParseTenths.
 */
#include "show/show_values.h"

#include <algorithm>

#include "showtext/formatting.h"
#include "showtext/scanner.h"

namespace ustconv::show {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void AppendSeconds(std::string& out, Tenths tenths) {
  AppendDecimal(out, tenths / 10);
  out += '.';
  out += static_cast<char>('0' + tenths % 10);
}

std::string FormatSeconds(Tenths tenths) {
  std::string text;
  AppendSeconds(text, tenths);
  return text;
}

// `width` pads percentages only; a byte has two hex digits in any case, so 5 becomes H05.
void AppendLevel(std::string& out, Level level, int width) {
  if (!level.is_byte) {
    AppendDecimal(out, level.value, width);
    return;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += 'H';
  out += kHex[(level.value >> 4) & 0xF];
  out += kHex[level.value & 0xF];
}

std::string FormatLevel(Level level) {
  std::string text;
  AppendLevel(text, level);
  return text;
}

unsigned LevelByte(Level level) { return level.is_byte ? level.value : PercentToLevel(level.value); }

std::string CanonicalNumber(std::string_view number) {
  const std::size_t point = number.find('.');
  std::string_view whole = number.substr(0, point);
  std::string_view decimals = point == std::string_view::npos ? std::string_view() : number.substr(point + 1);
  for (char c : whole) {
    if (!IsDigit(c)) return std::string(number);
  }
  for (char c : decimals) {
    if (!IsDigit(c)) return std::string(number);
  }
  // A lone point or an empty text has no digit to build a number from, while one empty side is
  // allowed: ".5" gives 0.5 and "12." gives 12.0.
  if (whole.empty() && decimals.empty()) return std::string(number);
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  while (decimals.size() > 1 && decimals.back() == '0') decimals.remove_suffix(1);
  std::string canonical(whole.empty() ? std::string_view("0") : whole);
  canonical += '.';
  canonical += decimals.empty() ? std::string_view("0") : decimals;
  return canonical;
}

bool IsNoCue(std::string_view number) {
  return number.empty() || number.find_first_not_of("0.") == std::string_view::npos;
}

const SpotValues& ValuesInRisingOrder(const SpotValues& spot, SpotValues& scratch) {
  const std::vector<NumberedLevel>& values = spot.attributes;
  bool rising = true;
  // Equal neighbours fail the strict comparison too, so a list with repeats takes the slow path
  // even when it is sorted.
  for (std::size_t k = 1; k < values.size() && rising; ++k) rising = values[k - 1].number < values[k].number;
  if (rising) return spot;
  scratch = spot;
  std::vector<NumberedLevel>& sorted = scratch.attributes;
  // The sort must be stable: among equal attributes the one set last has to stay last, as the loop
  // below keeps the end of each run. 3@10 1@50 3@70 becomes 1@50 3@70.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const NumberedLevel& x, const NumberedLevel& y) { return x.number < y.number; });
  std::size_t kept = 0;
  for (std::size_t k = 0; k < sorted.size(); ++k) {
    if (k + 1 < sorted.size() && sorted[k + 1].number == sorted[k].number) continue;
    sorted[kept++] = sorted[k];
  }
  sorted.resize(kept);
  return scratch;
}

std::optional<Tenths> ParseTenths(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const std::size_t point = text.find('.');
  std::string_view clock = text.substr(0, point);
  std::string_view decimals = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  unsigned long long seconds = 0;
  unsigned long long field = 0;
  bool digit_seen = false;
  int fields = 0;
  for (char c : clock) {
    if (c == ':') {
      if (!digit_seen || ++fields > 2) return std::nullopt;
      // Each colon turns what came before into the next smaller unit. In 1:02:03.4 the sum goes
      // 60, then (60 + 2) * 60 = 3720, then 3723 seconds, giving 37234 tenths.
      seconds = (seconds + field) * 60;
      field = 0;
      digit_seen = false;
    } else if (IsDigit(c)) {
      field = field * 10 + static_cast<unsigned>(c - '0');
      // Tested at each digit, so a long run of digits cannot overflow the sums.
      if (field > 100000000ULL) return std::nullopt;
      digit_seen = true;
    } else {
      return std::nullopt;
    }
  }
  // The last field needs a digit, so "1:" is refused; only a text that starts with the point, such
  // as ".5", may go without.
  if (!digit_seen && !(clock.empty() && !decimals.empty())) return std::nullopt;
  for (char c : decimals) {
    if (!IsDigit(c)) return std::nullopt;
  }
  seconds += field;
  const unsigned long long tenths = seconds * 10 + (decimals.empty() ? 0 : static_cast<unsigned>(decimals[0] - '0'));
  if (tenths > 0xFFFFFFFFULL) return std::nullopt;
  return static_cast<Tenths>(tenths);
}

}  // namespace ustconv::show

#include "showtext/scanner.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "showtext/text_file.h"

namespace ustconv {

namespace {

// What each byte is to the scanner, looked up once per byte. The token
// characters' classes are bits that tell, joined, whether a token is plain
// digits and whether a line has lower-case letters for UpperCaseTokens.
enum CharClass : std::uint8_t {
  kDigit = 0,
  kTokenChar = 1,      // bit 1: not a digit
  kLowerCaseChar = 3,  // and bit 2: a lower-case letter
  kSeparator = 4,      // from here on: not a token character
  kLineEnd = 8,
};
constexpr unsigned kLowerCaseBit = 2;

constexpr std::array<CharClass, 256> MakeCharClasses() {
  std::array<CharClass, 256> classes{};
  for (auto& c : classes) c = kTokenChar;
  for (int c = '0'; c <= '9'; ++c) classes[static_cast<std::size_t>(c)] = kDigit;
  for (int c = 'a'; c <= 'z'; ++c) classes[static_cast<std::size_t>(c)] = kLowerCaseChar;
  for (unsigned char c : {' ', '\t', '\b', ',', '/', '<', '>', '=', '@'}) classes[c] = kSeparator;
  for (unsigned char c : {'\0', '\n', '\r'}) classes[c] = kLineEnd;
  return classes;
}
constexpr std::array<CharClass, 256> kCharClasses = MakeCharClasses();

CharClass ClassOf(char c) { return kCharClasses[static_cast<unsigned char>(c)]; }

bool IsLineEnd(char c) { return ClassOf(c) == kLineEnd; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipSeparators(std::string_view text, std::size_t i) {
  while (i < text.size() && ClassOf(text[i]) == kSeparator) ++i;
  return i;
}

bool IsTokenChar(char c) { return ClassOf(c) < kSeparator; }

std::size_t SkipWord(std::string_view text, std::size_t i) {
  while (i < text.size() && IsTokenChar(text[i])) ++i;
  return i;
}

}  // namespace

bool IsTokenSeparator(char c) { return ClassOf(c) == kSeparator; }

std::string_view FirstWordOf(std::string_view line) {
  std::size_t start = SkipSeparators(line, 0);
  return line.substr(start, SkipWord(line, start) - start);
}

std::string_view TextAfterFirstWord(std::string_view line, bool skip_leading_separators) {
  std::size_t start = skip_leading_separators ? SkipSeparators(line, 0) : 0;
  start = SkipSeparators(line, SkipWord(line, start));
  std::size_t end = start;
  while (end < line.size() && !IsLineEnd(line[end])) ++end;
  return line.substr(start, end - start);
}

std::uint16_t ParseCueNumber(std::string_view token) {
  std::size_t length = token.size();
  unsigned value = 0;
  if (length > 1 && token[length - 2] == '.') {
    if (!IsDigit(token[length - 1])) return kInvalidNumber;
    value = static_cast<unsigned>(token[length - 1] - '0');
    length -= 2;
  }
  unsigned shift = 4;
  for (std::size_t i = length; i > 0; --i, shift += 4) {
    char c = token[i - 1];
    if (!IsDigit(c)) return kInvalidNumber;
    if (shift < 16) value |= static_cast<unsigned>(c - '0') << shift;
  }
  return static_cast<std::uint16_t>(value);
}

namespace {

constexpr FieldValue kNotANumber{0, ValueReading::kNotANumber};

// A token of decimal digits only: its value, saturated above 32 bits so
// that no run of digits wraps back into a field.
bool ReadDigits(std::string_view token, std::uint64_t& value) {
  if (token.empty()) return false;
  value = 0;
  for (char c : token) {
    if (!IsDigit(c)) return false;
    value = std::min<std::uint64_t>(value * 10 + static_cast<unsigned>(c - '0'), std::uint64_t{1} << 33);
  }
  return true;
}

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// H (either case) and at least one hexadecimal digit.
bool ReadHex(std::string_view token, std::uint64_t& value) {
  if (token.size() < 2 || (token[0] != 'H' && token[0] != 'h')) return false;
  value = 0;
  for (char c : token.substr(1)) {
    const int digit = HexDigit(c);
    if (digit < 0) return false;
    value = std::min<std::uint64_t>(value * 16 + static_cast<unsigned>(digit), std::uint64_t{1} << 33);
  }
  return true;
}

FieldValue Limited(std::uint64_t value, std::uint32_t limit) {
  if (value > limit) return {limit, ValueReading::kBeyondField};
  return {static_cast<std::uint32_t>(value), ValueReading::kRead};
}

std::uint16_t PackDecimalDigits(std::uint32_t value) {
  std::uint16_t packed = 0;
  for (unsigned shift = 0; shift < 16; shift += 4) {
    packed = static_cast<std::uint16_t>(packed | ((value % 10) << shift));
    value /= 10;
  }
  return packed;
}

}  // namespace

FieldValue ReadWholeNumber(std::string_view token, std::uint32_t limit) {
  std::uint64_t value = 0;
  if (!ReadDigits(token, value) && !ReadHex(token, value)) return kNotANumber;
  return Limited(value, limit);
}

FieldValue ReadLevel(std::string_view token, std::uint16_t max_percent, std::uint16_t max_level) {
  std::uint64_t value = 0;
  if (ReadDigits(token, value)) {
    if (value > max_percent) return {PercentToLevel(max_percent), ValueReading::kBeyondField};
    return {PercentToLevel(static_cast<std::uint16_t>(value)), ValueReading::kRead};
  }
  if (ReadHex(token, value)) return Limited(value, max_level);
  if (token.size() == 2 && (token[0] == 'F' || token[0] == 'f') && (token[1] == 'L' || token[1] == 'l')) {
    return {PercentToLevel(100), ValueReading::kRead};
  }
  return kNotANumber;
}

FieldValue ReadTime(std::string_view token) {
  // Up to three parts joined by colons (hours, minutes, seconds), then at
  // most a point and one tenths digit.
  std::uint64_t tenths = 0;
  const std::size_t point = token.find('.');
  if (point != std::string_view::npos) {
    if (point + 2 != token.size() || !IsDigit(token[point + 1])) return kNotANumber;
    tenths = static_cast<unsigned>(token[point + 1] - '0');
    token = token.substr(0, point);
  }
  std::uint64_t seconds = 0;
  for (std::size_t parts = 0;; ++parts) {
    if (parts == 3) return kNotANumber;
    const std::size_t colon = token.find(':');
    std::uint64_t part = 0;
    if (!ReadDigits(token.substr(0, colon), part)) return kNotANumber;
    seconds = std::min<std::uint64_t>(seconds * 60 + part, std::uint64_t{1} << 40);
    if (colon == std::string_view::npos) break;
    token.remove_prefix(colon + 1);
  }
  const std::uint64_t total = seconds * 10 + tenths;
  if (total > 9999) return {kMaxPackedTime, ValueReading::kBeyondField};
  return {PackDecimalDigits(static_cast<std::uint32_t>(total)), ValueReading::kRead};
}

FieldValue ReadCueNumber(std::string_view token) {
  std::string_view whole = token;
  unsigned tenth = 0;
  const std::size_t point = token.find('.');
  if (point != std::string_view::npos) {
    if (point + 2 != token.size() || !IsDigit(token[point + 1])) return kNotANumber;
    tenth = static_cast<unsigned>(token[point + 1] - '0');
    whole = token.substr(0, point);
  }
  std::uint64_t value = 0;
  if (!whole.empty() && !ReadDigits(whole, value)) return kNotANumber;
  if (whole.empty() && point == std::string_view::npos) return kNotANumber;
  if (value > 999) return {0, ValueReading::kBeyondField};
  return {static_cast<std::uint32_t>(PackDecimalDigits(static_cast<std::uint32_t>(value)) << 4 | tenth),
          ValueReading::kRead};
}

bool TextScanner::ReadMore(ShowTextReader& source) {
  if (source.AtEnd()) return false;
  // The unread bytes move to the start; the buffer grows only for a line
  // longer than what it holds.
  const std::size_t tail = position_ < size_ ? size_ - position_ : 0;
  if (tail != 0 && position_ != 0) std::memmove(buffer_.get(), buffer_.get() + position_, tail);
  position_ = 0;
  if (capacity_ < tail + kFeedReadSize + 1) {
    const std::size_t capacity = std::max(2 * capacity_, tail + kFeedReadSize + 1);
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    std::memcpy(grown.get(), buffer_.get(), tail);
    buffer_ = std::move(grown);
    capacity_ = capacity;
  }
  size_ = tail + source.Read(buffer_.get() + tail, kFeedReadSize);
  buffer_[size_] = '\0';
  // The unread bytes kept hold no line end (the feed loop reads more only
  // when no whole line is left), so only the new ones are looked at, from
  // their end: the last line end lies a line's length from it.
  whole_lines_end_ = 0;
  for (std::size_t i = size_; i > tail; --i) {
    if (IsLineEnd(buffer_[i - 1])) {
      whole_lines_end_ = i;
      break;
    }
  }
  return true;
}

std::size_t TextScanner::SkipEmptyLines() {
  const char* const begin = buffer_.get() + position_;
  const char* const end = buffer_.get() + whole_lines_end_;
  const char* c = begin;
  while (c < end && IsLineEnd(*c)) ++c;
  const auto count = static_cast<std::size_t>(c - begin);
  if (count == 0) return 0;
  line_ = std::string_view(c - 1, 0);  // the last of them, followed by its line end
  line_number_ += count;
  position_ += count;
  return count;
}

void TextScanner::TakeLine(const char* end) {
  const char* const begin = buffer_.get() + std::min(position_, size_);
  line_ = std::string_view(begin, static_cast<std::size_t>(end - begin));
  ++line_number_;
  position_ = static_cast<std::size_t>(end - buffer_.get()) + 1;
}

void TextScanner::ReadAndSplitLine() {
  // Past the end of the buffer everything reads as a line end: the buffer's
  // terminating NUL ends the last line.
  TakeLine(SplitAt(buffer_.get() + std::min(position_, size_)));
}

const char* TextScanner::SplitAt(const char* const begin) {
  // The line ends at the first line end from `begin` on (the buffer ends in
  // a NUL): the loops stop on it by its class. The spans grow with the
  // longest line's tokens and stay. The loop works on locals: its stores
  // would otherwise make every member read again.
  TokenSpan* spans = spans_.data();
  std::size_t room = spans_.size();
  std::size_t count = 0;
  unsigned line_classes = 0;
  std::size_t first_word_length = 0;
  const char* c = begin;
  while (ClassOf(*c) == kSeparator) ++c;
  for (;;) {
    const char* const start = c;
    // The classes of its characters tell a token of plain digits, the usual
    // one, whose value is worked out here while its bytes are at hand.
    unsigned token_classes = 0;
    for (CharClass k; (k = ClassOf(*c)) < kSeparator; ++c) token_classes |= k;
    const auto length = static_cast<std::size_t>(c - start);
    std::uint32_t value = 0;
    if (token_classes == kDigit) {
      for (const char* d = start; d < c; ++d) value = value * 10 + static_cast<std::uint32_t>(*d - '0');
    }
    if (count == 0) first_word_length = length;
    line_classes |= token_classes;
    if (count == room) {
      spans_.resize(2 * room);
      spans = spans_.data();
      room = spans_.size();
    }
    TokenSpan& span = spans[count++];
    span.offset = static_cast<std::uint32_t>(start - begin);
    span.length = static_cast<std::uint8_t>(std::min(length, kMaxTokenLength));
    // 1 to 5 digits (length - 1 wraps for an empty token), a value of 16 bits.
    span.small_number = (token_classes | (length - 1) / 5 | value >> 16) == 0;
    span.value = static_cast<std::uint16_t>(value);
    while (ClassOf(*c) == kSeparator) ++c;
    if (ClassOf(*c) == kLineEnd) break;
  }
  token_count_ = count;
  first_word_length_ = first_word_length;
  lower_case_ = (line_classes & kLowerCaseBit) != 0;
  tokens_ = begin;
  return c;
}

void TextScanner::UpperCaseTokens() {
  // Most lines of a show text hold no lower-case letter at all.
  if (!lower_case_) return;
  // From here on the tokens are read from a copy of the line (same offsets).
  copy_.assign(line_);
  for (char& c : copy_) {
    if (ClassOf(c) == kLowerCaseChar) c = static_cast<char>(c - 'a' + 'A');
  }
  tokens_ = copy_.data();
  lower_case_ = false;
}

}  // namespace ustconv

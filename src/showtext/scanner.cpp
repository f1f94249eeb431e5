#include "showtext/scanner.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "showtext/text_file.h"

namespace ustconv {

namespace {

// What each byte is to the scanner, looked up once per byte. Lower-case
// letters are token characters that UpperCaseTokens has work for.
enum CharClass : std::uint8_t { kTokenChar = 0, kLowerCaseChar = 1, kSeparator = 2, kLineEnd = 3 };

constexpr std::array<CharClass, 256> MakeCharClasses() {
  std::array<CharClass, 256> classes{};
  for (int c = 'a'; c <= 'z'; ++c) classes[static_cast<std::size_t>(c)] = kLowerCaseChar;
  for (unsigned char c : {' ', '\t', '\b', ',', '/', '<', '>', '=', '@'}) classes[c] = kSeparator;
  for (unsigned char c : {'\0', '\n', '\r'}) classes[c] = kLineEnd;
  return classes;
}
constexpr std::array<CharClass, 256> kCharClasses = MakeCharClasses();

CharClass ClassOf(char c) { return kCharClasses[static_cast<unsigned char>(c)]; }

bool IsLineEnd(char c) { return ClassOf(c) == kLineEnd; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t TokenLength(const Token& token) {
  return static_cast<std::size_t>(std::find(token.begin(), token.end(), '\0') - token.begin());
}

std::size_t SkipSeparators(std::string_view text, std::size_t i) {
  while (i < text.size() && ClassOf(text[i]) == kSeparator) ++i;
  return i;
}

bool IsTokenChar(char c) { return ClassOf(c) <= kLowerCaseChar; }

std::size_t SkipWord(std::string_view text, std::size_t i) {
  while (i < text.size() && IsTokenChar(text[i])) ++i;
  return i;
}

// The product p * 2.55 rounded to single precision, then half up.
constexpr std::uint32_t LevelOfPercent(std::uint16_t percent) {
  if (percent == 1) return 1;
  // The product is rounded to single precision first: 50 gives 127.5, so 128.
  const float product = static_cast<float>(static_cast<double>(percent) * 2.55);
  auto whole = static_cast<std::uint32_t>(product);
  if (product - static_cast<float>(whole) >= 0.5f) ++whole;
  return whole;
}

// The levels of the percentages 0 to 255, worked out when compiled.
constexpr std::size_t kTabledPercents = 256;
constexpr std::array<std::uint32_t, kTabledPercents> MakeLevelTable() {
  std::array<std::uint32_t, kTabledPercents> levels{};
  for (std::size_t p = 0; p < kTabledPercents; ++p) levels[p] = LevelOfPercent(static_cast<std::uint16_t>(p));
  return levels;
}
constexpr std::array<std::uint32_t, kTabledPercents> kLevelOfPercent = MakeLevelTable();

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

Token MakeToken(std::string_view text) {
  Token token{};
  std::copy_n(text.begin(), std::min(text.size(), kMaxTokenLength), token.begin());
  return token;
}

std::string_view TokenText(const Token& token) { return std::string_view(token.data(), TokenLength(token)); }

void UpperCaseToken(Token& token) {
  for (char& c : token) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

std::uint16_t ParseNumber(Token& token) {
  // Plain decimal digits, the usual token, in one pass; any other token goes
  // the whole way below.
  if (IsDigit(token[0])) {
    std::uint16_t value = 0;
    std::size_t i = 0;
    for (; i < token.size() && IsDigit(token[i]); ++i) value = static_cast<std::uint16_t>(value * 10 + (token[i] - '0'));
    if (i == token.size() || token[i] == '\0') return value;
  }
  std::size_t length = TokenLength(token);
  if (length >= 2 && token[length - 2] == '.') {
    token[length - 2] = token[length - 1];
    token[length - 1] = '\0';
    --length;
  }
  if (length == 0) return kInvalidNumber;
  std::uint16_t value = 0;
  if (IsDigit(token[0])) {
    for (std::size_t i = 0; i < length; ++i) {
      if (!IsDigit(token[i])) return kInvalidNumber;
      value = static_cast<std::uint16_t>(value * 10 + (token[i] - '0'));
    }
    return value;
  }
  if (token[0] == 'H') {
    for (std::size_t i = 1; i < length; ++i) {
      char c = token[i];
      int digit;
      if (IsDigit(c)) {
        digit = c - '0';
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        return kInvalidNumber;
      }
      value = static_cast<std::uint16_t>(value * 16 + digit);
    }
    return value;
  }
  return kInvalidNumber;
}

std::uint16_t ParseCueNumber(const Token& token) {
  std::size_t length = TokenLength(token);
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

std::uint16_t ParseTime(const Token& token) {
  // Components: up to three colon-separated ones, then the tenths after a point.
  constexpr std::size_t kTenths = 3;
  std::array<Token, 4> components{};
  std::array<std::size_t, 4> lengths{};
  std::size_t current = 0;
  bool past_last = false;
  for (char c : TokenText(token)) {
    if (c == ':') {
      if (current + 1 < kTenths) {
        ++current;
      } else {
        past_last = true;  // a fourth colon-separated component is outside the grammar: dropped
      }
    } else if (c == '.') {
      current = kTenths;
      past_last = false;
    } else if (!past_last && lengths[current] < kMaxTokenLength) {
      components[current][lengths[current]++] = c;
    }
  }
  std::uint16_t total = 0;
  for (std::size_t i = 0; i < kTenths; ++i) {
    if (lengths[i] != 0) total = static_cast<std::uint16_t>(total * 60 + ParseNumber(components[i]));
  }
  total = static_cast<std::uint16_t>(total * 10);
  if (lengths[kTenths] != 0) total = static_cast<std::uint16_t>(total + ParseNumber(components[kTenths]));

  std::uint16_t packed = 0;
  for (unsigned shift = 0; shift < 16; shift += 4) {
    packed = static_cast<std::uint16_t>(packed | ((total % 10) << shift));
    total = static_cast<std::uint16_t>(total / 10);
  }
  return packed;
}

std::uint32_t PercentToLevel(std::uint16_t percent) {
  return percent < kTabledPercents ? kLevelOfPercent[percent] : LevelOfPercent(percent);
}

ConversionStatus TextScanner::Feed(ShowTextReader& source, const bool& stop, const LineOperation& parse_line) {
  while (!source.AtEnd() && !stop) {
    buffer_.erase(0, position_);
    searched_ -= std::min(searched_, position_);
    position_ = 0;
    rare_end_ = kUnknown;
    std::size_t tail = buffer_.size();
    buffer_.resize(tail + kFeedReadSize);
    buffer_.resize(tail + source.Read(buffer_.data() + tail, kFeedReadSize));
    while (!stop && HoldsWholeLine()) {
      if (ConversionStatus status = parse_line(); status != kStatusSuccess) return status;
    }
  }
  // The last line may have no line end.
  while (position_ < buffer_.size() && !stop) {
    if (ConversionStatus status = parse_line(); status != kStatusSuccess) return status;
  }
  return kStatusSuccess;
}

std::size_t TextScanner::FindLineEnd(std::size_t from) {
  // Nearly every line ends at LF. A CR (one not joined to an LF on reading)
  // or a NUL ends one too; the next of them is looked for once and kept until
  // the reading passes it or the buffer changes.
  const char* const begin = buffer_.data();
  const std::size_t size = buffer_.size();
  if (from >= size) return size;
  if (rare_end_ == kUnknown || rare_end_ < from) {
    const void* cr = std::memchr(begin + from, '\r', size - from);
    const void* nul = std::memchr(begin + from, '\0', size - from);
    rare_end_ = std::min(cr != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cr) - begin) : size,
                         nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - begin) : size);
  }
  const void* lf = std::memchr(begin + from, '\n', rare_end_ - from);
  return lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - begin) : rare_end_;
}

bool TextScanner::HoldsWholeLine() {
  searched_ = FindLineEnd(std::max(position_, searched_));
  return searched_ != buffer_.size();
}

void TextScanner::ReadLine() {
  // Past the end of the buffer everything reads as a line end. No unread
  // byte before searched_ is a line end, so when the feed loop has found this
  // line's end there it is not looked for again.
  const char* const begin = buffer_.data();
  const std::size_t start = std::min(position_, buffer_.size());
  std::size_t end = searched_;
  if (end < start || end >= buffer_.size() || !IsLineEnd(begin[end])) end = FindLineEnd(start);
  line_ = std::string_view(begin + start, end - start);
  ++line_number_;
  position_ = end + 1;
}

void TextScanner::SplitTokens() {
  for (std::size_t i = 0; i < token_count_; ++i) tokens_[i].fill('\0');
  // A line of n characters holds at most n / 2 + 1 tokens: the slots are
  // made once, and the loop below works on locals (its character stores
  // would otherwise make every member read again).
  const std::size_t most = line_.size() / 2 + 1;
  if (tokens_.size() < most) tokens_.resize(most);
  Token* const tokens = tokens_.data();
  std::size_t count = 0;
  // One pass over the line tells whether UpperCaseTokens has anything to do.
  unsigned lower_case = 0;
  for (char letter : line_) lower_case |= static_cast<unsigned char>(letter - 'a') < 26 ? 1u : 0u;
  // The byte after the line is always a line end (the one that ended it, or
  // the string's terminating NUL), so the loops stop on it by its class.
  const char* c = line_.data();
  while (ClassOf(*c) == kSeparator) ++c;
  for (;;) {
    char* const token = tokens[count].data();
    // Characters past the tenth all land on the eleventh place, which is
    // then given back its NUL.
    std::size_t length = 0;
    for (; ClassOf(*c) <= kLowerCaseChar; ++c) {
      token[length] = *c;
      length += length < kMaxTokenLength ? 1 : 0;
    }
    token[kMaxTokenLength] = '\0';
    while (ClassOf(*c) == kSeparator) ++c;
    ++count;
    if (ClassOf(*c) == kLineEnd) break;
  }
  token_count_ = count;
  lower_case_ = lower_case != 0;
}

void TextScanner::UpperCaseTokens() {
  // Most lines of a show text hold no lower-case letter at all.
  if (!lower_case_) return;
  for (std::size_t i = 0; i < token_count_; ++i) UpperCaseToken(tokens_[i]);
  lower_case_ = false;
}

std::string_view TextScanner::line() const { return line_; }

void TextScanner::LoadForTest(std::string_view text) {
  buffer_.assign(text);
  position_ = 0;
  searched_ = 0;
  rare_end_ = kUnknown;
}

}  // namespace ustconv

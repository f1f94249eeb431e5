#include "showtext/scanner.h"

#include <algorithm>
#include <cstring>

#include "showtext/text_file.h"

namespace ustconv {

namespace {

bool IsLineEnd(char c) { return c == '\0' || c == '\n' || c == '\r'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t TokenLength(const Token& token) {
  return static_cast<std::size_t>(std::find(token.begin(), token.end(), '\0') - token.begin());
}

std::size_t SkipSeparators(std::string_view text, std::size_t i) {
  while (i < text.size() && IsTokenSeparator(text[i])) ++i;
  return i;
}

std::size_t SkipWord(std::string_view text, std::size_t i) {
  while (i < text.size() && !IsTokenSeparator(text[i]) && !IsLineEnd(text[i])) ++i;
  return i;
}

}  // namespace

bool IsTokenSeparator(char c) {
  switch (c) {
    case ' ':
    case '\t':
    case '\b':
    case ',':
    case '/':
    case '<':
    case '>':
    case '=':
    case '@':
      return true;
    default:
      return false;
  }
}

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
  if (percent == 1) return 1;
  // The product is rounded to single precision first: 50 gives 127.5, so 128.
  float product = static_cast<float>(static_cast<double>(percent) * 2.55);
  auto whole = static_cast<std::uint32_t>(product);
  if (product - static_cast<float>(whole) >= 0.5f) ++whole;
  return whole;
}

std::int16_t TextScanner::Feed(ShowTextReader& source, const bool& stop, const LineOperation& parse_line) {
  while (!source.AtEnd() && !stop) {
    if (position_ > 0 && position_ < filled_) {
      std::memmove(buffer_.data(), buffer_.data() + position_, static_cast<std::size_t>(filled_ - position_));
    }
    int tail = std::max(filled_ - position_, 0);
    std::size_t got = source.Read(buffer_.data() + tail, kFeedReadSize);
    filled_ = tail + static_cast<int>(got);
    position_ = 0;
    std::fill(buffer_.begin() + filled_, buffer_.end(), '\0');
    while (filled_ - position_ >= kWholeLineThreshold && !stop) {
      if (std::int16_t status = parse_line(); status != 0) return status;
    }
  }
  while (filled_ - position_ >= 1 && !stop) {
    if (std::int16_t status = parse_line(); status != 0) return status;
  }
  return 0;
}

void TextScanner::ReadLine() {
  line_.fill('\0');
  // Past the end of the buffer everything reads as NUL, a line end.
  auto at = [this](int index) { return index < static_cast<int>(buffer_.size()) ? buffer_[index] : '\0'; };
  int index = std::max(position_, 0);
  std::size_t copied = 0;
  while (copied < kMaxLineLength && !IsLineEnd(at(index))) line_[copied++] = at(index++);
  while (!IsLineEnd(at(index))) ++index;
  position_ = index + 1;
}

void TextScanner::SplitTokens() {
  for (std::size_t i = 0; i < token_count_; ++i) tokens_[i].fill('\0');
  token_count_ = 0;
  const char* c = line_.data();
  while (IsTokenSeparator(*c)) ++c;
  for (;;) {
    Token& token = tokens_[token_count_];
    std::size_t length = 0;
    while (!IsLineEnd(*c) && !IsTokenSeparator(*c)) {
      if (length < kMaxTokenLength) token[length++] = *c;
      ++c;
    }
    while (IsTokenSeparator(*c)) ++c;
    ++token_count_;
    if (IsLineEnd(*c) || token_count_ == kMaxTokens) break;
  }
}

void TextScanner::UpperCaseTokens() {
  for (std::size_t i = 0; i < token_count_; ++i) UpperCaseToken(tokens_[i]);
}

std::string_view TextScanner::line() const {
  return std::string_view(line_.data(), static_cast<std::size_t>(std::find(line_.begin(), line_.end(), '\0') - line_.begin()));
}

void TextScanner::LoadForTest(std::string_view text) {
  buffer_.fill('\0');
  std::size_t size = std::min(text.size(), buffer_.size());
  std::copy_n(text.begin(), size, buffer_.begin());
  filled_ = static_cast<int>(size);
  position_ = 0;
}

}  // namespace ustconv

// Reads show text for the importers: a fixed read buffer fed from the file,
// lines of at most 200 characters, tokens of at most 10, and the numbers,
// cue numbers, times and levels the show files need.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace ustconv {

class ShowTextReader;

inline constexpr std::size_t kShowTextBufferSize = 4096;
inline constexpr std::size_t kFeedReadSize = 3896;
inline constexpr int kWholeLineThreshold = 201;
inline constexpr std::size_t kMaxLineLength = 200;
inline constexpr std::size_t kMaxTokens = 100;
inline constexpr std::size_t kMaxTokenLength = 10;

inline constexpr std::uint16_t kInvalidNumber = 0xFFFF;

// A token: at most 10 characters and a NUL.
using Token = std::array<char, kMaxTokenLength + 1>;

Token MakeToken(std::string_view text);
std::string_view TokenText(const Token& token);

// Blank, tab, backspace, comma, slash, <, >, = and @ separate tokens.
bool IsTokenSeparator(char c);
// The first word of a raw line as written (neither cut nor upper-cased),
// after the separators before it.
std::string_view FirstWordOf(std::string_view line);
// The raw line after its first word and the separators that follow it. With
// `skip_leading_separators` false a line that starts with a separator has an
// empty first word.
std::string_view TextAfterFirstWord(std::string_view line, bool skip_leading_separators);

// Letters a to z become A to Z in place.
void UpperCaseToken(Token& token);
// Decimal (a point before the last character only shifts it, and is removed
// from the token in place) or H followed by upper-case hexadecimal digits.
// 0xFFFF when invalid.
std::uint16_t ParseNumber(Token& token);
// Up to three integer digits and an optional point and decimal digit, packed
// BCD; 0xFFFF when invalid.
std::uint16_t ParseCueNumber(const Token& token);
// [[h:]m:]s[.t] as packed BCD tenths of a second; a fifth digit is lost.
std::uint16_t ParseTime(const Token& token);
// Percentage to level: p * 2.55 rounded to single precision, then half up;
// 1 gives 1. Callers keep the bits they store.
std::uint32_t PercentToLevel(std::uint16_t percent);

class TextScanner {
 public:
  // Parses one line: calls ReadLine and SplitTokens itself and returns a
  // status; a non-zero status ends the feed loop.
  using LineOperation = std::function<std::int16_t()>;

  // Feeds the whole source through the buffer, parsing line after line, until
  // the source ends or `stop` is set. Returns the first non-zero status of
  // `parse_line`, else 0.
  std::int16_t Feed(ShowTextReader& source, const bool& stop, const LineOperation& parse_line);

  // Takes the next line from the buffer into the current line.
  void ReadLine();
  // Splits the current line into tokens; at least one, possibly empty.
  void SplitTokens();
  // UpperCaseToken on every token of the line.
  void UpperCaseTokens();

  std::string_view line() const;
  std::size_t token_count() const { return token_count_; }
  Token& token(std::size_t index) { return tokens_[index]; }
  const Token& token(std::size_t index) const { return tokens_[index]; }
  std::string_view token_text(std::size_t index) const { return TokenText(tokens_[index]); }

  // Places text in the buffer as if it had been read, for tests and tools.
  void LoadForTest(std::string_view text);

 private:
  std::array<char, kShowTextBufferSize> buffer_{};
  int filled_ = 0;
  int position_ = 0;
  std::array<char, kMaxLineLength + 1> line_{};
  std::array<Token, kMaxTokens> tokens_{};
  std::uint16_t token_count_ = 0;
};

}  // namespace ustconv

// Reads show text for the importers: a read buffer fed from the file, lines
// of any length, tokens of at most 10 characters, and the numbers, cue
// numbers, times and levels the show files need.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/conversion.h"

namespace ustconv {

class ShowTextReader;

// Bytes taken from the file per read of the feed loop.
inline constexpr std::size_t kFeedReadSize = 65536;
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
  using LineOperation = std::function<ConversionStatus()>;

  // Feeds the whole source through the buffer, parsing line after line, until
  // the source ends or `stop` is set. Returns the first non-zero status of
  // `parse_line`, else 0.
  ConversionStatus Feed(ShowTextReader& source, const bool& stop, const LineOperation& parse_line);

  // Takes the next line from the buffer, whole, into the current line.
  void ReadLine();
  // Splits the current line into tokens, as many as it holds; at least one,
  // possibly empty.
  void SplitTokens();
  // UpperCaseToken on every token of the line (tokens changed through token()
  // after SplitTokens are taken to hold no new lower-case letters).
  void UpperCaseTokens();

  std::string_view line() const;
  // The number of the current line, counted from 1 by ReadLine.
  std::size_t line_number() const { return line_number_; }
  std::size_t token_count() const { return token_count_; }
  Token& token(std::size_t index) { return tokens_[index]; }
  const Token& token(std::size_t index) const { return tokens_[index]; }
  std::string_view token_text(std::size_t index) const { return TokenText(tokens_[index]); }

  // Places text in the buffer as if it had been read, for tests and tools.
  void LoadForTest(std::string_view text);

 private:
  // True when a line end lies in the unread part of the buffer.
  bool HoldsWholeLine();
  // The first line end at or after `from`, or the buffer's size.
  std::size_t FindLineEnd(std::size_t from);

  // The bytes read from the file and not yet consumed start at position_.
  std::string buffer_;
  std::size_t position_ = 0;
  // Where the search for the next line end goes on: the unread bytes before
  // it hold none.
  std::size_t searched_ = 0;
  // Where the next CR or NUL lies, the buffer's size when it holds none
  // from there on; kUnknown after the buffer changed.
  static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
  std::size_t rare_end_ = kUnknown;
  // The current line, inside buffer_ (without its line end); the byte after
  // it is always a line end or the buffer's terminating NUL.
  std::string_view line_ = std::string_view("", 0);
  std::size_t line_number_ = 0;
  // Slots beyond token_count_ are kept empty.
  std::vector<Token> tokens_ = std::vector<Token>(1);
  std::size_t token_count_ = 0;
  // The line's tokens hold a lower-case letter (until UpperCaseTokens).
  bool lower_case_ = false;
};

}  // namespace ustconv

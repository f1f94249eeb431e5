// Reads show text for the importers: a read buffer fed from the file, lines
// of any length, tokens of at most 10 characters, and the numbers, cue
// numbers, times and levels the show files need.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/conversion.h"

namespace ustconv {

class ShowTextReader;

// Bytes taken from the file per read of the feed loop.
inline constexpr std::size_t kFeedReadSize = 65536;
inline constexpr std::size_t kMaxTokenLength = 10;

inline constexpr std::uint16_t kInvalidNumber = 0xFFFF;

// Blank, tab, backspace, comma, slash, <, >, = and @ separate tokens.
bool IsTokenSeparator(char c);
// The first word of a raw line as written (neither cut nor upper-cased),
// after the separators before it.
std::string_view FirstWordOf(std::string_view line);
// The raw line after its first word and the separators that follow it. With
// `skip_leading_separators` false a line that starts with a separator has an
// empty first word.
std::string_view TextAfterFirstWord(std::string_view line, bool skip_leading_separators);

// Up to three integer digits and an optional point and decimal digit, packed
// BCD; 0xFFFF when invalid.
std::uint16_t ParseCueNumber(std::string_view token);

// How a token stands in a field of the show text: a value the field holds,
// a number beyond what it holds, or no number of the field at all (a word,
// a sign, a unit, more decimals than the field has).
enum class ValueReading : std::uint8_t { kRead, kBeyondField, kNotANumber };

struct FieldValue {
  std::uint32_t value = 0;  // beyond the field: the field's limit
  ValueReading reading = ValueReading::kRead;
};

// The largest value of a 16-bit field, and the longest time a packed BCD
// word of tenths holds (999.9 s).
inline constexpr std::uint32_t kMaxFieldNumber = 0xFFFF;
inline constexpr std::uint16_t kMaxPackedTime = 0x9999;

// Decimal digits, or H and hexadecimal digits, up to `limit`.
FieldValue ReadWholeNumber(std::string_view token, std::uint32_t limit = kMaxFieldNumber);
// A level: a percentage 0 to `max_percent` in decimal digits, H and
// hexadecimal digits for the level itself (0 to `max_level`), or FL for
// full. The value is the level.
FieldValue ReadLevel(std::string_view token, std::uint16_t max_percent = 100, std::uint16_t max_level = 0xFF);
// A time or delay: S, S.T, M:S, M:S.T, H:M:S or H:M:S.T, each part digits
// and one tenths digit at most, as packed BCD tenths of a second; beyond
// 999.9 s the value is 999.9 s.
FieldValue ReadTime(std::string_view token);
// A cue number as a LINK or LOOP line gives it: up to three integer digits
// and at most one decimal, packed BCD. More integer digits or decimals are
// beyond the field (value 0).
FieldValue ReadCueNumber(std::string_view token);

// The level of a percentage: p * 2.55 rounded to single precision, then
// half up; 1 gives 1.
constexpr std::uint32_t LevelOfPercent(std::uint16_t percent) {
  if (percent == 1) return 1;
  // The product is rounded to single precision first: 50 gives 127.5, so 128.
  const float product = static_cast<float>(static_cast<double>(percent) * 2.55);
  auto whole = static_cast<std::uint32_t>(product);
  if (product - static_cast<float>(whole) >= 0.5f) ++whole;
  return whole;
}

// The levels of the percentages 0 to 255, worked out when compiled.
inline constexpr std::size_t kTabledPercents = 256;
inline constexpr std::array<std::uint32_t, kTabledPercents> kLevelOfPercent = [] {
  std::array<std::uint32_t, kTabledPercents> levels{};
  for (std::size_t p = 0; p < kTabledPercents; ++p) levels[p] = LevelOfPercent(static_cast<std::uint16_t>(p));
  return levels;
}();

// Percentage to level, as LevelOfPercent. Callers keep the bits they store.
inline std::uint32_t PercentToLevel(std::uint16_t percent) {
  return percent < kTabledPercents ? kLevelOfPercent[percent] : LevelOfPercent(percent);
}

class TextScanner {
 public:

  // Feeds the whole source through the buffer, parsing line after line, until
  // the source ends or `stop` is set. `parse_line()` parses one line (it
  // reads it itself, with ReadAndSplitLine) and returns a status;
  // the first non-zero one ends the feeding and is returned, else 0. Given
  // `empty_lines(count)`, a run of lines that hold nothing but their line end
  // goes to it at once instead of line by line to `parse_line`: a text of NUL
  // bytes or of line breaks costs no more than one of blanks.
  template <typename LineOperation, typename EmptyLines = std::nullptr_t>
  ConversionStatus Feed(ShowTextReader& source, const bool& stop, LineOperation&& parse_line,
                        EmptyLines&& empty_lines = nullptr) {
    while (!stop && ReadMore(source)) {
      while (!stop && HoldsWholeLine()) {
        if constexpr (!std::is_same_v<std::remove_cvref_t<EmptyLines>, std::nullptr_t>) {
          if (const std::size_t count = SkipEmptyLines(); count != 0) {
            empty_lines(count);
            continue;
          }
        }
        if (ConversionStatus status = parse_line(); status != kStatusSuccess) return status;
      }
    }
    // The last line may have no line end.
    while (position_ < size_ && !stop) {
      if (ConversionStatus status = parse_line(); status != kStatusSuccess) return status;
    }
    return kStatusSuccess;
  }

  // Takes the next line from the buffer, whole, into the current line and
  // splits it into tokens, as many as it holds (at least one, possibly
  // empty), in one pass: the tokens are found on the way to the line end.
  void ReadAndSplitLine();
  // Upper-cases every token of the line.
  void UpperCaseTokens();

  std::string_view line() const { return line_; }
  // The whole first word of the line as written: token 0 before it is cut
  // to 10 characters and upper-cased (FirstWordOf the line).
  std::string_view first_word() const { return line_.substr(spans_[0].offset, first_word_length_); }
  // The number of the current line, counted from 1.
  std::size_t line_number() const { return line_number_; }
  std::size_t token_count() const { return token_count_; }
  // Token `index` of the line; empty past the last one.
  std::string_view token_text(std::size_t index) const {
    if (index >= token_count_) return {};
    return std::string_view(tokens_ + spans_[index].offset, spans_[index].length);
  }
  // ReadWholeNumber of token `index`, as written (a token cut to 10
  // characters is read whole); the token is left as it is.
  FieldValue ReadTokenNumber(std::size_t index, std::uint32_t limit = kMaxFieldNumber) const {
    // The usual token, a few decimal digits, was read by ReadAndSplitLine.
    if (index < token_count_ && spans_[index].small_number && spans_[index].value <= limit) {
      return {spans_[index].value, ValueReading::kRead};
    }
    return ReadWholeNumber(whole_token(index), limit);
  }
  // ReadLevel of token `index`, as ReadTokenNumber reads it.
  FieldValue ReadTokenLevel(std::size_t index, std::uint16_t max_percent = 100, std::uint16_t max_level = 0xFF) const {
    if (index < token_count_ && spans_[index].small_number && spans_[index].value <= max_percent) {
      return {PercentToLevel(spans_[index].value), ValueReading::kRead};
    }
    return ReadLevel(whole_token(index), max_percent, max_level);
  }
  // Token `index` whole: not cut to 10 characters, upper-cased when the
  // line was (a cut token is read from the line as written).
  std::string_view whole_token(std::size_t index) const {
    if (index >= token_count_) return {};
    const TokenSpan& span = spans_[index];
    if (span.length < kMaxTokenLength) return token_text(index);
    return FirstWordOf(line_.substr(span.offset));
  }
  // Token `index` as written in the line, whole.
  std::string_view written_token(std::size_t index) const {
    if (index >= token_count_) return {};
    return FirstWordOf(line_.substr(spans_[index].offset));
  }

 private:
  // Where a token lies in the line (and in its copy), and the value of a
  // token of at most five decimal digits whose value fits 16 bits.
  struct TokenSpan {
    std::uint32_t offset = 0;
    std::uint8_t length = 0;
    bool small_number = false;
    std::uint16_t value = 0;
  };

  // Keeps the unread bytes and appends the next read of the source; false
  // when the source was already at its end.
  bool ReadMore(ShowTextReader& source);
  // Moves past the empty lines that start at position_ and lie whole in the
  // buffer, counting them; returns how many.
  std::size_t SkipEmptyLines();
  // True when a line end lies in the unread part of the buffer.
  bool HoldsWholeLine() const { return position_ < whole_lines_end_; }
  // Splits the line that starts at `begin` into tokens; returns the line end
  // that ends it.
  const char* SplitAt(const char* begin);
  // Makes the bytes from position_ to `end` (a line end) the current line
  // and moves past `end`.
  void TakeLine(const char* end);

  // The bytes read from the file; those not yet consumed start at
  // position_. buffer_[size_] is always a NUL.
  std::unique_ptr<char[]> buffer_ = std::make_unique<char[]>(1);
  std::size_t capacity_ = 1;
  std::size_t size_ = 0;
  std::size_t position_ = 0;
  // Just past the last line end of the buffer (0 when it holds none): the
  // lines that start before it lie whole in the buffer.
  std::size_t whole_lines_end_ = 0;
  // The current line, inside buffer_ (without its line end); the byte after
  // it is always a line end or the buffer's terminating NUL.
  std::string_view line_ = std::string_view("", 0);
  std::size_t line_number_ = 0;

  // The tokens are read from the line itself; UpperCaseTokens of a line
  // with lower-case letters moves them to copy_ (same offsets).
  const char* tokens_ = "";
  std::string copy_;
  std::vector<TokenSpan> spans_ = std::vector<TokenSpan>(64);
  std::size_t token_count_ = 0;
  std::size_t first_word_length_ = 0;
  // The line's tokens hold a lower-case letter (until UpperCaseTokens).
  bool lower_case_ = false;
};

}  // namespace ustconv

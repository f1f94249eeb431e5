// The values of the current line as both importers read them: each token in
// a value's place is read by the form its field takes, and one that is no
// number of the field, or a number beyond it, goes to the import account
// with its line and the token as written.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "showtext/import_account.h"
#include "showtext/scanner.h"

namespace ustconv {

class LineValues {
 public:
  LineValues(const TextScanner& scanner, ImportAccount& account) : scanner_(scanner), account_(account) {}

  // A whole number of `field` up to `limit`, in decimal or H and
  // hexadecimal digits; nothing for any other token (the entry is left out).
  std::optional<std::uint16_t> Number(std::size_t i, std::string_view field, std::uint32_t limit = kMaxFieldNumber) {
    const FieldValue read = scanner_.ReadTokenNumber(i, limit);
    if (read.reading == ValueReading::kRead) [[likely]] return static_cast<std::uint16_t>(read.value);
    return LeftOut(i, field, read.reading);
  }
  // A count (a SET value): beyond `limit` it is kept at the limit.
  std::optional<std::uint16_t> Count(std::size_t i, std::string_view field, std::uint32_t limit = kMaxFieldNumber) {
    return KeptAtLimit(scanner_.ReadTokenNumber(i, limit), i, field);
  }
  // A level of `field`: beyond `max_percent` (or `max_level`, written in
  // hexadecimal) it is kept at the limit.
  std::optional<std::uint16_t> Level(std::size_t i, std::string_view field, std::uint16_t max_percent = 100,
                                     std::uint16_t max_level = 0xFF) {
    return KeptAtLimit(scanner_.ReadTokenLevel(i, max_percent, max_level), i, field);
  }
  // A time or delay as packed BCD tenths: beyond 999.9 s it is kept at 999.9 s.
  std::optional<std::uint16_t> Time(std::size_t i, std::string_view field) {
    return KeptAtLimit(ReadTime(scanner_.whole_token(i)), i, field);
  }
  // After an entry left out: true when a word stood in it, which puts the
  // rest of a line of groups (pairs, triples) out of step. The caller stops
  // there; the rest, from token `next` on, is left out with the entry.
  bool OutOfStep(std::size_t next) {
    if (!word_met_) return false;
    word_met_ = false;
    if (next < scanner_.token_count()) account_.RestOfLineLeftOut();
    return true;
  }

  // A LINK or LOOP cue number, packed BCD; nothing when the show cannot hold it.
  std::optional<std::uint16_t> CueNumber(std::size_t i, std::string_view field) {
    const FieldValue read = ReadCueNumber(scanner_.whole_token(i));
    if (read.reading == ValueReading::kRead) [[likely]] return static_cast<std::uint16_t>(read.value);
    return LeftOut(i, field, read.reading);
  }

 private:
  // Off the usual path: kept out of the loops that read a line's values.
  [[gnu::cold, gnu::noinline]] std::nullopt_t LeftOut(std::size_t i, std::string_view field, ValueReading reading) {
    word_met_ = reading == ValueReading::kNotANumber;
    account_.ValueLeftOut(scanner_.line_number(), field, scanner_.written_token(i), reading);
    return std::nullopt;
  }
  std::optional<std::uint16_t> KeptAtLimit(FieldValue read, std::size_t i, std::string_view field) {
    if (read.reading == ValueReading::kRead) [[likely]] return static_cast<std::uint16_t>(read.value);
    return NotRead(read, i, field);
  }
  [[gnu::cold, gnu::noinline]] std::optional<std::uint16_t> NotRead(FieldValue read, std::size_t i,
                                                                    std::string_view field) {
    if (read.reading == ValueReading::kNotANumber) return LeftOut(i, field, read.reading);
    account_.ValueKeptAtLimit(scanner_.line_number(), field, scanner_.written_token(i));
    return static_cast<std::uint16_t>(read.value);
  }

  const TextScanner& scanner_;
  ImportAccount& account_;
  bool word_met_ = false;  // the last entry left out held a word
};

}  // namespace ustconv

// The values of the show model as people read them, and back: times in
// seconds, levels as the text writes them, cue numbers in one canonical
// form for matching cues across forms.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "show/show.h"
#include "showtext/formatting.h"

namespace ustconv::show {

// `value` in decimal, padded with zeros to `width` digits.
inline void AppendDecimal(std::string& out, std::uint64_t value, int width = 0) {
  char digits[24];
  out.append(digits, PutDecimal(digits, value, width));
}

// Tenths of a second as seconds with one decimal: 905 gives "90.5".
std::string FormatSeconds(Tenths tenths);
// Appends the same to `out`.
void AppendSeconds(std::string& out, Tenths tenths);

// A level as the text writes it: "60" for a percentage, "H7F" for a byte;
// appended, the percentage padded with zeros to `width` digits.
std::string FormatLevel(Level level);
void AppendLevel(std::string& out, Level level, int width = 0);

// The byte a level sets on the console: a byte as it is, a percentage as
// the imports turn it into a byte.
unsigned LevelByte(Level level);

// The number written in a canonical form, so that "12", "012" and "12.0"
// name one cue: integer digits without leading zeros, a point and the
// decimals without trailing zeros (at least one). Text that is no number is
// returned as it is.
std::string CanonicalNumber(std::string_view number);
// True when the number names no cue: empty, or zero in any writing.
bool IsNoCue(std::string_view number);

// A spot's values by rising attribute, each attribute at the value set last
// (a text may set one again in a later part): `spot` itself when it is so
// already, else a copy made in `scratch`.
const SpotValues& ValuesInRisingOrder(const SpotValues& spot, SpotValues& scratch);

// [[h:]m:]s[.t] in tenths of a second (a second decimal is dropped); nothing
// when the text is no time.
std::optional<Tenths> ParseTenths(std::string_view text);

}  // namespace ustconv::show

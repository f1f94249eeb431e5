// One cue list of a show as plain USITT ASCII 3.0, for the desks of other
// makers: IDENT 3:0 first, only the standard's keywords and the maker's `$$`
// lines (which standard readers skip), every line at most 80 characters,
// 7-bit text throughout.
//
// What a standard reader could take for something else stays in `$$` lines
// only: the extra delay, loops, scrollers and spot values. Long PATCH, CHAN
// and `$$` lines go on in lines of the same keyword; a cue's UP and DOWN
// come before its PART lines, each part with its own UP.
#pragma once

#include <string>
#include <string_view>

#include "show/show.h"

namespace ustconv::show {

// The longest line the standard allows, separators included.
inline constexpr std::size_t kMaxPlainUsittLine = 80;

// `list` of `show` (and the header facts, patch and play text of the show)
// with "\n" line ends.
std::string WritePlainUsitt(const Show& show, const CueList& list);

// The text in 7-bit ASCII for a label: each letter above 127 as its
// unaccented letter (é as e, Œ as OE, ß as ss), other signs as the nearest
// ASCII (« as ", ½ as 1/2), '?' for what has none. A label that is valid
// UTF-8 is read as UTF-8, any other as the consoles' Windows-1252 (Latin-1
// with the letters at 128 to 159). '!', which starts a comment for a
// standard reader, becomes '.'; control characters become blanks.
std::string SevenBitLabel(std::string_view text);

}  // namespace ustconv::show

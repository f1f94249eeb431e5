// Reads plain USITT ASCII and other desks' show texts into the show model,
// by the block rule of the standard as the imports keep it: CUE opens a cue;
// GROUP, SUB and a `$` keyword of another maker open a block whose lines
// are skipped up to the next cue or basic keyword; IDENT and CLEAR close the
// open block. The maker's own `$$` lines of a cue (spots, scrollers, extra
// delay, loop, part time) are read when the text names the maker. WAIT,
// which desks read in different ways, is not read, as the imports do not.
#pragma once

#include <string>
#include <string_view>

#include "show/show.h"

namespace ustconv::show {

struct UsittReading {
  Show show;
  // Lines read as show text: 0 when nothing in the text is show text.
  std::size_t show_lines = 0;
};

// `text` as read in text mode (line ends LF, Ctrl-Z already taken off).
UsittReading ReadUsittText(std::string_view text);

// The MANUFACTURER of the maker whose `$`/`$$` keywords this program knows.
inline constexpr std::string_view kOwnMaker = "KARDENTIS";

}  // namespace ustconv::show

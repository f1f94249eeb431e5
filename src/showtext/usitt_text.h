// Plain USITT ASCII 3.0 for other consoles, made from a text in either
// family's dialect: IDENT 3:0 first, CLEAR ALL, the standard SET and PATCH
// keywords (no entries for unpatched dimmers), and the cues of one cue list
// with UP, DOWN, WAIT, LINK, TEXT, PART and CHAN. Nothing of the maker's
// $-blocks (device patch, libraries, cue list lines); the values standard
// readers have no keyword for (moving lights, scrollers, loops, part times
// beyond UP) stay only as $$-lines, which they skip.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ustconv {

struct PlainUsittText {
  std::string text;             // lines ending in "\n"; empty when the list is not there
  std::vector<unsigned> lists;  // the cue lists of the dialect text, in order of their first cue
  unsigned list = 0;            // the list written
  bool list_found = false;
};

// `dialect_text` as read in text mode (LF line ends). Without `list` the
// list of the first cue is written; a text without cues writes its header.
PlainUsittText ToPlainUsitt(std::string_view dialect_text, std::string_view family_name,
                            std::optional<unsigned> list);

}  // namespace ustconv

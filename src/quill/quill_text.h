// The entry the Quill dialect writes most, without printf.
#pragma once

#include "showtext/text_file.h"

namespace ustconv::quill {

// "%02d@%02d ": a channel or scroller level, or a spot attribute, as a number
// and its percentage.
void WriteLevelEntry(ShowTextWriter& out, unsigned number, unsigned percent);

}  // namespace ustconv::quill

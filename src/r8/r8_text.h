// The two entries the R8 dialect writes most, without printf.
#pragma once

#include "showtext/entry_list.h"
#include "showtext/text_file.h"

namespace ustconv::r8 {

// " %04d@%03d": a channel or scroller level.
void WriteLevelEntry(ShowTextWriter& out, unsigned number, unsigned percent);
// "%02d@%03d  ": a spot attribute.
void WriteAttributeEntry(ShowTextWriter& out, unsigned parameter, unsigned percent);

}  // namespace ustconv::r8

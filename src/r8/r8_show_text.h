// The R8 dialect of show text and the show model, both ways: the text as
// the R8 export writes it and the R8 import reads it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "show/dialect_text.h"
#include "show/show.h"

namespace ustconv::r8 {

// The show an R8 text holds, exactly as written: levels as percentages (or
// H bytes), times in tenths, cue and entry numbers as written. The text is
// in text mode (line ends LF). Lines the dialect does not have are passed
// over; nothing after ENDDATA is read.
show::Show ReadShowText(std::string_view text);


// The show as an R8 text for the R8 import; of a show of another family the
// spot values that import cannot take are left out and named. For a show
// read from an R8 export the text is that export again, byte for byte, but
// for up and down times of 100 seconds or more, which are written in
// minutes ("1:40.0") as the import reads them.
show::dialect::WrittenText WriteShowText(const show::Show& show);

}  // namespace ustconv::r8

// The Quill dialect of show text and the show model, both ways: the text as
// the Quill export writes it and the Quill import reads it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "show/dialect_text.h"
#include "show/show.h"

namespace ustconv::quill {

// The show a Quill text holds, exactly as written: levels as percentages
// (or H bytes), times in tenths, cue and entry numbers as written. The text
// is in text mode (line ends LF). Lines the dialect does not have are passed
// over; nothing after ENDDATA is read.
show::Show ReadShowText(std::string_view text);

// The show as a Quill text for the Quill import, within a Quill show's
// limits; a show of another family is made fit for it as far as it goes,
// and what is left out is named. For a show read from a Quill export the
// text is that export again, byte for byte, but for cue lists from 10 on,
// whose numbers go out in hexadecimal, as the import reads them.
show::dialect::WrittenText WriteShowText(const show::Show& show);

}  // namespace ustconv::quill

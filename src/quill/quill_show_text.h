// The Quill dialect of show text and the show model, both ways: the text as
// the Quill export writes it and the Quill import reads it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "show/show.h"

namespace ustconv::quill {

// The show a Quill text holds, exactly as written: levels as percentages
// (or H bytes), times in tenths, cue and entry numbers as written. The text
// is in text mode (line ends LF). Lines the dialect does not have are passed
// over; nothing after ENDDATA is read.
show::Show ReadShowText(std::string_view text);

struct WrittenShowText {
  std::string text;                      // lines ended by "\n"
  std::vector<std::string> not_carried;  // what a Quill show cannot hold, one phrase each
  // The device file (.MIX) of the show the import makes of the text, which
  // the import does not write.
  std::vector<std::uint8_t> device_file;
};

// The show as a Quill text for the Quill import, within a Quill show's
// limits. For a show read from a Quill export the text is that export again,
// byte for byte.
WrittenShowText WriteShowText(const show::Show& show);

}  // namespace ustconv::quill

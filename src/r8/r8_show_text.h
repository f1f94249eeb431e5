// The R8 dialect of show text and the show model, both ways: the text as
// the R8 export writes it and the R8 import reads it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "show/show.h"

namespace ustconv::r8 {

// The show an R8 text holds, exactly as written: levels as percentages (or
// H bytes), times in tenths, cue and entry numbers as written. The text is
// in text mode (line ends LF). Lines the dialect does not have are passed
// over; nothing after ENDDATA is read.
show::Show ReadShowText(std::string_view text);

struct WrittenShowText {
  std::string text;                      // lines ended by "\n"
  std::vector<std::string> not_carried;  // what an R8 show cannot hold, one phrase each
  // The mix file (.MIX) of the show the import makes of the text, which the
  // import does not write.
  std::vector<std::uint8_t> device_file;
};

// The show as an R8 text for the R8 import, within an R8 show's limits. For
// a show read from an R8 export the text is that export again, byte for
// byte, but for up and down times of 100 seconds or more, which are written
// in minutes ("1:40.0") as the import reads them.
WrittenShowText WriteShowText(const show::Show& show);

}  // namespace ustconv::r8

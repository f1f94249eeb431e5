/*
 * Builds each R8 entry in a small local buffer, with PutDecimal for the digits, and passes it to
 * the writer in a single Write call; the view covers just the characters put in.
 */
#include "r8/r8_text.h"

#include "showtext/formatting.h"

namespace ustconv::r8 {

void WriteLevelEntry(ShowTextWriter& out, unsigned number, unsigned percent) {
  char buffer[32];
  char* end = buffer;
  *end++ = ' ';
  end = PutDecimal(end, number, 4);
  *end++ = '@';
  end = PutDecimal(end, percent, 3);
  out.Write(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

void WriteAttributeEntry(ShowTextWriter& out, unsigned parameter, unsigned percent) {
  char buffer[32];
  char* end = PutDecimal(buffer, parameter, 2);
  *end++ = '@';
  end = PutDecimal(end, percent, 3);
  *end++ = ' ';
  *end++ = ' ';
  out.Write(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

}  // namespace ustconv::r8

/*
 * Builds one number@percent entry on the stack and writes it whole.
 */
#include "quill/quill_text.h"

#include "showtext/formatting.h"

namespace ustconv::quill {

void WriteLevelEntry(ShowTextWriter& out, unsigned number, unsigned percent) {
  char buffer[48];
  // Two 32-bit values and both separators need at most 22 bytes.
  char* end = PutDecimal(buffer, number, 2);
  *end++ = '@';
  end = PutDecimal(end, percent, 2);
  *end++ = ' ';
  out.Write(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

}  // namespace ustconv::quill

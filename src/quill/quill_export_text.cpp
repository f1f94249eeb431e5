/*
 * Formats one fragment into a 512-byte stack buffer and passes the result to the show text writer.
 */
#include "quill/quill_export_text.h"

#include <array>
#include <cstdarg>
#include <cstdio>

namespace ustconv::quill {

void TextPrinter::Print(const char* format, ...) {
  std::array<char, 512> buffer;
  va_list arguments;
  va_start(arguments, format);
  int length = std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
  va_end(arguments);
  if (length < 0) return;
  // vsnprintf returns the untruncated length, so a 600-character result is cut to its first 511
  // characters.
  std::size_t size =
      static_cast<std::size_t>(length) < buffer.size() ? static_cast<std::size_t>(length) : buffer.size() - 1;
  out_.Write(std::string_view(buffer.data(), size));
}

}  // namespace ustconv::quill

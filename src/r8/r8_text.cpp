#include "r8/r8_text.h"

namespace ustconv::r8 {

namespace {

// Writes `value` in decimal, zero-padded to at least `width` digits, at `out`;
// returns the end.
char* PutPadded(char* out, unsigned value, int width) {
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int pad = count; pad < width; ++pad) *out++ = '0';
  while (count > 0) *out++ = digits[--count];
  return out;
}

}  // namespace

void WriteLevelEntry(ShowTextWriter& out, unsigned number, unsigned percent) {
  char buffer[32];
  char* end = buffer;
  *end++ = ' ';
  end = PutPadded(end, number, 4);
  *end++ = '@';
  end = PutPadded(end, percent, 3);
  out.Write(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

void WriteAttributeEntry(ShowTextWriter& out, unsigned parameter, unsigned percent) {
  char buffer[32];
  char* end = PutPadded(buffer, parameter, 2);
  *end++ = '@';
  end = PutPadded(end, percent, 3);
  *end++ = ' ';
  *end++ = ' ';
  out.Write(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

}  // namespace ustconv::r8

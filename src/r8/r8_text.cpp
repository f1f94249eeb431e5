#include "r8/r8_text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace ustconv::r8 {

void R8TextOut::Format(const char* format, ...) {
  // Every fragment of the dialect is short; a longer text (a cue text of
  // 130 characters and its keyword) still fits.
  char buffer[512];
  std::va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  if (length <= 0) return;
  file_.Write(std::string_view(buffer, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof buffer - 1)));
}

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

void R8TextOut::WriteLevelEntry(unsigned number, unsigned percent) {
  char buffer[32];
  char* end = buffer;
  *end++ = ' ';
  end = PutPadded(end, number, 4);
  *end++ = '@';
  end = PutPadded(end, percent, 3);
  file_.Write(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

void R8TextOut::WriteAttributeEntry(unsigned parameter, unsigned percent) {
  char buffer[32];
  char* end = PutPadded(buffer, parameter, 2);
  *end++ = '@';
  end = PutPadded(end, percent, 3);
  *end++ = ' ';
  *end++ = ' ';
  file_.Write(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

EntryList::EntryList(R8TextOut& out, std::string_view opener, int per_line) : out_(out), per_line_(per_line) {
  opener_size_ = std::min(opener.size(), opener_.size());
  std::copy_n(opener.begin(), opener_size_, opener_.begin());
}

EntryList::EntryList(R8TextOut& out, const char* opener_format, int number, int per_line)
    : out_(out), per_line_(per_line) {
  const int length = std::snprintf(opener_.data(), opener_.size(), opener_format, number);
  opener_size_ = length > 0 ? std::min<std::size_t>(static_cast<std::size_t>(length), opener_.size() - 1) : 0;
}

void EntryList::BeginEntry() {
  if (entries_ % per_line_ == 0) out_.Write(std::string_view(opener_.data(), opener_size_));
  ++entries_;
}

}  // namespace ustconv::r8

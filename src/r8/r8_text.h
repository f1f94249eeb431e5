// Writing the R8 dialect of the show text: printf-style fragments and the
// entry lists that repeat their opener after a fixed number of entries.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "showtext/text_file.h"

namespace ustconv::r8 {

// Formats fragments into a small stack buffer and hands them to the show
// text file, so that writing an entry allocates nothing.
class R8TextOut {
 public:
  explicit R8TextOut(ShowTextWriter& file) : file_(file) {}

  void Write(std::string_view text) { file_.Write(text); }
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // The two entries written most, without printf: " %04d@%03d" (a channel
  // or scroller level) and "%02d@%03d  " (a spot attribute).
  void WriteLevelEntry(unsigned number, unsigned percent);
  void WriteAttributeEntry(unsigned parameter, unsigned percent);

 private:
  ShowTextWriter& file_;
};

// A list of entries under a keyword opener: the first entry and every
// `per_line`-th after it start a new line with the opener. A list without
// entries writes nothing.
class EntryList {
 public:
  EntryList(R8TextOut& out, std::string_view opener, int per_line);
  // An opener that carries a number, such as "\n  $$SPOT  %02d ".
  EntryList(R8TextOut& out, const char* opener_format, int number, int per_line);

  // Writes the opener when this entry starts a line; the caller then writes the entry.
  void BeginEntry();
  int entry_count() const { return entries_; }

 private:
  R8TextOut& out_;
  std::array<char, 40> opener_{};
  std::size_t opener_size_ = 0;
  int per_line_;
  int entries_ = 0;
};

}  // namespace ustconv::r8

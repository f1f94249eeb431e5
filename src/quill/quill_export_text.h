// Fragments of the Quill dialect written printf-style onto the show text,
// without allocating per value.
#pragma once

#include <cstddef>
#include <string_view>

#include "showtext/text_file.h"

namespace ustconv::quill {

class TextPrinter {
 public:
  explicit TextPrinter(ShowTextWriter& out) : out_(out) {}

  void Write(std::string_view text) { out_.Write(text); }
  // One fragment; every fragment of the dialect is far below the buffer's size.
  void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool ok() const { return out_.ok(); }

 private:
  ShowTextWriter& out_;
};

// A list whose opener starts every line of `per_line` entries.
class ListWriter {
 public:
  ListWriter(TextPrinter& out, std::string_view opener, int per_line)
      : out_(out), opener_(opener), per_line_(per_line) {}

  // Call before each entry: writes the opener when a new line is due.
  void BeginEntry() {
    if (count_ % per_line_ == 0) out_.Write(opener_);
    ++count_;
  }

 private:
  TextPrinter& out_;
  std::string_view opener_;
  int per_line_;
  int count_ = 0;
};

}  // namespace ustconv::quill

// A list of show text entries under a keyword opener: the first entry and
// every `per_line`-th after it start a new line with the opener. A list
// without entries writes nothing.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "showtext/text_file.h"

namespace ustconv {

class EntryList {
 public:
  EntryList(ShowTextWriter& out, std::string_view opener, int per_line);
  // An opener that carries a number, such as "\n$$SPOT %02d  "; it is
  // formatted only when a line begins.
  EntryList(ShowTextWriter& out, PrintFormat<int> opener_format, int number, int per_line)
      : out_(out), opener_format_(opener_format), number_(number), per_line_(per_line) {}

  // Writes the opener when this entry starts a line; the caller then writes the entry.
  void BeginEntry() {
    if (entries_ % per_line_ == 0) WriteOpener();
    ++entries_;
  }
  int entry_count() const { return entries_; }

 private:
  void WriteOpener();

  ShowTextWriter& out_;
  std::array<char, 40> opener_{};
  std::size_t opener_size_ = 0;
  std::optional<PrintFormat<int>> opener_format_;
  int number_ = 0;
  int per_line_;
  int entries_ = 0;
};

}  // namespace ustconv

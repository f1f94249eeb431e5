/*
 * Holds the opener of an entry list, cut to the 40 characters of its buffer, and writes it, or the
 * numbered format in its place, whenever BeginEntry starts a line.
 */
#include "showtext/entry_list.h"

#include <algorithm>

namespace ustconv {

EntryList::EntryList(ShowTextWriter& out, std::string_view opener, int per_line) : out_(out), per_line_(per_line) {
  opener_size_ = std::min(opener.size(), opener_.size());
  std::copy_n(opener.begin(), opener_size_, opener_.begin());
}

void EntryList::WriteOpener() {
  if (opener_format_) {
    out_.Print(*opener_format_, number_);
  } else {
    out_.Write(std::string_view(opener_.data(), opener_size_));
  }
}

}  // namespace ustconv

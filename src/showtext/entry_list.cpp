#include "showtext/entry_list.h"

#include <algorithm>
#include <cstdio>

namespace ustconv {

EntryList::EntryList(ShowTextWriter& out, std::string_view opener, int per_line) : out_(out), per_line_(per_line) {
  opener_size_ = std::min(opener.size(), opener_.size());
  std::copy_n(opener.begin(), opener_size_, opener_.begin());
}

EntryList::EntryList(ShowTextWriter& out, const char* opener_format, int number, int per_line)
    : out_(out), per_line_(per_line) {
  const int length = std::snprintf(opener_.data(), opener_.size(), opener_format, number);
  opener_size_ = length > 0 ? std::min<std::size_t>(static_cast<std::size_t>(length), opener_.size() - 1) : 0;
}

void EntryList::BeginEntry() {
  if (entries_ % per_line_ == 0) out_.Write(std::string_view(opener_.data(), opener_size_));
  ++entries_;
}

}  // namespace ustconv

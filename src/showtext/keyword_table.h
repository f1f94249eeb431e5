// A dialect's keywords, found by the text of an upper-cased token 0. Every
// line is looked up here, so a token is compared only with the keywords of
// its own length, and only in full when its last character matches.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "showtext/scanner.h"

namespace ustconv {

// `Entry` has a member `text`: the keyword as the scanner hands it out
// (upper case, at most kMaxTokenLength characters).
template <typename Entry, std::size_t N>
class KeywordTable {
 public:
  consteval explicit KeywordTable(const std::array<Entry, N>& entries) {
    std::size_t next = 0;
    for (std::size_t length = 0; length <= kMaxTokenLength; ++length) {
      first_[length] = next;
      for (const Entry& entry : entries) {
        if (entry.text.size() == length) entries_[next++] = entry;
      }
    }
    first_[kMaxTokenLength + 1] = next;
    if (next != N) TooLong();
  }

  // The entry whose text is `token`, or nullptr.
  constexpr const Entry* Find(std::string_view token) const {
    if (token.empty() || token.size() > kMaxTokenLength) return nullptr;
    for (std::size_t i = first_[token.size()]; i < first_[token.size() + 1]; ++i) {
      const Entry& entry = entries_[i];
      if (entry.text.back() == token.back() && entry.text == token) return &entry;
    }
    return nullptr;
  }

 private:
  // Not constexpr: reaching it stops the compilation, for a keyword longer
  // than any token.
  static void TooLong();

  std::array<Entry, N> entries_{};  // ordered by length
  std::array<std::size_t, kMaxTokenLength + 2> first_{};
};

}  // namespace ustconv

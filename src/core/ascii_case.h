// Letter case in show texts, show names and keys: ASCII letters only, so
// that no locale changes how a name or a keyword is compared.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ustconv {

constexpr char UpperCaseOf(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char LowerCaseOf(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// True when `text` upper-cased is `upper`.
constexpr bool EqualsUpperCase(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (UpperCaseOf(text[i]) != upper[i]) return false;
  }
  return true;
}

constexpr bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerCaseOf(a[i]) != LowerCaseOf(b[i])) return false;
  }
  return true;
}

inline std::string UpperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperCaseOf(c);
  return upper;
}

inline std::string LowerCased(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerCaseOf(c);
  return lower;
}

}  // namespace ustconv

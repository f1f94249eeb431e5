// A file as the program's text mode reads it, for tests that hold a text
// against what a reader made of it: CR LF arrives as LF, a lone CR stays,
// Ctrl-Z ends the text. Written apart from the program's own reader.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace ustconv::testing {

inline std::string FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

inline std::string AsTextModeReadsIt(std::string_view raw) {
  std::string text;
  text.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\x1A') break;
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    text += raw[i];
  }
  return text;
}

inline std::string TextModeContents(const std::string& path) { return AsTextModeReadsIt(FileBytes(path)); }

}  // namespace ustconv::testing

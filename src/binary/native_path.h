// std::filesystem paths from and to the program's UTF-8 text. On Windows a
// path made from a narrow string would pass through the ANSI code page.
#pragma once

#include <filesystem>
#include <string>

namespace ustconv {

inline std::filesystem::path PathFromUtf8(const std::string& text) {
#ifdef _WIN32
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
#else
  return std::filesystem::path(text);
#endif
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
#else
  return path.string();
#endif
}

}  // namespace ustconv

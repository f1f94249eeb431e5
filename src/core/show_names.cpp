/*
 * Takes show file paths apart and tests names against the pattern of one show letter and four
 * digits. The path functions find the extension first and then walk back to the last separator;
 * the name tests share one prefix check and differ in what may follow the digits. The show number
 * is taken from a base name only after that test has passed.
 */
#include "core/show_names.h"

#include "core/ascii_case.h"

namespace ustconv {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Rules 1 and 2 of a show name: a show letter, then four digits.
bool HasShowPrefix(std::string_view letters, std::string_view name) {
  if (name.empty() || name[0] == '\0' || letters.find(name[0]) == std::string_view::npos) return false;
  for (std::size_t i = 1; i <= 4; ++i) {
    if (i >= name.size() || !IsDigit(name[i])) return false;
  }
  return true;
}

// For "dir/c1234.cue" the extension starts at 9 and the walk back stops after the slash, giving 4.
std::size_t BaseNameStart(std::string_view path, std::size_t extension_start) {
  for (std::size_t i = extension_start; i > 0; --i) {
    if (IsSeparator(path[i - 1])) return i;
  }
  return 0;
}

}  // namespace

std::size_t ExtensionStart(std::string_view path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    char c = path[i - 1];
    if (c == '.') return i - 1;
    // A separator ends the search, so "a.b/c" has no extension.
    if (IsSeparator(c)) break;
  }
  return path.size();
}

std::string BaseNameOf(std::string_view path) {
  std::size_t end = ExtensionStart(path);
  std::size_t start = BaseNameStart(path, end);
  return std::string(path.substr(start, end - start));
}

std::string FileNameOf(std::string_view path) {
  std::size_t start = BaseNameStart(path, path.size());
  return std::string(path.substr(start));
}

bool IsShowBaseName(std::string_view letters, std::string_view base_name) {
  // The prefix check guarantees five characters, so index 5 is read only when a sixth exists.
  return HasShowPrefix(letters, base_name) && (base_name.size() == 5 || base_name[5] == '\0');
}

bool IsShowFileName(std::string_view letters, std::string_view file_name) {
  return HasShowPrefix(letters, file_name) &&
         (file_name.size() == 5 || file_name[5] == '\0' || file_name[5] == '.');
}

bool IsShowTextName(std::string_view path, std::string_view show_letters) {
  const std::string extension = LowerCased(path.substr(ExtensionStart(path)));
  if (extension == ".ust" || extension == ".asc") return true;
  // "notes.txt" counts as show text, but "c1234.txt" does not when 'c' is a show letter.
  return extension == ".txt" && !IsShowBaseName(show_letters, BaseNameOf(path));
}

std::optional<std::string> ShowNumberOf(std::string_view path, std::string_view show_letters) {
  std::string base = BaseNameOf(path);
  if (!IsShowBaseName(show_letters, base)) return std::nullopt;
  // "c1234" gives "123" and '4', hence "123.4".
  return base.substr(1, 3) + "." + base[4];
}

}  // namespace ustconv

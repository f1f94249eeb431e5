#include "binary/work_directory.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace ustconv {

std::optional<std::string> TempDirectoryFromEnvironment() {
  const char* value = std::getenv("TEMP");
  if (value == nullptr) return std::nullopt;
  std::string_view text(value);
  std::size_t start = text.find_first_not_of(' ');
  text = start == std::string_view::npos ? std::string_view() : text.substr(start);
  text = text.substr(0, text.find(' '));
  std::string directory(text);
  if (directory.empty() || (directory.back() != '/' && directory.back() != '\\')) directory += '/';
  return directory;
}

std::optional<WorkDirectory> WorkDirectory::Create(const std::string& parent) {
  std::string pattern = parent;
  if (pattern.empty() || (pattern.back() != '/' && pattern.back() != '\\')) pattern += '/';
  pattern += "ustconv-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) return std::nullopt;
  // mkdtemp already gives 0700; make sure a umask or ACL default did not widen it.
  chmod(name.data(), S_IRWXU);
  return WorkDirectory(std::string(name.data()) + "/");
}

bool WorkDirectory::RemoveAll() const {
  std::error_code error;
  std::filesystem::remove_all(std::filesystem::path(path_), error);
  return !error;
}

}  // namespace ustconv

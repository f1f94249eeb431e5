#include "binary/work_directory.h"

#include <cstdlib>

namespace ustconv {

std::optional<std::string> TempDirectoryFromEnvironment() {
  const char* value = std::getenv("TEMP");
  if (value == nullptr || *value == '\0') return std::nullopt;
  std::string directory(value);
  if (directory.back() != '/' && directory.back() != '\\') directory += '/';
  return directory;
}

std::optional<WorkDirectory> WorkDirectory::Create(FileSystem& files, const std::string& parent) {
  std::optional<std::string> path = files.CreateWorkDirectory(parent);
  if (!path) return std::nullopt;
  return WorkDirectory(files, std::move(*path));
}

WorkDirectory::~WorkDirectory() {
  if (files_ != nullptr) files_->RemoveWorkDirectory(path_);
}

}  // namespace ustconv

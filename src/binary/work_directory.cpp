/*
 * Takes the parent directory from TEMP and leaves making and removing to a FileSystem, which must
 * outlive the WorkDirectory that points to it.
 */
#include "binary/work_directory.h"

#include "binary/environment_values.h"

namespace ustconv {

std::optional<std::string> TempDirectoryFromEnvironment() {
  std::optional<std::string> value = EnvironmentValue("TEMP");
  if (!value || value->empty()) return std::nullopt;
  std::string directory = std::move(*value);
  // "C:\Temp" becomes "C:\Temp/".
  if (directory.back() != '/' && directory.back() != '\\') directory += '/';
  return directory;
}

std::optional<WorkDirectory> WorkDirectory::Create(FileSystem& files, const std::string& parent) {
  std::optional<std::string> path = files.CreateWorkDirectory(parent);
  if (!path) return std::nullopt;
  return WorkDirectory(files, std::move(*path));
}

WorkDirectory::~WorkDirectory() {
  // A moved-from object holds null here, so the directory is removed once.
  if (files_ != nullptr) files_->RemoveWorkDirectory(path_);
}

}  // namespace ustconv

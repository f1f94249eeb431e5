// The importers' private work directory inside the directory named by TEMP.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "binary/file_system.h"

namespace ustconv {

// TEMP as the importers read it: the value as given, a directory separator
// appended unless it ends with one. Nothing when TEMP is not set or empty.
std::optional<std::string> TempDirectoryFromEnvironment();

// A directory only this user can enter, made with a name no one can
// predict, so that two conversions never share work files and nobody else
// can put a file or a link in their place. It is removed with whatever is
// left in it when it goes out of scope, after a failure as well.
class WorkDirectory {
 public:
  // Nothing when the directory cannot be created inside `parent`.
  static std::optional<WorkDirectory> Create(FileSystem& files, const std::string& parent);

  WorkDirectory(WorkDirectory&& other) noexcept : files_(other.files_), path_(std::move(other.path_)) {
    other.files_ = nullptr;
  }
  WorkDirectory& operator=(WorkDirectory&&) = delete;
  ~WorkDirectory();

  // Ends with '/'.
  const std::string& path() const { return path_; }
  std::string FileFor(std::string_view name) const { return path_ + std::string(name); }

 private:
  WorkDirectory(FileSystem& files, std::string path) : files_(&files), path_(std::move(path)) {}
  FileSystem* files_;
  std::string path_;
};

}  // namespace ustconv

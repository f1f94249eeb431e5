// The importers' private work directory inside the directory named by TEMP.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ustconv {

// TEMP as the importers read it: leading blanks skipped, cut at the first
// blank after them, a directory separator appended unless it ends with one
// (an empty value gives "/"). Nothing when TEMP is not set.
std::optional<std::string> TempDirectoryFromEnvironment();

// A directory only this user can enter (mode 0700), made with a name no one
// can predict, so that two conversions never share work files and nobody
// else can put a file or a link in their place.
class WorkDirectory {
 public:
  // Nothing when the directory cannot be created inside `parent`.
  static std::optional<WorkDirectory> Create(const std::string& parent);

  // Ends with '/'.
  const std::string& path() const { return path_; }
  std::string FileFor(std::string_view name) const { return path_ + std::string(name); }

  // Removes the directory with whatever is left in it. Not done on
  // destruction: after a failure the work files stay for inspection.
  bool RemoveAll() const;

 private:
  explicit WorkDirectory(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

}  // namespace ustconv

// "-" as a file name on the command line: the standard input as a source,
// the standard output as a destination, every other name as the file system
// below names it.
#pragma once

#include <cstdio>
#include <string_view>

#include "binary/file_system.h"

namespace ustconv {

inline constexpr std::string_view kStandardStream = "-";

// A destination "-" is kept in memory and goes to the standard output on
// Commit, so a failed conversion writes nothing there. An input "-" is read
// from the standard input up to the caller's size cap. "-" is never the
// same file as another name.
class StandardStreamFiles final : public FileSystem {
 public:
  StandardStreamFiles(FileSystem& files, std::FILE* in, std::FILE* out) : files_(files), in_(in), out_(out) {}

  std::unique_ptr<InputFile> OpenInput(const std::string& path, std::uint64_t size_limit,
                                       InputFailure& failure) override;
  std::unique_ptr<StagedOutput> StageOutput(const std::string& path) override;
  std::unique_ptr<OutputFile> CreateWorkFile(const std::string& path) override { return files_.CreateWorkFile(path); }
  bool RemoveFile(const std::string& path) override { return path != kStandardStream && files_.RemoveFile(path); }
  std::optional<std::string> CreateWorkDirectory(const std::string& parent) override {
    return files_.CreateWorkDirectory(parent);
  }
  bool RemoveWorkDirectory(const std::string& path) override { return files_.RemoveWorkDirectory(path); }
  bool SameFile(const std::string& first, const std::string& second) override;
  std::vector<std::string> NamesIn(const std::string& directory) override { return files_.NamesIn(directory); }
  bool Exists(const std::string& path) override { return path == kStandardStream || files_.Exists(path); }
  FileFacts Examine(const std::string& path) override;
  bool CreateExclusively(const std::string& path) override {
    return path != kStandardStream && files_.CreateExclusively(path);
  }

 private:
  FileSystem& files_;
  std::FILE* in_;
  std::FILE* out_;
};

}  // namespace ustconv

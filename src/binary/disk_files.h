// The file system on disk.
#pragma once

#include <mutex>

#include "binary/file_system.h"
#include "binary/interruption.h"

namespace ustconv {

// Destinations are staged as a file with a name no one can predict in the
// destination's own folder and renamed over it on Commit, so a conversion
// that fails leaves an existing destination as it was. A destination that
// is a link is staged beside the file it points to (there or not); one that
// is a device or a pipe is written directly. Staged files and work
// directories are leftovers of an interruption until placed or removed.
class DiskFiles : public FileSystem {
 public:
  std::unique_ptr<InputFile> OpenInput(const std::string& path, std::uint64_t size_limit,
                                       InputFailure& failure) override;
  std::unique_ptr<StagedOutput> StageOutput(const std::string& path) override;
  std::unique_ptr<OutputFile> CreateWorkFile(const std::string& path) override;
  bool RemoveFile(const std::string& path) override;
  std::optional<std::string> CreateWorkDirectory(const std::string& parent) override;
  bool RemoveWorkDirectory(const std::string& path) override;
  bool SameFile(const std::string& first, const std::string& second) override;
  std::vector<std::string> NamesIn(const std::string& directory) override;
  bool Exists(const std::string& path) override;
  FileFacts Examine(const std::string& path) override;
  bool CreateExclusively(const std::string& path) override;
};

// DiskFiles that leaves every work directory where it is, work files and
// all, and remembers where: to look into what an import did. Imports on
// several threads may share it.
class DiskFilesKeepingWorkFiles : public DiskFiles {
 public:
  bool RemoveWorkDirectory(const std::string& path) override {
    Forget(path);
    std::lock_guard lock(mutex_);
    kept_.push_back(path);
    return true;
  }
  // The directories left, in the order the imports ended.
  std::vector<std::string> kept() const {
    std::lock_guard lock(mutex_);
    return kept_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> kept_;
};

}  // namespace ustconv

// A file system held in memory: the converters run through it exactly as on
// disk, without touching the disk (an export kept in memory writes its work
// files here; the tests and fuzz targets run whole conversions in it).
#pragma once

#include <map>
#include <set>

#include "binary/file_system.h"

namespace ustconv {

class MemoryFiles : public FileSystem {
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

  using Content = std::shared_ptr<std::vector<std::uint8_t>>;

 protected:
  // Read-only views for a file system made on this one (the tests').
  // The path as the tables hold it: its lexically normal form, `path`
  // itself when it is one already (as nearly every path a converter makes
  // is), else the normal form kept in `storage`.
  static std::string_view Key(const std::string& path, std::string& storage);
  // Every file and every directory (the work directories not yet removed), by key.
  const std::map<std::string, Content, std::less<>>& files() const { return files_; }
  const std::set<std::string, std::less<>>& directories() const { return directories_; }

 private:
  friend class MemoryOutput;

  std::map<std::string, Content, std::less<>> files_;
  std::set<std::string, std::less<>> directories_;
  unsigned long next_directory_ = 0;
};

}  // namespace ustconv

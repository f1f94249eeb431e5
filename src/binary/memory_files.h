// A file system held in memory, for tests and fuzzing: the converters run
// through it exactly as on disk, without touching the disk.
#pragma once

#include <map>
#include <set>

#include "binary/file_system.h"

namespace ustconv {

class MemoryFiles : public FileSystem {
 public:
  // Places a file (replacing one of that name).
  void Put(const std::string& path, std::span<const std::uint8_t> bytes);
  void Put(const std::string& path, std::string_view text);
  // The content of a file, or nothing.
  std::optional<std::vector<std::uint8_t>> Get(const std::string& path) const;
  // Every file, by path.
  std::vector<std::string> Paths() const;
  // Every directory (the work directories not yet removed), by path.
  std::vector<std::string> Directories() const;
  // True when the file exists and holds exactly `bytes`.
  bool Holds(const std::string& path, std::span<const std::uint8_t> bytes) const;
  // From now on writes to this path fail, as on a full disk.
  void FailWritesTo(const std::string& path);
  // Removes every file and directory.
  void Clear();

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

 private:
  friend class MemoryOutput;
  // The path as the tables hold it: its lexically normal form, `path`
  // itself when it is one already (as nearly every path a converter makes
  // is), else the normal form kept in `storage`.
  static std::string_view Key(const std::string& path, std::string& storage);
  bool WritesFail(std::string_view key) const { return failing_.contains(key); }

  std::map<std::string, Content, std::less<>> files_;
  std::set<std::string, std::less<>> directories_;
  std::set<std::string, std::less<>> failing_;
  unsigned long next_directory_ = 0;
};

}  // namespace ustconv

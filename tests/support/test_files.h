// MemoryFiles as the tests and fuzz targets use them: files placed and
// looked at by path, everything listed, and writes that fail where told.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "binary/file_system.h"
#include "binary/memory_files.h"

namespace ustconv::testing {

class TestFiles : public MemoryFiles {
 public:
  // Places a file (replacing one of that name).
  void Put(const std::string& path, std::span<const std::uint8_t> bytes) {
    // Written in place, as a work file is.
    MemoryFiles::CreateWorkFile(path)->Write(bytes);
  }
  void Put(const std::string& path, std::string_view text) {
    Put(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  // The content of a file, or nothing.
  std::optional<std::vector<std::uint8_t>> Get(const std::string& path) const {
    std::string storage;
    auto found = files().find(Key(path, storage));
    if (found == files().end()) return std::nullopt;
    return *found->second;
  }
  // True when the file exists and holds exactly `bytes`.
  bool Holds(const std::string& path, std::span<const std::uint8_t> bytes) const {
    const std::optional<std::vector<std::uint8_t>> content = Get(path);
    return content && std::ranges::equal(*content, bytes);
  }
  // Every file, by path.
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (const auto& [path, content] : files()) paths.push_back(path);
    return paths;
  }
  // Every directory (the work directories not yet removed), by path.
  std::vector<std::string> Directories() const {
    return std::vector<std::string>(directories().begin(), directories().end());
  }
  // From now on writes to this path fail, as on a full disk.
  void FailWritesTo(const std::string& path) {
    std::string storage;
    failing_.emplace(Key(path, storage));
  }
  // Removes every file and directory.
  void Clear() {
    for (const std::string& path : Paths()) RemoveFile(path);
    for (const std::string& directory : Directories()) RemoveWorkDirectory(directory);
    failing_.clear();
  }

  // A work file that fails is there, empty; a destination that fails is
  // never placed.
  std::unique_ptr<StagedOutput> StageOutput(const std::string& path) override {
    std::unique_ptr<StagedOutput> output = MemoryFiles::StageOutput(path);
    if (output && WritesFail(path)) return std::make_unique<FailingOutput>();
    return output;
  }
  std::unique_ptr<OutputFile> CreateWorkFile(const std::string& path) override {
    std::unique_ptr<OutputFile> output = MemoryFiles::CreateWorkFile(path);
    if (output && WritesFail(path)) return std::make_unique<FailingOutput>();
    return output;
  }

 private:
  // Takes every write and keeps none of it.
  class FailingOutput final : public StagedOutput {
   public:
    void Write(std::span<const std::uint8_t>) override {}
    bool Finish() override { return false; }
    bool Commit() override { return false; }
  };

  bool WritesFail(const std::string& path) const {
    std::string storage;
    return failing_.contains(Key(path, storage));
  }

  std::set<std::string, std::less<>> failing_;
};

}  // namespace ustconv::testing

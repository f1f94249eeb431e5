#include "binary/memory_files.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace ustconv {

namespace {

class MemoryInput final : public InputFile {
 public:
  explicit MemoryInput(MemoryFiles::Content content) : content_(std::move(content)) {}

  std::size_t Read(std::span<std::uint8_t> out) override {
    const std::size_t got = std::min(out.size(), content_->size() - position_);
    if (got != 0) std::memcpy(out.data(), content_->data() + position_, got);
    position_ += got;
    return got;
  }
  bool failed() const override { return false; }
  std::uint64_t size_hint() const override { return content_->size(); }

 private:
  MemoryFiles::Content content_;
  std::size_t position_ = 0;
};

}  // namespace

// A work file (written in place) or a staged destination (placed on Commit).
class MemoryOutput final : public StagedOutput {
 public:
  MemoryOutput(MemoryFiles& files, std::string path, bool staged)
      : files_(files), path_(std::move(path)), failed_(files.WritesFail(path_)) {
    content_ = std::make_shared<std::vector<std::uint8_t>>();
    if (!staged) {
      files_.files_[path_] = content_;
      committed_ = true;
    }
  }

  void Write(std::span<const std::uint8_t> bytes) override {
    if (failed_) return;
    content_->insert(content_->end(), bytes.begin(), bytes.end());
  }
  bool Finish() override { return !failed_; }
  bool Commit() override {
    if (failed_) return false;
    files_.files_[path_] = content_;
    committed_ = true;
    return true;
  }

 private:
  MemoryFiles& files_;
  std::string path_;
  MemoryFiles::Content content_;
  bool failed_;
  bool committed_ = false;
};

std::string MemoryFiles::Normal(const std::string& path) {
  return std::filesystem::path(path).lexically_normal().string();
}

void MemoryFiles::Put(const std::string& path, std::span<const std::uint8_t> bytes) {
  files_[Normal(path)] = std::make_shared<std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
}

void MemoryFiles::Put(const std::string& path, std::string_view text) {
  Put(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::optional<std::vector<std::uint8_t>> MemoryFiles::Get(const std::string& path) const {
  auto found = files_.find(Normal(path));
  if (found == files_.end()) return std::nullopt;
  return *found->second;
}

std::vector<std::string> MemoryFiles::Paths() const {
  std::vector<std::string> paths;
  for (const auto& [path, content] : files_) paths.push_back(path);
  return paths;
}

void MemoryFiles::FailWritesTo(const std::string& path) { failing_.insert(Normal(path)); }

void MemoryFiles::Clear() {
  files_.clear();
  directories_.clear();
  failing_.clear();
}

std::unique_ptr<InputFile> MemoryFiles::OpenInput(const std::string& path, std::uint64_t size_limit,
                                                  InputFailure& failure) {
  const std::string normal = Normal(path);
  auto found = files_.find(normal);
  if (found == files_.end()) {
    failure = directories_.contains(normal) ? InputFailure::kNotARegularFile : InputFailure::kCannotOpen;
    return nullptr;
  }
  if (found->second->size() > size_limit) {
    failure = InputFailure::kTooLarge;
    return nullptr;
  }
  return std::make_unique<MemoryInput>(found->second);
}

std::unique_ptr<StagedOutput> MemoryFiles::StageOutput(const std::string& path) {
  const std::string normal = Normal(path);
  if (path.empty() || directories_.contains(normal)) return nullptr;
  return std::make_unique<MemoryOutput>(*this, normal, true);
}

std::unique_ptr<OutputFile> MemoryFiles::CreateWorkFile(const std::string& path) {
  const std::string normal = Normal(path);
  if (directories_.contains(normal)) return nullptr;
  return std::make_unique<MemoryOutput>(*this, normal, false);
}

bool MemoryFiles::RemoveFile(const std::string& path) { return files_.erase(Normal(path)) != 0; }

std::optional<std::string> MemoryFiles::CreateWorkDirectory(const std::string& parent) {
  std::string directory = parent;
  if (directory.empty() || directory.back() != '/') directory += '/';
  directory += "ustconv-" + std::to_string(next_directory_++);
  directories_.insert(Normal(directory));
  return directory + "/";
}

bool MemoryFiles::RemoveWorkDirectory(const std::string& path) {
  std::string prefix = Normal(path);
  if (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  directories_.erase(prefix);
  prefix += '/';
  for (auto entry = files_.lower_bound(prefix); entry != files_.end() && entry->first.starts_with(prefix);) {
    entry = files_.erase(entry);
  }
  return true;
}

bool MemoryFiles::SameFile(const std::string& first, const std::string& second) {
  return Normal(first) == Normal(second);
}

std::vector<std::string> MemoryFiles::NamesIn(const std::string& directory) {
  std::string prefix = directory.empty() ? std::string() : Normal(directory);
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  std::vector<std::string> names;
  for (const auto& [path, content] : files_) {
    if (!path.starts_with(prefix)) continue;
    const std::string_view rest = std::string_view(path).substr(prefix.size());
    if (rest.find('/') == std::string_view::npos) names.emplace_back(rest);
  }
  return names;
}

bool MemoryFiles::Exists(const std::string& path) {
  const std::string normal = Normal(path);
  return files_.contains(normal) || directories_.contains(normal);
}

}  // namespace ustconv

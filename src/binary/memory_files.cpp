/*
 * Keeps each file as a shared byte vector in a sorted map and each work directory as a name in a
 * set, both keyed by the normal form of the path. An operation turns its path into that key, then
 * looks it up. Inputs and outputs share the vector they were given, so an entry may be removed or
 * replaced while they still use its bytes. A work file enters the map when it is created, a staged
 * destination on Commit.
 */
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
    // Outputs append to a content and do not shorten it, so position_ stays within the size and
    // the subtraction cannot wrap. With 10 bytes, position 8 and room for 4, this gives 2, and the
    // next call 0.
    const std::size_t got = std::min(out.size(), content_->size() - position_);
    // The data pointer of an empty vector may be null, which memcpy must not be given even for
    // zero bytes.
    if (got != 0) std::memcpy(out.data(), content_->data() + position_, got);
    position_ += got;
    return got;
  }
  bool failed() const override { return false; }
  std::uint64_t size_hint() const override { return content_->size(); }

  // Appends what is left to `out` and reaches the end.
  void ReadRestInto(std::vector<std::uint8_t>& out) {
    out.insert(out.end(), content_->begin() + static_cast<std::ptrdiff_t>(position_), content_->end());
    position_ = content_->size();
  }

 private:
  MemoryFiles::Content content_;
  std::size_t position_ = 0;
};

}  // namespace

// A work file (written in place) or a staged destination (placed on Commit).
class MemoryOutput final : public StagedOutput {
 public:
  MemoryOutput(MemoryFiles& files, std::string_view key, bool staged)
      : files_(files), key_(key), content_(std::make_shared<std::vector<std::uint8_t>>()) {
    // A fresh vector replaces the entry instead of clearing the old one: an input already open on
    // the name keeps reading the former content.
    if (!staged) files_.files_.insert_or_assign(key_, content_);
  }

  void Write(std::span<const std::uint8_t> bytes) override {
    // A work file's vector is already in the map, so what is written can be read at once, without
    // Finish.
    content_->insert(content_->end(), bytes.begin(), bytes.end());
  }
  // A file of this file system is appended straight from its content, as
  // the disk has the system copy from file to file.
  void CopyFrom(InputFile& input) override {
    auto* memory = dynamic_cast<MemoryInput*>(&input);
    // An input of another file system has no content to take directly and goes through the general
    // copy.
    if (memory == nullptr) {
      OutputFile::CopyFrom(input);
    } else {
      memory->ReadRestInto(*content_);
    }
  }
  bool Finish() override { return true; }
  bool Commit() override {
    // Until here this object alone holds the staged vector, so destroying it uncommitted drops the
    // bytes and leaves the map as it was.
    files_.files_.insert_or_assign(key_, content_);
    return true;
  }

 private:
  MemoryFiles& files_;
  std::string key_;
  MemoryFiles::Content content_;
};

namespace {

// True when the path is plainly its own lexically normal form: no doubled
// separator, and no name begins with a point, so none is "." or "..". (The
// few paths with a name like ".pat" go through std::filesystem.)
bool IsPlainlyNormal(std::string_view path) {
  // A false answer costs a pass through std::filesystem, no more, so doubtful paths may be
  // refused: "a//b" and "a/.pat" are, "a/b/" is not.
  if (path.empty()) return true;
  if (path.starts_with('.')) return false;
  const char* const end = path.data() + path.size();
  const char* c = path.data();
  while ((c = static_cast<const char*>(std::memchr(c, '/', static_cast<std::size_t>(end - c)))) != nullptr) {
    // Steps past the separator and looks at the next character. After a final '/', c equals end,
    // and the next search covers zero bytes and stops the loop.
    if (++c != end && (*c == '/' || *c == '.')) return false;
  }
  return true;
}

}  // namespace

// The view returned points into `path` or `storage`, so both must outlive it; callers keep
// `storage` beside the key. "a/./b//c" becomes "a/b/c" in `storage`.
std::string_view MemoryFiles::Key(const std::string& path, std::string& storage) {
  if (IsPlainlyNormal(path)) return path;
  storage = std::filesystem::path(path).lexically_normal().generic_string();
  return storage;
}

std::unique_ptr<InputFile> MemoryFiles::OpenInput(const std::string& path, std::uint64_t size_limit,
                                                  InputFailure& failure) {
  std::string storage;
  const std::string_view key = Key(path, storage);
  auto found = files_.find(key);
  if (found == files_.end()) {
    failure = directories_.contains(key) ? InputFailure::kNotARegularFile : InputFailure::kCannotOpen;
    return nullptr;
  }
  if (found->second->size() > size_limit) {
    failure = InputFailure::kTooLarge;
    return nullptr;
  }
  return std::make_unique<MemoryInput>(found->second);
}

std::unique_ptr<StagedOutput> MemoryFiles::StageOutput(const std::string& path) {
  std::string storage;
  const std::string_view key = Key(path, storage);
  if (path.empty() || directories_.contains(key)) return nullptr;
  // The map is not touched yet: the destination's present content stays readable until Commit.
  return std::make_unique<MemoryOutput>(*this, key, true);
}

std::unique_ptr<OutputFile> MemoryFiles::CreateWorkFile(const std::string& path) {
  std::string storage;
  const std::string_view key = Key(path, storage);
  if (directories_.contains(key)) return nullptr;
  return std::make_unique<MemoryOutput>(*this, key, false);
}

bool MemoryFiles::RemoveFile(const std::string& path) {
  std::string storage;
  auto found = files_.find(Key(path, storage));
  if (found == files_.end()) return false;
  files_.erase(found);
  return true;
}

std::optional<std::string> MemoryFiles::CreateWorkDirectory(const std::string& parent) {
  std::string directory = parent;
  if (directory.empty() || directory.back() != '/') directory += '/';
  // The counter is not turned back on removal, so a removed directory's name is not handed out
  // again.
  directory += "ustconv-" + std::to_string(next_directory_++);
  std::string storage;
  // Held without the final '/' that the caller gets: for "/tmp" the key is "/tmp/ustconv-0" and
  // the result "/tmp/ustconv-0/".
  directories_.emplace(Key(directory, storage));
  return directory + "/";
}

bool MemoryFiles::RemoveWorkDirectory(const std::string& path) {
  std::string storage;
  std::string prefix(Key(path, storage));
  if (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  if (auto found = directories_.find(prefix); found != directories_.end()) directories_.erase(found);
  prefix += '/';
  // Keys sharing a prefix are neighbours in the sorted map, so the loop may stop at the first that
  // differs. The '/' at the prefix's end keeps "/tmp/ustconv-1/" from taking the files of
  // "/tmp/ustconv-10/".
  for (auto entry = files_.lower_bound(prefix); entry != files_.end() && entry->first.starts_with(prefix);) {
    entry = files_.erase(entry);
  }
  return true;
}

bool MemoryFiles::SameFile(const std::string& first, const std::string& second) {
  std::string first_storage;
  std::string second_storage;
  return Key(first, first_storage) == Key(second, second_storage);
}

std::vector<std::string> MemoryFiles::NamesIn(const std::string& directory) {
  std::string storage;
  std::string prefix(directory.empty() ? std::string_view() : Key(directory, storage));
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  std::vector<std::string> names;
  for (const auto& [path, content] : files_) {
    if (!path.starts_with(prefix)) continue;
    const std::string_view rest = std::string_view(path).substr(prefix.size());
    // A further '/' means the file lies in a deeper folder. For "show", the key "show/a.dat"
    // yields "a.dat" and "show/x/b.dat" nothing.
    if (rest.find('/') == std::string_view::npos) names.emplace_back(rest);
  }
  return names;
}

bool MemoryFiles::Exists(const std::string& path) {
  std::string storage;
  const std::string_view key = Key(path, storage);
  return files_.contains(key) || directories_.contains(key);
}

FileFacts MemoryFiles::Examine(const std::string& path) {
  std::string storage;
  const std::string_view key = Key(path, storage);
  FileFacts facts;
  // There are no links here, so the key itself is the resolved path; read_only keeps its default,
  // false.
  facts.resolved = std::string(key);
  if (files_.contains(key)) facts.kind = FileKind::kRegular;
  if (directories_.contains(key)) facts.kind = FileKind::kDirectory;
  return facts;
}

bool MemoryFiles::CreateExclusively(const std::string& path) {
  std::string storage;
  const std::string_view key = Key(path, storage);
  if (files_.contains(key) || directories_.contains(key)) return false;
  files_.emplace(std::string(key), std::make_shared<std::vector<std::uint8_t>>());
  return true;
}

}  // namespace ustconv

#include "binary/disk_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "binary/interruption.h"

namespace ustconv {

namespace {

namespace fs = std::filesystem;

class DiskInput final : public InputFile {
 public:
  DiskInput(int descriptor, std::uint64_t size) : descriptor_(descriptor), size_(size) {}
  ~DiskInput() override { close(descriptor_); }

  std::size_t Read(std::span<std::uint8_t> out) override {
    std::size_t got = 0;
    while (got < out.size() && !failed_) {
      const ssize_t n = read(descriptor_, out.data() + got, out.size() - got);
      if (n > 0) {
        got += static_cast<std::size_t>(n);
      } else if (n == 0) {
        break;
      } else if (errno != EINTR) {
        failed_ = true;
      }
    }
    return got;
  }
  bool failed() const override { return failed_; }
  std::uint64_t size_hint() const override { return size_; }
  int descriptor() const { return descriptor_; }

 private:
  int descriptor_;
  std::uint64_t size_;
  bool failed_ = false;
};

// Writes to a descriptor through one large buffer; errors stick. Records
// arrive a few hundred bytes at a time and text in 64 KiB blocks: gathered
// here they reach the system a quarter of a megabyte at a time, and a
// larger write goes straight through without a copy.
class DescriptorOutput : public StagedOutput {
 public:
  explicit DescriptorOutput(int descriptor) : descriptor_(descriptor) {}
  ~DescriptorOutput() override { Close(); }

  void Write(std::span<const std::uint8_t> bytes) override {
    if (descriptor_ < 0 || failed_) {
      failed_ = true;
      return;
    }
    if (bytes.empty()) return;
    // A block at least as large as the buffer goes straight to the file.
    if (bytes.size() > kBufferSize - used_ || (used_ == 0 && bytes.size() == kBufferSize)) {
      Flush();
      if (bytes.size() >= kBufferSize) {
        WriteThrough(bytes.data(), bytes.size());
        return;
      }
    }
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kBufferSize);
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }
  // A file of this file system is copied by the system itself, from file to
  // file, without passing through this process.
  void CopyFrom(InputFile& input) override {
#ifdef __linux__  // other systems copy through the buffer below
    auto* disk = dynamic_cast<DiskInput*>(&input);
    if (disk != nullptr && descriptor_ >= 0 && !failed_) {
      Flush();
      while (!failed_) {
        const ssize_t n = copy_file_range(disk->descriptor(), nullptr, descriptor_, nullptr, kCopyChunk, 0);
        // At the end of the input, which the read below confirms (a file
        // system may not say so truthfully).
        if (n == 0) break;
        if (n > 0) {
          Wrote(static_cast<std::size_t>(n));
        } else if (errno != EINTR) {
          break;  // not between these two files, or an error: read and written below, which tells which
        }
      }
    }
#endif
    OutputFile::CopyFrom(input);
  }
  bool Finish() override {
    Flush();
    return !failed_;
  }
  // Written in place: committing is finishing and closing.
  bool Commit() override { return Close(); }

 protected:
  bool Close() {
    if (descriptor_ < 0) return !failed_;
    Flush();
    if (close(descriptor_) != 0) failed_ = true;
    descriptor_ = -1;
    return !failed_;
  }
  // Puts what was written on the disk itself, so that a rename over the
  // user's file never leaves it empty after a power cut.
  void SyncToDisk() {
    if (descriptor_ < 0) return;
    Flush();
    if (!failed_ && fsync(descriptor_) != 0) failed_ = true;
  }
  // From now on the disk is given what was written every two megabytes, so
  // that it writes while the rest is made and the sync waits less.
  void StartWritebackAsWritten() { writeback_ = true; }

  bool failed_ = false;

 private:
  static constexpr std::size_t kBufferSize = 1 << 18;
  static constexpr std::size_t kCopyChunk = 1 << 22;
  static constexpr std::size_t kWritebackChunk = 1 << 21;

  void Flush() {
    if (used_ == 0) return;
    if (descriptor_ >= 0 && !failed_) WriteThrough(buffer_.get(), used_);
    used_ = 0;
  }
  void WriteThrough(const std::uint8_t* bytes, std::size_t size) {
    while (size > 0 && !failed_) {
      const ssize_t n = write(descriptor_, bytes, size);
      if (n > 0) {
        bytes += n;
        size -= static_cast<std::size_t>(n);
        Wrote(static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        failed_ = true;
      }
    }
  }
  void Wrote(std::size_t size) {
    written_ += size;
    if (!writeback_ || written_ - written_back_ < kWritebackChunk) return;
    // Only a start: the sync before the rename waits for it and reports errors.
#ifdef __linux__
    sync_file_range(descriptor_, static_cast<off_t>(written_back_), static_cast<off_t>(written_ - written_back_),
                    SYNC_FILE_RANGE_WRITE);
#endif
    written_back_ = written_;
  }

  int descriptor_;
  std::unique_ptr<std::uint8_t[]> buffer_;  // allocated at the first write, never cleared
  std::size_t used_ = 0;
  std::uint64_t written_ = 0;
  std::uint64_t written_back_ = 0;
  bool writeback_ = false;
};

// Written to `temporary`, renamed over `destination` on Commit.
class RenamedOutput final : public DescriptorOutput {
 public:
  RenamedOutput(int descriptor, std::string temporary, std::string destination)
      : DescriptorOutput(descriptor), temporary_(std::move(temporary)), destination_(std::move(destination)) {
    StartWritebackAsWritten();
  }
  ~RenamedOutput() override {
    if (!committed_) {
      Close();
      unlink(temporary_.c_str());
      Forget(temporary_);
    }
  }

  bool Prepare() override {
    if (!prepared_) {
      SyncToDisk();
      prepared_ = Close();
    }
    return prepared_;
  }
  bool Commit() override {
    if (committed_) return true;
    if (!Prepare()) return false;
    // Placed and no longer a leftover in one step, as an interruption sees it.
    InterruptionsHeldOff held;
    if (rename(temporary_.c_str(), destination_.c_str()) != 0) return false;
    Forget(temporary_);
    committed_ = true;
    return true;
  }

 private:
  std::string temporary_;
  std::string destination_;
  bool prepared_ = false;
  bool committed_ = false;
};

// Creates "<folder>/.<name>.<random>" for writing, a name no one can
// predict, listed as a leftover of an interruption; new files get 0666 less
// the umask, as from fopen. The name is cut to leave room for the rest
// when it is near the longest a folder takes. -1 on failure.
int CreateBeside(const fs::path& target, mode_t mode, std::string& created) {
  constexpr std::size_t kLongestName = NAME_MAX;
  constexpr std::size_t kAdded = 18;  // the leading point and the suffix
  std::random_device random;
  for (int attempt = 0; attempt < 64; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%08x%08x", random(), random());
    std::string leaf(1, '.');
    leaf += target.filename().string().substr(0, kLongestName - kAdded);
    leaf += suffix;
    created = (target.parent_path() / leaf).string();
    InterruptionsHeldOff held;
    const int descriptor = open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    if (descriptor >= 0) RemoveOnInterruption(created, Leftover::kFile);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}

// The path with every link followed, as far as links lead (a dangling link
// gives what it points to); `path` itself after 40 links, a loop.
std::string FollowLinks(const std::string& path) {
  std::string current = path;
  for (int link = 0; link < 40; ++link) {
    struct stat info {};
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1, '\0');
    const ssize_t length = readlink(current.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return current;
    target.resize(static_cast<std::size_t>(length));
    if (target.empty() || target.front() != '/') {
      const std::size_t separator = current.rfind('/');
      if (separator != std::string::npos) target = current.substr(0, separator + 1) + target;
    }
    current = std::move(target);
  }
  return path;
}

// Creates or truncates `path` for writing, as fopen(path, "wb") does. -1 on failure.
int CreateForWriting(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
}

}  // namespace

std::unique_ptr<InputFile> DiskFiles::OpenInput(const std::string& path, std::uint64_t size_limit,
                                                InputFailure& failure) {
  // Not blocking on a pipe without a writer; refused below anyway.
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (descriptor < 0) {
    failure = errno == EACCES || errno == EPERM ? InputFailure::kNoPermission
              : errno == ENAMETOOLONG           ? InputFailure::kNameTooLong
                                                : InputFailure::kCannotOpen;
    return nullptr;
  }
  struct stat info {};
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(descriptor);
    failure = InputFailure::kNotARegularFile;
    return nullptr;
  }
  if (static_cast<std::uint64_t>(info.st_size) > size_limit) {
    close(descriptor);
    failure = InputFailure::kTooLarge;
    return nullptr;
  }
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  return std::make_unique<DiskInput>(descriptor, static_cast<std::uint64_t>(info.st_size));
}

std::unique_ptr<StagedOutput> DiskFiles::StageOutput(const std::string& path) {
  if (path.empty()) return nullptr;
  // A link's target is written, whether or not it is there yet.
  const fs::path target(FollowLinks(path));
  struct stat info {};
  const bool exists = stat(target.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) return nullptr;
  if (exists && !S_ISREG(info.st_mode)) {
    const int descriptor = CreateForWriting(target.string());
    if (descriptor < 0) return nullptr;
    return std::make_unique<DescriptorOutput>(descriptor);
  }
  if (!target.has_filename()) return nullptr;

  std::string temporary;
  const int descriptor = CreateBeside(target, exists ? S_IRUSR | S_IWUSR : 0666, temporary);
  if (descriptor < 0) return nullptr;
  // The finished file keeps the mode of the one it replaces.
  if (exists) fchmod(descriptor, info.st_mode & 07777);
  return std::make_unique<RenamedOutput>(descriptor, temporary, target.string());
}

std::unique_ptr<OutputFile> DiskFiles::CreateWorkFile(const std::string& path) {
  const int descriptor = CreateForWriting(path);
  if (descriptor < 0) return nullptr;
  return std::make_unique<DescriptorOutput>(descriptor);
}

bool DiskFiles::RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

std::optional<std::string> DiskFiles::CreateWorkDirectory(const std::string& parent) {
  std::string pattern = parent;
  if (pattern.empty() || pattern.back() != '/') pattern += '/';
  pattern += "ustconv-XXXXXX";
  InterruptionsHeldOff held;
  if (mkdtemp(pattern.data()) == nullptr) return std::nullopt;
  RemoveOnInterruption(pattern + "/", Leftover::kDirectory);
  // mkdtemp already gives 0700; make sure a umask or ACL default did not widen it.
  chmod(pattern.c_str(), S_IRWXU);
  return pattern + "/";
}

bool DiskFiles::RemoveWorkDirectory(const std::string& path) {
  // Not half removed by this thread while an interruption removes the rest.
  InterruptionsHeldOff held;
  std::error_code error;
  fs::remove_all(fs::path(path), error);
  Forget(path);
  return !error;
}

bool DiskFiles::SameFile(const std::string& first, const std::string& second) {
  struct stat a {};
  struct stat b {};
  if (stat(first.c_str(), &a) == 0 && stat(second.c_str(), &b) == 0) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  }
  std::error_code error;
  const fs::path resolved_first = fs::weakly_canonical(fs::absolute(first, error), error);
  if (error) return first == second;
  const fs::path resolved_second = fs::weakly_canonical(fs::absolute(second, error), error);
  if (error) return first == second;
  return resolved_first == resolved_second;
}

std::vector<std::string> DiskFiles::NamesIn(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator entry(directory.empty() ? fs::path(".") : fs::path(directory), error), end;
       !error && entry != end; entry.increment(error)) {
    names.push_back(entry->path().filename().string());
  }
  return names;
}

bool DiskFiles::Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

FileFacts DiskFiles::Examine(const std::string& path) {
  FileFacts facts;
  facts.resolved = FollowLinks(path);
  struct stat info {};
  if (stat(facts.resolved.c_str(), &info) != 0) return facts;
  facts.kind = S_ISREG(info.st_mode) ? FileKind::kRegular : S_ISDIR(info.st_mode) ? FileKind::kDirectory : FileKind::kOther;
  facts.read_only = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  return facts;
}

bool DiskFiles::CreateExclusively(const std::string& path) {
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (descriptor < 0) return false;
  close(descriptor);
  return true;
}

}  // namespace ustconv

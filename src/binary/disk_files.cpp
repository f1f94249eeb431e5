#include "binary/disk_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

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

 private:
  int descriptor_;
  std::uint64_t size_;
  bool failed_ = false;
};

// Buffered writes to a stream; errors stick.
class StreamOutput : public StagedOutput {
 public:
  // Records arrive a few hundred bytes at a time: a 64 KiB buffer keeps the
  // system calls to a few per megabyte.
  explicit StreamOutput(std::FILE* file) : file_(file), buffer_(std::make_unique<char[]>(kBufferSize)) {
    if (file_ != nullptr) std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferSize);
  }
  ~StreamOutput() override { CloseStream(); }

  void Write(std::span<const std::uint8_t> bytes) override {
    if (file_ == nullptr || failed_) {
      failed_ = true;
      return;
    }
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
  }
  bool Finish() override {
    if (file_ != nullptr && std::fflush(file_) != 0) failed_ = true;
    return !failed_;
  }
  // Written in place: committing is finishing and closing.
  bool Commit() override { return CloseStream(); }

 protected:
  bool CloseStream() {
    if (file_ == nullptr) return !failed_;
    if (std::fflush(file_) != 0) failed_ = true;
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
  }
  // Puts what was written on the disk itself, so that a rename over the
  // user's file never leaves it empty after a power cut.
  void SyncToDisk() {
    if (file_ == nullptr) return;
    if (std::fflush(file_) != 0 || fsync(fileno(file_)) != 0) failed_ = true;
  }
  bool failed_ = false;

 private:
  static constexpr std::size_t kBufferSize = 1 << 16;
  std::FILE* file_;
  std::unique_ptr<char[]> buffer_;  // outlives the stream: closed before it goes
};

// Written to `temporary`, renamed over `destination` on Commit.
class RenamedOutput final : public StreamOutput {
 public:
  RenamedOutput(std::FILE* file, std::string temporary, std::string destination)
      : StreamOutput(file), temporary_(std::move(temporary)), destination_(std::move(destination)) {}
  ~RenamedOutput() override {
    if (!committed_) {
      CloseStream();
      unlink(temporary_.c_str());
    }
  }

  bool Commit() override {
    if (committed_) return true;
    SyncToDisk();
    if (!CloseStream() || rename(temporary_.c_str(), destination_.c_str()) != 0) return false;
    committed_ = true;
    return true;
  }

 private:
  std::string temporary_;
  std::string destination_;
  bool committed_ = false;
};

// Creates "<folder>/.<name>.<random>" for writing, a name no one can
// predict; new files get 0666 less the umask, as from fopen. -1 on failure.
int CreateBeside(const fs::path& target, mode_t mode, std::string& created) {
  std::random_device random;
  for (int attempt = 0; attempt < 64; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%08x%08x", random(), random());
    std::string leaf(1, '.');
    leaf += target.filename().string();
    leaf += suffix;
    created = (target.parent_path() / leaf).string();
    const int descriptor = open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}

}  // namespace

std::unique_ptr<InputFile> DiskFiles::OpenInput(const std::string& path, std::uint64_t size_limit,
                                                InputFailure& failure) {
  // Not blocking on a pipe without a writer; refused below anyway.
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (descriptor < 0) {
    failure = InputFailure::kCannotOpen;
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
  std::error_code error;
  fs::path target(path);
  if (fs::is_symlink(fs::symlink_status(target, error))) {
    target = fs::weakly_canonical(target, error);
    if (error) return nullptr;
  }
  struct stat info {};
  const bool exists = stat(target.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) return nullptr;
  if (exists && !S_ISREG(info.st_mode)) {
    std::FILE* file = std::fopen(target.c_str(), "wb");
    if (file == nullptr) return nullptr;
    return std::make_unique<StreamOutput>(file);
  }
  if (!target.has_filename()) return nullptr;

  std::string temporary;
  const int descriptor = CreateBeside(target, exists ? S_IRUSR | S_IWUSR : 0666, temporary);
  if (descriptor < 0) return nullptr;
  // The finished file keeps the mode of the one it replaces.
  if (exists) fchmod(descriptor, info.st_mode & 07777);
  std::FILE* file = fdopen(descriptor, "wb");
  if (file == nullptr) {
    close(descriptor);
    unlink(temporary.c_str());
    return nullptr;
  }
  return std::make_unique<RenamedOutput>(file, temporary, target.string());
}

std::unique_ptr<OutputFile> DiskFiles::CreateWorkFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wbe");
  if (file == nullptr) return nullptr;
  return std::make_unique<StreamOutput>(file);
}

bool DiskFiles::RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

std::optional<std::string> DiskFiles::CreateWorkDirectory(const std::string& parent) {
  std::string pattern = parent;
  if (pattern.empty() || pattern.back() != '/') pattern += '/';
  pattern += "ustconv-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return std::nullopt;
  // mkdtemp already gives 0700; make sure a umask or ACL default did not widen it.
  chmod(pattern.c_str(), S_IRWXU);
  return pattern + "/";
}

bool DiskFiles::RemoveWorkDirectory(const std::string& path) {
  std::error_code error;
  fs::remove_all(fs::path(path), error);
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

}  // namespace ustconv

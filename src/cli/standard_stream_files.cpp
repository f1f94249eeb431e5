#include "cli/standard_stream_files.h"

#include <sys/stat.h>

#include <vector>

namespace ustconv {

namespace {

class StandardInput final : public InputFile {
 public:
  StandardInput(std::FILE* in, std::uint64_t size_limit) : in_(in), size_limit_(size_limit) {}

  std::size_t Read(std::span<std::uint8_t> out) override {
    if (failed_) return 0;
    const std::size_t got = std::fread(out.data(), 1, out.size(), in_);
    read_ += got;
    // More than any input of its kind: refused as an error, not cut short.
    if (std::ferror(in_) != 0 || read_ > size_limit_) {
      failed_ = true;
      return 0;
    }
    return got;
  }
  bool failed() const override { return failed_; }

 private:
  std::FILE* in_;
  std::uint64_t size_limit_;
  std::uint64_t read_ = 0;
  bool failed_ = false;
};

class StandardOutput final : public StagedOutput {
 public:
  explicit StandardOutput(std::FILE* out) : out_(out) {}

  void Write(std::span<const std::uint8_t> bytes) override { kept_.insert(kept_.end(), bytes.begin(), bytes.end()); }
  bool Finish() override { return true; }
  bool Commit() override {
    if (committed_) return true;
    committed_ = true;
    return (kept_.empty() || std::fwrite(kept_.data(), 1, kept_.size(), out_) == kept_.size()) &&
           std::fflush(out_) == 0;
  }

 private:
  std::FILE* out_;
  std::vector<std::uint8_t> kept_;
  bool committed_ = false;
};

}  // namespace

std::unique_ptr<InputFile> StandardStreamFiles::OpenInput(const std::string& path, std::uint64_t size_limit,
                                                          InputFailure& failure) {
  if (path == kStandardStream) {
    // A file given as the standard input tells its size: one too large is
    // refused at once, not after reading up to the cap.
    struct stat info {};
    if (fstat(fileno(in_), &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::uint64_t>(info.st_size) > size_limit) {
      failure = InputFailure::kTooLarge;
      return nullptr;
    }
    return std::make_unique<StandardInput>(in_, size_limit);
  }
  return files_.OpenInput(path, size_limit, failure);
}

std::unique_ptr<StagedOutput> StandardStreamFiles::StageOutput(const std::string& path) {
  if (path == kStandardStream) return std::make_unique<StandardOutput>(out_);
  return files_.StageOutput(path);
}

bool StandardStreamFiles::SameFile(const std::string& first, const std::string& second) {
  if (first == kStandardStream || second == kStandardStream) return false;
  return files_.SameFile(first, second);
}

// The standard streams are what the user made of them; they count as a
// regular file that is written whole or not at all.
FileFacts StandardStreamFiles::Examine(const std::string& path) {
  if (path != kStandardStream) return files_.Examine(path);
  return FileFacts{FileKind::kRegular, false, path};
}

}  // namespace ustconv

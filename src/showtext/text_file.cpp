#include "showtext/text_file.h"

#include <sys/stat.h>

#include <cstdarg>
#include <vector>

namespace ustconv {

namespace {
constexpr char kCtrlZ = 0x1A;
constexpr std::size_t kWriteChunk = 1 << 16;
}  // namespace

ShowTextWriter::~ShowTextWriter() {
  if (file_ != nullptr) std::fclose(file_);
}

bool ShowTextWriter::Open(const std::string& path) {
  if (file_ != nullptr) Close();
  failed_ = false;
  pending_.clear();
  file_ = std::fopen(path.c_str(), "wb");
  return file_ != nullptr;
}

void ShowTextWriter::Write(std::string_view text) {
  if (file_ == nullptr) {
    failed_ = true;
    return;
  }
  for (char c : text) {
    if (c == '\n') pending_.push_back('\r');
    pending_.push_back(c);
  }
  if (pending_.size() >= kWriteChunk) Flush();
}

void ShowTextWriter::Print(const char* format, ...) {
  char buffer[512];
  std::va_list arguments;
  va_start(arguments, format);
  std::va_list again;
  va_copy(again, arguments);
  const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  if (length < 0) {
    va_end(again);
    failed_ = true;
    return;
  }
  if (static_cast<std::size_t>(length) < sizeof buffer) {
    va_end(again);
    Write(std::string_view(buffer, static_cast<std::size_t>(length)));
    return;
  }
  std::vector<char> large(static_cast<std::size_t>(length) + 1);
  std::vsnprintf(large.data(), large.size(), format, again);
  va_end(again);
  Write(std::string_view(large.data(), static_cast<std::size_t>(length)));
}

void ShowTextWriter::Flush() {
  if (pending_.empty() || file_ == nullptr) return;
  if (!failed_ && std::fwrite(pending_.data(), 1, pending_.size(), file_) != pending_.size()) failed_ = true;
  pending_.clear();
}

bool ShowTextWriter::Close() {
  if (file_ == nullptr) return !failed_;
  Flush();
  if (std::fflush(file_) != 0) failed_ = true;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

ShowTextReader::~ShowTextReader() { Close(); }

bool ShowTextReader::Open(const std::string& path) {
  Close();
  file_ = std::fopen(path.c_str(), "rb");
  raw_size_ = raw_position_ = 0;
  file_done_ = at_end_ = false;
  // A directory opens here but holds no text: it is no source.
  struct stat info {};
  if (file_ != nullptr && (fstat(fileno(file_), &info) != 0 || S_ISDIR(info.st_mode))) Close();
  return file_ != nullptr;
}

void ShowTextReader::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

bool ShowTextReader::Refill() {
  if (file_done_ || file_ == nullptr) return false;
  raw_size_ = std::fread(raw_.data(), 1, raw_.size(), file_);
  raw_position_ = 0;
  if (raw_size_ == 0) file_done_ = true;
  return raw_size_ != 0;
}

std::size_t ShowTextReader::Read(char* out, std::size_t capacity) {
  std::size_t written = 0;
  while (written < capacity && !at_end_) {
    if (raw_position_ == raw_size_ && !Refill()) {
      at_end_ = true;
      break;
    }
    char c = raw_[raw_position_++];
    if (c == kCtrlZ) {
      at_end_ = true;
      break;
    }
    if (c == '\r') {
      // A CR joins the LF right after it, even across a refill.
      if (raw_position_ == raw_size_) Refill();
      if (raw_position_ < raw_size_ && raw_[raw_position_] == '\n') {
        ++raw_position_;
        c = '\n';
      }
    }
    out[written++] = c;
  }
  return written;
}

}  // namespace ustconv

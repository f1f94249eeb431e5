#include "showtext/text_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "showtext/formatting.h"

namespace ustconv {

namespace {
constexpr char kCtrlZ = 0x1A;
// Text is gathered in blocks of this size and translated a block at a time.
constexpr std::size_t kBlockSize = 1 << 16;
}  // namespace

ShowTextWriter::~ShowTextWriter() {
  if (file_ != nullptr) std::fclose(file_);
}

bool ShowTextWriter::Open(const std::string& path) {
  if (file_ != nullptr) Close();
  failed_ = false;
  block_size_ = 0;
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) return false;
  // Whole translated blocks go to the file: the stream's own buffer would only copy them again.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  block_.resize(kBlockSize);
  translated_.resize(2 * kBlockSize);
  return true;
}

void ShowTextWriter::Write(std::string_view text) {
  if (file_ == nullptr) {
    failed_ = true;
    return;
  }
  while (!text.empty()) {
    if (block_size_ == block_.size()) Flush();
    const std::size_t part = std::min(text.size(), block_.size() - block_size_);
    std::memcpy(block_.data() + block_size_, text.data(), part);
    block_size_ += part;
    text.remove_prefix(part);
  }
}

void ShowTextWriter::PrintArguments(const char* format, std::span<const PrintArgument> arguments) {
  // Fragments are formatted here and written in one piece; a long text
  // argument is written directly.
  char buffer[256];
  char* out = buffer;
  const char* const limit = buffer + sizeof buffer - 24;  // room for one number
  const PrintArgument* argument = arguments.data();
  for (const char* c = format; *c != '\0'; ++c) {
    if (out >= limit) {
      Write(std::string_view(buffer, static_cast<std::size_t>(out - buffer)));
      out = buffer;
    }
    if (*c != '%') {
      *out++ = *c;
      continue;
    }
    ++c;
    if (*c == '%') {
      *out++ = '%';
      continue;
    }
    bool zero_padded = false;
    if (*c == '0') {
      zero_padded = true;
      ++c;
    }
    int width = 0;
    while (*c >= '0' && *c <= '9') width = width * 10 + (*c++ - '0');
    if (*c == 'z' || *c == 'l' || *c == 'h') ++c;
    const PrintArgument& value = *argument++;
    if (*c == 's') {
      // Blank padding: the same width rule as numbers.
      for (int pad = static_cast<int>(value.text.size()); pad < width && out < limit; ++pad) *out++ = ' ';
      if (value.text.size() <= static_cast<std::size_t>(limit - out)) {
        std::memcpy(out, value.text.data(), value.text.size());
        out += value.text.size();
      } else {
        Write(std::string_view(buffer, static_cast<std::size_t>(out - buffer)));
        Write(value.text);
        out = buffer;
      }
      continue;
    }
    char digits[24];
    char* end;
    const bool negative = *c == 'd' && value.kind == PrintArgument::Kind::kSigned &&
                          static_cast<std::int64_t>(value.number) < 0;
    if (*c == 'x') {
      end = PutHex(digits, value.number);
    } else if (negative) {
      end = PutDecimal(digits, 0 - value.number);
    } else {
      end = PutDecimal(digits, value.number);
    }
    const int length = static_cast<int>(end - digits) + (negative ? 1 : 0);
    if (!zero_padded) {
      for (int pad = length; pad < width; ++pad) *out++ = ' ';
    }
    if (negative) *out++ = '-';
    if (zero_padded) {
      for (int pad = length; pad < width; ++pad) *out++ = '0';
    }
    std::memcpy(out, digits, static_cast<std::size_t>(end - digits));
    out += end - digits;
  }
  Write(std::string_view(buffer, static_cast<std::size_t>(out - buffer)));
}

void ShowTextWriter::Flush() {
  if (block_size_ == 0 || file_ == nullptr) return;
  // Each "\n" of the block becomes CR LF; the runs between are copied whole.
  const char* from = block_.data();
  const char* const end = from + block_size_;
  char* to = translated_.data();
  while (from < end) {
    const char* line_end = static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
    if (line_end == nullptr) line_end = end;
    std::memcpy(to, from, static_cast<std::size_t>(line_end - from));
    to += line_end - from;
    from = line_end;
    if (from < end) {
      *to++ = '\r';
      *to++ = '\n';
      ++from;
    }
  }
  const auto size = static_cast<std::size_t>(to - translated_.data());
  if (!failed_ && std::fwrite(translated_.data(), 1, size, file_) != size) failed_ = true;
  block_size_ = 0;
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

#include "showtext/text_file.h"

#include <algorithm>
#include <cstring>

#include "showtext/formatting.h"

namespace ustconv {

namespace {
constexpr char kCtrlZ = 0x1A;
// Text is gathered in blocks of this size and translated a block at a time.
constexpr std::size_t kBlockSize = 1 << 16;
}  // namespace

std::string DescribeShowTextFailure(InputFailure failure, const std::string& path) {
  if (failure == InputFailure::kTooLarge) return path + " is larger than any show text";
  return DescribeInputFailure(failure, path);
}

ShowTextWriter::ShowTextWriter(OutputFile& out) : out_(out) {
  block_.resize(kBlockSize);
  translated_.resize(2 * kBlockSize);
}

void ShowTextWriter::WriteLong(std::string_view text) {
  while (!text.empty()) {
    if (block_size_ == block_.size()) Flush();
    const std::size_t part = std::min(text.size(), block_.size() - block_size_);
    std::memcpy(block_.data() + block_size_, text.data(), part);
    block_size_ += part;
    text.remove_prefix(part);
  }
}

void ShowTextWriter::PrintArguments(const PrintPieces& format, std::span<const PrintArgument> arguments) {
  // A number takes at most a sign and 24 places: it is written straight into
  // the block once that has room for it.
  constexpr std::size_t kNumberRoom = 32;
  const PrintArgument* argument = arguments.data();
  for (std::size_t i = 0; i < format.count; ++i) {
    const PrintPiece& piece = format.pieces[i];
    switch (piece.kind) {
      case PrintPiece::Kind::kLiteral:
        Write(std::string_view(piece.literal, piece.length));
        break;
      case PrintPiece::Kind::kText: {
        const PrintArgument& value = *argument++;
        for (std::size_t pad = value.text.size(); pad < piece.width; ++pad) Write(" ");
        Write(value.text);
        break;
      }
      case PrintPiece::Kind::kDecimal:
      case PrintPiece::Kind::kHex:
        if (block_.size() - block_size_ < kNumberRoom) Flush();
        block_size_ = static_cast<std::size_t>(PutNumber(block_.data() + block_size_, piece, *argument++) - block_.data());
        break;
    }
  }
}

char* ShowTextWriter::PutNumber(char* out, const PrintPiece& piece, const PrintArgument& value) {
  const int width = piece.width;
  if (piece.kind == PrintPiece::Kind::kHex) {
    if (width <= 1) return PutHex(out, value.number);
    char digits[16];
    const auto length = static_cast<int>(PutHex(digits, value.number) - digits);
    for (int pad = length; pad < width; ++pad) *out++ = piece.zero_padded ? '0' : ' ';
    return std::copy(digits, digits + length, out);
  }
  const bool negative = value.kind == PrintArgument::Kind::kSigned && static_cast<std::int64_t>(value.number) < 0;
  if (!negative && (piece.zero_padded || width <= 1)) return PutDecimal(out, value.number, width);
  char digits[24];
  char* end = digits;
  if (negative) *end++ = '-';
  end = PutDecimal(end, negative ? 0 - value.number : value.number);
  const auto length = static_cast<int>(end - digits);
  if (!piece.zero_padded) {
    for (int pad = length; pad < width; ++pad) *out++ = ' ';
    return std::copy(digits, end, out);
  }
  *out++ = '-';
  for (int pad = length; pad < width; ++pad) *out++ = '0';
  return std::copy(digits + 1, end, out);
}

void ShowTextWriter::Flush() {
  if (block_size_ == 0) return;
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
  if (!failed_) out_.Write(std::span(reinterpret_cast<const std::uint8_t*>(translated_.data()), size));
  block_size_ = 0;
}

bool ShowTextWriter::Close() {
  Flush();
  if (!out_.Finish()) failed_ = true;
  return !failed_;
}

bool ShowTextReader::Refill() {
  if (file_done_) return false;
  const std::uint64_t allowed = size_limit_ - raw_total_;
  // One byte past the limit tells a text that ends there from one that goes on.
  const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(raw_.size(), allowed + 1));
  raw_size_ = in_.Read(std::span(reinterpret_cast<std::uint8_t*>(raw_.data()), wanted));
  raw_position_ = 0;
  if (raw_size_ > allowed) {
    too_large_ = true;
    raw_size_ = static_cast<std::size_t>(allowed);
  }
  raw_total_ += raw_size_;
  if (raw_size_ == 0) file_done_ = true;
  // Where this block's first Ctrl-Z lies (raw_size_ when it has none).
  const void* ctrl_z = std::memchr(raw_.data(), kCtrlZ, raw_size_);
  ctrl_z_ = ctrl_z == nullptr ? raw_size_ : static_cast<std::size_t>(static_cast<const char*>(ctrl_z) - raw_.data());
  return raw_size_ != 0;
}

std::size_t ShowTextReader::Read(char* out, std::size_t capacity) {
  // Runs of plain bytes are copied whole; only a CR and a Ctrl-Z need a look.
  std::size_t written = 0;
  while (written < capacity && !at_end_) {
    if (raw_position_ == raw_size_ && !Refill()) {
      at_end_ = true;
      break;
    }
    const char* const from = raw_.data() + raw_position_;
    const std::size_t run_limit = std::min(raw_size_ - raw_position_, capacity - written);
    const char* const stop = from + run_limit;
    const char* special = stop;
    if (ctrl_z_ >= raw_position_ && ctrl_z_ < raw_position_ + run_limit) special = raw_.data() + ctrl_z_;
    if (const void* cr = std::memchr(from, '\r', static_cast<std::size_t>(special - from))) {
      special = static_cast<const char*>(cr);
    }
    const auto run = static_cast<std::size_t>(special - from);
    std::memcpy(out + written, from, run);
    written += run;
    raw_position_ += run;
    if (special == stop) continue;
    char c = raw_[raw_position_++];
    if (c == kCtrlZ) {
      at_end_ = true;
      break;
    }
    // A CR joins the LF right after it, even across a refill.
    if (raw_position_ == raw_size_) Refill();
    if (raw_position_ < raw_size_ && raw_[raw_position_] == '\n') {
      ++raw_position_;
      c = '\n';
    }
    out[written++] = c;
  }
  return written;
}

}  // namespace ustconv

#include "showtext/text_file.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "showtext/formatting.h"

namespace ustconv {

namespace {
constexpr char kCtrlZ = 0x1A;
// Text goes to the file in blocks of this size: as large as a file's own
// buffer, so that a block is written without another copy.
constexpr std::size_t kBlockSize = 1 << 18;

// Copies the bytes from `from` up to the first CR or `stop` to `out` and
// returns where it stopped. A show text has a CR every forty bytes or so:
// sixteen bytes are looked at and copied at a time here, which costs less
// than a memchr and a memcpy call per line. A block is copied whole before
// its CR is known, so up to fifteen bytes of `out` past the copied run may
// change; `out` has room for all of `stop - from`.
const char* CopyUpToCarriageReturn(const char* from, const char* const stop, char* out) {
#if defined(__SSE2__)
  const __m128i carriage_return = _mm_set1_epi8('\r');
  while (stop - from >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    const int found = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, carriage_return));
    if (found != 0) return from + __builtin_ctz(static_cast<unsigned>(found));
    from += 16;
    out += 16;
  }
#endif
  const void* cr = std::memchr(from, '\r', static_cast<std::size_t>(stop - from));
  const char* const end = cr != nullptr ? static_cast<const char*>(cr) : stop;
  std::memcpy(out, from, static_cast<std::size_t>(end - from));
  return end;
}
}  // namespace

std::string DescribeShowTextFailure(InputFailure failure, const std::string& path) {
  if (failure == InputFailure::kTooLarge) return path + " is larger than any show text";
  return DescribeInputFailure(failure, path);
}

ShowTextWriter::ShowTextWriter(OutputFile& out) : out_(out) {
  block_.resize(kBlockSize + 2 * kMaxRoom);
  next_ = block_.data();
  limit_ = block_.data() + block_.size();
}

void ShowTextWriter::WriteLong(std::string_view text) {
  // Runs between line breaks are copied whole.
  while (!text.empty()) {
    if (static_cast<std::size_t>(limit_ - next_) < 2) MakeRoom();
    const std::size_t room = static_cast<std::size_t>(limit_ - next_);
    const std::size_t part = std::min(text.size(), room - 1);
    const void* line_break = std::memchr(text.data(), '\n', part);
    const std::size_t run = line_break == nullptr ? part : static_cast<std::size_t>(static_cast<const char*>(line_break) - text.data());
    std::memcpy(next_, text.data(), run);
    next_ += run;
    text.remove_prefix(run);
    if (line_break != nullptr) {
      *next_++ = '\r';
      *next_++ = '\n';
      text.remove_prefix(1);
    }
  }
}

void ShowTextWriter::PrintArguments(const PrintPieces& format, std::span<const PrintArgument> arguments) {
  // A number takes at most a sign and 24 places: it is written straight into
  // the block.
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
        RawAdvance(PutNumber(RawRoom(kNumberRoom), piece, *argument++));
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

namespace {

// The last '\n' in [first, last), which holds one.
char* LastLineBreak(char* first, char* last) {
#ifdef __GLIBC__
  return static_cast<char*>(memrchr(first, '\n', static_cast<std::size_t>(last - first)));
#else
  while (*--last != '\n') {
  }
  return last;
#endif
}

}  // namespace

void ShowTextWriter::AdvanceTranslating(char* first_break, char* end) {
  // Room left space for every character to double: the text after each
  // line break moves up by the breaks before it, from the last one down.
  std::size_t breaks = static_cast<std::size_t>(std::count(first_break, end, '\n'));
  char* const new_end = end + breaks;
  char* from = end;
  char* to = new_end;
  while (breaks != 0) {
    char* line_break = LastLineBreak(first_break, from);
    const auto run = static_cast<std::size_t>(from - (line_break + 1));
    to -= run;
    std::memmove(to, line_break + 1, run);
    *--to = '\n';
    *--to = '\r';
    from = line_break;
    --breaks;
  }
  next_ = new_end;
}

void ShowTextWriter::MakeRoom() {
  // Called when fewer bytes are left than a caller asks for, which is at
  // most 2 kMaxRoom: the block is full by then.
  const auto used = static_cast<std::size_t>(next_ - block_.data());
  const std::size_t whole = std::min(used, kBlockSize);
  if (!failed_) out_.Write(std::span(reinterpret_cast<const std::uint8_t*>(block_.data()), whole));
  std::memmove(block_.data(), block_.data() + whole, used - whole);
  next_ = block_.data() + (used - whole);
}

bool ShowTextWriter::Close() {
  const auto used = static_cast<std::size_t>(next_ - block_.data());
  if (used != 0 && !failed_) out_.Write(std::span(reinterpret_cast<const std::uint8_t*>(block_.data()), used));
  next_ = block_.data();
  if (!out_.Finish()) failed_ = true;
  return !failed_;
}

bool ShowTextReader::Refill() {
  if (file_done_) return false;
  const bool first_block = raw_total_ == 0;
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
  // A UTF-8 byte-order mark, which some editors put first, is no part of the text.
  if (first_block && raw_size_ >= 3 && std::memcmp(raw_.data(), "\xEF\xBB\xBF", 3) == 0) raw_position_ = 3;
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
    const char* plain_end = stop;
    if (ctrl_z_ >= raw_position_ && ctrl_z_ < raw_position_ + run_limit) plain_end = raw_.data() + ctrl_z_;
    const char* const special = CopyUpToCarriageReturn(from, plain_end, out + written);
    const auto run = static_cast<std::size_t>(special - from);
    written += run;
    raw_position_ += run;
    if (special == stop) continue;
    char c = raw_[raw_position_++];
    if (c == kCtrlZ) {
      const char before = written != 0 ? out[written - 1] : last_byte_;
      ctrl_z_starts_a_line_ = before == '\n' || before == '\r';
      ended_at_ctrl_z_ = true;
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
  if (written != 0) last_byte_ = out[written - 1];
  return written;
}

std::uint64_t ShowTextReader::CountBytesAfterCtrlZ() {
  if (!ended_at_ctrl_z_) return 0;
  // The size limit holds for what is read, not for what lies past the end.
  const bool too_large = too_large_;
  std::uint64_t count = raw_size_ - raw_position_;
  raw_position_ = raw_size_;
  while (Refill()) count += raw_size_;
  raw_position_ = raw_size_;
  too_large_ = too_large;
  return count;
}

}  // namespace ustconv

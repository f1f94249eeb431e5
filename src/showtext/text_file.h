// Show text files in text mode, the same on every host: each "\n" written
// becomes CR LF; on reading, CR LF arrives as one LF, a lone CR stays and a
// Ctrl-Z byte ends the input.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "binary/file_system.h"

namespace ustconv {

// One argument of ShowTextWriter::Print: a number or a text.
struct PrintArgument {
  enum class Kind { kSigned, kUnsigned, kText };
  template <std::integral T>
  PrintArgument(T value)  // NOLINT: converts like a printf argument
      : kind(std::is_signed_v<T> ? Kind::kSigned : Kind::kUnsigned),
        number(static_cast<std::uint64_t>(
            static_cast<std::conditional_t<std::is_signed_v<T>, std::int64_t, std::uint64_t>>(value))) {}
  PrintArgument(const char* value) : kind(Kind::kText), text(value) {}         // NOLINT
  PrintArgument(std::string_view value) : kind(Kind::kText), text(value) {}    // NOLINT
  PrintArgument(const std::string& value) : kind(Kind::kText), text(value) {}  // NOLINT

  Kind kind;
  std::uint64_t number = 0;
  std::string_view text;
};

// A Print format taken apart when the program is compiled: runs of plain
// text and conversions, in order.
struct PrintPiece {
  enum class Kind : std::uint8_t { kLiteral, kDecimal, kHex, kText };
  const char* literal = nullptr;  // kLiteral: `length` characters of the format
  Kind kind = Kind::kLiteral;
  std::uint8_t length = 0;
  std::uint8_t width = 0;
  bool zero_padded = false;
};
inline constexpr std::size_t kMaxPrintPieces = 12;
struct PrintPieces {
  std::array<PrintPiece, kMaxPrintPieces> pieces{};
  std::size_t count = 0;
};

// A Print format: text with the conversions %d, %u and %x (with a length
// modifier z, l or h, the flag 0 and a width) for numbers, %s for texts and %%.
// Checked against the arguments given with it, and taken apart into pieces,
// when the program is compiled.
template <typename... Args>
class PrintFormat {
 public:
  consteval PrintFormat(const char* format) {  // NOLINT: takes a string literal
    constexpr bool kTexts[] = {false, IsText<Args>()...};
    std::size_t argument = 0;
    const char* c = format;
    while (*c != '\0') {
      if (*c != '%' || c[1] == '%') {
        // A run of plain text; "%%" is one "%".
        const char* start = *c == '%' ? c + 1 : c;
        c = *c == '%' ? c + 2 : c + 1;
        while (*c != '\0' && *c != '%' && c - start < 255) ++c;
        Add(PrintPiece{start, PrintPiece::Kind::kLiteral, static_cast<std::uint8_t>(c - start), 0, false});
        continue;
      }
      ++c;
      PrintPiece piece;
      if (*c == '0') {
        piece.zero_padded = true;
        ++c;
      }
      int width = 0;
      while (*c >= '0' && *c <= '9') width = width * 10 + (*c++ - '0');
      if (width > 24) Fail("fields are at most 24 wide");
      piece.width = static_cast<std::uint8_t>(width);
      if (*c == 'z' || *c == 'l' || *c == 'h') ++c;
      if (argument >= sizeof...(Args)) Fail("more conversions than arguments");
      const bool text = kTexts[++argument];
      if (*c == 's') {
        if (!text) Fail("%s needs a text");
        piece.kind = PrintPiece::Kind::kText;
      } else if (*c == 'd' || *c == 'u' || *c == 'x') {
        if (text) Fail("a number conversion needs a number");
        piece.kind = *c == 'x' ? PrintPiece::Kind::kHex : PrintPiece::Kind::kDecimal;
      } else {
        Fail("conversion not supported");
      }
      Add(piece);
      ++c;
    }
    if (argument != sizeof...(Args)) Fail("more arguments than conversions");
  }
  const PrintPieces& pieces() const { return pieces_; }

 private:
  template <typename T>
  static consteval bool IsText() {
    return !std::is_integral_v<std::remove_cvref_t<T>>;
  }
  consteval void Add(const PrintPiece& piece) {
    if (pieces_.count == kMaxPrintPieces) Fail("too many pieces in one format");
    pieces_.pieces[pieces_.count++] = piece;
  }
  // Not constexpr: reaching it stops the compilation with this message.
  static void Fail(const char* why);
  PrintPieces pieces_;
};

// No show text comes near this size: a reader stops there and says so.
inline constexpr std::uint64_t kMaxShowTextSize = std::uint64_t{1} << 30;

// Why a show text could not be read, naming it.
std::string DescribeShowTextFailure(InputFailure failure, const std::string& path);

class ShowTextWriter {
 public:
  // The most a caller may ask Room or RawRoom for.
  static constexpr std::size_t kMaxRoom = 4096;

  explicit ShowTextWriter(OutputFile& out);
  ShowTextWriter(const ShowTextWriter&) = delete;
  ShowTextWriter& operator=(const ShowTextWriter&) = delete;

  // Writes the text, each "\n" as CR LF. Errors stick until Close().
  void Write(std::string_view text) {
    // Short fragments, the usual case, are copied here without a call.
    if (text.size() <= kShortText && static_cast<std::size_t>(limit_ - next_) >= 2 * kShortText) {
      char* to = next_;
      for (char c : text) {
        if (c == '\n') *to++ = '\r';
        *to++ = c;
      }
      next_ = to;
      return;
    }
    WriteLong(text);
  }
  // Writes one fragment formatted as printf would, without printf.
  template <typename... Args>
  void Print(const PrintFormat<std::type_identity_t<Args>...>& format, const Args&... arguments) {
    const PrintArgument list[sizeof...(Args) + 1] = {PrintArgument(arguments)..., PrintArgument(0)};
    PrintArguments(format.pieces(), std::span<const PrintArgument>(list, sizeof...(Args)));
  }
  // Room for `size` characters (at most kMaxRoom) at the end of the text,
  // for a caller that formats an entry in place; Advance(end) then keeps
  // what it wrote, each "\n" of it becoming CR LF.
  char* Room(std::size_t size) {
    if (static_cast<std::size_t>(limit_ - next_) < 2 * size) MakeRoom();
    return next_;
  }
  void Advance(const char* end) {
    const auto size = static_cast<std::size_t>(end - next_);
    if (const void* line_break = std::memchr(next_, '\n', size)) {
      AdvanceTranslating(next_ + (static_cast<const char*>(line_break) - next_), next_ + size);
    } else {
      next_ += size;
    }
  }
  // The same for text as it goes to the file, line breaks as CR LF already:
  // for the entries written by the hundred thousand.
  char* RawRoom(std::size_t size) {
    if (static_cast<std::size_t>(limit_ - next_) < size) MakeRoom();
    return next_;
  }
  void RawAdvance(char* end) { next_ = end; }
  // Flushes everything to the output; false when any write failed.
  bool Close();

  bool ok() const { return !failed_; }

 private:
  static constexpr std::size_t kShortText = 16;

  void WriteLong(std::string_view text);
  void PrintArguments(const PrintPieces& format, std::span<const PrintArgument> arguments);
  // Writes a number conversion at `out`, which has room for it; returns the end.
  static char* PutNumber(char* out, const PrintPiece& piece, const PrintArgument& value);
  // Writes one whole block to the file and moves what lies past it to the start.
  void MakeRoom();
  // Advance when the new text has a line break at `first_break`.
  void AdvanceTranslating(char* first_break, char* end);

  OutputFile& out_;
  bool failed_ = false;
  // The text as it goes to the file: blocks of one size are written whole,
  // and 2 kMaxRoom bytes past the block take what runs over (a Room's line
  // breaks may double it).
  std::vector<char> block_;
  char* next_ = nullptr;
  char* limit_ = nullptr;
};

class ShowTextReader {
 public:
  // Reads at most `size_limit` bytes of `in`; the input ends there.
  explicit ShowTextReader(InputFile& in, std::uint64_t size_limit = kMaxShowTextSize)
      : in_(in), size_limit_(size_limit) {}
  ShowTextReader(const ShowTextReader&) = delete;
  ShowTextReader& operator=(const ShowTextReader&) = delete;

  // Reads up to `capacity` translated bytes; 0 at the end of the input.
  // Bytes of `out` past the count returned may have changed.
  std::size_t Read(char* out, std::size_t capacity);
  // True once a read has met the end of the file or a Ctrl-Z.
  bool AtEnd() const { return at_end_; }
  // True when the input went on past the size limit (it was cut there).
  bool too_large() const { return too_large_; }
  bool failed() const { return in_.failed(); }
  // True when a Ctrl-Z ended the input, and whether a line end (or
  // nothing) came before it: the Ctrl-Z then stands at the start of a line.
  bool ended_at_ctrl_z() const { return ended_at_ctrl_z_; }
  bool ctrl_z_starts_a_line() const { return ctrl_z_starts_a_line_; }
  // After a Ctrl-Z: reads the rest of the input (up to the size limit) and
  // returns how many bytes it holds.
  std::uint64_t CountBytesAfterCtrlZ();

 private:
  // Refills the raw buffer; false when the file has no more bytes.
  bool Refill();

  InputFile& in_;
  const std::uint64_t size_limit_;
  std::uint64_t raw_total_ = 0;
  bool too_large_ = false;
  std::array<char, 65536> raw_{};
  std::size_t raw_size_ = 0;
  std::size_t raw_position_ = 0;
  std::size_t ctrl_z_ = 0;  // offset of the first Ctrl-Z in raw_, raw_size_ when none
  bool file_done_ = false;
  bool at_end_ = false;
  bool ended_at_ctrl_z_ = false;
  bool ctrl_z_starts_a_line_ = false;
  // The last byte handed out, a line end before the first.
  char last_byte_ = '\n';
};

}  // namespace ustconv

// Show text files in text mode, the same on every host: each "\n" written
// becomes CR LF; on reading, CR LF arrives as one LF, a lone CR stays and a
// Ctrl-Z byte ends the input.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace ustconv {

class ShowTextWriter {
 public:
  ShowTextWriter() = default;
  ShowTextWriter(const ShowTextWriter&) = delete;
  ShowTextWriter& operator=(const ShowTextWriter&) = delete;
  ~ShowTextWriter();

  // Creates or truncates the file.
  bool Open(const std::string& path);
  // Writes the text, each "\n" as CR LF. Errors stick until Close().
  void Write(std::string_view text);
  // Writes one printf-style fragment; short ones are formatted on the stack.
  void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Flushes and closes; false when any write or the close failed.
  bool Close();

  bool is_open() const { return file_ != nullptr; }
  bool ok() const { return !failed_; }

 private:
  void Flush();

  std::FILE* file_ = nullptr;
  bool failed_ = false;
  std::string pending_;
};

class ShowTextReader {
 public:
  ShowTextReader() = default;
  ShowTextReader(const ShowTextReader&) = delete;
  ShowTextReader& operator=(const ShowTextReader&) = delete;
  ~ShowTextReader();

  bool Open(const std::string& path);
  void Close();
  // Reads up to `capacity` translated bytes; 0 at the end of the input.
  std::size_t Read(char* out, std::size_t capacity);
  // True once a read has met the end of the file or a Ctrl-Z.
  bool AtEnd() const { return at_end_; }
  bool is_open() const { return file_ != nullptr; }

 private:
  // Refills the raw buffer; false when the file has no more bytes.
  bool Refill();

  std::FILE* file_ = nullptr;
  std::array<char, 65536> raw_{};
  std::size_t raw_size_ = 0;
  std::size_t raw_position_ = 0;
  bool file_done_ = false;
  bool at_end_ = false;
};

}  // namespace ustconv

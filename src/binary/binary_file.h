// Whole-file reads and checked binary writes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ustconv {

// The whole content of a file, or nothing when it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> ReadBinaryFile(const std::string& path);

// A binary output file whose write errors stick until Close() reports them.
class BinaryFileWriter {
 public:
  BinaryFileWriter() = default;
  BinaryFileWriter(const BinaryFileWriter&) = delete;
  BinaryFileWriter& operator=(const BinaryFileWriter&) = delete;
  ~BinaryFileWriter();

  // Creates or truncates the file.
  bool Open(const std::string& path);
  bool Write(std::span<const std::uint8_t> bytes);
  // Flushes and closes; false when any write or the close failed.
  bool Close();

  bool is_open() const { return file_ != nullptr; }
  bool ok() const { return !failed_; }

 private:
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

}  // namespace ustconv

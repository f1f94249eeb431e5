/*
 * Reads a whole file into memory, and writes one through a stdio handle that the writer owns. A
 * failed write sets failed_, which blocks later writes until the next Open; Close adds errors from
 * the last flush, so its result is the one that counts.
 */
#include "binary/binary_file.h"

#include <sys/stat.h>

namespace ustconv {

std::optional<std::vector<std::uint8_t>> ReadBinaryFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  // Read in one piece at the size the file has now, then on in chunks for
  // whatever it has grown to meanwhile.
  std::vector<std::uint8_t> bytes;
  struct stat info {};
  if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    bytes.resize(static_cast<std::size_t>(info.st_size));
    // The second resize trims to what was read: if 100 bytes were expected and 60 came, 60 stay.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  }
  bool failed = std::ferror(file) != 0;
  std::uint8_t chunk[65536];
  // Reading exactly st_size bytes does not set the end-of-file flag, so a further read is needed
  // to meet it.
  while (!failed && std::feof(file) == 0) {
    std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (got < sizeof chunk) failed = std::ferror(file) != 0;
  }
  std::fclose(file);
  if (failed) return std::nullopt;
  return bytes;
}

BinaryFileWriter::~BinaryFileWriter() {
  if (file_ != nullptr) std::fclose(file_);
}

bool BinaryFileWriter::Open(const std::string& path) {
  if (file_ != nullptr) Close();
  failed_ = false;
  file_ = std::fopen(path.c_str(), "wb");
  return file_ != nullptr;
}

bool BinaryFileWriter::Write(std::span<const std::uint8_t> bytes) {
  if (file_ == nullptr || failed_) {
    failed_ = true;
    return false;
  }
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
  return !failed_;
}

bool BinaryFileWriter::Close() {
  if (file_ == nullptr) return !failed_;
  // Buffered bytes may reach the disk only here, so a full disk can first show now.
  if (std::fflush(file_) != 0) failed_ = true;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace ustconv

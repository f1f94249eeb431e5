/*
 * Takes numbers, byte runs and text from a span in memory, moving offset_ past what was taken.
 * Returned spans and views point into that memory, which must outlive them.
 */
#include "binary/byte_reader.h"

#include <algorithm>

namespace ustconv {

std::int16_t ByteReader::ReadI16LittleEndian() { return static_cast<std::int16_t>(ReadU16LittleEndian()); }

std::uint32_t ByteReader::ReadU32LittleEndian() {
  if (!Has(4)) return 0;
  // Widening before the shift keeps a high byte of 0x80 or more out of the sign bit of int. Bytes
  // 78 56 34 12 give 0x12345678.
  const std::uint32_t value =
      static_cast<std::uint32_t>(data_[offset_]) | (static_cast<std::uint32_t>(data_[offset_ + 1]) << 8) |
      (static_cast<std::uint32_t>(data_[offset_ + 2]) << 16) | (static_cast<std::uint32_t>(data_[offset_ + 3]) << 24);
  offset_ += 4;
  return value;
}

std::span<const std::uint8_t> ByteReader::ReadBytes(std::size_t count) {
  if (!Has(count)) return {};
  auto bytes = data_.subspan(offset_, count);
  offset_ += count;
  return bytes;
}

std::string_view ByteReader::ReadNulEndedText(std::size_t field_size) {
  const std::span<const std::uint8_t> field = ReadUpTo(field_size);
  // Without a NUL the whole field is the text.
  const auto end = std::find(field.begin(), field.end(), 0);
  return std::string_view(reinterpret_cast<const char*>(field.data()), static_cast<std::size_t>(end - field.begin()));
}

bool ByteReader::ReadInto(std::span<std::uint8_t> out) {
  auto bytes = ReadBytes(out.size());
  // A read of zero bytes is empty too, so ok() tells failure; out is then left untouched.
  if (!ok()) return false;
  std::copy(bytes.begin(), bytes.end(), out.begin());
  return true;
}

ByteReader ByteReader::ReadSubReader(std::size_t count) {
  auto bytes = ReadBytes(count);
  ByteReader sub(bytes);
  // Otherwise the empty sub-reader would look like a successful read.
  if (!ok()) sub.failed_ = true;
  return sub;
}

bool ByteReader::Skip(std::size_t count) {
  if (!Has(count)) return false;
  offset_ += count;
  return true;
}

bool ByteReader::Seek(std::size_t offset) {
  // The offset just past the last byte is allowed; a failed reader stays failed.
  if (failed_ || offset > data_.size()) {
    failed_ = true;
    return false;
  }
  offset_ = offset;
  return true;
}

}  // namespace ustconv

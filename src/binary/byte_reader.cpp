#include "binary/byte_reader.h"

#include <algorithm>

namespace ustconv {

std::int16_t ByteReader::ReadI16LittleEndian() { return static_cast<std::int16_t>(ReadU16LittleEndian()); }

std::uint32_t ByteReader::ReadU32LittleEndian() {
  if (!Has(4)) return 0;
  std::uint32_t value = LoadU32LittleEndian(data_, offset_);
  offset_ += 4;
  return value;
}

std::int32_t ByteReader::ReadI32LittleEndian() { return static_cast<std::int32_t>(ReadU32LittleEndian()); }

std::span<const std::uint8_t> ByteReader::ReadBytes(std::size_t count) {
  if (!Has(count)) return {};
  auto bytes = data_.subspan(offset_, count);
  offset_ += count;
  return bytes;
}

bool ByteReader::ReadInto(std::span<std::uint8_t> out) {
  auto bytes = ReadBytes(out.size());
  if (!ok()) return false;
  std::copy(bytes.begin(), bytes.end(), out.begin());
  return true;
}

ByteReader ByteReader::ReadSubReader(std::size_t count) {
  auto bytes = ReadBytes(count);
  ByteReader sub(bytes);
  if (!ok()) sub.failed_ = true;
  return sub;
}

bool ByteReader::Skip(std::size_t count) {
  if (!Has(count)) return false;
  offset_ += count;
  return true;
}

bool ByteReader::Seek(std::size_t offset) {
  if (failed_ || offset > data_.size()) {
    failed_ = true;
    return false;
  }
  offset_ = offset;
  return true;
}

std::uint16_t LoadU16LittleEndian(std::span<const std::uint8_t> data, std::size_t offset) {
  if (offset > data.size() || data.size() - offset < 2) return 0;
  return static_cast<std::uint16_t>(data[offset] | (data[offset + 1] << 8));
}

std::uint32_t LoadU32LittleEndian(std::span<const std::uint8_t> data, std::size_t offset) {
  if (offset > data.size() || data.size() - offset < 4) return 0;
  return static_cast<std::uint32_t>(data[offset]) | (static_cast<std::uint32_t>(data[offset + 1]) << 8) |
         (static_cast<std::uint32_t>(data[offset + 2]) << 16) | (static_cast<std::uint32_t>(data[offset + 3]) << 24);
}

}  // namespace ustconv

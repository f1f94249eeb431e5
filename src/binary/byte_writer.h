// Appends packed little-endian data to a byte vector, field by field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace ustconv {

class ByteWriter {
 public:
  explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  void WriteU8(std::uint8_t value) { out_.push_back(value); }
  void WriteU16LittleEndian(std::uint16_t value) {
    out_.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out_.push_back(static_cast<std::uint8_t>(value >> 8));
  }
  void WriteBytes(std::span<const std::uint8_t> bytes);
  // Writes `text` into a field of `width` bytes, cut or padded with NULs.
  void WriteFixedText(std::string_view text, std::size_t width);
  void WriteZeros(std::size_t count);

  // Overwrites a value written earlier; false (and nothing written) when the
  // offset lies outside what has been written.
  bool PatchU16LittleEndian(std::size_t offset, std::uint16_t value);

  std::size_t size() const { return out_.size(); }

 private:
  std::vector<std::uint8_t>& out_;
};

}  // namespace ustconv

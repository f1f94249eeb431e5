// Bounds-checked reading of packed little-endian data.
//
// A read either takes the whole value or nothing: a read that does not fit
// returns 0 (or an empty span), leaves the offset where it was and marks the
// reader failed. The failure sticks, so a caller can read a whole structure
// and test ok() once at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace ustconv {

class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

  // The reads of one byte and one word are defined here: they run for every
  // value of a show.
  std::uint8_t ReadU8() {
    if (!Has(1)) return 0;
    return data_[offset_++];
  }
  std::uint16_t ReadU16LittleEndian() {
    if (!Has(2)) return 0;
    const auto value = static_cast<std::uint16_t>(data_[offset_] | (data_[offset_ + 1] << 8));
    offset_ += 2;
    return value;
  }
  std::int16_t ReadI16LittleEndian();
  std::uint32_t ReadU32LittleEndian();

  // Random access: the value at `offset` from the start of the data, the
  // reader's place unchanged. Past the end the value is 0 and the reader
  // failed, as for any other read.
  std::uint16_t U16LittleEndianAt(std::size_t offset) {
    if (failed_ || offset > data_.size() || data_.size() - offset < 2) {
      failed_ = true;
      return 0;
    }
    return static_cast<std::uint16_t>(data_[offset] | (data_[offset + 1] << 8));
  }
  std::uint32_t U32LittleEndianAt(std::size_t offset);

  // The next `count` bytes, or an empty span when fewer are left.
  std::span<const std::uint8_t> ReadBytes(std::size_t count);
  // Copies exactly out.size() bytes, or fails and leaves `out` untouched.
  bool ReadInto(std::span<std::uint8_t> out);
  // A reader over the next `count` bytes; this reader moves past them.
  ByteReader ReadSubReader(std::size_t count);

  bool Skip(std::size_t count);
  // Moves to an absolute offset (at most size()).
  bool Seek(std::size_t offset);

  std::size_t offset() const { return offset_; }
  std::size_t size() const { return data_.size(); }
  std::size_t remaining() const { return failed_ ? 0 : data_.size() - offset_; }
  bool AtEnd() const { return offset_ >= data_.size(); }
  bool ok() const { return !failed_; }
  std::span<const std::uint8_t> data() const { return data_; }

 private:
  // True when `count` more bytes can be read; marks the failure otherwise.
  bool Has(std::size_t count) {
    if (failed_ || count > data_.size() - offset_) {
      failed_ = true;
      return false;
    }
    return true;
  }

  std::span<const std::uint8_t> data_;
  std::size_t offset_ = 0;
  bool failed_ = false;
};

}  // namespace ustconv

// One field list per binary layout, run in both directions.
//
// A layout is written once as a function template over an `io` adapter:
//
//   template <typename Io>
//   void Fields(Io& io, Header& header) { io(header.size); io(header.flags); io.Zeros(3); }
//
// FieldReader runs it over a ByteReader to fill a record, FieldWriter over a
// ByteWriter to append one, so the two directions cannot drift apart.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "binary/byte_reader.h"
#include "binary/byte_writer.h"

namespace ustconv {

class FieldReader {
 public:
  explicit FieldReader(ByteReader& reader) : reader_(reader) {}

  void operator()(std::uint8_t& value) { value = reader_.ReadU8(); }
  void operator()(std::uint16_t& value) { value = reader_.ReadU16LittleEndian(); }
  void operator()(std::int16_t& value) { value = reader_.ReadI16LittleEndian(); }
  void operator()(std::uint32_t& value) { value = reader_.ReadU32LittleEndian(); }
  template <std::size_t N>
  void operator()(std::array<std::uint8_t, N>& bytes) {
    reader_.ReadInto(bytes);
  }
  // Bytes the layout always writes as zeros: passed over.
  void Zeros(std::size_t count) { reader_.Skip(count); }
  // A constant the layout always writes: passed over.
  void Constant(std::uint8_t) { reader_.Skip(1); }
  void Constant32(std::uint32_t) { reader_.Skip(4); }

 private:
  ByteReader& reader_;
};

// Gathers the fields of a layout in a small block of its own and appends
// them in one piece when it goes: a record's header and body are a hundred
// fields, and a vector grown value by value checks its room each time.
class FieldWriter {
 public:
  explicit FieldWriter(ByteWriter& writer) : writer_(writer) {}
  ~FieldWriter() { Flush(); }
  FieldWriter(const FieldWriter&) = delete;
  FieldWriter& operator=(const FieldWriter&) = delete;

  void operator()(std::uint8_t value) { Room(1)[0] = value; }
  void operator()(std::uint16_t value) { PutLittleEndian(value, 2); }
  void operator()(std::int16_t value) { PutLittleEndian(static_cast<std::uint16_t>(value), 2); }
  void operator()(std::uint32_t value) { PutLittleEndian(value, 4); }
  template <std::size_t N>
  void operator()(const std::array<std::uint8_t, N>& bytes) {
    if constexpr (N <= kBlockSize) {
      std::copy(bytes.begin(), bytes.end(), Room(N));
    } else {
      Flush();
      writer_.WriteBytes(bytes);
    }
  }
  void Zeros(std::size_t count) {
    if (count > kBlockSize) {
      Flush();
      writer_.WriteZeros(count);
      return;
    }
    std::fill_n(Room(count), count, 0);
  }
  void Constant(std::uint8_t value) { (*this)(value); }
  void Constant32(std::uint32_t value) { (*this)(value); }

 private:
  static constexpr std::size_t kBlockSize = 256;

  std::uint8_t* Room(std::size_t size) {
    if (size > kBlockSize - used_) Flush();
    std::uint8_t* at = block_.data() + used_;
    used_ += size;
    return at;
  }
  void PutLittleEndian(std::uint32_t value, std::size_t size) {
    std::uint8_t* at = Room(size);
    for (std::size_t i = 0; i < size; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  void Flush() {
    if (used_ != 0) writer_.WriteBytes(std::span(block_.data(), used_));
    used_ = 0;
  }

  ByteWriter& writer_;
  std::array<std::uint8_t, kBlockSize> block_;
  std::size_t used_ = 0;
};

// Reads a layout of `size` bytes through its field list, found by argument-
// dependent lookup as Fields(FieldReader&, Record&). The reader moves past
// all of them, or fails and stays where it is with no field read from the
// input; the caller tests reader.ok() once afterwards.
template <typename Record>
Record ReadFields(ByteReader& reader, std::size_t size) {
  ByteReader bytes = reader.ReadSubReader(size);
  FieldReader io(bytes);
  Record record;
  Fields(io, record);
  return record;
}

// Appends a layout through the same field list.
template <typename Record>
void WriteFields(ByteWriter& writer, Record record) {
  FieldWriter io(writer);
  Fields(io, record);
}

}  // namespace ustconv

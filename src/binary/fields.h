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

#include <array>
#include <cstddef>
#include <cstdint>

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

class FieldWriter {
 public:
  explicit FieldWriter(ByteWriter& writer) : writer_(writer) {}

  void operator()(std::uint8_t value) { writer_.WriteU8(value); }
  void operator()(std::uint16_t value) { writer_.WriteU16LittleEndian(value); }
  void operator()(std::int16_t value) { writer_.WriteU16LittleEndian(static_cast<std::uint16_t>(value)); }
  void operator()(std::uint32_t value) { writer_.WriteU32LittleEndian(value); }
  template <std::size_t N>
  void operator()(const std::array<std::uint8_t, N>& bytes) {
    writer_.WriteBytes(bytes);
  }
  void Zeros(std::size_t count) { writer_.WriteZeros(count); }
  void Constant(std::uint8_t value) { writer_.WriteU8(value); }
  void Constant32(std::uint32_t value) { writer_.WriteU32LittleEndian(value); }

 private:
  ByteWriter& writer_;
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

#include "showfile/record_chain.h"

#include <algorithm>

#include "binary/byte_reader.h"

namespace ustconv {

bool IsCopyPadding(std::span<const std::uint8_t> tail) {
  return tail.size() < kRecordHeaderSize &&
         std::all_of(tail.begin(), tail.end(), [](std::uint8_t byte) { return byte == 0; });
}

bool RecordsAreWhole(std::span<const std::uint8_t> file, std::size_t header_size, std::size_t announced) {
  ByteReader reader(file);
  if (!reader.Skip(header_size)) return false;
  std::size_t records = 0;
  while (reader.remaining() >= kRecordHeaderSize) {
    ByteReader head = reader.ReadSubReader(kRecordHeaderSize);
    head.Skip(kRecordLengthOffset);
    if (!reader.Skip(head.ReadU16LittleEndian())) return false;
    ++records;
  }
  return records >= announced && IsCopyPadding(reader.data().subspan(reader.offset()));
}

}  // namespace ustconv

/*
 * Accepts fewer than 16 zero bytes as a file's end; a longer tail is refused unread.
 */
#include "showfile/record_chain.h"

namespace ustconv {

bool IsCopyPadding(std::span<const std::uint8_t> tail) {
  return tail.size() < kRecordHeaderSize &&
         ByteReader(tail).ReadEntries<1>(tail.size(), [](std::size_t, ByteEntry<1> byte) { return byte.U8<0>() == 0; });
}

}  // namespace ustconv

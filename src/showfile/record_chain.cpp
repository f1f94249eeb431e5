#include "showfile/record_chain.h"

#include <algorithm>

namespace ustconv {

bool IsCopyPadding(std::span<const std::uint8_t> tail) {
  return tail.size() < kRecordHeaderSize &&
         std::all_of(tail.begin(), tail.end(), [](std::uint8_t byte) { return byte == 0; });
}

}  // namespace ustconv

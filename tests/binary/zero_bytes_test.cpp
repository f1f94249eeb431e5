#include "binary/zero_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace ustconv {
namespace {

// Tables of every length up to 40 (whole words and a tail), each byte value
// that matters (0, 1, 0x7F, 0x80, 0xFF and others) at every place, against a
// plain walk over the bytes.
TEST(ZeroBytes, CountAndVisitAsAWalkOverEveryByte) {
  const std::uint8_t values[] = {0, 1, 2, 0x7F, 0x80, 0x81, 0xFE, 0xFF};
  for (std::size_t length = 0; length <= 40; ++length) {
    for (std::size_t place = 0; place < length; ++place) {
      for (std::uint8_t value : values) {
        // One byte set alone, and the same among neighbours of every other value.
        for (int pattern = 0; pattern < 3; ++pattern) {
          std::vector<std::uint8_t> bytes(length, 0);
          for (std::size_t i = 0; i < length; ++i) {
            if (pattern == 1 && i % 3 == 0) bytes[i] = 1;
            if (pattern == 2) bytes[i] = static_cast<std::uint8_t>(i * 37);
          }
          bytes[place] = value;
          std::size_t non_zero = 0;
          std::size_t ones = 0;
          std::vector<std::pair<std::size_t, std::uint8_t>> expected;
          for (std::size_t i = 0; i < length; ++i) {
            if (bytes[i] != 0) {
              ++non_zero;
              expected.emplace_back(i, bytes[i]);
            }
            if (bytes[i] == 1) ++ones;
          }
          std::vector<std::pair<std::size_t, std::uint8_t>> visited;
          ForEachNonZeroByte(bytes, [&](std::size_t i, std::uint8_t v) { visited.emplace_back(i, v); });
          ASSERT_EQ(CountNonZeroBytes(bytes), non_zero) << length << " " << place << " " << int{value};
          ASSERT_EQ(CountBytesEqualTo(bytes, 1), ones) << length << " " << place << " " << int{value};
          ASSERT_EQ(visited, expected) << length << " " << place << " " << int{value};
        }
      }
    }
  }
}

}  // namespace
}  // namespace ustconv

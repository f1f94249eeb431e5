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
          std::vector<std::uint32_t> listed(length + 8);
          listed.resize(ListNonZeroBytes(bytes, listed.data()));
          ASSERT_EQ(listed.size(), expected.size()) << length << " " << place << " " << int{value};
          for (std::size_t k = 0; k < listed.size(); ++k) ASSERT_EQ(listed[k], expected[k].first);
        }
      }
    }
  }
}

// Every set of set bytes a word can hold, in the first and the second word.
TEST(ZeroBytes, ListsTheSetBytesOfEveryWord) {
  for (unsigned set = 0; set < 256; ++set) {
    for (std::size_t word : {0u, 1u}) {
      std::vector<std::uint8_t> bytes(19, 0);
      std::vector<std::uint32_t> expected;
      bytes[17] = 5;
      for (std::uint32_t b = 0; b < 8; ++b) {
        if ((set >> b) & 1) {
          bytes[8 * word + b] = static_cast<std::uint8_t>(0x80 >> (b % 3));
          expected.push_back(static_cast<std::uint32_t>(8 * word + b));
        }
      }
      expected.push_back(17);
      std::vector<std::uint32_t> listed(bytes.size() + 8);
      listed.resize(ListNonZeroBytes(bytes, listed.data()));
      ASSERT_EQ(listed, expected) << set << " " << word;
    }
  }
}

}  // namespace
}  // namespace ustconv

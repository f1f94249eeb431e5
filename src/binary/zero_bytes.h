// Counting and skipping the zero bytes of level tables eight at a time: a cue
// sets few of a rig's channels and spot values, and every record's tables
// are walked whole.
#pragma once

#include <array>
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace ustconv {

static_assert(std::endian::native == std::endian::little, "the word walks take the first byte as the lowest");

// The eight bytes at `bytes` as one word (any alignment).
inline std::uint64_t LoadEightBytes(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Bit 7 of each zero byte of `word` set, every other bit clear.
inline std::uint64_t ZeroByteFlags(std::uint64_t word) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  return ~(((word & kLow7) + kLow7) | word | kLow7);
}

// The number of bytes that are not 0.
inline std::size_t CountNonZeroBytes(std::span<const std::uint8_t> bytes) {
  std::size_t set = 0;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    // The zero flags summed by one multiplication into the top byte; no
    // branch, as set and unset words alternate at random in a cue's levels.
    const std::uint64_t zeros = ((ZeroByteFlags(LoadEightBytes(&bytes[i])) >> 7) * 0x0101010101010101ULL) >> 56;
    set += 8 - static_cast<std::size_t>(zeros);
  }
  for (; i < bytes.size(); ++i) set += bytes[i] != 0 ? 1 : 0;
  return set;
}

// True when any byte is not 0.
inline bool AnyNonZeroByte(std::span<const std::uint8_t> bytes) {
  std::uint64_t any = 0;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) any |= LoadEightBytes(&bytes[i]);
  for (; i < bytes.size(); ++i) any |= bytes[i];
  return any != 0;
}

// The number of bytes equal to `value`.
inline std::size_t CountBytesEqualTo(std::span<const std::uint8_t> bytes, std::uint8_t value) {
  const std::uint64_t pattern = 0x0101010101010101ULL * value;
  std::size_t equal = 0;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    equal += static_cast<std::size_t>(((ZeroByteFlags(LoadEightBytes(&bytes[i]) ^ pattern) >> 7) * 0x0101010101010101ULL) >> 56);
  }
  for (; i < bytes.size(); ++i) equal += bytes[i] == value ? 1 : 0;
  return equal;
}

// Calls visit(index, value) for each byte that is not 0, in order; runs of
// eight zero bytes are passed over at once.
template <typename Visit>
void ForEachNonZeroByte(std::span<const std::uint8_t> bytes, Visit visit) {
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    const std::uint64_t word = LoadEightBytes(&bytes[i]);
    if (word == 0) continue;
    // Bit 7 of each set byte, lowest first: the bytes in memory order.
    for (std::uint64_t set = ~ZeroByteFlags(word) & 0x8080808080808080ULL; set != 0; set &= set - 1) {
      const std::size_t j = i + static_cast<std::size_t>(std::countr_zero(set)) / 8;
      visit(j, bytes[j]);
    }
  }
  for (; i < bytes.size(); ++i) {
    if (bytes[i] != 0) visit(i, bytes[i]);
  }
}

namespace zero_bytes_detail {
// For each set of set bytes of a word, one bit per byte: the positions of
// those bytes, lowest first, and how many there are (without a popcount
// instruction, which the baseline target lacks).
struct SetBytePositions {
  std::array<std::uint32_t, 8> positions{};
  std::uint32_t count = 0;
};
inline constexpr auto kSetBytePositions = [] {
  std::array<SetBytePositions, 256> table{};
  for (std::size_t set = 0; set < table.size(); ++set) {
    for (std::uint32_t b = 0; b < 8; ++b) {
      if ((set >> b) & 1) table[set].positions[table[set].count++] = b;
    }
  }
  return table;
}();
}  // namespace zero_bytes_detail

// Writes the index of each byte that is not 0, in order, at `out`, which has
// room for bytes.size() + 8 indexes, and returns how many there are. No
// branch depends on the bytes: where set and unset words alternate at random,
// as in a cue's channel levels, a mispredicted branch per word costs more
// than writing eight indexes. Sparse tables are walked faster by
// ForEachNonZeroByte.
inline std::size_t ListNonZeroBytes(std::span<const std::uint8_t> bytes, std::uint32_t* out) {
  std::size_t listed = 0;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    // Bit 7 of each set byte gathered into the top byte, byte k to bit 56 + k.
    const std::uint64_t flags = (~ZeroByteFlags(LoadEightBytes(&bytes[i])) & 0x8080808080808080ULL) >> 7;
    const auto& set = zero_bytes_detail::kSetBytePositions[(flags * 0x0102040810204080ULL) >> 56];
    std::array<std::uint32_t, 8> indexes = set.positions;  // a copy, which the stores cannot change
    for (std::uint32_t& index : indexes) index += static_cast<std::uint32_t>(i);
    std::memcpy(out + listed, indexes.data(), sizeof indexes);
    listed += set.count;
  }
  for (; i < bytes.size(); ++i) {
    out[listed] = static_cast<std::uint32_t>(i);
    listed += bytes[i] != 0 ? 1 : 0;
  }
  return listed;
}

// Marks: one bit per index of a table, bit i % 64 of word i / 64. A record
// marks what its lines set, so that its tables can be walked over the marks
// alone.
inline void MarkIndex(std::span<std::uint64_t> marks, std::size_t index) {
  marks[index / 64] |= std::uint64_t{1} << (index % 64);
}

// Calls visit(index) for each marked index below `count`, in order.
template <typename Visit>
void ForEachMarkedIndex(std::span<const std::uint64_t> marks, std::size_t count, Visit visit) {
  for (std::size_t w = 0; w < marks.size() && w * 64 < count; ++w) {
    for (std::uint64_t bits = marks[w]; bits != 0; bits &= bits - 1) {
      const std::size_t index = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
      if (index < count) visit(index);
    }
  }
}

// Calls visit(index) for each marked index, in order, and clears the marks.
template <typename Visit>
void TakeMarkedIndices(std::span<std::uint64_t> marks, Visit visit) {
  for (std::size_t w = 0; w < marks.size(); ++w) {
    std::uint64_t bits = marks[w];
    if (bits == 0) continue;
    marks[w] = 0;
    for (; bits != 0; bits &= bits - 1) visit(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
  }
}

}  // namespace ustconv

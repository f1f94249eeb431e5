/*
 * Checks ByteReader on one short array and ByteWriter on a growing vector. Most tests follow the
 * same rule: a read that doesn't fit returns zero or nothing, leaves the offset alone and turns
 * ok() false for good. That is why a test that goes on after a failure makes a fresh reader. Other
 * tests cover counts near SIZE_MAX, entry visits and fixed-size texts.
 */
#include "binary/byte_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "binary/byte_writer.h"

namespace ustconv {
namespace {

// The odd length matters: after three 16-bit values one byte is left, too few for another.
constexpr std::array<std::uint8_t, 7> kBytes = {0x54, 0x00, 0x34, 0x12, 0x78, 0x56, 0xFF};

TEST(ByteReader, ReadsLittleEndianValuesInOrder) {
  ByteReader reader(kBytes);
  EXPECT_EQ(reader.ReadU16LittleEndian(), 0x0054);
  EXPECT_EQ(reader.ReadU32LittleEndian(), 0x56781234u);
  EXPECT_EQ(reader.ReadI16LittleEndian(), 0);  // one byte left: fails
  EXPECT_FALSE(reader.ok());
}

TEST(ByteReader, AFailedReadSticksAndDoesNotMove) {
  ByteReader reader(kBytes);
  reader.Skip(5);
  // Two bytes are left after the skip and four are needed.
  EXPECT_EQ(reader.ReadU32LittleEndian(), 0u);
  EXPECT_EQ(reader.offset(), 5u);
  EXPECT_FALSE(reader.ok());
  // Later reads fail although they would fit.
  EXPECT_EQ(reader.ReadU8(), 0);
  EXPECT_TRUE(reader.ReadBytes(1).empty());
  EXPECT_EQ(reader.offset(), 5u);
  // A failed reader reports nothing left, although its offset stands two bytes before the end.
  EXPECT_EQ(reader.remaining(), 0u);
}

TEST(ByteReader, SubReaderCoversOnlyItsBytes) {
  ByteReader reader(kBytes);
  ByteReader sub = reader.ReadSubReader(3);
  EXPECT_EQ(reader.offset(), 3u);
  EXPECT_EQ(sub.ReadU16LittleEndian(), 0x0054);
  // One of the three bytes is left. The failure stays in `sub`; the parent remains usable.
  EXPECT_EQ(sub.ReadU16LittleEndian(), 0);
  EXPECT_FALSE(sub.ok());
  EXPECT_TRUE(reader.ok());

  // A request longer than the data fails both the new reader and its parent.
  ByteReader too_long = reader.ReadSubReader(100);
  EXPECT_FALSE(too_long.ok());
  EXPECT_FALSE(reader.ok());
}

TEST(ByteReader, HugeCountsDoNotWrapAround) {
  ByteReader reader(kBytes);
  reader.Skip(2);
  // Added to the offset, 2 + SIZE_MAX would wrap to 1 and seem to fit.
  EXPECT_FALSE(reader.Skip(SIZE_MAX));
  EXPECT_FALSE(reader.ok());
  ByteReader other(kBytes);
  EXPECT_FALSE(other.Seek(8));
  EXPECT_EQ(ByteReader(kBytes).U16LittleEndianAt(6), 0);
  EXPECT_EQ(ByteReader(kBytes).U16LittleEndianAt(5), 0xFF56);
}

TEST(ByteReader, RandomAccessLeavesThePlaceAndFailsPastTheEnd) {
  ByteReader reader(kBytes);
  reader.Skip(1);
  // Positions count from the start of the data, not from the current offset of 1.
  EXPECT_EQ(reader.U8At(6), 0xFF);
  EXPECT_EQ(reader.U16LittleEndianAt(2), 0x1234);
  ByteReader sub = reader.SubReaderAt(2, 4);
  EXPECT_EQ(sub.size(), 4u);
  EXPECT_EQ(sub.ReadU32LittleEndian(), 0x56781234u);
  EXPECT_EQ(reader.offset(), 1u);
  EXPECT_TRUE(reader.ok());

  EXPECT_EQ(reader.U8At(7), 0);
  EXPECT_FALSE(reader.ok());
  ByteReader other(kBytes);
  EXPECT_FALSE(other.SubReaderAt(5, 3).ok());
  EXPECT_FALSE(other.ok());
  // SIZE_MAX + 2 would wrap to 1, inside the data.
  EXPECT_FALSE(ByteReader(kBytes).SubReaderAt(SIZE_MAX, 2).ok());
}

TEST(ByteReader, ReadEntriesVisitsTheWholeOnesThenFails) {
  struct Case {
    std::size_t count;
    std::vector<int> visited;  // the u16 of each entry visited
    bool whole;
  };
  // Four entries need 8 bytes of the 7: the three whole ones are still visited, then the call
  // fails.
  const Case cases[] = {{0, {}, true}, {2, {0x0054, 0x1234}, true}, {3, {0x0054, 0x1234, 0x5678}, true},
                        {4, {0x0054, 0x1234, 0x5678}, false}};
  for (const Case& c : cases) {
    ByteReader reader(kBytes);
    std::vector<int> visited;
    const bool whole = reader.ReadEntries<2>(c.count, [&](std::size_t i, ByteEntry<2> entry) {
      EXPECT_EQ(i, visited.size());
      visited.push_back(entry.U16LittleEndian<0>());
    });
    EXPECT_EQ(visited, c.visited) << c.count;
    EXPECT_EQ(whole, c.whole) << c.count;
    EXPECT_EQ(reader.ok(), c.whole) << c.count;
    // The offset moves past the entries only when all were there.
    EXPECT_EQ(reader.offset(), c.whole ? 2 * c.count : 0u) << c.count;
  }
  // A visit that returns false stops the run; a failed reader visits nothing.
  ByteReader reader(kBytes);
  int visits = 0;
  // The second byte is 0, so the second visit returns false and ends the run; the reader itself
  // has not failed.
  EXPECT_FALSE(reader.ReadEntries<1>(7, [&](std::size_t, ByteEntry<1> entry) {
    ++visits;
    return entry.U8<0>() != 0;
  }));
  EXPECT_EQ(visits, 2);
  EXPECT_TRUE(reader.ok());
  reader.Skip(8);
  // Even a count of 0 is refused once the reader has failed.
  EXPECT_FALSE(reader.ReadEntries<1>(0, [&](std::size_t, ByteEntry<1>) { ++visits; }));
  EXPECT_EQ(visits, 2);
}

TEST(ByteReader, EntriesAtReadsAWholeBlockOrNothing) {
  ByteReader reader(kBytes);
  std::vector<int> values;
  auto take = [&](std::size_t, ByteEntry<3> entry) { values.push_back(entry.U8<0>() + entry.U16LittleEndian<1>()); };
  EXPECT_TRUE(reader.EntriesAt<3>(1, 2, take));
  // The entries start at offset 1: 00 34 12 gives 0 + 0x1234, and 78 56 FF gives 0x78 + 0xFF56.
  EXPECT_EQ(values, (std::vector<int>{0x1234, 0x78 + 0xFF56}));
  EXPECT_EQ(reader.offset(), 0u);
  // Unlike ReadEntries, this checks the whole block first, so `take` is not called for the entry
  // that would fit.
  EXPECT_FALSE(reader.EntriesAt<3>(2, 2, take));  // one byte short: nothing read
  EXPECT_EQ(values.size(), 2u);
  EXPECT_FALSE(reader.ok());
  EXPECT_FALSE(ByteReader(kBytes).EntriesAt<3>(0, SIZE_MAX / 2, take));  // no wrap-around
  EXPECT_EQ(values.size(), 2u);
}

TEST(ByteReader, TextsEndAtANulTheFieldOrTheData) {
  constexpr std::array<std::uint8_t, 9> kText = {'a', 'b', 0, 'c', 'd', 'e', 'f', 'g', 'h'};
  ByteReader reader(kText);
  // The whole field of 4 is used up, so the 'c' after the NUL is skipped and the next text starts
  // at 'd'.
  EXPECT_EQ(reader.ReadNulEndedText(4), "ab");
  EXPECT_EQ(reader.offset(), 4u);
  EXPECT_EQ(reader.ReadNulEndedText(3), "def");
  EXPECT_EQ(reader.ReadNulEndedText(10), "gh");  // cut where the data ends
  EXPECT_TRUE(reader.ok());
  EXPECT_EQ(reader.ReadUpTo(1).size(), 0u);
  EXPECT_TRUE(reader.ok());
  // ReadUpTo accepts the end of the data, but Skip fails there, and later texts are empty.
  reader.Skip(1);
  EXPECT_EQ(reader.ReadNulEndedText(2), "");
}

TEST(ByteWriter, WritesWhatTheReaderReads) {
  std::vector<std::uint8_t> bytes;
  ByteWriter writer(bytes);
  writer.WriteU16LittleEndian(0x1234);
  writer.WriteU8(0xD4);
  writer.WriteBytes(std::vector<std::uint8_t>{0xC3, 0xB2, 0xA1});
  // A longer text is cut to the field with no NUL; a shorter one is filled up with zeros.
  writer.WriteFixedText("ABCDEFG", 4);
  writer.WriteFixedText("AB", 4);
  EXPECT_TRUE(writer.PatchU16LittleEndian(0, 0x0054));
  // The value would need one byte past the end, so the patch is refused and the last byte stays 0.
  EXPECT_FALSE(writer.PatchU16LittleEndian(bytes.size() - 1, 1));
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x54, 0x00, 0xD4, 0xC3, 0xB2, 0xA1, 'A', 'B', 'C', 'D', 'A', 'B', 0, 0}));
}

}  // namespace
}  // namespace ustconv

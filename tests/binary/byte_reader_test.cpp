#include "binary/byte_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "binary/byte_writer.h"

namespace ustconv {
namespace {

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
  EXPECT_EQ(reader.ReadU32LittleEndian(), 0u);
  EXPECT_EQ(reader.offset(), 5u);
  EXPECT_FALSE(reader.ok());
  // Later reads fail although they would fit.
  EXPECT_EQ(reader.ReadU8(), 0);
  EXPECT_TRUE(reader.ReadBytes(1).empty());
  EXPECT_EQ(reader.offset(), 5u);
  EXPECT_EQ(reader.remaining(), 0u);
}

TEST(ByteReader, SubReaderCoversOnlyItsBytes) {
  ByteReader reader(kBytes);
  ByteReader sub = reader.ReadSubReader(3);
  EXPECT_EQ(reader.offset(), 3u);
  EXPECT_EQ(sub.ReadU16LittleEndian(), 0x0054);
  EXPECT_EQ(sub.ReadU16LittleEndian(), 0);
  EXPECT_FALSE(sub.ok());
  EXPECT_TRUE(reader.ok());

  ByteReader too_long = reader.ReadSubReader(100);
  EXPECT_FALSE(too_long.ok());
  EXPECT_FALSE(reader.ok());
}

TEST(ByteReader, HugeCountsDoNotWrapAround) {
  ByteReader reader(kBytes);
  reader.Skip(2);
  EXPECT_FALSE(reader.Skip(SIZE_MAX));
  EXPECT_FALSE(reader.ok());
  ByteReader other(kBytes);
  EXPECT_FALSE(other.Seek(8));
  EXPECT_EQ(ByteReader(kBytes).U16LittleEndianAt(6), 0);
  EXPECT_EQ(ByteReader(kBytes).U16LittleEndianAt(5), 0xFF56);
}

TEST(ByteWriter, WritesWhatTheReaderReads) {
  std::vector<std::uint8_t> bytes;
  ByteWriter writer(bytes);
  writer.WriteU16LittleEndian(0x1234);
  writer.WriteU8(0xD4);
  writer.WriteBytes(std::vector<std::uint8_t>{0xC3, 0xB2, 0xA1});
  writer.WriteFixedText("ABCDEFG", 4);
  writer.WriteFixedText("AB", 4);
  EXPECT_TRUE(writer.PatchU16LittleEndian(0, 0x0054));
  EXPECT_FALSE(writer.PatchU16LittleEndian(bytes.size() - 1, 1));
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x54, 0x00, 0xD4, 0xC3, 0xB2, 0xA1, 'A', 'B', 'C', 'D', 'A', 'B', 0, 0}));
}

}  // namespace
}  // namespace ustconv

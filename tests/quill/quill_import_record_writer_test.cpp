// The records the import writes, checked byte by byte against the layouts
// of the Quill show files.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "quill/quill_import_test_support.h"
#include "quill/quill_record_writer.h"

namespace ustconv::quill {
namespace {

using testing::ImportParser;
using testing::U16At;
using Bytes = std::vector<std::uint8_t>;

// Byte 119 of a record. The offsets inside slot descriptors count from here, not from the start of
// the record: offset 12 means kData + 12.
constexpr std::size_t kData = 16 + 103;  // the data area follows the record header and the cue body

// Reads one slot descriptor: form, count, then the data offset with its low byte first. at()
// throws when the record is too short, so a truncated record fails the test instead of being read
// past its end.
std::array<std::uint8_t, 4> DescriptorAt(const Bytes& record, std::size_t offset) {
  return {record.at(offset), record.at(offset + 1), record.at(offset + 2), record.at(offset + 3)};
}
// The cue body has room for 16 descriptors from its byte 39 on, so slot must be 0 to 15; slot 5 is
// at 16 + 39 + 20 = 75. Later slots are described in the extension table behind the data.
std::array<std::uint8_t, 4> BodyDescriptor(const Bytes& record, std::size_t slot) {
  return DescriptorAt(record, 16 + 39 + 4 * slot);
}
// The caller must keep offset + size within the vector, as plain iterators do no range check.
// Tests of variable records therefore compare sizes or descriptors as well.
Bytes Slice(const Bytes& bytes, std::size_t offset, std::size_t size) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
               bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
}

TEST(QuillRecordWriterTest, CueWithTwoChannelsIsExact) {
  ImportParser parser;
  parser.Parse("CONSOLE\t QUILL\n$DISKVER 60\nCUE 1\nCHAN 1 100 3 50\nENDDATA\n");
  const Bytes& cue = parser.file(WorkFile::kCue);

  // The body length 201 is the 103-byte cue body, 6 bytes of channel data and 92 bytes for 23
  // extension entries. Cue 1 is stored in tenths with four bits to a digit, so 1.0 becomes 0x0010,
  // low byte first.
  Bytes expected = {0x00, 0x10, 0x00, 0xE5, 201, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA8, 0x01};
  Bytes body(103, 0);
  body[0] = 6;      // data size
  body[18] = 0x40;  // up time 4.0 s
  body[37] = 6;     // block size
  // A slot without values is not all zero: it keeps the sparse form 0x40 with count 0 and offset
  // 0.
  for (std::size_t d = 0; d < 16; ++d) body[39 + 4 * d] = 0x40;
  expected.insert(expected.end(), body.begin(), body.end());
  // Sparse channels are triples of level and 16-bit channel index. The index counts from 0, so
  // channel 3 at 50 becomes 0x80, 2, 0.
  Bytes data = {0xFF, 0x00, 0x00, 0x80, 0x02, 0x00};
  expected.insert(expected.end(), data.begin(), data.end());
  // The QUILL extension has 20 entries of the 8-bit form, two of the sparse 16-bit form 0x10, and
  // the channel entry last, here with two triples at offset 0.
  for (std::size_t e = 0; e < 20; ++e) expected.insert(expected.end(), {0x40, 0, 0, 0});
  for (std::size_t e = 0; e < 2; ++e) expected.insert(expected.end(), {0x10, 0, 0, 0});
  expected.insert(expected.end(), {0x04, 2, 0, 0});
  EXPECT_EQ(cue, expected);
}

TEST(QuillRecordWriterTest, EmptyCueHasNoBlocks) {
  ImportParser parser;
  parser.Parse("CONSOLE\t MERIDIAN\nCUE 12.5\nENDDATA\n");
  const Bytes& cue = parser.file(WorkFile::kCue);
  // MERIDIAN has five extension entries, hence 20 bytes where QUILL has 92. ASSERT stops the test
  // here because the reads below need the full length.
  ASSERT_EQ(cue.size(), 16u + 103u + 20u);
  EXPECT_EQ(U16At(cue, 1), 0x0125);
  EXPECT_EQ(U16At(cue, 4), 103 + 20);
  EXPECT_EQ(U16At(cue, 16 + 37), 0);
  // The fifth entry, at 4 * 4 = 16, is the one for the channels. It stays in the sparse form 0x04
  // when the cue sets none.
  EXPECT_EQ(DescriptorAt(cue, kData + 16), (std::array<std::uint8_t, 4>{0x04, 0, 0, 0}));
}

// 16 spots; attribute n of device type 1 is slot n, and attribute 9 is the
// first 16-bit slot.
class SpotRecordTest : public ::testing::Test {
 protected:
  // The text ends after the patch without ENDDATA, so a test can continue the same show with a
  // second Parse call. All 16 spots get device type 1.
  void SetUp() override {
    std::string text = "CONSOLE\t QUILL\n$DISKVER 60\nSET $SPOTS 16\n$DEVICEDEF 01 01<01 05<05 17<17 18<09\n$PATCHSPOT";
    for (int spot = 1; spot <= 16; ++spot) text += " " + std::to_string(spot) + "=1<1/1";
    parser_.Parse(text + "\n");
  }
  ImportParser parser_;
};

TEST_F(SpotRecordTest, SparseSlotAndPresenceCounts) {
  parser_.Parse("CUE 1\n$$SPOT 01 05@100\n$$SPOT 04 05@50\nENDDATA\n");
  const Bytes& cue = parser_.file(WorkFile::kCue);
  EXPECT_EQ(BodyDescriptor(cue, 0), (std::array<std::uint8_t, 4>{0x40, 2, 0, 0}));
  EXPECT_EQ(BodyDescriptor(cue, 5), (std::array<std::uint8_t, 4>{0x40, 2, 4, 0}));
  EXPECT_EQ(U16At(cue, 16 + 37), 8);
  // The presence value of a spot is one more than the number of attributes set on it, so one
  // attribute gives 2. The pairs are (value, spot index): 2 on indexes 0 and 3, then from offset 4
  // slot 5 with 0xFF on index 0 and 0x80 on index 3.
  EXPECT_EQ(Slice(cue, kData, 8), (Bytes{2, 0, 2, 3, 0xFF, 0, 0x80, 3}));
  EXPECT_EQ(DescriptorAt(cue, kData + 8 + 4 * 22), (std::array<std::uint8_t, 4>{0x04, 0, 0, 0}));
}

TEST_F(SpotRecordTest, FullSlotFromMoreThanHalfTheSpots) {
  // Spot 1 gets the same attribute here and again in the loop. It must count once: ten lines, but
  // a count of 9 and a presence value of 2.
  std::string text = "CUE 1\n$$SPOT 01 17@100\n";
  for (int spot = 1; spot <= 9; ++spot) text += "$$SPOT " + std::to_string(spot) + " 17@100\n";
  parser_.Parse(text + "ENDDATA\n");
  const Bytes& cue = parser_.file(WorkFile::kCue);
  // Slot 0 (presence) on 9 spots: full, 16 bytes; slot 17 in extension entry 1.
  EXPECT_EQ(BodyDescriptor(cue, 0), (std::array<std::uint8_t, 4>{0x80, 9, 0, 0}));
  // Both slots are in the full form with one byte for each of the 16 spots, so the extension
  // starts after 2 * 16 bytes. Entry 1 of it is slot 16 + 1.
  const std::size_t extension = kData + 32;
  EXPECT_EQ(DescriptorAt(cue, extension + 4), (std::array<std::uint8_t, 4>{0x80, 9, 16, 0}));
  EXPECT_EQ(Slice(cue, kData, 16), (Bytes{2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(SpotRecordTest, SixteenBitValuesOnSixSpotsTakeTheFullFormAndAWordBlock) {
  std::string text = "CUE 1\n";
  for (int spot = 1; spot <= 6; ++spot)
    text += "$$SPOT " + std::to_string(spot) + " 09@H" + std::to_string(spot) + "\n";
  parser_.Parse(text + "ENDDATA\n");
  const Bytes& cue = parser_.file(WorkFile::kCue);
  // Presence: 6 pairs (12 bytes); slot 18 full: 32 bytes at offset 12.
  const std::size_t spot_block = 12 + 32;
  EXPECT_EQ(U16At(cue, 16 + 37), spot_block);
  EXPECT_EQ(U16At(cue, 16), spot_block);  // data size of a cue: no word block
  // A cue counts its word block in the body length: 103 + 44 + 92 + 4 + 32 = 275. Code that steps
  // from one cue to the next by this length relies on it.
  EXPECT_EQ(U16At(cue, 4), 103 + spot_block + 92 + 4 + 32);
  const std::size_t extension = kData + spot_block;
  // The form follows the number of spots, not the smaller size: six triples would need 18 bytes
  // against 32, but six is more than a third of 16. 0x20 marks the full 16-bit form, and QUILL
  // describes slot 18 in entry 20.
  EXPECT_EQ(DescriptorAt(cue, extension + 4 * 20), (std::array<std::uint8_t, 4>{0x20, 6, 12, 0}));
  EXPECT_EQ(DescriptorAt(cue, extension + 4 * 21), (std::array<std::uint8_t, 4>{0x10, 0, 0, 0}));
  Bytes sixteen_bit(32, 0);
  // Hn is stored as n * 128 in a 16-bit value, low byte first. H3 is 384 or 0x0180, so spot 3 has
  // 0x80 at byte 4 and 0x01 at byte 5.
  for (std::size_t spot = 0; spot < 6; ++spot)
    sixteen_bit[2 * spot + 1] = static_cast<std::uint8_t>((spot + 1) * 128 >> 8);
  for (std::size_t spot = 0; spot < 6; ++spot) sixteen_bit[2 * spot] = static_cast<std::uint8_t>((spot + 1) * 128);
  EXPECT_EQ(Slice(cue, kData + 12, 32), sixteen_bit);
  const std::size_t word_block = extension + 92;
  // The word block opens with the size of its data and the offset of the 16-bit data in the spot
  // block, then repeats that data byte for byte.
  EXPECT_EQ(U16At(cue, word_block), 32);
  EXPECT_EQ(U16At(cue, word_block + 2), 12);
  EXPECT_EQ(Slice(cue, word_block + 4, 32), sixteen_bit);
  EXPECT_EQ(cue.size(), word_block + 4 + 32);
}

TEST_F(SpotRecordTest, SparseSixteenBitTriples) {
  parser_.Parse("CUE 1\n$$SPOT 03 09@H0\nENDDATA\n");
  const Bytes& cue = parser_.file(WorkFile::kCue);
  // A 16-bit value of 0: no value at all.
  EXPECT_EQ(U16At(cue, 16 + 37), 0);
  // A fresh parser, so that the first record in its cue file is the one with H3 and not the empty
  // cue above.
  ImportParser second;
  second.Parse(
      "CONSOLE QUILL\n$DISKVER 60\nSET $SPOTS 16\n$DEVICEDEF 01 18<09\n$PATCHSPOT 3=1<1/1\nCUE 1\n$$SPOT 03 09@H3\n"
      "ENDDATA\n");
  const Bytes& one = second.file(WorkFile::kCue);
  // Presence pair (2, index 2), then one 16-bit triple: 0x0180 low byte first and the spot index
  // in a single byte. Channel triples differ, with one byte of level and two of index.
  EXPECT_EQ(Slice(one, kData, 5), (Bytes{2, 2, 0x80, 0x01, 2}));
  EXPECT_EQ(DescriptorAt(one, kData + 5 + 4 * 20), (std::array<std::uint8_t, 4>{0x10, 1, 2, 0}));
  // In the sparse form the word block holds 3 bytes of data, taken from offset 2, right after the
  // presence pair.
  EXPECT_EQ(Slice(one, kData + 5 + 92, 4 + 3), (Bytes{3, 0, 2, 0, 0x80, 0x01, 2}));
}

TEST_F(SpotRecordTest, PositionEntryAlwaysEndsWithAWordBlock) {
  parser_.Parse("$LIB_P 1\nTEXT Centre\n$$SPOT 01 05@100\n$LIB_G 2\n$$SPOT 01 09@50\nENDDATA\n");
  const Bytes& position = parser_.file(WorkFile::kPositionLibrary);
  EXPECT_EQ(position[0], kPositionLibraryRecord);
  EXPECT_EQ(U16At(position, 4), 103 + 4 + 92);  // the word block is not in the body length
  EXPECT_EQ(U16At(position, 16 + 37), 4);
  EXPECT_EQ(U16At(position, 16), 4 + 4);  // ... but in the data size
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(position.data()) + 16 + 4), "Centre");
  // The record is four bytes longer than its header and body length say. Whoever walks the
  // position library must add the word block to reach the next entry.
  ASSERT_EQ(position.size(), kData + 4 + 92 + 4);
  // Even without 16-bit values the block is written: size 0, and an offset of 4, which is the end
  // of the spot block.
  EXPECT_EQ(Slice(position, kData + 4 + 92, 4), (Bytes{0, 0, 4, 0}));

  const Bytes& gobo = parser_.file(WorkFile::kGoboLibrary);
  EXPECT_EQ(gobo[0], kGoboLibraryRecord);
  // Presence (2 bytes) and the 16-bit value (3 bytes), no word block.
  EXPECT_EQ(U16At(gobo, 16 + 37), 5);
  EXPECT_EQ(U16At(gobo, 16), 5);
  EXPECT_EQ(gobo.size(), kData + 5 + 92);
}

TEST_F(SpotRecordTest, PaletteReferenceRecords) {
  parser_.Parse("CUE 2\n$$SPOT 02 POS<07\n$$SPOT 05 POS<00 GOB<00\nCUE 3\n$$SPOT 01 POS<0\nENDDATA\n");
  // One reference in sparse form: count 1, 16-bit spot index 1, palette 7, five bytes in all. Spot
  // 5 is missing because palette 0 means no reference, and for the same reason cue 3 gets no
  // record and the gobo file stays empty.
  EXPECT_EQ(parser_.file(WorkFile::kPositionPalettes),
            (Bytes{0xA8, 0x20, 0x00, 0xE5, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA8, 0x01, 1, 0, 1, 0, 7}));
  EXPECT_TRUE(parser_.file(WorkFile::kGoboPalettes).empty());
  const Bytes& cues = parser_.file(WorkFile::kCue);
  EXPECT_EQ(U16At(cues, 16 + 33), kHasPositionPalettes);
  // Finds cue 3 by the header and body length of cue 2. Its flag word must be 0, or it would
  // announce a reference record that was not written.
  EXPECT_EQ(U16At(cues, 16 + U16At(cues, 4) + 16 + 33), 0);

  // More than a third of the spots: one byte per spot.
  ImportParser full;
  std::string text = "SET $SPOTS 6\n$DEVICEDEF 1 01<01\n$PATCHSPOT 1=1<1/1 2=1<1/1 3=1<1/1\nCUE 1\n";
  text += "$$SPOT 01 COL<1\n$$SPOT 02 COL<2\n$$SPOT 03 COL<H3\nENDDATA\n";
  full.Parse(text);
  // Three of six spots is more than a third, so after the count come six bytes, one per spot, with
  // 0 for the three spots without a reference: 2 + 6 = 8.
  EXPECT_EQ(full.file(WorkFile::kColourPalettes),
            (Bytes{0xAA, 0x10, 0x00, 0xE5, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA8, 0x01, 3, 0, 1, 2, 3, 0, 0, 0}));
  EXPECT_EQ(U16At(full.file(WorkFile::kCue), 16 + 33), 0x0080);
  EXPECT_EQ(full.model().cue_file_records, 2);
}

// MERIDIAN: five extension entries, slot 18 in entry 2. The cue counts its
// word block in the body length, the position entry in its data size.
TEST(QuillRecordWriterTest, MeridianWordBlocksAreExact) {
  ImportParser parser;
  parser.Parse(
      "CONSOLE\t MERIDIAN\nSET $SPOTS 2\n$DEVICEDEF 1 18<09 02<02\n$PATCHSPOT 1=1<1/1 2=1<2/1\n"
      "CUE 1\n$$SPOT 2 09@H3 02@100\n$LIB_P 1\n$$SPOT 1 09@H1\nENDDATA\n");

  // 103 + 8 + 20 + 8 = 139: body, spot block, five extension entries and the word block of 4 + 4
  // bytes.
  Bytes cue = {0x00, 0x10, 0x00, 0xE5, 103 + 8 + 20 + 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA8, 0x01};
  Bytes body(103, 0);
  body[0] = 8;      // data size: spot block only
  body[18] = 0x40;  // up time 4.0 s
  body[37] = 8;     // block size
  for (std::size_t d = 0; d < 16; ++d) body[39 + 4 * d] = 0x40;
  // Spot 2 has two attributes set, so its presence value is 3. One of two spots is not more than
  // half, which keeps the 8-bit slots sparse, but it is more than a third, which makes slot 18
  // full.
  body[39 + 1] = 1;      // slot 0 (presence): (3, spot 1)
  body[39 + 8 + 1] = 1;  // slot 2: (255, spot 1) at offset 2
  body[39 + 8 + 2] = 2;
  cue.insert(cue.end(), body.begin(), body.end());
  cue.insert(cue.end(), {3, 1, 0xFF, 1, 0x00, 0x00, 0x80, 0x01});  // slot 18 full: 0, 3 x 128
  cue.insert(cue.end(), {0x40, 0, 0, 0, 0x40, 0, 0, 0, 0x20, 1, 4, 0, 0x10, 0, 0, 0, 0x04, 0, 0, 0});
  cue.insert(cue.end(), {4, 0, 4, 0, 0x00, 0x00, 0x80, 0x01});
  EXPECT_EQ(parser.file(WorkFile::kCue), cue);

  Bytes position = {0xF8, 0x10, 0x00, 0xE5, 103 + 6 + 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA8, 0x01};
  // Clears the descriptors of the cue, since the same vector now becomes the body of the position
  // entry.
  body.assign(103, 0);
  body[0] = 6 + 8;  // data size: the blocks and the whole word block
  body[18] = 0x40;
  body[37] = 6;
  for (std::size_t d = 0; d < 16; ++d) body[39 + 4 * d] = 0x40;
  body[39 + 1] = 1;  // slot 0: (2, spot 0)
  position.insert(position.end(), body.begin(), body.end());
  position.insert(position.end(), {2, 0, 0x80, 0x00, 0x00, 0x00});
  position.insert(position.end(), {0x40, 0, 0, 0, 0x40, 0, 0, 0, 0x20, 1, 2, 0, 0x10, 0, 0, 0, 0x04, 0, 0, 0});
  position.insert(position.end(), {4, 0, 2, 0, 0x80, 0x00, 0x00, 0x00});
  EXPECT_EQ(parser.file(WorkFile::kPositionLibrary), position);
}

TEST(QuillRecordWriterTest, ThreeHundredLevelsOfAThousandChannelsTakeTheFullForm) {
  ImportParser parser;
  std::string text = "CONSOLE QUILL\n$DISKVER 60\nSET CHANNELS 1024\nCUE 1\n";
  for (int channel = 1; channel <= 300; ++channel) text += "CHAN " + std::to_string(channel * 3) + " 100\n";
  parser.Parse(text + "ENDDATA\n");
  const Bytes& cue = parser.file(WorkFile::kCue);
  EXPECT_EQ(U16At(cue, 16 + 37), 1024);
  // 300 is below a third of 1024, so that rule alone would leave the channels sparse. The count
  // has one byte, however, and 300 does not fit: the full form 0x08 is taken and the count stops
  // at 255.
  EXPECT_EQ(DescriptorAt(cue, kData + 1024 + 4 * 22), (std::array<std::uint8_t, 4>{0x08, 255, 0, 0}));
  EXPECT_EQ(cue[kData + 2], 0xFF);
  EXPECT_EQ(cue[kData + 3], 0);
}

TEST(QuillRecordWriterTest, ThirdOfTheChannelsIsStillSparse) {
  // The text sets no CHANNELS and the full form takes 512 bytes, one per channel. 512 / 3 is
  // 170.67: 170 channels stay sparse in 510 bytes, 171 would need 513 and become full.
  for (auto [set, kind, size] : {std::tuple{170, 0x04, 510}, std::tuple{171, 0x08, 512}}) {
    ImportParser parser;
    std::string text = "CUE 1\n";
    for (int channel = 1; channel <= set; ++channel) text += "CHAN " + std::to_string(channel) + " H1\n";
    parser.Parse(text + "ENDDATA\n");
    const Bytes& cue = parser.file(WorkFile::kCue);
    EXPECT_EQ(U16At(cue, 16 + 37), size) << set;
    EXPECT_EQ(DescriptorAt(cue, kData + size + 16),
              (std::array<std::uint8_t, 4>{std::uint8_t(kind), std::uint8_t(set), 0, 0}));
  }
}

TEST(QuillRecordWriterTest, PartRecordOfACue) {
  ImportParser parser;
  parser.Parse(
      "SET CHANNELS 4\nSET $SPOTS 1\n$DEVICEDEF 1 02<02\n$PATCHSPOT 1=1<1/1\nCUE 3\nCHAN 1 100\nPART 2\n"
      "CHAN 4 100\n$$SPOT 1 02@100\n$$PTIME 3.0 , 1.0\nENDDATA\n");
  const Bytes& part = parser.file(WorkFile::kPart);
  Bytes expected = {0x30, 0x30, 0x00, 0xE5, 103 + 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA8, 0x01};
  // The part body has 7 bytes before its 24 entries of 4 bytes, again 103 in all. The data is
  // never sparse: 20 slots for one spot plus 4 channels make 24 bytes.
  expected.insert(expected.end(), {24, 0, 0x02, 0, 0, 0, 0x24});
  for (std::size_t p = 0; p < 24; ++p) {
    if (p == 2) {
      // The pair from $$PTIME, 3.0 and 1.0 in tenths, reaches entry 2, the slot set in this part.
      // The other entries keep 0x0040 and 0.
      expected.insert(expected.end(), {0x30, 0, 0x10, 0});
    } else {
      expected.insert(expected.end(), {0x40, 0, 0, 0});
    }
  }
  // These bytes do not hold levels: a 2 marks what part 2 has set, and the levels themselves are
  // in the cue record.
  Bytes part_data(24, 0);
  part_data[2] = 2;       // slot 2 of spot 0
  part_data[20 + 3] = 2;  // channel 4
  expected.insert(expected.end(), part_data.begin(), part_data.end());
  EXPECT_EQ(part, expected);
  EXPECT_EQ(U16At(parser.file(WorkFile::kCue), 16 + 33), kHasPart);
  EXPECT_EQ(parser.model().cue_file_records, 2);
}

TEST(QuillRecordWriterTest, PartZeroStillWritesThePartRecordItAnnounced) {
  ImportParser parser;
  parser.Parse("CUE 1\nPART 1\nCHAN 1 50\nPART 0\nCHAN 2 50\nCUE 2\nPART 1\nENDDATA\n");
  // Going back to part 0 must not drop the record of cue 1, and part 1 of cue 2 is written though
  // it sets nothing. With the two cues that makes four records.
  EXPECT_EQ(testing::RecordsIn(parser.file(WorkFile::kPart)),
            (std::vector<std::pair<std::uint8_t, std::uint16_t>>{{0x30, 0x10}, {0x30, 0x20}}));
  EXPECT_EQ(parser.model().cue_file_records, 4);
}

TEST(QuillRecordWriterTest, ValuesDoNotLeakIntoTheNextRecord) {
  ImportParser parser;
  parser.Parse(
      "SET $SPOTS 2\n$DEVICEDEF 1 01<01\n$PATCHSPOT 1=1<1/1\nCUE 1\n$$SPOT 1 01@100 POS<3\nCHAN 1 100\nCUE 2\n"
      "ENDDATA\n");
  const Bytes& cues = parser.file(WorkFile::kCue);
  // The second cue begins after the header and body length of the first, which has no word block
  // here.
  const std::size_t second = 16 + U16At(cues, 4);
  EXPECT_EQ(U16At(cues, second + 16 + 37), 0);
  EXPECT_EQ(U16At(cues, second + 16 + 33), 0);
  EXPECT_EQ(parser.file(WorkFile::kPositionPalettes).size(), 16u + 2 + 2);  // one byte per spot
}

}  // namespace
}  // namespace ustconv::quill

// The records the R8 import writes, byte for byte. Every expectation is
// spelt out from the R8 record layouts: record header, cue body, descriptors,
// packed data, part, cue text and spot-data records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "r8/r8_record_writer.h"
#include "r8_import_test_support.h"

namespace ustconv::r8 {
namespace {

using testing::Bytes;
using testing::ExpectedBytes;
using testing::R8TextParser;
using testing::SplitRecords;
using testing::U16At;

TEST(R8ImportRecordBytesTest, CueRecordWithDenseLevels) {
  R8TextParser parser;
  // Six channels, level threshold 6 / 3 = 2: two levels are stored dense.
  ASSERT_EQ(parser.Parse("SET CHANNELS 6\n$QLIST 2\nCUE 12.5\nUP 3.0 1.0\nCHAN 1 50 3 100\nENDDATA"), 0);
  ExpectedBytes expected;
  expected.Head(0x00, 0x0125, 2, 135 + 6)
      .Word({6})        // 16: packed size
      .Zeros(16)        // 18: reserved
      .Word({0x0030})   // 34: up time
      .Word({0})        // 36: down time
      .Word({0x0010})   // 38: up delay
      .Word({0})        // 40: down delay
      .Add({0})         // 42: loop count
      .Word({0, 0, 0})  // 43: loop cue, 45: link, 47
      .Word({0})        // 49: flags
      .Word({0})        // 51: cue delay
      .Word({0})        // 53: extension offset
      .Zeros(23 * 4)    // 55: descriptors of the spot sections
      .Word({6, 0})     // 147: the levels, six stored at offset 0
      .Add({0x80, 0x00, 0xFF, 0x00, 0x00, 0x00});
  EXPECT_EQ(parser.file(WorkFile::kCue), expected.bytes());
  EXPECT_EQ(parser.model().cue_file_record_count, 1u);
}

TEST(R8ImportRecordBytesTest, CueRecordWithSpotSectionsAndSparseLevels) {
  R8TextParser parser;
  // Two small spots: sections 0 to 4 of 2 entries (threshold 1) at 0, 2, 4,
  // 6, 8; section 21 at 10, section 22 at 14; word threshold 4 / 3 = 1.
  // Three channels at 18; level threshold 1.
  ASSERT_EQ(parser.Parse("SET CHANNELS 3\nSET $SPOTS 2\nSET $SPOTS_S 2\n$DEVICEDEF 001 01<07 21<08\n"
                         "$PATCHSPOT 001=001<1/1 002=001<2/1\nCUE 1\n$$SPOT 2 7 50 8 100\nENDDATA"),
            0);
  ExpectedBytes expected;
  expected.Head(0x00, 0x0010, 1, 135 + 8)
      .Word({8})
      .Zeros(16)
      .Word({0x0040, 0, 0, 0})
      .Add({0})
      .Word({0, 0, 0, 0, 0, 0})
      .Word({2, 0})          // section 0, dense: presence bytes 0 and 3
      .Word({2, 2})          // section 1, dense
      .Zeros(3 * 4)          // sections 2 to 4: nothing set
      .Zeros(16 * 4)         // sections 5 to 20 do not exist
      .Word({2, 4})          // section 21, dense
      .Word({0, 0})          // section 22: nothing set
      .Word({0, 0})          // levels: nothing set
      .Add({0x00, 0x03})     // section 0
      .Add({0x00, 0x80})     // section 1
      .Word({0, 255 << 7});  // section 21
  EXPECT_EQ(parser.file(WorkFile::kCue), expected.bytes());
}

TEST(R8ImportRecordBytesTest, ExtendedSpotsAddTheExtensionDescriptors) {
  R8TextParser parser;
  // One extended spot: every 8-bit section has one entry and threshold 0, so
  // all are dense: sections 0 to 20 at 0 to 20, sections 24 to 31 at 21 to
  // 28, section 21 at 29, section 22 at 31 (one u16 each), two channels at 33.
  // P = 35; the eight extension descriptors follow the packed data.
  ASSERT_EQ(parser.Parse("SET CHANNELS 2\nSET $SPOTS 1\nSET $SPOTS_E 1\n$DEVICEDEF 000 24<01 31<02 21<03\n"
                         "CUE 1\n$$SPOT 1 1 100 2 50 3 100\nCHAN 2 H80\nENDDATA"),
            0);
  ExpectedBytes expected;
  expected.Head(0x00, 0x0010, 1, 135 + 35 + 32)
      .Word({35})
      .Zeros(16)
      .Word({0x0040, 0, 0, 0})
      .Add({0})
      .Word({0, 0, 0, 0, 0})
      .Word({35});  // 53: extension offset = P
  for (std::uint16_t section = 0; section <= 20; ++section) expected.Word({1, section});
  expected
      .Word({1, 29, 1, 31})               // sections 21 and 22
      .Word({2, 33})                      // the levels
      .Add({4})                           // presence: three values
      .Zeros(20)                          // sections 1 to 20
      .Add({255, 0, 0, 0, 0, 0, 0, 128})  // sections 24 to 31
      .Word({255 << 7, 0})                // sections 21 and 22
      .Add({0, 128});                     // channels 1 and 2
  for (std::uint16_t section = 24; section <= 31; ++section)
    expected.Word({1, static_cast<std::uint16_t>(section - 3)});
  EXPECT_EQ(parser.file(WorkFile::kCue), expected.bytes());
}

TEST(R8ImportRecordBytesTest, PartRecordOfTwoParts) {
  R8TextParser parser;
  ASSERT_EQ(parser.Parse("SET CHANNELS 4\nCUE 1\nPART 1\nCHAN 1 50\nPART 2\nCHAN 2 60\n$$PTIME 2.0 1:0.5\n"
                         "ENDDATA"),
            0);
  ExpectedBytes part;
  part.Head(0x30, 0x0010, 1, 135 + 4)
      .Word({4})               // part_data_len
      .Word({0x0003, 0x0000})  // part mask
      .Add({0x24})
      .Word({0x0040, 0, 0x0040, 0, 0x0020, 0x0605})  // part 0, part 1, part 2
      .Word({0x0040, 0, 0x0040, 0, 0x0040, 0, 0x0040, 0, 0x0040, 0, 0x0040, 0})
      .Zeros(92)
      .Add({1, 2, 0, 0});  // the part table: channels 1 and 2
  EXPECT_EQ(parser.file(WorkFile::kPart), part.bytes());
  const auto cues = SplitRecords(parser.file(WorkFile::kCue));
  ASSERT_EQ(cues.size(), 1u);
  EXPECT_EQ(U16At(cues[0], 49), 0x0004);
  EXPECT_EQ(parser.model().cue_file_record_count, 2u);
}

TEST(R8ImportRecordBytesTest, CueTextKeepsAtMost130Characters) {
  R8TextParser parser;
  const std::string long_text(150, 'a');
  ASSERT_EQ(parser.Parse("SET CHANNELS 1\nCUE 2\n  TEXT       Act one, scene 2\n  TEXT " + long_text + "\nENDDATA"), 0);
  ExpectedBytes text;
  text.Head(0xF0, 0x0020, 1, 135).Add({0x00, 0x00, 0x0B, 0x00}).Text("Act one, scene 2").Zeros(131 - 16);
  text.Head(0xF0, 0x0020, 1, 135).Add({0x00, 0x00, 0x0B, 0x00}).Text(std::string(130, 'a')).Zeros(1);
  EXPECT_EQ(parser.file(WorkFile::kText), text.bytes());
  const auto cues = SplitRecords(parser.file(WorkFile::kCue));
  ASSERT_EQ(cues.size(), 1u);
  EXPECT_EQ(U16At(cues[0], 49), 0x0002);
  EXPECT_EQ(parser.model().cue_file_record_count, 3u);
}

class R8ImportSpotDataTest : public ::testing::Test {
 protected:
  // Nine small spots of type 0, found by the definition no line has filled.
  std::int16_t Parse(const std::string& cue_lines) {
    return parser_.Parse("SET CHANNELS 1\nSET $SPOTS 9\nSET $SPOTS_S 9\nCUE 1\n" + cue_lines + "ENDDATA");
  }
  std::uint16_t CueFlags() { return U16At(SplitRecords(parser_.file(WorkFile::kCue)).at(0), 49); }

  R8TextParser parser_;
};

TEST_F(R8ImportSpotDataTest, SparseWhenAtMostAThirdOfTheSpotsAreSet) {
  ASSERT_EQ(Parse("$$SPOT 1 GOB 3\n$$SPOT 4 GOB 5\n$$SPOT 9 GOB 7\n"), 0);
  ExpectedBytes gobos;
  gobos.Head(0xA9, 0x0010, 1, 11).Word({3}).Word({0}).Add({3}).Word({3}).Add({5}).Word({8}).Add({7});
  EXPECT_EQ(parser_.file(WorkFile::kGoboPalettes), gobos.bytes());
  EXPECT_EQ(CueFlags(), 0x0040);
  EXPECT_TRUE(parser_.file(WorkFile::kPositionPalettes).empty());
}

TEST_F(R8ImportSpotDataTest, DenseWhenMoreThanAThirdAreSet) {
  ASSERT_EQ(Parse("$$SPOT 1 GOB 3\n$$SPOT 4 GOB 5\n$$SPOT 5 GOB 1\n$$SPOT 9 GOB 7\n"), 0);
  ExpectedBytes gobos;
  gobos.Head(0xA9, 0x0010, 1, 11).Word({4}).Add({3, 0, 0, 5, 1, 0, 0, 0, 7});
  EXPECT_EQ(parser_.file(WorkFile::kGoboPalettes), gobos.bytes());
}

TEST_F(R8ImportSpotDataTest, EachKindGoesToItsOwnWorkFile) {
  ASSERT_EQ(Parse("$$SPOT 1 POS 3\n$$SPOT 2 POS 0 COL 2\n"), 0);
  ExpectedBytes positions;
  positions.Head(0xA8, 0x0010, 1, 5).Word({1}).Word({0}).Add({3});
  EXPECT_EQ(parser_.file(WorkFile::kPositionPalettes), positions.bytes());
  ExpectedBytes colours;
  colours.Head(0xAA, 0x0010, 1, 5).Word({1}).Word({1}).Add({2});
  EXPECT_EQ(parser_.file(WorkFile::kColourPalettes), colours.bytes());
  EXPECT_EQ(CueFlags(), 0x0020 | 0x0080);
  EXPECT_EQ(parser_.model().cue_file_record_count, 3u);
}

TEST_F(R8ImportSpotDataTest, PaletteZeroWritesNoRecord) {
  ASSERT_EQ(Parse("$$SPOT 1 POS 0\n"), 0);
  EXPECT_TRUE(parser_.file(WorkFile::kPositionPalettes).empty());
  EXPECT_EQ(CueFlags(), 0);
}

TEST(R8ImportLibraryRecordTest, LibraryRecordsKeepNoTextAndMayHaveParts) {
  R8TextParser parser;
  ASSERT_EQ(parser.Parse("SET CHANNELS 2\n$LIB_G 3.5\nTEXT Gobo wheel\nPART 1\n$LIB_C 1\n$LIB_P 2\nENDDATA"), 0);
  const auto gobos = SplitRecords(parser.file(WorkFile::kGoboLibrary));
  ASSERT_EQ(gobos.size(), 1u);
  EXPECT_EQ(gobos[0][0], 0xF9);
  EXPECT_EQ(U16At(gobos[0], 1), 0x0035);
  EXPECT_EQ(U16At(gobos[0], 49), 0x0004);
  const auto parts = SplitRecords(parser.file(WorkFile::kPart));
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0][0], 0x30);
  EXPECT_EQ(U16At(parts[0], 1), 0x0035);
  EXPECT_TRUE(parser.file(WorkFile::kText).empty());
  EXPECT_EQ(SplitRecords(parser.file(WorkFile::kColourLibrary)).size(), 1u);
  EXPECT_EQ(SplitRecords(parser.file(WorkFile::kPositionLibrary)).size(), 1u);
  EXPECT_EQ(parser.model().library_record_count, 3u);
  EXPECT_EQ(parser.model().cue_file_record_count, 1u);
}

TEST(R8ImportLibraryRecordTest, LibraryRecordsStoreNoPresenceBytes) {
  R8TextParser parser;
  ASSERT_EQ(parser.Parse("SET CHANNELS 1\nSET $SPOTS 1\nSET $SPOTS_S 1\n$DEVICEDEF 000 01<07\n"
                         "$LIB_P 1\n$$SPOT 1 7 100\nENDDATA"),
            0);
  // One spot: every threshold is 0, so every section is dense but section 0.
  const auto records = SplitRecords(parser.file(WorkFile::kPositionLibrary));
  ASSERT_EQ(records.size(), 1u);
  const Bytes& record = records[0];
  EXPECT_EQ(U16At(record, 55), 0);      // section 0: nothing stored
  EXPECT_EQ(U16At(record, 55 + 4), 1);  // section 1: one byte
  EXPECT_EQ(record[151], 255);          // its value comes first
}

}  // namespace
}  // namespace ustconv::r8

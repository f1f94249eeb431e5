/*
 * Feeds short show texts to the import parser and checks what comes out in its model, its open
 * record and the bytes of its work files. A record line opens a record, the content lines after it
 * fill that record, and a later record line, $QLIST, ENDDATA or Finish writes it out. Tests that
 * read parser.record() therefore stop before that point, while tests on file bytes go past it.
 * Parse carries on from where the last call stopped, so a test can hand over its text in pieces,
 * as the spot tests do after their shared setup. Header lines matter by their position too, since
 * they can drop an open record and their counts are fixed once a record is written.
 */
#include "quill/quill_import_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "quill/quill_import_test_support.h"

namespace ustconv::quill {
namespace {

using testing::ImportParser;
using testing::RecordsIn;

// Lookup is exact: "cue" and "CUES" both give kNone. Keywords in other cases must be folded before
// they get here, as the next test shows they are. LINK and $$LOOP also give kNone, which is why
// their fields stay 0 in TimesAndDelays.
TEST(QuillKeywordClassTest, ClassifiesEveryKeywordExactly) {
  struct Case {
    const char* keyword;
    KeywordClass expected;
  };
  const Case cases[] = {
      {"MANUFACTUR", KeywordClass::kHeader},
      {"CONSOLE", KeywordClass::kHeader},
      {"SET", KeywordClass::kHeader},
      {"PATCH", KeywordClass::kHeader},
      {"$PATCHSCRL", KeywordClass::kHeader},
      {"$SCRL2CHAN", KeywordClass::kHeader},
      {"$PATCHSPOT", KeywordClass::kHeader},
      {"$PATCHXY", KeywordClass::kHeader},
      {"$DEVICEDEF", KeywordClass::kHeader},
      {"$INP2CHAN", KeywordClass::kHeader},
      {"$PLAYTEXT", KeywordClass::kHeader},
      {"$DISKVER", KeywordClass::kHeader},
      {"ENDDATA", KeywordClass::kHeader},
      {"CUE", KeywordClass::kRecord},
      {"$LIB_P", KeywordClass::kRecord},
      {"$LIB_C", KeywordClass::kRecord},
      {"$LIB_G", KeywordClass::kRecord},
      {"$QLIST", KeywordClass::kRecord},
      {"TEXT", KeywordClass::kContent},
      {"CHAN", KeywordClass::kContent},
      {"PART", KeywordClass::kContent},
      {"$$SPOT", KeywordClass::kContent},
      {"$$SCROLLER", KeywordClass::kContent},
      {"UP", KeywordClass::kContent},
      {"DOWN", KeywordClass::kContent},
      {"$$PTIME", KeywordClass::kContent},
      {"$$DELAY", KeywordClass::kContent},
      {"LINK", KeywordClass::kNone},
      {"$$LOOP", KeywordClass::kNone},
      {"", KeywordClass::kNone},
      {"CUES", KeywordClass::kNone},
      {"cue", KeywordClass::kNone},
      {"!", KeywordClass::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(KeywordClassOf(ShowTextKeywordOf(c.keyword)), c.expected) << c.keyword;
}

TEST(QuillImportParserTest, KeywordsAreReadInAnyCase) {
  ImportParser parser;
  parser.Parse("Manufacturer Someone\nset channels 100\ncue 1\nchan 5 50\n");
  EXPECT_EQ(parser.model().header.channels, 100);
  ASSERT_TRUE(parser.record().pending);
  EXPECT_EQ(parser.record().header.type, kCueRecord);
  // Cue 1 is stored as 0x0010, one hex digit up, and the later tests expect 0x20 and 0x30 for cues
  // 2 and 3 in the same way.
  EXPECT_EQ(parser.record().header.number, 0x0010);
  EXPECT_EQ(parser.record().channel_levels[4], 128);
}

TEST(QuillImportParserTest, ChannelLevelsArePercentagesOrRawBytes) {
  struct Case {
    const char* line;
    std::uint8_t level;
  };
  // A space or @ separates channel and level, and H marks a raw hex byte, so H80 and 50 percent
  // both give 128. 1 percent gives 1, where scaling by 255 / 100 would give 2 or 3, so a plain
  // multiplication cannot replace the conversion.
  const Case cases[] = {{"CHAN 5 50", 128}, {"CHAN 5@50", 128},  {"CHAN 5 H80", 128}, {"chan 5 h80", 128},
                        {"CHAN 5 1", 1},    {"CHAN 5 100", 255}, {"CHAN 5 90", 230},  {"CHAN 5 0", 0}};
  for (const Case& c : cases) {
    ImportParser parser;
    parser.Parse(std::string("CUE 1\n") + c.line);
    EXPECT_EQ(parser.record().channel_levels[4], c.level) << c.line;
  }
}

TEST(QuillImportParserTest, ScrollerLevelsFollowTheChannels) {
  ImportParser parser;
  parser.Parse("SET CHANNELS 24\nSET $SCROLLERS 4\nCUE 1\n$$SCROLLER 01@100 04@50 05@50 00@50\n");
  // Scroller n is stored at index channels + n - 1: with 24 channels, scroller 1 goes to 24 and
  // scroller 4 to 27.
  EXPECT_EQ(parser.record().channel_levels[24], 255);
  EXPECT_EQ(parser.record().channel_levels[27], 128);
  EXPECT_EQ(parser.record().channel_levels[28], 128);  // within the 1024 levels, outside the block
}

TEST(QuillImportParserTest, PatchReadsPageOneOnly) {
  ImportParser parser;
  // The long form is page, channel, dimmer, level, and the short form is channel<dimmer@level.
  // Dimmer 3 therefore fills word 2 with 0x1000 + 10. The page 2 line would have filled word 0,
  // and 8<6 has no level, so word 5 stays 0.
  parser.Parse("PATCH 2 1 1 100\nPATCH 1 10 3 100\nPATCH 1 7<5@100 8<6\n");
  EXPECT_EQ(parser.model().patch_words[0], 0);
  EXPECT_EQ(parser.model().patch_words[2], 0x1000 + 10);
  EXPECT_EQ(parser.model().patch_words[4], 0x1000 + 7);
  EXPECT_EQ(parser.model().patch_words[5], 0);  // incomplete triple
}

TEST(QuillImportParserTest, ScrollerPatchAndTables) {
  ImportParser parser;
  parser.Parse(
      "SET CHANNELS 48\nSET $SPOTS 4\nSET $SCROLLERS 2\n"
      "$PATCHSCRL     1  1<41@100 2<42@100 \n$SCRL2CHAN 1<21 2<22\n$INP2CHAN 3<7\n$PATCHXY 1<1 2<3\n");
  const ImportModel& model = parser.model();
  // Scroller 1 on dimmer 41 gives word 40 the value 0x9000 + 49, numbered on after the 48
  // channels. The tables in this test are zero-based, so dimmer, scroller, input and spot numbers
  // all lose one as indexes.
  EXPECT_EQ(model.patch_words[40], 0x9000 + 48 + 1);
  EXPECT_EQ(model.patch_words[41], 0x9000 + 48 + 2);
  // The reverse table holds an offset: 22 per spot, then the channels, then the scroller from 0,
  // here 88 + 48 + 0 = 136. The 22 differs from the 20 slots per spot that the part data uses.
  EXPECT_EQ(model.scroller_patch[0], 4 * 22 + 48 + 0);
  EXPECT_EQ(model.scroller_patch[1], 4 * 22 + 48 + 1);
  EXPECT_EQ(model.scroller_to_channel[0], 20);
  EXPECT_EQ(model.scroller_to_channel[1], 21);
  EXPECT_EQ(model.input_to_channel[2], 6);
  EXPECT_EQ(model.input_to_channel[3], 3);  // identity unless given
  EXPECT_EQ(model.xy_settings[0], 0);
  EXPECT_EQ(model.xy_settings[1], 2);
}

TEST(QuillImportParserTest, HeaderSettings) {
  ImportParser parser;
  parser.Parse(
      "SET CHANNELS 300\nSET DIMMERS 400\nSET $SPOTS 24\nSET $SPOTS_L 20\nSET $SCROLLERS 12\n"
      "SET $FRAMES 20\nSET $INPUT 9\nSET PATCH 3\n$DISKVER 60\n$PLAYTEXT\t The Tempest\n");
  const QuillFileHeader& header = parser.model().header;
  EXPECT_EQ(header.channels, 300);
  EXPECT_EQ(header.dimmers, 400);
  // $SPOTS_L sets the spots in use and leaves the declared number from $SPOTS alone. Without it
  // both follow $SPOTS, as the limits test shows.
  EXPECT_EQ(header.spots, 20);
  EXPECT_EQ(header.declared_spots, 24);
  EXPECT_EQ(header.scrollers, 12);
  EXPECT_EQ(header.frames_per_scroller, 20);
  EXPECT_EQ(header.inputs, 9);
  EXPECT_EQ(header.disk_version, 60);
  EXPECT_EQ(parser.model().play_text, "The Tempest");
}

// Counts too large are cut to their limit, not refused. Channels and scrollers share 1024 places,
// and whichever is set later gives way: after 1000 channels only 24 scrollers fit, and after 255
// scrollers only 769 channels.
TEST(QuillImportParserTest, HeaderCountsAreLimitedToTheLayout) {
  ImportParser parser;
  parser.Parse(
      "SET CHANNELS 1000\nSET $SCROLLERS 100\nSET DIMMERS 5000\nSET $SPOTS 300\nSET $FRAMES 99\n"
      "SET $INPUT 2000\n");
  const QuillFileHeader& header = parser.model().header;
  EXPECT_EQ(header.channels, 1000);
  EXPECT_EQ(header.scrollers, 24);  // channels plus scrollers at most 1024
  EXPECT_EQ(header.dimmers, 1024);
  EXPECT_EQ(header.spots, 192);
  EXPECT_EQ(header.declared_spots, 192);
  EXPECT_EQ(header.frames_per_scroller, 68);
  EXPECT_EQ(header.inputs, 1024);

  ImportParser scrollers_first;
  scrollers_first.Parse("SET $SCROLLERS 400\nSET CHANNELS 2000\n");
  EXPECT_EQ(scrollers_first.model().header.scrollers, 255);
  EXPECT_EQ(scrollers_first.model().header.channels, 1024 - 255);

  // Counts beyond 16 bits are beyond the limits too, never wrapped; a word
  // is no count, and the count stays as it was.
  ImportParser wide;
  // 65537 is 2^16 + 1 and 4294967297 is 2^32 + 1, so cutting them to 16 or 32 bits would leave 1,
  // a believable count. Going through a narrow type before the limit is applied would break this.
  wide.Parse("SET DIMMERS 65537\nSET CHANNELS 4294967297\nSET $SPOTS 65537\nSET $FRAMES 65537\nSET $INPUT ten\n");
  const QuillFileHeader& wide_header = wide.model().header;
  EXPECT_EQ(wide_header.dimmers, 1024);
  EXPECT_EQ(wide_header.channels, 1024);
  EXPECT_EQ(wide_header.spots, 192);
  EXPECT_EQ(wide_header.frames_per_scroller, 68);
  EXPECT_EQ(wide_header.inputs, 0);
  EXPECT_EQ(wide.model().account.beyond_limits().size(), 4u);
  ASSERT_EQ(wide.model().account.values().size(), 1u);
  EXPECT_EQ(wide.model().account.values()[0].field, "SET $INPUT");
}

// Each value read by its field's form: a word, or a number beyond a field
// that cannot hold it at its limit, is left out and named with its field
// and token, and the field keeps what it had.
TEST(QuillImportParserTest, EachFieldNamesWhatItCannotRead) {
  // Gives two spots, a definition of device type 1 and spot 1 patched to that type. The $$SPOT
  // cases need all of it, because without the spot tables such a line sets nothing, as
  // SpotLinesNeedTheSpotTables shows.
  const std::string setup = "SET CHANNELS 8\nSET $SPOTS 2\n$DEVICEDEF 1 01<01\n$PATCHSPOT 1=1<1/1\n";
  const std::pair<const char*, std::pair<const char*, const char*>> cases[] = {
      {"PATCH one 1<1@100", {"PATCH page", "one"}},
      {"PATCH 1 1<x@100", {"PATCH dimmer", "x"}},
      {"$PATCHSCRL 1 70000<2@100", {"$PATCHSCRL scroller", "70000"}},
      {"$PATCHXY x<1", {"$PATCHXY spot", "x"}},
      {"$PATCHSPOT 1=x<1/1", {"$PATCHSPOT value", "x"}},
      {"$DEVICEDEF 300 01<01", {"$DEVICEDEF type", "300"}},
      {"$DEVICEDEF 1 01<one", {"$DEVICEDEF attribute", "one"}},
      {"$INP2CHAN 1<x", {"$INP2CHAN channel", "x"}},
      {"$SCRL2CHAN y<1", {"$SCRL2CHAN scroller", "y"}},
      {"$DISKVER 300", {"$DISKVER", "300"}},
      {"SET DIMMERS many", {"SET DIMMERS", "many"}},
      {"$QLIST 256", {"$QLIST", "256"}},
      {"CUE 1\n$$SPOT 01 POS<256", {"$$SPOT palette", "256"}},
      {"CUE 1\n$$SPOT one 01@50", {"$$SPOT spot", "one"}},
      {"CUE 1\n$$SPOT 01 01@half", {"$$SPOT level", "half"}},
      {"CUE 1\n$$SPOT 01 x@50", {"$$SPOT attribute", "x"}},
      {"CUE 1\n$$DELAY soon", {"$$DELAY", "soon"}},
      {"CUE 1\nPART 1\n$$PTIME 1.25", {"$$PTIME time", "1.25"}},
      {"CUE 1\nPART 33", {"PART", "33"}},
      {"CUE 1\nDOWN 2:", {"DOWN time", "2:"}},
      {"CUE 1\n$$SCROLLER 1@FULL", {"$$SCROLLER level", "FULL"}},
  };
  for (const auto& [line, named] : cases) {
    ImportParser parser;
    parser.Parse(setup + line + "\n");
    const auto& values = parser.model().account.values();
    // Exactly one entry also proves that the setup lines are read without complaint, and it makes
    // values[0] below valid to read.
    ASSERT_EQ(values.size(), 1u) << line;
    EXPECT_EQ(values[0].field, named.first) << line;
    EXPECT_EQ(values[0].token, named.second) << line;
  }
  ImportParser kept;
  // Each good value is followed by one that cannot be read. The four entries are $DISKVER x,
  // $$DELAY -1 and the time and delay of UP x , y, which are reported separately.
  kept.Parse(setup + "$DISKVER 60\n$DISKVER x\nCUE 1\n$$DELAY 2\n$$DELAY -1\nUP 3 , 1\nUP x , y\n");
  EXPECT_EQ(kept.model().header.disk_version, 60);
  EXPECT_EQ(kept.record().body.cue_delay, 0x0020);
  EXPECT_EQ(kept.record().body.up_time, 0x0030);
  EXPECT_EQ(kept.record().body.up_delay, 0x0010);
  EXPECT_EQ(kept.model().account.values().size(), 4u);
}

TEST(QuillImportParserTest, PlayTextKeepsFortyCharacters) {
  ImportParser parser;
  // The tab and space before the text are dropped first and do not use up any of the forty
  // characters.
  parser.Parse("$PLAYTEXT\t " + std::string(50, 'x') + "\n");
  EXPECT_EQ(parser.model().play_text, std::string(40, 'x'));
}

// Entries are judged singly, so a good one after bad ones on the same line still counts. The bad
// numbers include 0, which would go below the first index once one is subtracted, and values just
// past a table, such as 1025 for 1024 dimmers and 193 for 192 spots.
TEST(QuillImportParserTest, EntriesBeyondTheTablesAreIgnoredOneByOne) {
  ImportParser parser;
  parser.Parse(
      "SET $SPOTS 4\nPATCH 1 1<2000@100 3<1025@100 4<0@100 5<6@100\n"
      "$PATCHSCRL 1 0<1@100 2000<2@100 1<3@100\n"
      "$SCRL2CHAN 0<5 1025<5 2<9\n$INP2CHAN 65535<1 1<2\n$PATCHXY 0<1 193<1 4<8\n"
      "$PATCHSPOT 5=1<1/1 0=1<1/1 2=7<1/1\nCUE 1\nCHAN 0@50 1025@50 65535@50 3@50\n");
  const ImportModel& model = parser.model();
  int patched = 0;
  for (std::uint16_t word : model.patch_words) patched += word != 0;
  // The two words are dimmer 6, on channel 5, and dimmer 3, on scroller 1. Counting them shows
  // that none of the skipped entries wrote somewhere else.
  EXPECT_EQ(patched, 2);
  EXPECT_EQ(model.patch_words[5], 0x1000 + 5);
  EXPECT_EQ(model.patch_words[2], 0x9000 + 512 + 1);
  EXPECT_EQ(model.scroller_patch[0], 4 * 22 + 512);
  EXPECT_EQ(model.scroller_to_channel[0], 0);
  EXPECT_EQ(model.scroller_to_channel[1], 8);
  EXPECT_EQ(model.input_to_channel[0], 1);
  EXPECT_EQ(model.xy_settings[3], 7);
  EXPECT_EQ(model.spot_device_info[1][0], 7);
  EXPECT_EQ(parser.record().channel_levels[2], 128);
  int set = 0;
  for (std::uint8_t level : parser.record().channel_levels) set += level != 0;
  EXPECT_EQ(set, 1);
}

TEST(QuillImportParserTest, TimesAndDelays) {
  ImportParser parser;
  parser.Parse("CUE 1\n");
  EXPECT_EQ(parser.record().body.up_time, 0x0040);  // a cue without UP keeps 4.0 s
  parser.Parse("UP 2.5\nDOWN 1:30.0 , 1.5\n$$DELAY 0.5\nLINK 3\n$$LOOP 2 , H5\n");
  const CueBody& body = parser.record().body;
  EXPECT_EQ(body.up_time, 0x0025);
  EXPECT_EQ(body.up_delay, 0);
  // Times are decimal digits held in hex digits, with tenths in the lowest: 2.5 is 0x0025, and
  // 1:30.0 is 90.0 seconds, so 0x0900.
  EXPECT_EQ(body.down_time, 0x0900);
  EXPECT_EQ(body.down_delay, 0x0015);
  EXPECT_EQ(body.cue_delay, 0x0005);
  EXPECT_EQ(body.link_cue, 0);
  EXPECT_EQ(body.loop_cue, 0);
  EXPECT_EQ(body.loop_count, 0);
}

TEST(QuillImportParserTest, CueListIsDecimal) {
  // "10" must give list 10, not 16. A number is read as hex only where an H stands before it, as
  // in COL<H10.
  for (auto [text, list] : {std::pair{"01", 1}, std::pair{"10", 10}, std::pair{"255", 255}}) {
    ImportParser parser;
    parser.Parse(std::string("$QLIST\t") + text + "\nCUE 1\n");
    EXPECT_EQ(parser.record().header.cue_list, list) << text;
  }
  // A cue list one byte cannot number is not merged into another: its cues
  // are left out up to the next $QLIST.
  ImportParser beyond;
  beyond.Parse("$QLIST 256\nCUE 1\nCHAN 1@50\n$QLIST 2\nCUE 2\n");
  EXPECT_EQ(beyond.record().header.cue_list, 2);
  // Counts the cue that was left out: cue 1 under list 256. Its CHAN line had no record to go to.
  EXPECT_EQ(beyond.model().account.cues(), 1u);
  ASSERT_EQ(beyond.model().account.values().size(), 1u);
  EXPECT_EQ(beyond.model().account.values()[0].token, "256");
  ImportParser parser;
  parser.Parse("CUE 1\n");
  EXPECT_EQ(parser.record().header.cue_list, 1);
}

TEST(QuillImportParserTest, TextBecomesTheCueTextOrTheLabel) {
  ImportParser parser;
  parser.Parse("CUE 1\nTEXT    Storm, with lightning  \n$LIB_C 2\nText   A very long colour name\n");
  // A library entry keeps its text as the label, cut here to 13 characters. A cue's text goes to
  // the text file instead.
  EXPECT_EQ(parser.record().body.LabelText(), "A very long c");
  // The cue's text record went out at once, with the flag on the cue.
  const std::vector<std::uint8_t>& text = parser.file(WorkFile::kText);
  ASSERT_EQ(text.size(), 16u + 103u);
  // The text starts 4 bytes into the body, after the 16-byte record header. Spaces before it are
  // dropped, but the two after it are kept, hence 23 characters.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data()) + 20, 23), "Storm, with lightning  ");
  const std::vector<std::uint8_t>& cue = parser.file(WorkFile::kCue);
  ASSERT_GE(cue.size(), 16u + 103u);
  // The $LIB_C line has already written the cue, so its bytes can be read here. The companion
  // flags sit at offset 33 of the body.
  EXPECT_EQ(testing::U16At(cue, 16 + 33), kHasCueText);
}

TEST(QuillImportParserTest, PartLinesBuildThePartRecord) {
  ImportParser parser;
  parser.Parse(
      "SET CHANNELS 48\nSET $SPOTS 4\nCUE 1\nCHAN 1 50\nPART 2\nCHAN 3 100\n$$PTIME 3.0 , 1.0\n"
      "PART 5\n$$PTIME 2.5\nPART 24\n$$PTIME 9.0\n");
  const OpenRecord& record = parser.record();
  ASSERT_TRUE(record.has_part_record);
  EXPECT_EQ(record.body.companion_flags, kHasPart);
  // Part n sets bit n - 1. Part 24 gets its bit although its $$PTIME is not stored.
  EXPECT_EQ(record.part_body.part_mask, (1u << 1) | (1u << 4) | (1u << 23));
  EXPECT_EQ(record.part_body.timing[2].time, 0x0030);
  EXPECT_EQ(record.part_body.timing[2].delay, 0x0010);
  EXPECT_EQ(record.part_body.timing[5].time, 0x0025);
  EXPECT_EQ(record.part_body.timing[5].delay, 0);
  EXPECT_EQ(record.part_body.timing[1].time, 0x0040);
  EXPECT_EQ(record.current_part, 24);  // stored; no timing entry for it
  EXPECT_EQ(record.part_data[4 * 20 + 0], 0);
  // Part bytes for channels follow those for the spots: 4 spots times 20 slots, then the channel
  // from 0. Channel 3 came after PART 2 and holds 2, while channel 1 came before any PART line and
  // holds 0.
  EXPECT_EQ(record.part_data[4 * 20 + 2], 2);
}

class SpotValueTest : public ::testing::Test {
 protected:
  // A pair in $DEVICEDEF is slot<attribute, so 09<11 sends attribute 11 of type 16 to slot 9. Spot
  // 1 has type 16, spot 2 type 32, spot 3 a type without a definition, and spot 4 is not patched.
  // Cue 1 stays open, so the $$SPOT lines of each test go into it.
  void SetUp() override {
    parser_.Parse(
        "SET $SPOTS 4\n"
        "$DEVICEDEF\t 16  01<01 02<02 09<11 18<09 19<10\n"
        "$DEVICEDEF\t 16  03<03\n"
        "$DEVICEDEF\t 32  05<01\n"
        "$PATCHSPOT\t1=16<101/1 2=32<121/1 3=9<1/1\n"
        "CUE 1\n");
  }
  const OpenRecord& record() { return parser_.record(); }
  // Both arguments count from 0. The values lie spot by spot, unlike the part data, which lies
  // slot by slot.
  std::uint8_t EightBit(std::size_t spot, std::size_t slot) { return record().eight_bit[spot * kEightBitSlots + slot]; }
  ImportParser parser_;
};

TEST_F(SpotValueTest, AttributesGoToTheirDeviceSlots) {
  parser_.Parse("$$SPOT 01  01@100 02@50 03@10 11@H7F 09@50 10@H2\n$$SPOT 02  01@100\n");
  EXPECT_EQ(EightBit(0, 1), 255);
  EXPECT_EQ(EightBit(0, 2), 128);
  EXPECT_EQ(EightBit(0, 3), 26);  // the second line of type 16 went into the same definition
  EXPECT_EQ(EightBit(0, 9), 0x7F);
  // Attributes 9 and 10 map to slots 18 and 19, the two 16-bit ones. Their value is the 8-bit
  // level times 128: 50 percent gives 128 * 128 = 16384, and H2 gives 256.
  EXPECT_EQ(record().sixteen_bit[0], 128 * 128);
  EXPECT_EQ(record().sixteen_bit[1], 2 * 128);
  EXPECT_EQ(EightBit(1, 5), 255);  // type 32: attribute 1 is slot 5
}

TEST_F(SpotValueTest, ReferencesAndParts) {
  parser_.Parse("$$SPOT 01  POS<03  GOB<02  COL<H10 XYZ<4\nPART 3\n$$SPOT 02  01@100\n");
  EXPECT_EQ(record().references[kPosition][0], 3);
  EXPECT_EQ(record().references[kGobo][0], 2);
  EXPECT_EQ(record().references[kColour][0], 16);
  // Part bytes run slot by slot across the spots: slot 5 times 4 spots plus spot index 1 is byte
  // 21. Attribute 1 of spot 2 is slot 5 because of its type 32. The unknown palette name XYZ on
  // the line before did no harm.
  EXPECT_EQ(record().part_data[5 * 4 + 1], 3);
}

TEST_F(SpotValueTest, SpotsWithoutADefinitionOrOutsideTheTablesAreIgnored) {
  parser_.Parse("$$SPOT 03  01@100\n$$SPOT 05  01@100\n$$SPOT 00  01@100\n$$SPOT 01  40@100 01@100\n");
  for (std::size_t spot = 1; spot < 4; ++spot) {
    for (std::size_t slot = 0; slot < kEightBitSlots; ++slot) EXPECT_EQ(EightBit(spot, slot), 0);
  }
  EXPECT_EQ(EightBit(0, 1), 255);  // the attribute beyond the definition is skipped, not the line
}

TEST_F(SpotValueTest, UndefinedAttributesLandInSlotZero) {
  // Spot 4 has device type 0, which the first unused (all 0) definition matches.
  parser_.Parse("$$SPOT 04  07@50\n$$SPOT 01  07@50\n");
  EXPECT_EQ(EightBit(3, 0), 128);
  // A definition is indexed by attribute and holds the slot, so attribute 7, which type 16 does
  // not list, reads slot 0. Attribute 40 in the test above lies beyond the definition and is
  // skipped instead.
  EXPECT_EQ(EightBit(0, 0), 128);
}

TEST(QuillImportParserTest, SpotLinesNeedTheSpotTables) {
  ImportParser parser;
  // Type 0 is defined and patched here, so the missing SET $SPOTS is what keeps the level from
  // being stored.
  parser.Parse("$DEVICEDEF 0 01<01\n$PATCHSPOT 1=0<1/1\nCUE 1\n$$SPOT 01 01@100\n");
  EXPECT_EQ(parser.record().eight_bit[1], 0);
  EXPECT_FALSE(parser.model().device_tables);
}

TEST(QuillImportParserTest, SeventeenDeviceTypesDoNotFit) {
  ImportParser parser;
  std::string text = "SET $SPOTS 1\n";
  for (int type = 1; type <= 17; ++type) text += "$DEVICEDEF " + std::to_string(type) + " 02<01\n";
  // The first 16 types fill the table, and type 18 then tries attributes 33 and 34 with no
  // definition open. Nothing of this may reach the last definition, which must still be type 16
  // with attribute 1 on slot 2.
  text += "$DEVICEDEF 18 33<33 02<34\n";
  parser.Parse(text);
  EXPECT_EQ(parser.model().devices[15][0], 16);
  EXPECT_EQ(parser.model().devices[15][1], 2);
  EXPECT_EQ(parser.model().current_device, kDeviceDefinitions);
}

// Records: when the open record is written, dropped, or never opened.

TEST(QuillImportParserTest, EachRecordLineWritesThePreviousRecord) {
  ImportParser parser;
  parser.Parse("CUE 1\nCUE 2\n$LIB_P 1\n$LIB_G 2\n$LIB_C 3\nCUE 3\nENDDATA\n");
  EXPECT_EQ(RecordsIn(parser.file(WorkFile::kCue)),
            (std::vector<std::pair<std::uint8_t, std::uint16_t>>{{0, 0x10}, {0, 0x20}, {0, 0x30}}));
  EXPECT_EQ(parser.file(WorkFile::kGoboLibrary)[0], kGoboLibraryRecord);
  EXPECT_EQ(parser.file(WorkFile::kColourLibrary)[0], kColourLibraryRecord);
  EXPECT_EQ(parser.file(WorkFile::kPositionLibrary)[0], kPositionLibraryRecord);
  // Cues share one file and one count. The three library types go to separate files but are
  // counted together.
  EXPECT_EQ(parser.model().cue_file_records, 3);
  EXPECT_EQ(parser.model().library_entries, 3);
}

TEST(QuillImportParserTest, QlistWritesTheOpenRecordOnce) {
  ImportParser parser;
  // $QLIST 02 writes cue 1 and closes it, so the CHAN line finds no open record and CUE 2 has
  // nothing to write again. ENDDATA likewise finds cue 2 already written by $QLIST 03.
  parser.Parse("$QLIST 01\nCUE 1\n$QLIST 02\nCHAN 1 100\nCUE 2\n$QLIST 03\nENDDATA\n");
  const std::vector<std::uint8_t>& cues = parser.file(WorkFile::kCue);
  ASSERT_EQ(RecordsIn(cues).size(), 2u);
  EXPECT_EQ(cues[15], 1);
  // The length at offset 4 leaves out the 16-byte header, so the next record starts at 16 plus
  // that length. The cue list is the last byte of the header.
  const std::size_t second = 16 + testing::U16At(cues, 4);
  EXPECT_EQ(cues[second + 15], 2);
  EXPECT_EQ(testing::U16At(cues, second + 16 + 37), 0);  // the CHAN line came after cue 1 was written
  EXPECT_EQ(parser.model().cue_file_records, 2);
}

TEST(QuillImportParserTest, HeaderLineBetweenRecordsDropsTheOpenRecord) {
  ImportParser parser;
  // Cue 1 is dropped because another record line follows the header line. Had ENDDATA come next,
  // it would have been written, as the next test shows.
  parser.Parse("CUE 1\nSET CHANNELS 100\nCUE 2\nCHAN 1 50\nENDDATA\n");
  EXPECT_EQ(RecordsIn(parser.file(WorkFile::kCue)), (std::vector<std::pair<std::uint8_t, std::uint16_t>>{{0, 0x20}}));
  EXPECT_EQ(parser.model().cue_file_records, 1);
}

// ENDDATA (or the end of the text) after a header line still writes the
// record opened before it, as it stood at that line: the content lines after
// the header line are not read into it.
TEST(QuillImportParserTest, EnddataAfterAHeaderLineWritesTheOpenRecord) {
  for (const char* end : {"ENDDATA\n", ""}) {
    ImportParser parser;
    parser.Parse(std::string("CUE 1\nCHAN 1 50\n$PLAYTEXT Act 2\nCHAN 2 50\n") + end);
    // After ENDDATA this must not write the record a second time. For the text that simply ends,
    // this call is what writes it.
    parser.Finish();
    // MERIDIAN (5 extension entries), 512 channels: one sparse triple.
    std::vector<std::uint8_t> expected = {0x00, 0x10, 0x00, 0xE5, 103 + 3 + 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA8, 0x01};
    std::vector<std::uint8_t> body(103, 0);
    body[0] = 3;      // data size
    body[18] = 0x40;  // up time 4.0 s
    body[37] = 3;     // block size
    // Sixteen descriptors of 4 bytes from offset 39 end at 103, exactly the end of the body.
    for (std::size_t d = 0; d < 16; ++d) body[39 + 4 * d] = 0x40;
    expected.insert(expected.end(), body.begin(), body.end());
    // The triple is the level and then the channel index, low byte first. Channel 2 is absent
    // because its line came after the header line.
    expected.insert(expected.end(), {128, 0, 0});
    // The five extension entries: slots 16 and 17, the two 16-bit slots, then the channels with a
    // count of 1 for the single set level.
    expected.insert(expected.end(), {0x40, 0, 0, 0, 0x40, 0, 0, 0, 0x10, 0, 0, 0, 0x10, 0, 0, 0, 0x04, 1, 0, 0});
    EXPECT_EQ(parser.file(WorkFile::kCue), expected) << end;
    EXPECT_EQ(parser.model().cue_file_records, 1) << end;
  }
}

// The records are laid out for the channels, scrollers and spots of the
// header, which all four files share: once a record is written they no
// longer change, and an open record laid out for other spots is dropped.
TEST(QuillImportParserTest, CountsOfWrittenRecordsStay) {
  ImportParser parser;
  // CUE 2 writes cue 1, and that fixes 24 channels, 2 scrollers and 4 spots. SET DIMMERS still
  // takes effect afterwards, since the record layout does not depend on it.
  parser.Parse(
      "SET CHANNELS 24\nSET $SCROLLERS 2\nSET $SPOTS 4\nCUE 1\nCUE 2\nSET CHANNELS 1000\nSET $SCROLLERS 8\n"
      "SET $SPOTS 20\nSET $SPOTS_L 30\nSET DIMMERS 48\nCUE 3\nENDDATA\n");
  const QuillFileHeader& header = parser.model().header;
  EXPECT_EQ(header.channels, 24);
  EXPECT_EQ(header.scrollers, 2);
  EXPECT_EQ(header.spots, 4);
  EXPECT_EQ(header.declared_spots, 4);
  EXPECT_EQ(header.dimmers, 48);
  EXPECT_EQ(parser.model().record_spots, 4u);
  // Cue 2 was dropped by the header lines after it.
  EXPECT_EQ(testing::RecordsIn(parser.file(WorkFile::kCue)),
            (std::vector<std::pair<std::uint8_t, std::uint16_t>>{{0, 0x10}, {0, 0x30}}));

  // Before any record is written the counts still follow the text.
  ImportParser dropped;
  // Cue 1 is dropped, not written, so nothing has fixed the counts yet and cue 2 is laid out for 6
  // spots.
  dropped.Parse("SET $SPOTS 4\nCUE 1\nSET $SPOTS 6\nCUE 2\nENDDATA\n");
  EXPECT_EQ(dropped.model().header.spots, 6);
  EXPECT_EQ(testing::RecordsIn(dropped.file(WorkFile::kCue)),
            (std::vector<std::pair<std::uint8_t, std::uint16_t>>{{0, 0x20}}));

  // ENDDATA and Finish would normally still write the open record after a header line. Here it was
  // laid out for 4 spots and the header now says another number, so writing it would leave a
  // record that does not match its file.
  for (const char* text :
       {"SET $SPOTS 4\nCUE 1\nSET $SPOTS 6\nENDDATA\n", "SET $SPOTS 4\n$LIB_C 1\nSET $SPOTS_L 2\n"}) {
    ImportParser spots_changed;
    spots_changed.Parse(text);
    spots_changed.Finish();
    EXPECT_EQ(spots_changed.model().cue_file_records + spots_changed.model().library_entries, 0) << text;
  }
  // A new channel count does not drop the open record, and neither does a $SPOTS line that repeats
  // the present number.
  ImportParser channels_changed;
  channels_changed.Parse("SET $SPOTS 4\nCUE 1\nCHAN 1 50\nSET CHANNELS 100\nSET $SPOTS 4\nENDDATA\n");
  EXPECT_EQ(channels_changed.model().cue_file_records, 1);
}

TEST(QuillImportParserTest, EnddataStopsReading) {
  ImportParser parser;
  parser.Parse("CUE 1\nENDDATA\nCUE 2\n");
  EXPECT_TRUE(parser.model().stop);
  parser.Finish();
  EXPECT_EQ(RecordsIn(parser.file(WorkFile::kCue)).size(), 1u);
}

TEST(QuillImportParserTest, TextWithoutEnddataKeepsItsLastRecord) {
  ImportParser parser;
  // CUE 2 writes cue 1, but cue 2 is written by Finish, because the end of a Parse call does not
  // close a record.
  parser.Parse("CUE 1\nCUE 2\nCHAN 1 50\n");
  parser.Finish();
  EXPECT_EQ(RecordsIn(parser.file(WorkFile::kCue)).size(), 2u);
  EXPECT_EQ(parser.model().cue_file_records, 2);
}

TEST(QuillImportParserTest, ContentBeforeAnyRecordIsIgnored) {
  ImportParser parser;
  // $QLIST sets a cue list but opens no record, so the content lines after it are ignored as well.
  parser.Parse("CHAN 1 50\nTEXT hello\nPART 1\n$QLIST 2\nCHAN 1 50\nTEXT x\nENDDATA\n");
  for (WorkFile file : {WorkFile::kCue, WorkFile::kText, WorkFile::kPart}) EXPECT_TRUE(parser.file(file).empty());
  EXPECT_EQ(parser.model().cue_file_records, 0);
}

// The extension table size of the records and the disk version of the headers.

TEST(QuillImportParserTest, ConsoleAndDiskVersionAgree) {
  struct Case {
    const char* text;
    std::uint8_t entries;
    std::uint8_t disk_version;
  };
  const Case cases[] = {
      {"CONSOLE\t QUILL\n$DISKVER\t 60\nCUE 1\n", 23, 60},
      {"CONSOLE\t MERIDIAN\n$DISKVER\t 13\nCUE 1\n", 5, 13},
      {"CONSOLE\t MERIDIAN\nCUE 1\n", 5, 13},
      {"CONSOLE\t QUILL\nCUE 1\n", 23, 51},                     // no $DISKVER: a QUILL one
      {"CONSOLE\t MERIDIAN\n$DISKVER 60\nCUE 1\n", 5, 13},      // contradictory: the records decide
      {"CUE 1\nCONSOLE\t QUILL\n$DISKVER 60\nCUE 2\n", 5, 13},  // the first record fixed 5 entries
      {"CUE 1\n", 5, 13},
      {"CONSOLE QUILL\n", 0, 51},
      {"$DISKVER 70\n", 0, 70},
  };
  for (const Case& c : cases) {
    ImportParser parser;
    parser.Parse(c.text);
    EXPECT_EQ(parser.model().extension_entries, c.entries) << c.text;
    EXPECT_EQ(ConsistentDiskVersion(parser.model()), c.disk_version) << c.text;
  }
}

TEST(QuillImportParserTest, OverlongLinesAndTokensDoNotBreakAnything) {
  ImportParser parser;
  std::string line = "CHAN";
  // An H without digits is not a level, so none of the 120 pairs may set channel 1.
  for (int i = 0; i < 120; ++i) line += " 1 H";
  parser.Parse("CUE 1\n" + line + "\nTEXT " + std::string(300, 'y') + "\n");
  EXPECT_EQ(parser.record().channel_levels[0], 0);
  const std::vector<std::uint8_t>& text = parser.file(WorkFile::kText);
  ASSERT_EQ(text.size(), 16u + 103u);
  // The body of 103 bytes has 4 bytes before the text, which leaves 99. A text that fills them has
  // no closing zero byte, so a reader must go by the field width.
  EXPECT_EQ(text.back(), 'y');  // 99 characters fill the field
}

TEST(QuillImportParserTest, ALongChannelLineSetsEveryChannel) {
  // 400 channels in the four-digit style of other consoles: 3 600 characters.
  std::string line = "CHAN";
  for (int channel = 1; channel <= 400; ++channel) {
    char pair[16];
    // The levels run from 1 to 100 percent and are never 0, so a channel that was missed cannot
    // pass. Neighbouring channels differ, which shows up a shift by one.
    std::snprintf(pair, sizeof pair, " %04d@%03d", channel, channel % 100 + 1);
    line += pair;
  }
  ImportParser parser;
  parser.Parse("SET CHANNELS 400\nCUE 1\n" + line + "\n");
  for (int channel = 1; channel <= 400; ++channel) {
    EXPECT_EQ(parser.record().channel_levels[channel - 1], PercentToLevel(channel % 100 + 1)) << channel;
  }
}

}  // namespace
}  // namespace ustconv::quill

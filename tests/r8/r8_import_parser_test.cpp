// The R8 import parser: keywords, header lines, section state, levels,
// parts and spot values, each checked against the model or the records it
// hands to the work files.
#include "r8/r8_import_parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "r8_import_test_support.h"

namespace ustconv::r8 {
namespace {

using testing::R8TextParser;
using testing::SplitRecords;
using testing::U16At;

// Feeds short show texts to the R8 import parser and checks the outcome in two places: the model
// it fills, and the records it appends to the cue and part work files. Each test gets a fresh
// fixture and so a fresh parser, but repeated Parse calls within a test go on from the state the
// earlier text left, open record included. Counts must come before the first cue, because they fix
// the layout by which levels are indexed, and a cue's record can be read from its work file only
// after a later record line, ENDDATA or Finish has closed it.
class R8ImportParserTest : public ::testing::Test {
 protected:
  // Returns the parser's status, 0 for success. A value that cannot be read or lies out of range
  // still gives 0, so tests of such input must look at the model as well.
  std::int16_t Parse(std::string_view text) { return parser_.Parse(text); }
  ImportModel& model() { return parser_.model(); }
  const testing::Bytes& file(WorkFile work_file) { return parser_.file(work_file); }
  std::vector<testing::Bytes> Records(WorkFile work_file) { return SplitRecords(file(work_file)); }

  R8TextParser parser_;
};

// The match is exact in length and case: CUES and cue are both no keyword. Lower-case show lines
// still work in the tests below, so the upper-casing has to happen before this lookup.
TEST(ClassifyR8KeywordTest, ComparesTheWholeUpperCaseToken) {
  const std::vector<std::pair<std::string_view, KeywordClass>> cases = {
      {"MANUFACTUR", KeywordClass::kHeader}, {"CONSOLE", KeywordClass::kHeader},
      {"$PATCHSCRL", KeywordClass::kHeader}, {"ENDDATA", KeywordClass::kHeader},
      {"$PATCHSPOT", KeywordClass::kHeader}, {"CUE", KeywordClass::kRecord},
      {"$LIB_G", KeywordClass::kRecord},     {"$QLIST", KeywordClass::kRecord},
      {"TEXT", KeywordClass::kContent},      {"$$SCROLLER", KeywordClass::kContent},
      {"$$SPOT", KeywordClass::kContent},    {"$DISKVER", KeywordClass::kNone},
      {"$INP2CHAN", KeywordClass::kNone},    {"", KeywordClass::kNone},
      {"CUES", KeywordClass::kNone},         {"cue", KeywordClass::kNone},
  };
  for (const auto& [token, expected] : cases) {
    EXPECT_EQ(KeywordClassOf(ShowTextKeywordOf(token)), expected) << token;
  }
}

// The default patch is one to one: dimmer n holds 0x1000 + n, up to entry 2100, although the
// header counts only 1024 dimmers. Later tests lean on this, since a rejected patch line shows up
// as the default word left in place. 0xFFFF marks a scroller without a channel.
TEST_F(R8ImportParserTest, StartsWithTheShowDefaults) {
  EXPECT_EQ(model().header.channels, 1024);
  EXPECT_EQ(model().header.dimmers, 1024);
  EXPECT_EQ(model().counts.channels, 1024);
  EXPECT_EQ(model().cue_list, 1);
  EXPECT_EQ(model().dimmer_patch.front(), 0x1001);
  EXPECT_EQ(model().dimmer_patch.back(), 0x1000 + 2100);
  EXPECT_EQ(model().scroller_channels.front(), 0xFFFF);
}

TEST_F(R8ImportParserTest, SetLinesFillTheHeaderAndTheLayoutCounts) {
  ASSERT_EQ(Parse("SET CHANNELS   48\nSET DIMMERS    96\nSET $SPOTS     22\nSET $SPOTS_S   10\n"
                  "set $spots_m 6\nSET $SPOTS_L   4\nSET $SPOTS_E   2\nSET $INPUT     7\n"
                  "SET $SCROLLERS 4\nSET $FRAMES    3\nSET PATCH 1"),
            0);
  const R8FileHeader& header = model().header;
  EXPECT_EQ(header.channels, 48);
  EXPECT_EQ(header.dimmers, 96);
  EXPECT_EQ(header.spots, 22);
  EXPECT_EQ(header.small_spots, 10);
  EXPECT_EQ(header.medium_spots, 6);
  EXPECT_EQ(header.large_spots, 4);
  EXPECT_EQ(header.extended_spots, 2);
  // SET $INPUT 7 is accepted, yet the header's input count stays at 0.
  EXPECT_EQ(header.inputs, 0);
  EXPECT_EQ(header.scrollers, 4);
  EXPECT_EQ(header.frames_per_scroller, 3);
  const R8Counts& counts = model().counts;
  EXPECT_EQ(counts.channels, 48);
  EXPECT_EQ(counts.scrollers, 4);
  EXPECT_EQ(counts.small_spots, 10);
  EXPECT_EQ(counts.medium_spots, 6);
  EXPECT_EQ(counts.large_spots, 4);
  EXPECT_EQ(counts.extended_spots, 2);
  // Both per-spot tables take their size from $SPOTS, here 22, which is also the sum of the four
  // kinds: 10 + 6 + 4 + 2.
  EXPECT_EQ(model().xy.size(), 22u);
  EXPECT_EQ(model().spot_device_types.size(), 22u);
}

// Each value read by its field's form: a word, or a number beyond a field
// that cannot hold it at its limit, is left out and named with its field
// and token, and the field keeps what it had.
TEST(R8ImportValueTest, EachFieldNamesWhatItCannotRead) {
  const std::string setup = "SET CHANNELS 8\nSET $SPOTS 1\nSET $SPOTS_L 1\n$DEVICEDEF 1 01<01\n$PATCHSPOT 1 1 1 1\n";
  // The limits follow the target field. Types and palettes are bytes, so 256 fails; LINK 1005.0
  // would need five BCD digits where the word holds four; $$PTIME 1.25 is finer than a tenth of a
  // second.
  const std::pair<const char*, std::pair<const char*, const char*>> cases[] = {
      {"PATCH one 1 1 100", {"PATCH page", "one"}},
      {"PATCH 1 1 x 100", {"PATCH dimmer", "x"}},
      {"$PATCHSCRLR 1 70000 2", {"$PATCHSCRL scroller", "70000"}},
      {"$PATCHXY x 1", {"$PATCHXY spot", "x"}},
      {"$PATCHSPOT 1 256 1 1", {"$PATCHSPOT type", "256"}},
      {"$DEVICEDEF 300 01<01", {"$DEVICEDEF type", "300"}},
      {"$DEVICEDEF 1 01<one", {"$DEVICEDEF parameter", "one"}},
      {"$SCRL2CHAN 1 x", {"$SCRL2CHAN channel", "x"}},
      {"SET $SPOTS_M many", {"SET $SPOTS_M", "many"}},
      {"$QLIST 256", {"$QLIST", "256"}},
      {"CUE 1\n$$SPOT 1 POS 256", {"$$SPOT palette", "256"}},
      {"CUE 1\n$$SPOT one 1 50", {"$$SPOT spot", "one"}},
      {"CUE 1\n$$SPOT 1 01 half", {"$$SPOT level", "half"}},
      {"CUE 1\nLINK 1005.0", {"LINK", "1005.0"}},
      {"CUE 1\nLINK next", {"LINK", "next"}},
      {"CUE 1\n$$LOOP 1 H100", {"$$LOOP count", "H100"}},
      {"CUE 1\n$$DELAY soon", {"$$DELAY", "soon"}},
      {"CUE 1\n$$PTIME 1.25", {"$$PTIME time", "1.25"}},
      {"CUE 1\nPART 33", {"PART", "33"}},
      {"CUE 1\n$$SCROLLER 1 FULL", {"$$SCROLLER level", "FULL"}},
  };
  for (const auto& [line, named] : cases) {
    R8TextParser parser;
    ASSERT_EQ(parser.Parse(setup + line + "\n"), 0) << line;
    const auto& values = parser.model().account.values();
    ASSERT_EQ(values.size(), 1u) << line;
    EXPECT_EQ(values[0].field, named.first) << line;
    EXPECT_EQ(values[0].token, named.second) << line;
    // Cases that open a cue first carry a line break, which moves the faulty line from 6 to 7; the
    // comparison adds that 1.
    EXPECT_EQ(values[0].line, 6u + (std::string_view(line).find('\n') != std::string_view::npos)) << line;
  }
  R8TextParser kept;
  // Good values first, then bad ones for the same fields. $$LOOP y z fails twice, for cue and for
  // count, so the three bad lines give four entries in the account, and the record must still hold
  // the earlier values.
  ASSERT_EQ(kept.Parse(setup + "CUE 1\nLINK 5\n$$LOOP 5 H3\n$$DELAY 2\nLINK x\n$$LOOP y z\n$$DELAY -1\n"), 0);
  EXPECT_EQ(kept.model().open_record.fixed.link_cue, 0x0050);
  EXPECT_EQ(kept.model().open_record.fixed.loop_cue, 0x0050);
  EXPECT_EQ(kept.model().open_record.fixed.loop_count, 3);
  EXPECT_EQ(kept.model().open_record.fixed.cue_delay, 0x0020);
  EXPECT_EQ(kept.model().account.values().size(), 4u);
}

// The pair is the two section numbers whose values are stored as 16-bit words. HALCYON sets 21 and
// 22 again after QUILL, while HALCYONR8 changes nothing: it shows 21 and 22 on a fresh parser but
// leaves 18 and 19 after QUILL.
TEST(R8ImportConsoleTest, QuillAndMeridianMoveTheWordSections) {
  const std::vector<std::pair<std::string_view, std::pair<int, int>>> cases = {
      {"CONSOLE QUILL", {18, 19}},
      {"console\tMeridian", {18, 19}},
      {"CONSOLE\tHALCYONR8", {21, 22}},
      {"CONSOLE QUILL\nCONSOLE HALCYON", {21, 22}},
      {"CONSOLE QUILL\nCONSOLE HALCYONR8", {18, 19}},
  };
  for (const auto& [text, sections] : cases) {
    R8TextParser parser;
    ASSERT_EQ(parser.Parse(text), 0);
    EXPECT_EQ(parser.model().first_word_section, sections.first) << text;
    EXPECT_EQ(parser.model().second_word_section, sections.second) << text;
  }
}

TEST(R8ImportPatchTest, PatchAndScrollerPatchLines) {
  struct Case {
    std::string_view text;
    std::vector<std::pair<int, std::uint16_t>> dimmers;  // dimmer number, patch word
  };
  // A patch word is a tag in the high bits plus a 12-bit number: channel 10 gives 0x100A.
  // Scrollers count on after the channels, so with 512 channels scroller 2 is number 514 under tag
  // 0x9000. With 4095 channels scroller 1 would be 4096, which no longer fits, and dimmer 5 keeps
  // its default 0x1005. Page 2 lines are skipped, and a dimmer beyond 2100 drops only its own
  // group: 7 2100 0 on the same line still applies.
  const std::vector<Case> cases = {
      {"PATCH 1 10 3 100", {{3, 0x100A}}},
      {"PATCH 1       0010<0003@100 0011<0004@050", {{3, 0x100A}, {4, 0x100B}}},
      {"PATCH 1 0000<0002@000", {{2, 0x1000}}},
      {"PATCH 2 1 1 100", {{1, 0x1001}}},
      {"PATCH 1 5 6", {{6, 0x1005}}},  // the level is not read
      {"PATCH 1 5", {{5, 0x1005}}},
      {"PATCH 1 4096 1 0", {{1, 0x1001}}},  // beyond the 12-bit patch value
      {"PATCH 1 1 2101 0 7 2100 0", {{2100, 0x1007}}},
      {"SET CHANNELS 512\n$PATCHSCRLR 1 2 7 0", {{7, 0x9000 + 514}}},
      {"SET CHANNELS 512\n$PATCHSCRLR 1  0001<0005 0002<0006", {{5, 0x9000 + 513}, {6, 0x9000 + 514}}},
      {"SET CHANNELS 512\n$patchscrlr 1 1 5 2 6", {{5, 0x9000 + 513}, {6, 0x9000 + 514}}},
      {"SET CHANNELS 512\n$PATCHSCRL 1 1 5 0 2 6 0", {{5, 0x9000 + 513}, {6, 0x9000 + 514}}},
      {"SET CHANNELS 512\n$PATCHSCRL 2 1 5 0", {{5, 0x1005}}},
      {"SET CHANNELS 4095\n$PATCHSCRLR 1 1 5", {{5, 0x1005}}},
  };
  for (const Case& c : cases) {
    R8TextParser parser;
    ASSERT_EQ(parser.Parse(c.text), 0);
    for (const auto& [dimmer, word] : c.dimmers) {
      // Dimmer numbers count from 1 and the table from 0, hence the minus one.
      EXPECT_EQ(parser.model().dimmer_patch[dimmer - 1], word) << c.text << " dimmer " << dimmer;
    }
  }
}

TEST_F(R8ImportParserTest, SpotPatchXyAndScrollerChannels) {
  ASSERT_EQ(Parse("$PATCHXY 001<05\n"  // before SET $SPOTS: no table yet
                  "SET $SPOTS 3\n"
                  "$PATCHXY       001<05 002<01 004<09\n"
                  "$PATCHSPOT    001=007<12/1 002=009<13/2 003=007\n"
                  "$SCRL2CHAN   0001<0010 0003<0000 2101<0001"),
            0);
  // Values are stored one lower than written: 001<05 becomes 4 and 002<01 becomes 0. Spot 4 lies
  // beyond the three spots and is dropped.
  EXPECT_EQ(model().xy, (std::vector<std::uint8_t>{4, 0, 0}));
  // Spot 3 gives only a type, without dimmer and line. An incomplete group is not stored, so its
  // type stays 0.
  EXPECT_EQ(model().spot_device_types, (std::vector<std::uint8_t>{7, 9, 0}));
  // Channel 10 is stored as 9, counting from 0. Channel 0 stands for no channel and leaves 0xFFFF,
  // as for scroller 2, which has no entry at all.
  EXPECT_EQ(model().scroller_channels[0], 9);
  EXPECT_EQ(model().scroller_channels[1], 0xFFFF);
  EXPECT_EQ(model().scroller_channels[2], 0xFFFF);
}

// The text keeps its case, colon and inner blanks because it is taken from the raw line, not from
// the upper-cased words. Separators directly after the keyword are dropped, and anything past 40
// characters is cut.
TEST_F(R8ImportParserTest, PlayTextIsTheRawLineAfterItsKeyword) {
  ASSERT_EQ(Parse("$playtext, Hamlet: Act 1"), 0);
  EXPECT_EQ(model().play_text, "Hamlet: Act 1");
  const std::string sixty(60, 'x');
  ASSERT_EQ(Parse("$PLAYTEXT   " + sixty), 0);
  EXPECT_EQ(model().play_text, std::string(40, 'x'));
  // Unlike TEXT, the first word is whatever stands before the first
  // separator: on an indented line it is empty, and the keyword stays.
  ASSERT_EQ(Parse("  $PLAYTEXT Hamlet"), 0);
  EXPECT_EQ(model().play_text, "$PLAYTEXT Hamlet");
}

// Entry 0 of the section map holds the device type, and both maps place number n at index n + 1:
// 01<05 puts 5 at section index 2 and 1 at parameter index 6. A second line for type 7 adds to the
// same definition instead of opening another. Section 34 and parameter 35 are out of range, so
// neither may disturb the pair 01<05.
TEST_F(R8ImportParserTest, DeviceDefinitionsFillBothMaps) {
  ASSERT_EQ(Parse("$DEVICEDEF 004 01<01\n"  // before SET $SPOTS: ignored
                  "SET $SPOTS 2\n"
                  "$DEVICEDEF     007  01<05 02<06 34<05 01<35\n"
                  "$DEVICEDEF     007  03<07\n"
                  "$DEVICEDEF     009  01<01"),
            0);
  const R8DeviceDefinition& first = model().devices[0];
  EXPECT_EQ(first.type(), 7);
  EXPECT_EQ(first.section_to_parameter[0], 7);
  EXPECT_EQ(first.section_to_parameter[2], 5);
  EXPECT_EQ(first.section_to_parameter[3], 6);
  EXPECT_EQ(first.section_to_parameter[4], 7);
  EXPECT_EQ(first.parameter_to_section[6], 1);
  EXPECT_EQ(first.parameter_to_section[7], 2);
  EXPECT_EQ(first.parameter_to_section[8], 3);
  EXPECT_EQ(model().devices[1].type(), 9);
  EXPECT_EQ(model().devices[1].parameter_to_section[2], 1);
  EXPECT_EQ(model().devices[2].type(), 0);
}

// Type 17 finds no free definition and is dropped. The last line shows that a full table still
// takes pairs for a type it already holds: 02<03 reaches type 16, with parameter 3 at index 4.
TEST_F(R8ImportParserTest, AtMostSixteenDeviceDefinitions) {
  std::string text = "SET $SPOTS 1\n";
  for (int type = 1; type <= 17; ++type) text += "$DEVICEDEF " + std::to_string(type) + " 01<02\n";
  text += "$DEVICEDEF 16 02<03\n";
  ASSERT_EQ(Parse(text), 0);
  EXPECT_EQ(model().devices[15].type(), 16);
  EXPECT_EQ(model().devices[15].parameter_to_section[4], 2);
  for (const R8DeviceDefinition& device : model().devices) EXPECT_NE(device.type(), 17);
}

// --- section state ---

class R8ImportRecordFlowTest : public R8ImportParserTest {
 protected:
  // Numbers of the cue records handed to the cue work file.
  std::vector<std::uint16_t> CueNumbers() {
    // The record number is the little word at byte 1, in BCD with one decimal: cue 12.5 reads as
    // 0x0125.
    std::vector<std::uint16_t> numbers;
    for (const testing::Bytes& record : Records(WorkFile::kCue)) numbers.push_back(U16At(record, 1));
    return numbers;
  }
};

// $QLIST closes the open record as a cue line does, so cue 12.5 keeps list 3 and the new list 4
// applies only from cue 13 on. The list is at byte 3 of the record. ENDDATA writes cue 14 and sets
// stop, after which CUE 15 is not read.
TEST_F(R8ImportRecordFlowTest, RecordsAreWrittenAtTheNextRecordLineOrEndData) {
  ASSERT_EQ(Parse("SET CHANNELS 8\n$QLIST 3\nCUE 12.5\n$QLIST 4\nCUE 13\nCUE 14\nENDDATA\nCUE 15"), 0);
  EXPECT_EQ(CueNumbers(), (std::vector<std::uint16_t>{0x0125, 0x0130, 0x0140}));
  const auto records = Records(WorkFile::kCue);
  EXPECT_EQ(records[0][3], 3);
  EXPECT_EQ(records[1][3], 4);
  EXPECT_EQ(records[2][3], 4);
  EXPECT_EQ(model().cue_file_record_count, 3u);
  EXPECT_TRUE(model().stop);
}

TEST_F(R8ImportRecordFlowTest, HeaderLinesBetweenRecords) {
  // A header line other than ENDDATA leaves the open record unwritten.
  ASSERT_EQ(Parse("SET CHANNELS 8\nCUE 1\nCHAN 1 50\nSET DIMMERS 4\nCUE 2\nCHAN 2 50\nENDDATA"), 0);
  EXPECT_EQ(CueNumbers(), (std::vector<std::uint16_t>{0x0020}));
  EXPECT_EQ(model().cue_file_record_count, 1u);
  EXPECT_EQ(model().header.dimmers, 4);
}

// The header line does not close the cue, and here no new cue line follows to replace it, so it is
// still open when ENDDATA arrives. In the test before, CUE 2 took its place first.
TEST_F(R8ImportRecordFlowTest, EndDataAfterAHeaderLineStillWritesTheRecord) {
  ASSERT_EQ(Parse("SET CHANNELS 8\nCUE 1\nCHAN 1 50\n$PATCHXY 1 1\nENDDATA"), 0);
  EXPECT_EQ(CueNumbers(), (std::vector<std::uint16_t>{0x0010}));
}

// The end of a text that lacks ENDDATA stands for it: the last record is
// not lost.
TEST_F(R8ImportRecordFlowTest, WithoutEndDataTheLastRecordIsStillWritten) {
  // Finish must write a record only if one is still open. $QLIST and ENDDATA have already written
  // theirs, so those cases expect a single copy, and a text without any cue expects none.
  const std::vector<std::pair<std::string_view, std::vector<std::uint16_t>>> cases = {
      {"SET CHANNELS 8\nCUE 1\nCUE 2\nCHAN 1 50", {0x0010, 0x0020}},
      {"SET CHANNELS 8\nCUE 1\nCUE 2\nCHAN 1 50\nPATCH 1 1 1", {0x0010, 0x0020}},  // as ENDDATA would
      {"SET CHANNELS 8\nCUE 1\n$QLIST 2", {0x0010}},                               // no second copy
      {"SET CHANNELS 8\nCUE 1\nENDDATA\nCUE 2", {0x0010}},
      {"SET CHANNELS 8", {}},
  };
  for (const auto& [text, numbers] : cases) {
    testing::R8TextParser parser;
    ASSERT_EQ(parser.Parse(text), 0) << text;
    ASSERT_EQ(parser.Finish(), 0) << text;
    std::vector<std::uint16_t> written;
    for (const testing::Bytes& record : SplitRecords(parser.file(WorkFile::kCue))) written.push_back(U16At(record, 1));
    EXPECT_EQ(written, numbers) << text;
    EXPECT_EQ(parser.model().cue_file_record_count, numbers.size()) << text;
  }
  // The level of the last cue is there.
  ASSERT_EQ(Parse("SET CHANNELS 8\nCUE 1\nCHAN 1 50"), 0);
  // Until Finish runs, the last cue is only in the parser, and the work file holds no record for
  // it.
  ASSERT_EQ(parser_.Finish(), 0);
  const auto records = Records(WorkFile::kCue);
  ASSERT_EQ(records.size(), 1u);
  // The packed data starts at byte 151, after a 16-byte head and a 135-byte cue body. The word at
  // 147 counts the sparse levels, and the first level follows at 151: 50 percent, stored as 128.
  EXPECT_EQ(U16At(records[0], 147), 1);  // one level, sparse
  EXPECT_EQ(records[0].at(151), 128);
}

TEST_F(R8ImportRecordFlowTest, EndDataAfterQlistWritesNoSecondCopy) {
  ASSERT_EQ(Parse("SET CHANNELS 8\nCUE 1\n$QLIST 2\nENDDATA"), 0);
  EXPECT_EQ(CueNumbers(), (std::vector<std::uint16_t>{0x0010}));
  EXPECT_EQ(model().cue_file_record_count, 1u);
}

// Neither the lines before the first cue nor those after $QLIST have a record to go to. They must
// not leak into cue 1, which keeps the default up time of 4.0 seconds and consists of head and
// body alone.
TEST_F(R8ImportRecordFlowTest, ContentOutsideARecordChangesNothing) {
  ASSERT_EQ(Parse("SET CHANNELS 8\nCHAN 1 50\nUP 9\n$QLIST 1\nCHAN 2 50\nCUE 1\nENDDATA"), 0);
  const auto records = Records(WorkFile::kCue);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(U16At(records[0], 34), 0x0040);  // up time
  EXPECT_EQ(U16At(records[0], 147), 0);      // no level stored
  EXPECT_EQ(records[0].size(), 16u + 135u);
}

// Cue 1 has fixed the layout, and a record written under other counts could not be read with the
// same offsets. Channel 12 is therefore outside the eight channels, and its level is dropped
// without failing the parse.
TEST_F(R8ImportRecordFlowTest, LayoutSetLinesAfterTheFirstRecordAreIgnored) {
  ASSERT_EQ(Parse("SET CHANNELS 8\nCUE 1\nSET CHANNELS 16\nSET $SPOTS 4\nSET $SPOTS_S 4\nSET $SCROLLERS 2\n"
                  "SET DIMMERS 12\nSET $FRAMES 5\nCUE 2\nCHAN 12 50\nENDDATA"),
            0);
  EXPECT_EQ(model().header.channels, 8);
  EXPECT_EQ(model().header.spots, 0);
  EXPECT_EQ(model().header.small_spots, 0);
  EXPECT_EQ(model().header.scrollers, 0);
  EXPECT_EQ(model().layout.level_buffer_size, 8u);
  // Counts that do not shape the records still apply.
  EXPECT_EQ(model().header.dimmers, 12);
  EXPECT_EQ(model().header.frames_per_scroller, 5);
}

// The counts are checked when the first cue line needs the layout, so each text ends in one. Large
// and extended spots share one limit of 256: 200 + 56 passes, 200 + 57 fails, and 900 small spots
// do not count towards it. For channels, 65400 plus the 135 bytes of a cue body is 65535, the
// highest value of a 16-bit word.
TEST(R8ImportCountLimitTest, CountsTheShowFilesCannotHoldAreRefused) {
  const std::vector<std::pair<std::string_view, CountProblem>> cases = {
      {"SET $SPOTS_M 300\nCUE 1", CountProblem::kMediumSpots},
      {"SET $SPOTS_M 255\nCUE 1", CountProblem::kNone},
      {"SET $SPOTS_L 200\nSET $SPOTS_E 57\nCUE 1", CountProblem::kIndexedSpots},
      {"SET $SPOTS_L 200\nSET $SPOTS_E 56\nSET $SPOTS_S 900\nCUE 1", CountProblem::kNone},
      {"SET CHANNELS 65400\nCUE 1", CountProblem::kNone},
      {"SET CHANNELS 65401\nCUE 1", CountProblem::kRecordSize},
      {"SET CHANNELS 8\nSET $SCROLLERS 468\nCUE 1", CountProblem::kNone},
      {"SET CHANNELS 8\nSET $SCROLLERS 469\nCUE 1", CountProblem::kScrollers},
  };
  for (const auto& [text, problem] : cases) {
    R8TextParser parser;
    EXPECT_EQ(parser.Parse(text), problem == CountProblem::kNone ? kStatusSuccess : kStatusFailure) << text;
    EXPECT_EQ(parser.model().count_problem, problem) << text;
  }
}

// --- levels and record fields ---

class R8ImportLevelTest : public R8ImportParserTest {
 protected:
  // The level of channel `channel` after `line` in an open cue of 8 channels and 2 scrollers.
  std::uint8_t ChannelLevel(const std::string& line, int channel) {
    // A parser of its own for each line, so that no level from an earlier case can show through.
    R8TextParser parser;
    EXPECT_EQ(parser.Parse("SET CHANNELS 8\nSET $SCROLLERS 2\nCUE 1\n" + line), 0);
    const ImportModel& m = parser.model();
    return m.levels[m.layout.ChannelLevelIndex(channel - 1)];
  }
};

TEST_F(R8ImportLevelTest, LevelTokensArePercentagesOrHexadecimalBytes) {
  // A plain number is a percentage and an H number the byte itself, so 50 and H80 both give 128. A
  // channel without a level is set to 0. In the last case channel 9 is beyond the eight channels;
  // only its pair is skipped and channel 5 still gets its 90 percent. It must not spill into the
  // scrollers, which lie right after the channels.
  const std::vector<std::pair<std::string, std::uint8_t>> cases = {
      {"chan 5 50", 128},      {"CHAN 5@50", 128},  {"CHAN      0005@050", 128},
      {"CHAN 5 H80", 128},     {"CHAN 5 h80", 128}, {"CHAN 5 100", 255},
      {"CHAN 5 1", 1},         {"CHAN 5 0", 0},     {"CHAN 5", 0},
      {"CHAN 9 50 5 90", 230},
  };
  for (const auto& [line, level] : cases) EXPECT_EQ(ChannelLevel(line, 5), level) << line;
  EXPECT_EQ(ChannelLevel("CHAN 0 50", 1), 0);
}

TEST_F(R8ImportLevelTest, ALongChannelLineSetsEveryChannel) {
  // 400 channels in the four-digit style of other consoles: 3 600 characters.
  std::string line = "CHAN";
  // Levels run from 1 to 100 percent and repeat every 100 channels, so a line cut short or a
  // shifted pair shows up as a wrong level at a known channel.
  for (int channel = 1; channel <= 400; ++channel) {
    char pair[16];
    std::snprintf(pair, sizeof pair, " %04d@%03d", channel, channel % 100 + 1);
    line += pair;
  }
  R8TextParser parser;
  ASSERT_EQ(parser.Parse("SET CHANNELS 400\nCUE 1\n" + line), 0);
  const ImportModel& m = parser.model();
  for (int channel = 1; channel <= 400; ++channel) {
    EXPECT_EQ(m.levels[m.layout.ChannelLevelIndex(channel - 1)], PercentToLevel(channel % 100 + 1)) << channel;
  }
}

TEST_F(R8ImportLevelTest, ScrollerLevelsFollowTheChannels) {
  // Scroller 2 lands at index 9, the second byte after the eight channels. Scroller 3 does not
  // exist, and the buffer must not grow for it.
  ASSERT_EQ(Parse("SET CHANNELS 8\nSET $SCROLLERS 2\nCUE 1\n$$SCROLLER 2@100 3@100"), 0);
  EXPECT_EQ(model().levels[8 + 1], 255);
  EXPECT_EQ(model().levels.size(), 10u);
}

// Times are BCD tenths of a second, with minutes folded in: 1:30.5 is 90.5 seconds and becomes
// 0x0905, 1:5.0 is 65.0 and becomes 0x0650. A second value on UP or DOWN is the delay, 0 when
// absent. Cue 2 checks that each cue starts again from the defaults and takes over neither the
// link nor the loop count.
TEST_F(R8ImportLevelTest, TimesLinksAndLoopsGoIntoTheRecord) {
  ASSERT_EQ(Parse("SET CHANNELS 8\nCUE 1\n  UP         2.5\n  DOWN       3.0 , 1:30.5\n  LINK       7.5\n"
                  "  $$DELAY    1:5.0\n  $$LOOP     3.0 , H1f\nCUE 2\n$$LOOP 4\nENDDATA"),
            0);
  const auto records = Records(WorkFile::kCue);
  ASSERT_EQ(records.size(), 2u);
  const testing::Bytes& first = records[0];
  EXPECT_EQ(U16At(first, 34), 0x0025);  // up time
  EXPECT_EQ(U16At(first, 36), 0x0030);  // down time
  EXPECT_EQ(U16At(first, 38), 0x0000);  // up delay
  EXPECT_EQ(U16At(first, 40), 0x0905);  // down delay
  EXPECT_EQ(first[42], 0x1F);           // loop count
  EXPECT_EQ(U16At(first, 43), 0x0030);  // loop cue
  EXPECT_EQ(U16At(first, 45), 0x0075);  // link
  EXPECT_EQ(U16At(first, 51), 0x0650);  // cue delay
  const testing::Bytes& second = records[1];
  EXPECT_EQ(U16At(second, 34), 0x0040);
  EXPECT_EQ(U16At(second, 43), 0x0040);
  EXPECT_EQ(second[42], 0);  // no count given
  EXPECT_EQ(U16At(second, 45), 0);
}

TEST_F(R8ImportLevelTest, PartZeroBetweenPartsKeepsOnePartRecord) {
  ASSERT_EQ(Parse("SET CHANNELS 4\nCUE 1\nPART 1\nCHAN 1 50\nPART 0\nCHAN 2 50\nPART 2\nCHAN 3 50\n"
                  "PART 1\nCHAN 4 50\nENDDATA"),
            0);
  const auto parts = Records(WorkFile::kPart);
  // PART 0 and the return to part 1 must not open further records: one cue has one part record,
  // and the count of 2 below is the cue plus that record.
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(testing::U32At(parts[0], 18), 0x00000003u);  // bits of part 1 and part 2, nothing for part 0
  // One byte per channel names the part that was current when its level was set, so channel 4 has
  // part 1 again.
  EXPECT_EQ(std::vector<std::uint8_t>(parts[0].begin() + 151, parts[0].end()), (std::vector<std::uint8_t>{1, 0, 2, 1}));
  EXPECT_EQ(model().cue_file_record_count, 2u);
}

// --- spot values ---

class R8ImportSpotTest : public R8ImportParserTest {
 protected:
  // One small spot and one medium spot of device type 5, four channels.
  // Layout: sections 0 to 4 hold 2 entries at 0, 2, 4, 6, 8; sections 5 to
  // 10 one entry (spot 2) at 10 to 15; section 21 at 16, section 22 at 20.
  void SetUp() override {
    ASSERT_EQ(Parse("SET CHANNELS 4\nSET $SPOTS 2\nSET $SPOTS_S 1\nSET $SPOTS_M 1\n" + console_ +
                    "$DEVICEDEF 005 01<07 05<09 06<11 18<20 19<21 20<22\n"
                    "$DEVICEDEF 005 21<12 22<13 23<14\n"
                    "$PATCHSPOT 001=005<1/1 002=005<2/1\nCUE 1"),
              0);
  }
  std::uint8_t Byte(std::size_t index) { return model().levels.at(index); }
  // The index is a byte offset, so neighbouring spots are 2 apart: section 21 has spot 1 at 16 and
  // spot 2 at 18.
  std::uint16_t Word(std::size_t index) { return U16At(model().levels, index); }

  std::string console_;
};

TEST_F(R8ImportSpotTest, EightBitValuesAndThePresenceByte) {
  ASSERT_EQ(Parse("$$SPOT 2 7 50 9 H40"), 0);
  EXPECT_EQ(Byte(2 + 1), 128);           // section 1 of spot 2
  EXPECT_EQ(Byte(10), 0x40);             // section 5 of spot 2, its first spot
  // The presence byte is one more than the number of values stored, with 0 for a spot that is
  // absent from the record.
  EXPECT_EQ(Byte(1), 3);                 // two values: presence 3
  ASSERT_EQ(Parse("$$SPOT 1 9 50"), 0);  // a small spot has no section 5
  // A value with no place to go must not count either, or the spot would be marked present with
  // nothing stored.
  EXPECT_EQ(Byte(0), 0);
  ASSERT_EQ(Parse("$$SPOT 3 7 50\n$$SPOT 0 7 50\n$$SPOT 1 99 50"), 0);  // outside the spots and parameters
  EXPECT_EQ(Byte(0), 0);
}

TEST_F(R8ImportSpotTest, WordSectionsKeepTheWholeLevel) {
  // Word levels are not capped at 255: 200 percent is 510, and shifted left by 7 it gives 65280.
  // H1FF, 511, is the largest that fits, since 512 << 7 would need a 17th bit.
  ASSERT_EQ(Parse("$$SPOT 1 12 200 13 50 14 50"), 0);
  EXPECT_EQ(Word(16), 510 << 7);
  EXPECT_EQ(Word(20), 128 << 7);
  EXPECT_EQ(Byte(0), 3);  // section 23 is skipped without counting
  ASSERT_EQ(Parse("$$SPOT 2 12 H1FF"), 0);
  EXPECT_EQ(Word(16 + 2), 511 << 7);
}

// Parameter 3 is in no pair of the definition, so its section is 0, which is the presence byte
// itself. The level 128 is written there and the count of one value then makes it 129.
TEST_F(R8ImportSpotTest, ParameterWithoutSectionLandsInThePresenceByte) {
  ASSERT_EQ(Parse("$$SPOT 1 3 50"), 0);
  EXPECT_EQ(Byte(0), 129);
}

TEST_F(R8ImportSpotTest, PresenceByteNeverWrapsToAbsent) {
  std::string line = "$$SPOT 1";
  // Six lines of 45 values make 270, more than a byte can count. The presence byte has to stop at
  // 255, because a wrap through 0 would read as an absent spot. Setting the same parameter again
  // counts each time.
  for (int i = 0; i < 45; ++i) line += " 7 9";
  for (int i = 0; i < 6; ++i) ASSERT_EQ(Parse(line), 0);
  EXPECT_EQ(Byte(0), 255);
}

// Palette numbers go to tables of their own, one entry per spot, and do not mark the spot as
// present. The keywords are read in either case.
TEST_F(R8ImportSpotTest, PaletteReferencesTouchOnlyTheirTables) {
  ASSERT_EQ(Parse("$$SPOT 1  POS<03  GOB<04  COL<05\n$$SPOT 2 pos 7"), 0);
  EXPECT_EQ(model().positions, (std::vector<std::uint8_t>{3, 7}));
  EXPECT_EQ(model().gobos, (std::vector<std::uint8_t>{4, 0}));
  EXPECT_EQ(model().colours, (std::vector<std::uint8_t>{5, 0}));
  EXPECT_EQ(Byte(0), 0);
  EXPECT_EQ(Byte(1), 0);
}

TEST_F(R8ImportSpotTest, PartsMarkEveryItemSetInThem) {
  ASSERT_EQ(Parse("$$SPOT 1 12 50\nPART 2\n$$SPOT 2 7 50 12 50 13 50\nCHAN 4 50"), 0);
  const std::vector<std::uint8_t>& part = model().part_table;
  // The part table has one byte per item even where the level takes two: 16 for the byte sections,
  // 2 + 2 for sections 21 and 22, and 4 channels. From index 16 on its offsets therefore differ
  // from those of the level buffer, where section 22 starts at 20 and the channels at 24.
  ASSERT_EQ(part.size(), 16u + 4u + 4u);
  EXPECT_EQ(part[2 + 1], 2);       // section 1 of spot 2
  EXPECT_EQ(part[16 + 1], 2);      // section 21 of spot 2
  EXPECT_EQ(part[16 + 2 + 1], 2);  // section 22 of spot 2
  EXPECT_EQ(part[16 + 0], 0);      // spot 1's value came before the first PART
  EXPECT_EQ(part[20 + 3], 2);      // channel 4
  EXPECT_EQ(part[1], 0);           // the presence byte is in no part
}

TEST_F(R8ImportSpotTest, SpotWithoutDeviceDefinitionEndsTheConversion) {
  ASSERT_EQ(Parse("$$SPOT 1 7 50"), 0);
  R8TextParser parser;
  // Spot 1 is patched to type 6, which no line defines, and its value ends the parse with a
  // failure. Spot 2 has type 0, the same as an unused definition, so the lookup succeeds and the
  // status stays 0.
  ASSERT_EQ(parser.Parse("SET CHANNELS 4\nSET $SPOTS 2\nSET $SPOTS_S 2\n$DEVICEDEF 005 01<07\n"
                         "$PATCHSPOT 001=006<1/1 002=000<2/1\nCUE 1\n$$SPOT 2 1 50"),
            0);  // type 0 finds a definition no line has filled
  EXPECT_EQ(parser.Parse("$$SPOT 1 7 50"), kStatusFailure);
}

class R8ImportQuillSpotTest : public R8ImportSpotTest {
 protected:
  R8ImportQuillSpotTest() { console_ = "CONSOLE QUILL\n"; }
};

// Only the section numbers in the text differ on this console; the words are stored in the same
// places as sections 21 and 22. Parameter 22 belongs to section 20, which has no entry for a
// medium spot, so just two values count and the presence byte is 3.
TEST_F(R8ImportQuillSpotTest, SectionsEighteenAndNineteenHoldTheWords) {
  ASSERT_EQ(Parse("$$SPOT 2 20 50 21 100 22 50"), 0);
  EXPECT_EQ(Word(16 + 2), 128 << 7);      // section 18 into section 21
  EXPECT_EQ(Word(20 + 2), 255 << 7);      // section 19 into section 22
  EXPECT_EQ(Byte(1), 3);                  // section 20 is skipped
  ASSERT_EQ(Parse("$$SPOT 2 12 50"), 0);  // section 21 as a byte section does not exist
  EXPECT_EQ(Byte(1), 3);
}

}  // namespace
}  // namespace ustconv::r8

/*
 * Exports small Quill shows built in memory to show text and checks the status, messages, progress
 * steps and exact text. A fixture holds a header, patch tables and optional companion contents; a
 * test alters them, writes the files under one base path in a temporary directory, runs the export
 * and reads the result back. Header counts must be set before records are built, because the size
 * of a record's tables follows from them. Damaged shows are made by changing bytes at computed
 * offsets or by cutting files. The last tests take exported text through the import and back, and
 * compare the level entry writer with printf.
 */
#include "quill/quill_export.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "binary/environment_values.h"
#include "quill/quill_fixture_writer.h"
#include "quill/quill_import.h"
#include "quill/quill_text.h"
#include "showtext/formatting.h"
#include "quill/quill_import_test_support.h"
#include "support/sinks.h"
#include "support/temp_dir.h"

namespace ustconv {
namespace {

namespace fx = ustconv::testing::quill_fixture;
using fx::Bytes;

using testing::CountingProgress;
using testing::RecordingMessages;

using Message = std::pair<MessageKind, std::string>;
// A missing library or device file is a warning: the export still returns 0 and writes its text.
// When both are missing, the tests expect this message before the one for the device file.
const Message kLibraryWarning{MessageKind::kPlain, "\nWarning - can't open lib file !!!\n"};
const Message kDeviceWarning{MessageKind::kPlain, "\nWarning - can't open MIX file !!!\n"};
// The text without the further line that names the damaged file. Tests therefore compare it with
// messages.Placeless(), or spell out the whole message when the place matters.
const Message kBadFileData{MessageKind::kError, "Bad file data !!!"};

// The header division of a MERIDIAN show of 2 spots and 6 channels.
constexpr std::string_view kMeridianHeader =
    "MANUFACTURER\t KARDENTIS\nCONSOLE\t MERIDIAN\n$DISKVER\t 13\nSET CHANNELS   6\nSET $SPOTS     2\n"
    "SET $SPOTS_L   2\nSET $SCROLLERS 0\nSET $FRAMES    0\nSET $INPUT     0\n";
// Its patch division with two spots and eight dimmers, unpatched ones as channel 0.
constexpr std::string_view kMeridianPatch =
    "\n$PATCHXY       1<1 2<5 \nSET DIMMERS    8\nPATCH          1  1<1@100 2<2@100 0<3@100 4<4@100 5<5@100 "
    "\nPATCH          1  6<6@100 0<7@100 3<8@100 \n";
// What every cue block without times ends with.
constexpr std::string_view kPlainCueEnd =
    "UP      4.0 , 0.0\nDOWN    0.0 , 0.0\n$$DELAY 0.0\n$$LOOP  0.0 , H0\nLINK    0.0\n";

// The base of the show tests. A test changes header, patch or the optional companions, then calls
// WriteShow, Export and Text or Blocks in that order.
class QuillExportTest : public ::testing::Test {
 protected:
  // The smallest useful show, whose text is kMeridianHeader and kMeridianPatch. Stored XY settings
  // count from 0, so {0, 4} is listed as 1<1 2<5. A dimmer word carries its channel in the low
  // digits, so 0x1004 at dimmer 4 gives 4<4; both 0 and 0xF003 are listed as channel 0, although
  // the latter ends in 3.
  QuillExportTest() {
    header.spots = 2;
    header.channels = 6;
    header.dimmers = 8;
    patch.xy_settings = {0, 4};
    patch.dimmer_patch = {0x1001, 0x1002, 0, 0x1004, 0x1005, 0x1006, 0xF003, 0x1003};
  }

  // Worked out from the header at the time of the call, so a test that changes the disk version
  // has to do so before it builds an area or computes an offset with this.
  std::uint8_t entries() const { return header.extension_entries(); }
  fx::DataArea Area() const { return fx::DataArea(entries(), header.spots); }

  // Writes the cue file and, unless switched off, the patch file; lib, txt and MIX when given.
  void WriteShow(const std::vector<Bytes>& records) {
    // Files are written from the current header, so calling this again after a header change
    // rewrites the cue and patch files to match. A companion that is switched off or empty is not
    // written, but one left by an earlier call is not deleted either.
    fx::WriteBytes(base + ".cue", fx::CueFile(header, records));
    if (with_patch) fx::WriteBytes(base + ".pat", fx::PatchFile(header, patch));
    if (library) fx::WriteBytes(base + ".lib", fx::LibraryFile(header, *library));
    if (play_text) fx::WriteBytes(base + ".txt", fx::PlayTextFile(header, *play_text));
    // Device contents are ready-made bytes and, unlike the other companions, do not take the
    // header's counts here.
    if (devices) fx::WriteBytes(base + ".MIX", *devices);
  }

  ConversionStatus Export() { return Export(base + ".cue", base + ".ust"); }
  ConversionStatus Export(const std::string& source, const std::string& destination) {
    // Messages and steps start afresh on each run, so a test can export several times and check
    // each run by itself. The destination file is left alone here, which lets tests check that a
    // failed export kept the earlier text.
    messages.shown.clear();
    progress.steps = 0;
    return quill::Export(source, destination, messages, progress);
  }

  // The show text with every CR LF as "\n"; fails the test on a lone LF or CR.
  std::string Text() const { return Text(base + ".ust"); }
  // Walks the raw bytes and copies all but the CRs. The checks are EXPECTs, so a wrong line end
  // marks the test as failed while the rest of the text is still returned for comparison.
  static std::string Text(const std::string& path) {
    std::string raw = ustconv::testing::ReadFile(path);
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\r') {
        EXPECT_TRUE(i + 1 < raw.size() && raw[i + 1] == '\n') << "lone CR at " << i;
        continue;
      }
      if (raw[i] == '\n') {
        EXPECT_TRUE(i > 0 && raw[i - 1] == '\r') << "LF without CR at " << i;
      }
      text.push_back(raw[i]);
    }
    return text;
  }
  // The text after the patch division (devices, cues, libraries, end).
  std::string Blocks() const {
    std::string text = Text();
    // The first blank line after the SET lines opens the patch division and the next one closes
    // it. Searching from start + 2 steps over the first pair of newlines. The result begins with
    // the second newline of the closing pair, which is why expected blocks start with "\nCUE".
    // Without a closing blank line the whole text comes back, so the failure shows everything.
    std::size_t start = text.find("\n\n", text.find("SET $INPUT"));
    std::size_t patch_end = text.find("\n\n", start + 2);
    return patch_end == std::string::npos ? text : text.substr(patch_end + 1);
  }

  // Must stay declared before base: members are initialised in declaration order, and base asks
  // dir for its path.
  ustconv::testing::TempDir dir;
  std::string base = dir.File("c0011");
  fx::Header header;
  fx::PatchTables patch;
  // Switched off to leave a show without its patch file, which is an error and not a warning.
  bool with_patch = true;
  std::optional<std::vector<Bytes>> library;
  std::optional<std::string> play_text;
  std::optional<Bytes> devices;
  RecordingMessages messages;
  CountingProgress progress;
};

// Stores a word low byte first, as the records hold it: 3000 is 0x0BB8 and becomes B8 0B. There is
// no bounds check, so offset + 1 must lie inside the record.
void SetU16(Bytes& record, std::size_t offset, std::uint16_t value) {
  record[offset] = static_cast<std::uint8_t>(value & 0xFF);
  record[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// ---------------------------------------------------------------------------
// Whole texts, checked by hand

TEST_F(QuillExportTest, MeridianShowWithPartsTextAndSpots) {
  // Channel 3 at half in part 2, channel 4 at full outside parts; spot 2 at full.
  fx::DataArea area = Area();
  // Sparse entries are written as value, then index, and indexes count from 0. {255, 1} in slot 1
  // is therefore spot 2 at 100, and {128, 2} is channel 3 at 50. The value 2 in slot 0 gives no
  // entry, since a cue does not list that slot.
  area.EightBitSparse(0, {{2, 1}}).EightBitSparse(1, {{255, 1}}).ChannelsSparse({{128, 2}, {255, 3}});
  fx::CueFields fields;
  // 0x0002 announces a text record and 0x0004 a part record for this cue. A companion record
  // without its flag is not looked for.
  fields.companion_flags = 0x0002 | 0x0004;
  Bytes part_data = fx::EmptyPartData(header);
  // Moves channel 3 to part 2. Channel 4 and the spot keep part 0, whose values come first and
  // without a PART line.
  part_data[fx::PartIndexOfChannel(header, 2)] = 2;
  WriteShow({fx::CueRecord(0x0010, fields, area), fx::PartRecord(0x0010, {{2, {0x0125, 0}}}, part_data, 0x2),
             fx::TextRecord(0x0010, "Opening")});

  ASSERT_EQ(Export(), 0);
  EXPECT_EQ(messages.shown, (std::vector<Message>{kLibraryWarning, kDeviceWarning}));
  // Without a device file every attribute number reads 0.
  EXPECT_EQ(Text(), std::string(kMeridianHeader) + std::string(kMeridianPatch) +
                        "\nCUE   \t1.0\nCHAN     04@100 \n$$SPOT 02  00@100 \nPART  2\nCHAN     03@50 "
                        "\n$$PTIME    12.5  ,  0.0 \nTEXT    Opening\n" +
                        std::string(kPlainCueEnd) + "\n\nENDDATA\n");
  // Three records and one step for the end.
  EXPECT_EQ(progress.steps, 4);
}

TEST_F(QuillExportTest, ExampleShowGivesItsText) {
  // The example carries all five files, so neither missing-file warning may appear.
  fx::ShowFiles show = fx::ExampleShow();
  fx::WriteShow(base, show);
  ASSERT_EQ(Export(), 0);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(progress.steps, 11);
  // Shows the line rules with real counts: five dimmers to a PATCH line, nine channels to a CHAN
  // line. Dimmers 26 and 27 are listed under $PATCHSCRL and left out of PATCH, which goes from
  // 0<25 straight to 0<28. Cue 2.0 has spot 1 in two parts, and its palette references are
  // repeated in both.
  EXPECT_EQ(Text(),
            "MANUFACTURER\t KARDENTIS\nCONSOLE\t QUILL\n$DISKVER\t 60\n$PLAYTEXT\t THE TEMPEST\n"
            "SET CHANNELS   24\nSET DIMMERS    30\nSET $SPOTS     4\nSET $SPOTS_L   4\nSET $SCROLLERS 2\n"
            "SET $FRAMES    8\nSET $INPUT     2\n"
            "\n$PATCHXY       1<1 2<2 3<1 4<3 "
            "\nPATCH          1  1<1@100 2<2@100 3<3@100 4<4@100 5<5@100 "
            "\nPATCH          1  6<6@100 7<7@100 8<8@100 9<9@100 10<10@100 "
            "\nPATCH          1  11<11@100 12<12@100 13<13@100 14<14@100 15<15@100 "
            "\nPATCH          1  16<16@100 17<17@100 18<18@100 19<19@100 20<20@100 "
            "\nPATCH          1  21<21@100 22<22@100 23<23@100 24<24@100 0<25@100 "
            "\nPATCH          1  0<28@100 0<29@100 0<30@100 "
            "\n$PATCHSCRL     1  1<26@100 2<27@100 "
            "\n$SCRL2CHAN     1<5 2<6 "
            "\n$INP2CHAN      1<1 2<2 \n"
            "\n$DEVICEDEF\t 32  01<01 05<05 09<11 18<09 19<10 "
            "\n$DEVICEDEF\t 05  01<01 05<05 \n"
            "\n$PATCHSPOT\t1=32<1/1 2=32<17/1 3=5<33/2 4=5<49/2 \n"
            "\n$QLIST\t01\nCUE   \t1.0"
            "\nCHAN     01@100 02@100 03@100 04@100 05@100 06@100 07@100 08@100 09@100 "
            "\nCHAN     10@100 11@100 12@100 "
            "\nTEXT    House to half\nUP      3.0 , 0.0\nDOWN    5.0 , 0.0\n$$DELAY 0.0\n$$LOOP  0.0 , H0\n"
            "LINK    0.0\n"
            "\n$QLIST\t01\nCUE   \t2.0"
            "\nCHAN     04@100 \n$$SPOT 01  05@39 \n$$SPOT 01  POS<03  GOB<02  "
            "\nPART  2\nCHAN     03@50 \n$$SCROLLER 01@25 "
            "\nPART  2\n$$SPOT 01  01@100 09@100 10@50 \n$$SPOT 01  POS<03  GOB<02  "
            "\n$$PTIME    12.5  ,  0.0 "
            "\nUP      4.0 , 1.5\nDOWN    0.0 , 0.0\n$$DELAY 0.0\n$$LOOP  0.0 , H0\nLINK    0.0\n"
            "\n$QLIST\t01\nCUE   \t2.5"
            "\n$$SPOT 01  05@04 \n$$SPOT 01  COL<01  \n$$SPOT 02  05@08 \n$$SPOT 02  COL<02  "
            "\n$$SPOT 03  05@12 \n$$SPOT 04  05@16 \n$$SPOT 04  COL<04  "
            "\nTEXT    Storm, colours\nUP      4.0 , 0.0\nDOWN    0.0 , 0.0\n$$DELAY 1:5.0\n$$LOOP  0.0 , H0\n"
            "LINK    0.0\n"
            "\n$QLIST\t01\nCUE   \t10.0"
            "\nUP      10.0 , 0.0\nDOWN    1:30.5 , 0.0\n$$DELAY 0.0\n$$LOOP  1.0 , H3\nLINK    1.0\n"
            "\n$LIB_P  1.0\nTEXT    Centre\n$$SPOT 01  09@50 10@25 "
            "\n$LIB_G  2.0\nTEXT    Breakup\n$$SPOT 02  11@16 "
            "\n$LIB_C  3.0\nTEXT    Blue\n$$SPOT 01  05@78 \n$$SPOT 02  05@78 \n$$SPOT 03  05@78 \n$$SPOT 04  05@78 "
            "\n\nENDDATA\n");
}

// ---------------------------------------------------------------------------
// Failures and warnings

TEST_F(QuillExportTest, MissingSourceOrDestinationIsNamed) {
  // Nothing has been written yet, so the cue file itself is missing. The failure must not leave an
  // empty destination behind.
  EXPECT_EQ(Export(), -35);
  EXPECT_EQ(messages.shown,
            (std::vector<Message>{{MessageKind::kError, "\nERROR - can't open source file !!!\n" + base + ".cue: no such file\n"}}));
  EXPECT_FALSE(std::filesystem::exists(base + ".ust"));

  // A show without records is complete, so the destination is now the one thing that can fail. The
  // library and device files are missing too, yet no warning is expected: the export gives up
  // before it reports them.
  WriteShow({});
  const std::string destination = dir.File("no/such/dir/c0011.ust");
  EXPECT_EQ(Export(base + ".cue", destination), -35);
  EXPECT_EQ(messages.shown, (std::vector<Message>{{MessageKind::kError, "\nERROR - can't open destination file !!!\n" +
                                                                            destination + "\n"}}));
}

TEST_F(QuillExportTest, HeaderWordsThatAreNotAQuillShow) {
  struct Case {
    std::uint16_t first_word;
    Message message;
  };
  // The first word of a cue file is its header size. 0x72E0 marks a compressed file and gets its
  // own message; 83 and 0 are simply sizes that no show has.
  for (const Case& c : {Case{0x72E0, {MessageKind::kError, "Please use UNCOMPRESSED files"}}, Case{83, kBadFileData},
                        Case{0, kBadFileData}}) {
    header.header_size = c.first_word;
    WriteShow({});
    EXPECT_EQ(Export(), -30) << c.first_word;
    // Placeless() allows for the line naming the file that bad data carries, so one comparison
    // serves both messages.
    EXPECT_EQ(messages.Placeless(), std::vector<Message>{c.message});
    EXPECT_FALSE(std::filesystem::exists(base + ".ust"));
  }
  for (std::size_t size : {0, 1, 2, 60}) {  // too short to hold a header
    Bytes cue = fx::FileHeader({});
    cue.resize(size);
    fx::WriteBytes(base + ".cue", cue);
    EXPECT_EQ(Export(), -30);
    EXPECT_EQ(messages.Placeless(), std::vector<Message>{kBadFileData});
  }
  for (std::size_t size : {2, 60}) {  // a compressed file is named so however short
    Bytes cue = fx::FileHeader({});
    // 0x72E0 again, low byte first. Two bytes are enough to recognise it, so this test has to come
    // before the one for a complete header. Comparing with shown also requires that no place line
    // is added.
    cue[0] = 0xE0;
    cue[1] = 0x72;
    cue.resize(size);
    fx::WriteBytes(base + ".cue", cue);
    EXPECT_EQ(Export(), -30);
    EXPECT_EQ(messages.shown, (std::vector<Message>{{MessageKind::kError, "Please use UNCOMPRESSED files"}}));
  }
}

TEST_F(QuillExportTest, MissingPatchFileIsNamedAndAnEarlierTextKept) {
  with_patch = false;
  // An empty but present library file keeps its warning out of the picture. The device file is
  // missing, yet the patch error must be the only message.
  library.emplace();
  WriteShow({fx::CueRecord(0x0010, {}, Area())});
  // Stands in for the result of a former export. It has to survive, so the destination may not be
  // emptied before the companions are known to be readable.
  testing::WriteFile(base + ".ust", "earlier text");
  EXPECT_EQ(Export(), -35);
  EXPECT_EQ(messages.shown,
            (std::vector<Message>{{MessageKind::kError, "\nERROR - can't open patch file !!!\n" + base + ".pat: no such file\n"}}));
  EXPECT_EQ(Text(), "earlier text");
}

TEST_F(QuillExportTest, MissingLibraryAndDeviceFilesAreWarnings) {
  // The cue has an empty data area and no flags, so its block is the cue line followed directly by
  // kPlainCueEnd.
  WriteShow({fx::CueRecord(0x0010, {}, Area())});
  ASSERT_EQ(Export(), 0);
  EXPECT_EQ(messages.shown, (std::vector<Message>{kLibraryWarning, kDeviceWarning}));
  EXPECT_EQ(Text(), std::string(kMeridianHeader) + std::string(kMeridianPatch) + "\nCUE   \t1.0\n" +
                        std::string(kPlainCueEnd) + "\n\nENDDATA\n");
}

TEST_F(QuillExportTest, WriteFailureIsReported) {
  // This Linux device can be opened but refuses every write as if the disk were full, which
  // reaches the write error and not the one for opening. The file system is asked first because
  // other platforms lack the device.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  WriteShow({fx::CueRecord(0x0010, {}, Area())});
  EXPECT_EQ(Export(base + ".cue", "/dev/full"), -35);
  // The last message is compared because the two missing-file warnings come before it.
  EXPECT_EQ(messages.shown.back(),
            (Message{MessageKind::kError, "\nERROR - can't write destination file !!!\n/dev/full\n"}));
}

TEST_F(QuillExportTest, LongPathsFindTheirCompanions) {
  std::filesystem::path deep = dir.path();
  // Four names of 60 characters and their separators give more than 240 characters while each
  // single name stays within common file system limits.
  for (int i = 0; i < 4; ++i) deep /= std::string(60, static_cast<char>('a' + i));
  std::filesystem::create_directories(deep);
  base = (deep / "c0011").string();
  // The play text serves as the proof: its line appears in the header division only if the export
  // found the .txt file through the long path.
  play_text = "A LONG WAY";
  WriteShow({});
  ASSERT_GT(base.size(), 240u);
  ASSERT_EQ(Export(), 0);
  EXPECT_NE(Text().find("$PLAYTEXT\t A LONG WAY\n"), std::string::npos);
}

// ---------------------------------------------------------------------------
// The cue walk

TEST_F(QuillExportTest, ProgressStepsOncePerRecordAndOnceAtTheEnd) {
  // The text record is read for its cue and met again by the walk, but it counts one step: two
  // records and the end make 3. A show without records still gives the final step.
  fx::CueFields fields;
  fields.companion_flags = 0x0002;
  WriteShow({fx::CueRecord(0x0010, fields, Area()), fx::TextRecord(0x0010, "one")});
  ASSERT_EQ(Export(), 0);
  EXPECT_EQ(progress.steps, 3);
  WriteShow({});
  ASSERT_EQ(Export(), 0);
  EXPECT_EQ(progress.steps, 1);
}

TEST_F(QuillExportTest, OtherRecordsMetByTheWalkAreSkipped) {
  Bytes part_data = fx::EmptyPartData(header);
  // Cue 1 has no flags, so the part record is not its companion, and the text for cue 2 stands
  // before that cue and is not announced. The walk has to pass both without output or error.
  WriteShow({fx::CueRecord(0x0010, {}, Area()), fx::PartRecord(0x0010, {}, part_data), fx::TextRecord(0x0020, "x"),
             fx::CueRecord(0x0020, {}, Area())});
  ASSERT_EQ(Export(), 0);
  EXPECT_EQ(Blocks(), "\nCUE   \t1.0\n" + std::string(kPlainCueEnd) + "\nCUE   \t2.0\n" + std::string(kPlainCueEnd) +
                          "\n\nENDDATA\n");
}

TEST_F(QuillExportTest, CompanionsOutOfOrderAreLostForwardOnly) {
  fx::CueFields fields;
  fields.companion_flags = 0x0002;
  // The outcome follows from a search that goes on from where the last one stopped. Cue 1 passes
  // "second" to reach "first"; cue 2 finds no text of its own in what is left and uses up the
  // rest; cue 3 then finds nothing, although "third" is in the file.
  WriteShow({fx::CueRecord(0x0010, fields, Area()), fx::CueRecord(0x0020, fields, Area()),
             fx::CueRecord(0x0030, fields, Area()), fx::TextRecord(0x0020, "second"), fx::TextRecord(0x0010, "first"),
             fx::TextRecord(0x0030, "third")});
  ASSERT_EQ(Export(), 0);
  std::string text = Text();
  EXPECT_NE(text.find("CUE   \t1.0\nTEXT    first\n"), std::string::npos);
  EXPECT_EQ(text.find("second"), std::string::npos);
  EXPECT_EQ(text.find("third"), std::string::npos);
}

TEST_F(QuillExportTest, CueTextsAndTimes) {
  fx::CueFields fields;
  fields.companion_flags = 0x0002;
  // Times are decimal digits packed in hex, with the last one for tenths: 0x0125 is 12.5. From 60
  // seconds on, minutes are split off: 0x0600 is 60.0 or 1:0.0, and 0x9999 is 999.9, which is 16
  // minutes and 39.9 seconds.
  fields.up_time = 0x0125;
  fields.up_delay = 0x0599;
  fields.down_time = 0x0600;
  fields.down_delay = 0x9999;
  fields.extra_delay = 0x0005;
  // The count is listed second and in hex, so 255 gives Hff. The loop cue comes first and is
  // written like a cue number: 0x1000 is 100.0.
  fields.loop_count = 255;
  fields.loop_cue = 0x1000;
  fields.link_cue = 0x0125;
  fx::CueFields unflagged;  // a text record without its flag is not looked for
  WriteShow({fx::CueRecord(0x0125, fields, Area()), fx::CueRecord(0x0130, unflagged, Area()),
             fx::TextRecord(0x0125, std::string(99, 'T')), fx::TextRecord(0x0130, "never")});
  ASSERT_EQ(Export(), 0);
  EXPECT_EQ(Blocks(), "\nCUE   \t12.5\nTEXT    " + std::string(99, 'T') +
                          "\nUP      12.5 , 59.9\nDOWN    1:0.0 , 16:39.9\n$$DELAY 0.5\n$$LOOP  100.0 , Hff\n"
                          "LINK    12.5\n\nCUE   \t13.0\n" +
                          std::string(kPlainCueEnd) + "\n\nENDDATA\n");
}

TEST_F(QuillExportTest, ChannelListsWrapAfterNineAndSwitchToScrollers) {
  header.channels = 12;
  header.scrollers = 3;
  // Twelve channels and three scrollers share one list of levels, with the scrollers after the
  // channels. Index 12 is scroller 1, so index 13 is scroller 2.
  std::vector<std::uint8_t> levels(15, 255);
  levels[13] = 0;  // scroller 2 at 0 writes nothing
  fx::DataArea area = Area();
  area.ChannelsFull(levels);
  WriteShow({fx::CueRecord(0x0010, {}, area)});
  ASSERT_EQ(Export(), 0);
  std::string text = Text();
  // The twelfth channel does not fill its line, but the first scroller still starts a new one.
  // Scroller numbers start again at 1.
  EXPECT_NE(text.find("\nCUE   \t1.0"
                      "\nCHAN     01@100 02@100 03@100 04@100 05@100 06@100 07@100 08@100 09@100 "
                      "\nCHAN     10@100 11@100 12@100 \n$$SCROLLER 01@100 03@100 \nUP"),
            std::string::npos)
      << text;
}

TEST_F(QuillExportTest, PartLineComesWithTheFirstEntryEvenAtLevelZero) {
  fx::DataArea area = Area();
  // Channel 1 is listed at level 0 and channel 2 at full, both in part 3. The zero level brings no
  // CHAN entry, but it is the first entry met for the part.
  area.ChannelsSparse({{0, 0}, {255, 1}});
  fx::CueFields fields;
  fields.companion_flags = 0x0004;
  Bytes part_data = fx::EmptyPartData(header);
  part_data[fx::PartIndexOfChannel(header, 0)] = 3;
  part_data[fx::PartIndexOfChannel(header, 1)] = 3;
  // The part record is given no times of its own, and its part is then listed with 4.0 and 0.0.
  WriteShow({fx::CueRecord(0x0010, fields, area), fx::PartRecord(0x0010, {}, part_data)});
  ASSERT_EQ(Export(), 0);
  // Part 0 still occurs (the bytes after the part data are 0) but has no entries.
  EXPECT_EQ(Blocks(), "\nCUE   \t1.0\nPART  3\nCHAN     02@100 \n$$PTIME    4.0  ,  0.0 \n" +
                          std::string(kPlainCueEnd) + "\n\nENDDATA\n");
}

TEST_F(QuillExportTest, MissingPartRecordPutsEverythingInPartZero) {
  fx::DataArea area = Area();
  area.ChannelsSparse({{255, 0}});
  fx::CueFields fields;
  // The flag announces a part record that the file does not hold. That is not damage: the cue is
  // written as if it had no parts, with neither PART nor $$PTIME lines.
  fields.companion_flags = 0x0004;
  WriteShow({fx::CueRecord(0x0010, fields, area)});
  ASSERT_EQ(Export(), 0);
  EXPECT_EQ(Blocks(), "\nCUE   \t1.0\nCHAN     01@100 \n" + std::string(kPlainCueEnd) + "\n\nENDDATA\n");
}

TEST_F(QuillExportTest, FullChannelBlockGivesEveryIndexWhateverItsCount) {
  // A full block lists every channel index, so the part of index 0 gets its PART line
  // although its level is 0; the descriptor's count (forced to 0 here) is not used.
  fx::DataArea area = Area();
  // Six levels for six channels, with channel 3 at half in part 0. Channel 1 is moved to part 2
  // below and stays at level 0, so that part gets its opener and time but no CHAN line.
  area.ChannelsFull({0, 0, 128, 0, 0, 0});
  fx::CueFields fields;
  fields.companion_flags = 0x0004;
  Bytes record = fx::CueRecord(0x0010, fields, area);
  // Record header 16, cue body 103, the six level bytes, then the extension table at four bytes an
  // entry, whose last entry describes the channels. With the five entries of this disk version
  // that is 141.
  const std::size_t channel_descriptor = 16 + 103 + 6 + 4 * (entries() - 1);
  // Guards the computed offset: 0x08 is the kind of a full channel block. If the record layout
  // changes, the test stops here and does not alter some other byte.
  ASSERT_EQ(record[channel_descriptor], 0x08);
  record[channel_descriptor + 1] = 0;
  Bytes part_data = fx::EmptyPartData(header);
  part_data[fx::PartIndexOfChannel(header, 0)] = 2;
  WriteShow({record, fx::PartRecord(0x0010, {}, part_data)});
  ASSERT_EQ(Export(), 0);
  EXPECT_EQ(Blocks(), "\nCUE   \t1.0\nCHAN     03@50 \nPART  2\n$$PTIME    4.0  ,  0.0 \n" + std::string(kPlainCueEnd) +
                          "\n\nENDDATA\n");
}

TEST_F(QuillExportTest, EveryRecordStartsWithEmptyWorkTables) {
  header.channels = 200;
  // Cue 1 fills its data area and the part data, and its word block writes at 3000.
  std::vector<std::uint8_t> levels(200, 0);
  // The three bytes of the 16-bit entry come first in the data area, so level index 97 lies at
  // offset 100 and the filled range covers offsets 100 to 113. Cue 2 points its slot block there.
  for (int i = 97; i < 111; ++i) levels[i] = 255;
  fx::DataArea first = Area();
  first.SixteenBitSparse(0, {{32640, 0}}).ChannelsFull(levels);
  fx::CueFields with_part;
  with_part.companion_flags = 0x0004;
  Bytes cue1 = fx::CueRecord(0x0010, with_part, first);
  // Header, body, the 3-byte entry, 200 levels and the extension table come before the word block.
  // That block has a 4-byte head and, here, the 3 bytes of one entry, which the size check
  // confirms.
  const std::size_t word_block = 16 + 103 + 3 + 200 + 4 * entries();
  ASSERT_EQ(cue1.size(), word_block + 4 + 3);
  // The second word of the block's head says where its bytes go in the work buffer. At 3000 they
  // lie far beyond the data of this cue, where leftovers would otherwise go unnoticed.
  SetU16(cue1, word_block + 2, 3000);
  // Cue 2 looks where cue 1 wrote: a full channel block at 3000, a full slot block at 100.
  fx::DataArea second = Area();
  second.ChannelsSparse({{255, 0}});
  Bytes cue2 = fx::CueRecord(0x0020, {}, second);
  const std::size_t channel_descriptor = 16 + 103 + 3 + 4 * (entries() - 1);
  // Turns the sparse channel block into a full one that reads its levels from 3000. Bytes left
  // there by cue 1 would show up as channel levels.
  cue2[channel_descriptor] = 0x08;
  SetU16(cue2, channel_descriptor + 2, 3000);
  // Slot descriptors start at offset 39 of the body and take four bytes: kind, count and a word
  // for the offset. This is the one for slot 1, made a full block at 100.
  cue2[16 + 39 + 4] = 0x80;
  cue2[16 + 39 + 5] = 1;
  SetU16(cue2, 16 + 39 + 6, 100);
  // Cue 3 has no part record of its own: all its values are in part 0.
  fx::DataArea third = Area();
  third.ChannelsSparse({{255, 0}});
  Bytes part_data = fx::EmptyPartData(header);
  part_data[fx::PartIndexOfChannel(header, 0)] = 2;
  // The only part record belongs to cue 1. Cue 3 asks for one and finds none, so it must see
  // cleared part data; the part 2 set for channel 1 would otherwise give a PART line.
  WriteShow({cue1, cue2, fx::CueRecord(0x0030, with_part, third), fx::PartRecord(0x0010, {}, part_data)});
  ASSERT_EQ(Export(), 0);
  std::string text = Text();
  ASSERT_NE(text.find("\n$$SPOT 01  00@100 "), std::string::npos) << text;  // cue 1 decoded its 16-bit value
  // Cue 2 is expected to be empty, although both of its blocks point at places that cue 1 had
  // filled.
  EXPECT_EQ(text.substr(text.find("\nCUE   \t2.0")), "\nCUE   \t2.0\n" + std::string(kPlainCueEnd) +
                                                         "\nCUE   \t3.0\nCHAN     01@100 \n" +
                                                         std::string(kPlainCueEnd) + "\n\nENDDATA\n");
}

// Copy padding after the last record or entry is accepted: the text is the
// same as without it.
TEST_F(QuillExportTest, CopyPaddingAfterTheLastRecordChangesNothing) {
  fx::CueFields fields;
  fields.companion_flags = 0x0002;
  fx::DataArea area = Area();
  area.EightBitSparse(0, {{2, 1}}).EightBitSparse(1, {{255, 1}});
  library = {fx::LibraryEntry(0xF9, 0x0020, {}, area)};
  WriteShow({fx::CueRecord(0x0010, fields, Area()), fx::TextRecord(0x0010, "one")});
  ASSERT_EQ(Export(), 0);
  const std::string whole = Text();
  const Bytes cue_file = fx::CueFile(header, {fx::CueRecord(0x0010, fields, Area()), fx::TextRecord(0x0010, "one")});
  const Bytes library_file = fx::LibraryFile(header, *library);
  for (const std::string& extension : {".cue", ".lib"}) {
    // Both sizes are shorter than a 16-byte record header, and the added bytes are 0. Other bytes
    // in the same place count as damage, as the cut-short tests check.
    for (std::size_t padding : {1, 15}) {
      Bytes padded = extension == ".cue" ? cue_file : library_file;
      padded.resize(padded.size() + padding, 0);
      fx::WriteBytes(base + extension, padded);
      EXPECT_EQ(Export(), 0) << extension << " with " << padding;
      EXPECT_EQ(Text(), whole) << extension << " with " << padding;
      // Puts the whole file back, so the next round has padding in one file only.
      fx::WriteBytes(base + extension, extension == ".cue" ? cue_file : library_file);
    }
  }
  // Shows that the compared text holds the last record and the library entry. Without these checks
  // the comparison would also pass if both were dropped each time.
  EXPECT_NE(whole.find("\nTEXT    one\n"), std::string::npos) << whole;
  EXPECT_NE(whole.find("\n$LIB_G  2.0\n$$SPOT 02  00@01 00@100 \n\nENDDATA\n"), std::string::npos) << whole;
}

// A library file that ends inside its header or an entry's header, or holds
// fewer entries than its header counts, has been cut short.
TEST_F(QuillExportTest, LibraryFileCutShortIsRefused) {
  fx::DataArea area = Area();
  area.EightBitSparse(0, {{2, 1}});
  const Bytes entry = fx::LibraryEntry(0xF9, 0x0020, {}, area);
  // The seven bytes that follow are not 0 and are too few for an entry's header, so they cannot
  // pass as padding.
  Bytes stray_bytes = fx::LibraryFile(header, {entry});
  fx::Append(stray_bytes, Bytes(7, 0xF9));
  // The header counts two entries. Removing one whole entry leaves a file that ends neatly between
  // entries, so the count alone shows the loss.
  Bytes entry_lost = fx::LibraryFile(header, {entry, entry});
  entry_lost.resize(entry_lost.size() - entry.size());
  for (const Bytes& file : {Bytes{}, Bytes(40, 7), stray_bytes, entry_lost}) {
    WriteShow({});
    fx::WriteBytes(base + ".lib", file);
    EXPECT_EQ(Export(), -30) << file.size() << " bytes";
    // The missing device file is reported first, which shows that the library's contents are
    // checked after that warning.
    EXPECT_EQ(messages.Placeless(), (std::vector<Message>{kDeviceWarning, kBadFileData})) << file.size() << " bytes";
  }
}

// The device function of attribute slots 0 to 19.
constexpr int kFunctionOfSlot[20] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x0B,
                                     0x12, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1F, 0x09, 0x0A};

// A show of 12 spots, a device giving slot a the attribute number a + 20.
class SpotExportTest : public QuillExportTest {
 protected:
  // Twelve spots without channels, so cue texts hold spot lines alone. The attribute number is the
  // slot plus 20, which lets a test read the slot off the text: 21 is slot 1, and 38 and 39 are
  // the two 16-bit slots after the eighteen 8-bit ones.
  SpotExportTest() {
    header.spots = 12;
    header.disk_version = 60;
    header.channels = 0;
    fx::DeviceRecord device{0x10, {}};
    for (int slot = 0; slot < 20; ++slot) {
      // The device table is ordered by function and not by slot, so the slot has to be translated
      // first. Slot 9, for example, is set at 0x0B, while 0x09 belongs to slot 18.
      device.attribute_of_function[kFunctionOfSlot[slot]] = static_cast<std::uint8_t>(slot + 20);
    }
    // All twelve spots use device 0 at address 0. With this file and the empty library present,
    // neither warning is shown.
    devices = fx::DeviceFile({device}, std::vector<std::uint8_t>(12, 0), std::vector<std::uint16_t>(12, 0));
    library.emplace();
  }

  // The text between the cue line and the closing lines of the only cue.
  std::string CueLines() {
    std::string text = Text();
    std::size_t start = text.find("CUE   \t");
    // Moves from the cue line to the newline that ends it. The result starts with that newline and
    // stops before the one that opens the UP line. The search takes the first cue, so the show
    // should hold just one.
    start = text.find('\n', start);
    std::size_t end = text.find("\nUP      ", start);
    return text.substr(start, end - start);
  }
};

TEST_F(SpotExportTest, PaletteReferencesInBothForms) {
  fx::DataArea area = Area();
  std::vector<std::uint8_t> intensity(12, 0);
  // Spots 1, 3, 5, 7 and 12 get a level. Spot 4 has none, and its colour reference 9 below
  // therefore never appears: a reference alone does not bring a spot into the list.
  for (int s : {0, 2, 4, 6, 11}) intensity[s] = 255;
  area.EightBitAuto(0, std::vector<std::uint8_t>(intensity.size(), 0)).EightBitAuto(1, intensity);
  fx::CueFields fields;
  // 0x0020 asks for the position references of record 0xA8 and 0x0080 for the colour references of
  // 0xAA. The gobo flag, 0x0040 for 0xA9, is left out on purpose.
  fields.companion_flags = 0x0020 | 0x0080;
  // Count 5 > 12 / 3: full form; count 4: triples. The gobo record has no flag and is not read.
  WriteShow({fx::CueRecord(0x0010, fields, area),
             fx::ReferenceRecordFull(0xA8, 0x0010, 5, {1, 0, 3, 0, 5, 0, 0xFF, 0, 0, 0, 0, 12}),
             fx::ReferenceRecordSparse(0xA9, 0x0010, {{0, 9}}),
             fx::ReferenceRecordSparse(0xAA, 0x0010, {{0, 7}, {2, 8}, {3, 9}, {11, 10}})});
  ASSERT_EQ(Export(), 0);
  // POS comes before COL, and a spot without a reference of one kind leaves that word out. Spot 5
  // has no colour and spot 7 has neither.
  EXPECT_EQ(CueLines(),
            "\n$$SPOT 01  21@100 \n$$SPOT 01  POS<01  COL<07  "
            "\n$$SPOT 03  21@100 \n$$SPOT 03  POS<03  COL<08  "
            "\n$$SPOT 05  21@100 \n$$SPOT 05  POS<05  "
            "\n$$SPOT 07  21@100 "  // a reference of 0xFF counts as none
            "\n$$SPOT 12  21@100 \n$$SPOT 12  POS<12  COL<10  ");
}

TEST_F(SpotExportTest, ReferenceTripleBeyondTheTableIsRefused) {
  fx::DataArea area = Area();
  area.EightBitSparse(1, {{255, 0}});
  fx::CueFields fields;
  fields.companion_flags = 0x0040;
  // The reference table has 192 places, so index 191 is the last valid one. The show has only
  // twelve spots, and the entry is accepted without being listed.
  WriteShow({fx::CueRecord(0x0010, fields, area), fx::ReferenceRecordSparse(0xA9, 0x0010, {{191, 4}})});
  ASSERT_EQ(Export(), 0);  // beyond the show's spots but inside the table: not listed
  EXPECT_EQ(CueLines(), "\n$$SPOT 01  21@100 ");
  WriteShow({fx::CueRecord(0x0010, fields, area), fx::ReferenceRecordSparse(0xA9, 0x0010, {{192, 4}})});
  EXPECT_EQ(Export(), -30);
  EXPECT_EQ(messages.Placeless().back(), kBadFileData);
}

TEST_F(SpotExportTest, SpotLinesWrapAfterTenCountedSlots) {
  fx::DataArea area = Area();
  // Slots 1 to 17 at half for spot 4; the two 16-bit slots follow as 18 and 19.
  for (std::size_t slot = 1; slot < 18; ++slot) area.EightBitSparse(slot, {{128, 3}});
  area.SixteenBitSparse(0, {{256, 3}}).SixteenBitSparse(1, {{65535, 3}});
  // The device leaves slot 2 out: it still counts towards the ten of a line.
  fx::DeviceRecord device{0x10, {}};
  for (int slot = 0; slot < 20; ++slot) {
    // Here the attribute number equals the slot, unlike in the fixture's own device. Slot 2 gets
    // no attribute, so it has no entry in the text.
    if (slot != 2) device.attribute_of_function[kFunctionOfSlot[slot]] = static_cast<std::uint8_t>(slot);
  }
  devices = fx::DeviceFile({device}, std::vector<std::uint8_t>(12, 0), std::vector<std::uint16_t>(12, 0));
  WriteShow({fx::CueRecord(0x0010, {}, area)});
  ASSERT_EQ(Export(), 0);
  // The first line covers slots 1 to 10 and shows nine entries, since slot 2 is counted but not
  // written. The second takes slots 11 to 19.
  EXPECT_EQ(CueLines(),
            "\n$$SPOT 04  01@50 03@50 04@50 05@50 06@50 07@50 08@50 09@50 10@50 "
            "\n$$SPOT 04  11@50 12@50 13@50 14@50 15@50 16@50 17@50 18@01 19@100 ");
}

TEST_F(SpotExportTest, WordBlockRestoresSixteenBitValues) {
  // The spot block's copy of the 16-bit data is spoilt: only the word block holds it.
  fx::DataArea area = Area();
  area.EightBitSparse(0, {{2, 5}}).SixteenBitSparse(1, {{32640, 5}});
  Bytes record = fx::CueRecord(0x0010, {}, area);
  const std::size_t data = 16 + 103;
  // The 8-bit pair takes two bytes, so the 16-bit entry starts at the third. 32640 is 0x7F80, and
  // its low byte 0x80 confirms the place before the value is cleared.
  ASSERT_EQ(record[data + 2], 0x80);  // the sparse triple after the 2-byte pair block
  // Clears the value but leaves the spot index after it intact. If the word block were not copied
  // over the data, spot 6 would have no level and no line.
  record[data + 2] = record[data + 3] = 0;
  WriteShow({record});
  ASSERT_EQ(Export(), 0);
  EXPECT_EQ(CueLines(), "\n$$SPOT 06  39@100 ");
}

TEST_F(SpotExportTest, MeridianFindsSixteenBitSlotsAndChannelsInItsShortTable) {
  header.disk_version = 13;
  header.channels = 4;
  fx::DataArea area = Area();
  // Stops the test if the disk version no longer gives the short table, since the rest would then
  // check nothing new.
  ASSERT_EQ(area.extension_entries(), 5);
  area.EightBitSparse(0, {{3, 0}})
      .SixteenBitFull(0, std::vector<std::uint16_t>(12, 129))
      .SixteenBitSparse(1, {{100, 0}})
      .ChannelsSparse({{255, 3}});
  WriteShow({fx::CueRecord(0x0010, {}, area)});
  ASSERT_EQ(Export(), 0);
  std::string lines = CueLines();
  // The full block gives all twelve spots a value, so the comparison ends before spot 2. Both 129
  // and 100 are small 16-bit values, and both are listed as 01.
  EXPECT_EQ(lines.substr(0, lines.find("\n$$SPOT 02")), "\nCHAN     04@100 \n$$SPOT 01  38@01 39@01 ");
}

TEST_F(SpotExportTest, ShowWithoutSpotsStillListsItsDevices) {
  header.spots = 0;
  header.channels = 6;
  // One device with no attributes, and empty tables for its spots because the header counts none.
  devices = fx::DeviceFile({fx::DeviceRecord{0x03, {}}}, {}, {});
  WriteShow({});
  ASSERT_EQ(Export(), 0);
  std::string text = Text();
  EXPECT_EQ(text.find("$PATCHXY"), std::string::npos);
  // Without spots the patch division begins directly with the dimmer list after the SET lines.
  EXPECT_NE(text.find("\nSET $INPUT     0\n\nPATCH          1  1<1@100"), std::string::npos) << text;
  // A device without attributes writes its opener once; no spots, no $PATCHSPOT entries.
  EXPECT_NE(text.find("3<8@100 \n\n$DEVICEDEF\t 03  \n\n\n\nENDDATA\n"), std::string::npos) << text;
}

TEST_F(SpotExportTest, DeviceDefinitionsWrapAfterElevenEntries) {
  WriteShow({});
  ASSERT_EQ(Export(), 0);
  // Eleven entries fit on a $DEVICEDEF line and five on a $PATCHSPOT line. The list starts at slot
  // 1; the number 20 given to slot 0 does not appear. The device type 0x10 is written in decimal
  // as 16.
  EXPECT_NE(Text().find("\n$DEVICEDEF\t 16  01<21 02<22 03<23 04<24 05<25 06<26 07<27 08<28 09<29 10<30 11<31 "
                        "\n$DEVICEDEF\t 16  12<32 13<33 14<34 15<35 16<36 17<37 18<38 19<39 \n"
                        "\n$PATCHSPOT\t1=16<0/1 2=16<0/1 3=16<0/1 4=16<0/1 5=16<0/1 "
                        "\n$PATCHSPOT\t6=16<0/1 "),
            std::string::npos)
      << Text();
}

// ---------------------------------------------------------------------------
// The library walk

TEST_F(SpotExportTest, LibraryEntriesOfEveryType) {
  fx::CueFields position;
  position.label = "Centre";
  fx::DataArea pan = Area();
  pan.EightBitSparse(0, {{2, 0}}).SixteenBitFull(1, std::vector<std::uint16_t>(12, 0));
  // Added after the full block of slot 19, yet the check below finds it directly behind the slot 0
  // pair: the area is laid out by slot and not by the order of these calls.
  pan.SixteenBitSparse(0, {{32640, 0}});
  fx::DataArea gobo = Area();
  gobo.EightBitSparse(0, {{2, 1}}).EightBitSparse(9, {{40, 1}}).SixteenBitSparse(0, {{32640, 1}});
  fx::CueFields colour;  // no label: no TEXT line
  fx::DataArea blue = Area();
  blue.EightBitSparse(5, {{255, 2}});
  fx::CueFields other;
  other.label = "Other";
  // Only the word block of the position entry holds its 16-bit value: the spot block's copy is spoilt.
  Bytes position_entry = fx::LibraryEntry(0xF8, 0x0010, position, pan);
  const std::size_t data = 16 + 103;
  ASSERT_EQ(position_entry[data + 2], 0x80);
  position_entry[data + 2] = position_entry[data + 3] = 0;
  // 0xF8, 0xF9 and 0xFA open their entries with $LIB_P, $LIB_G and $LIB_C. The type 0x42 has no
  // opener, but its label and values are still written.
  library = {position_entry, fx::LibraryEntry(0xF9, 0x0125, {}, gobo), fx::LibraryEntry(0xFA, 0x1000, colour, blue),
             fx::LibraryEntry(0x42, 0x0001, other, blue)};
  WriteShow({});
  ASSERT_EQ(Export(), 0);
  std::string text = Text();
  // Library mode lists slot 0; a gobo entry has no word block, its 16-bit block is read in place.
  EXPECT_EQ(text.substr(text.find("\n$LIB_P")),
            "\n$LIB_P  1.0\nTEXT    Centre\n$$SPOT 01  20@01 38@100 "
            "\n$LIB_G  12.5\n$$SPOT 02  20@01 29@16 38@100 "
            "\n$LIB_C  100.0\n$$SPOT 03  25@100 "
            "\nTEXT    Other\n$$SPOT 03  25@100 "
            "\n\nENDDATA\n");
}

TEST_F(SpotExportTest, LabelRunsToItsFirstNul) {
  // A label filling its 14 bytes goes on into the up time (0x0040: '@', then a NUL).
  fx::CueFields full;
  // The label has no room for a closing NUL, so reading goes on into the default up time of 4.0,
  // stored as 0x0040. Its low byte is the character @ and its high byte 0 ends the text.
  full.label = "ABCDEFGHIJKLMN";
  // A body without any NUL after its data size gives the 99 bytes up to its end. Its
  // descriptors are of no known kind and its block size (0x2121) is there to be read.
  Bytes body(103, 0x21);
  body[0] = body[1] = 0;
  // The size in the record header has to agree with the block size that the body itself claims:
  // 103 for the body, 0x2121 or 8481 for the block, and four bytes for each extension entry.
  Bytes no_nul = fx::RecordHeaderBytes(0xF9, 0x0020, static_cast<std::uint16_t>(103 + 0x2121 + 4 * entries()));
  fx::Append(no_nul, body);
  // Supplies the claimed block and table as zeros, so the entry is complete and the label is the
  // only unusual thing about it. The 99 characters expected are the body less the four bytes
  // before its label.
  no_nul.resize(no_nul.size() + 0x2121 + 4 * entries(), 0);
  library = {fx::LibraryEntry(0xFA, 0x0010, full, Area()), no_nul, fx::LibraryEntry(0xFA, 0x0030, {}, Area())};
  WriteShow({});
  ASSERT_EQ(Export(), 0);
  std::string text = Text();
  EXPECT_EQ(text.substr(text.find("\n$LIB_C")), "\n$LIB_C  1.0\nTEXT    ABCDEFGHIJKLMN@\n$LIB_G  2.0\nTEXT    " +
                                                    std::string(99, '!') + "\n$LIB_C  3.0\n\nENDDATA\n");
}

// A companion copied from a show with other counts, or left of another
// version of this one, is damage: named, and nothing is written.
TEST_F(SpotExportTest, ACompanionOfOtherCountsIsDamage) {
  // Twelve spots in the cue file against two in the companion. Each companion is well formed by
  // itself, so the disagreement is the only reason to refuse it.
  fx::Header other = header;
  other.spots = 2;
  const std::pair<const char*, std::function<void()>> companions[] = {
      {".lib", [&] { fx::WriteBytes(base + ".lib", fx::LibraryFile(other, {fx::LibraryEntry(0xFA, 0x0010, {}, fx::DataArea(entries(), 2))})); }},
      {".pat", [&] { fx::WriteBytes(base + ".pat", fx::PatchFile(other, patch)); }},
      {".txt", [&] { fx::WriteBytes(base + ".txt", fx::PlayTextFile(other, "play")); }},
  };
  for (const auto& [extension, write_other] : companions) {
    SCOPED_TRACE(extension);
    // Keeps WriteShow from writing a library, so the .lib in the directory is the one from
    // write_other or none at all. The right .pat is written anew each time and needs no clean-up.
    library.reset();
    WriteShow({});
    write_other();
    testing::WriteFile(base + ".ust", "earlier text");
    EXPECT_EQ(Export(), kStatusBadFile);
    ASSERT_FALSE(messages.shown.empty());
    // The message names the companion, not the cue file, so the user knows which file does not
    // belong.
    EXPECT_EQ(messages.shown.back(), (Message{MessageKind::kError, "Bad file data !!!\n" + base + extension + "\n"}));
    EXPECT_EQ(Text(), "earlier text");
    // Removes what this round wrote. A wrong library or play text left here would be refused in
    // the next round and hide the companion under test.
    std::filesystem::remove(base + ".lib");
    std::filesystem::remove(base + ".txt");
  }
}

// ---------------------------------------------------------------------------
// Patch division

TEST_F(QuillExportTest, PatchTablesAfterASpotBlockOfZeroSpots) {
  header.spots = 0;
  header.disk_version = 20;
  header.scrollers = 2;
  header.inputs = 5;  // more inputs than channels: the table holds 6 entries
  // Stored channel numbers count from 0, so 2 is listed as channel 3. 0xFFFF means no channel and
  // is listed as 0.
  patch.scroller_to_channel = {2, 0xFFFF};
  // Also counted from 0. The second entry holds 5, which is channel 6 and is listed as 0. The
  // sixth entry is not listed, since the header counts five inputs.
  patch.input_to_channel = {0, 5, 1, 2, 3, 4};
  WriteShow({});
  ASSERT_EQ(Export(), 0);
  std::string text = Text();
  EXPECT_NE(text.find("SET $INPUT     5\n"
                      "\nPATCH          1  1<1@100 2<2@100 0<3@100 4<4@100 5<5@100 "
                      "\nPATCH          1  6<6@100 0<7@100 3<8@100 "
                      "\n$SCRL2CHAN     1<3 2<0 "
                      "\n$INP2CHAN      1<1 2<0 3<2 4<3 5<4 \n"),  // channel 6 exceeds the 5 inputs
            std::string::npos)
      << text;
  // SET DIMMERS comes from the header only.
  EXPECT_EQ(text.find("SET DIMMERS", text.find("SET DIMMERS    8\n") + 1), std::string::npos);
}

TEST_F(QuillExportTest, InputTableShorterThanTheInputsIsNotReadPast) {
  // Two channels give an input table of two entries, while the header counts five inputs. The list
  // has to end with the table: two entries are expected and nothing for inputs 3 to 5.
  header.channels = 2;
  header.dimmers = 2;
  header.inputs = 5;
  patch.dimmer_patch = {0x1002, 0x1001};
  patch.input_to_channel = {1, 0};
  WriteShow({});
  ASSERT_EQ(Export(), 0);
  EXPECT_NE(Text().find("\nPATCH          1  2<1@100 1<2@100 \n$INP2CHAN      1<2 2<1 \n\n"), std::string::npos)
      << Text();
}

TEST_F(QuillExportTest, ShowWithoutChannelsHasNoDimmerLists) {
  // The eight dimmers stay in the header. Without channels neither their count nor their list is
  // written, and the patch division holds the XY settings alone.
  header.channels = 0;
  WriteShow({});
  ASSERT_EQ(Export(), 0);
  std::string text = Text();
  EXPECT_EQ(text.find("PATCH "), std::string::npos);
  EXPECT_EQ(text.find("SET DIMMERS"), std::string::npos);
  EXPECT_NE(text.find("\n$PATCHXY       1<1 2<5 \n\n\nENDDATA\n"), std::string::npos) << text;
}

// ---------------------------------------------------------------------------
// Broken records

struct BrokenCase {
  // Names the case both in the generated test name and in messages, so it must be unique within
  // its suite and made of letters and digits.
  const char* name;
  // Changes a good show: header, records.
  void (*spoil)(fx::Header&, std::vector<Bytes>&);
};
// GoogleTest finds this by its name and argument type. Without it a failing case would be printed
// as raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }

// Runs one test body for all the cases of both suites below, on the same fixture.
class BrokenShowTest : public QuillExportTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenShowTest, IsRefusedAsBadData) {
  fx::DataArea area = Area();
  area.EightBitSparse(0, {{2, 1}}).EightBitSparse(1, {{9, 1}}).ChannelsSparse({{255, 2}});
  fx::CueFields fields;
  fields.companion_flags = 0x0002 | 0x0004 | 0x0020;
  // The cases address these records by position: 0 is the cue, 1 the part record, 2 the position
  // references and 3 the text. A change of order here breaks them.
  std::vector<Bytes> records = {fx::CueRecord(0x0010, fields, area),
                                fx::PartRecord(0x0010, {}, fx::EmptyPartData(header)),
                                fx::ReferenceRecordSparse(0xA8, 0x0010, {{1, 4}}), fx::TextRecord(0x0010, "text")};
  WriteShow(records);
  // Makes sure that the show is good before it is spoilt, so the refusal below can only come from
  // the case's own change.
  ASSERT_EQ(Export(), 0) << "the show before it is spoilt";
  // A changed header is used when the files are written again, but the records keep the layout
  // they were built with.
  GetParam().spoil(header, records);
  WriteShow(records);
  EXPECT_EQ(Export(), -30);
  EXPECT_EQ(messages.Placeless().back(), kBadFileData);
}

constexpr std::size_t kBody = 16;        // the body after the record header
constexpr std::size_t kArea = 16 + 103;  // the data area after the cue body

INSTANTIATE_TEST_SUITE_P(Limits, BrokenShowTest,
                         ::
                             testing::Values(BrokenCase{"SpotIndexBeyondTheTable",
                                                        [](fx::Header&, std::vector<Bytes>& r) {
                                                          // The area starts with two pairs of value and spot,
                                                          // for slots 0 and 1. Offset 3 is the spot of the
                                                          // second pair, and 192 is the first index beyond the
                                                          // table.
                                                          r[0][kArea + 3] = 192;
                                                        }},
                                             BrokenCase{"DescriptorPastTheWorkBuffer",
                                                        [](fx::Header&, std::vector<Bytes>& r) {
                                                          // The offset word in the descriptor of slot 1. Its
                                                          // block is one pair of two bytes, so starting at
                                                          // 4095 the second byte would lie at 4096.
                                                          SetU16(r[0], kBody + 39 + 4 + 2, 4095);
                                                        }},
                                             BrokenCase{"ExtensionTablePastTheWorkBuffer",
                                                        [](fx::Header&, std::vector<Bytes>& r) {
                                                          // This word is the size of the data block, and the
                                                          // extension table follows the block. The larger size
                                                          // pushes the table's twenty bytes over the end.
                                                          SetU16(r[0], kBody + 37, 4090);
                                                        }},
                                             BrokenCase{
                                                 "BodyShorterThanTheCueBody",
                                                 [](fx::Header&, std::vector<Bytes>& r) { SetU16(r[0], 4, 50); }},
                                             BrokenCase{"TooManyParts",
                                                        [](fx::Header& h, std::vector<Bytes>&) { h.parts = 24; }},
                                             BrokenCase{"TooManySlots",
                                                        [](fx::Header& h, std::vector<Bytes>&) { h.slots_per_spot = 21; }},
                                             BrokenCase{
                                                 "MoreSlotsThanTheDescriptorsCover",
                                                 [](fx::Header& h, std::vector<Bytes>&) { h.eight_bit_slots = 16; }},
                                             BrokenCase{"TooManySpots",
                                                        [](fx::Header& h, std::vector<Bytes>&) { h.spots = 193; }},
                                             BrokenCase{"PartDataPastItsRecord",
                                                        [](fx::Header&, std::vector<Bytes>& r) {
                                                          r[1].resize(r[1].size() - 1);
                                                          // The length word at offset 4 of the record header
                                                          // is lowered as well. The record is then whole and
                                                          // the next one is still found, so it is the part
                                                          // data that proves one byte short.
                                                          SetU16(r[1], 4, static_cast<std::uint16_t>(r[1].size() - 16));
                                                        }},
                                             BrokenCase{"ReferenceBlockOver4096Bytes",
                                                        [](fx::Header&, std::vector<Bytes>& r) {
                                                          // One byte over the limit, with a length word that
                                                          // agrees, so that the size of the block is what gets
                                                          // refused and not a record that runs past its end.
                                                          r[2].resize(16 + 4097, 0);
                                                          SetU16(r[2], 4, 4097);
                                                        }},
                                             BrokenCase{
                                                 "WordBlockPastTheWorkBuffer",
                                                 [](fx::Header& h, std::vector<Bytes>& r) {
                                                   fx::DataArea area(h.extension_entries(), h.spots);
                                                   area.EightBitSparse(0, {{2, 0}}).SixteenBitSparse(0, {{500, 0}});
                                                   r[0] = fx::CueRecord(0x0010, {}, area);
                                                   // The word block follows the 2-byte pair, the 3-byte
                                                   // entry and the twenty bytes of a five-entry
                                                   // extension table. This is the first word of its
                                                   // head.
                                                   SetU16(r[0], kArea + 2 + 3 + 20, 4080);  // the word block's length L
                                                 }}),
                         [](const auto& info) { return std::string(info.param.name); });

// The end of the cue file comes too soon: the show has been cut short.
INSTANTIATE_TEST_SUITE_P(CutShort, BrokenShowTest,
                         ::testing::Values(BrokenCase{"StrayBytesAfterTheLastRecord",
                                                      [](fx::Header&, std::vector<Bytes>& r) {
                                                        // Five bytes that are not 0 are too short for a
                                                        // record header and cannot be taken for padding.
                                                        r.push_back({1, 2, 3, 4, 5});
                                                      }},
                                           BrokenCase{"RecordReachingPastTheEnd",
                                                      [](fx::Header&, std::vector<Bytes>& r) {
                                                        // A header that promises 2000 bytes with none behind
                                                        // it.
                                                        r.push_back(fx::RecordHeaderBytes(0x30, 0x0090, 2000));
                                                      }},
                                           BrokenCase{"TextRecordCutShort",
                                                      [](fx::Header&, std::vector<Bytes>& r) { r[3].resize(16 + 6); }},
                                           BrokenCase{"TextRecordCutAfterItsHeader",
                                                      [](fx::Header&, std::vector<Bytes>& r) { r[3].resize(16); }},
                                           // Its part record not found, the cue would hold every level in part 0.
                                           BrokenCase{"PartRecordCutInItsHeader",
                                                      [](fx::Header&, std::vector<Bytes>& r) {
                                                        // Drops the references and the text first, so that
                                                        // the shortened part record is the last thing in the
                                                        // file. With records after it, their bytes would be
                                                        // read as the rest of its header.
                                                        r.resize(2);
                                                        r[1].resize(10);
                                                      }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuillExportTest, BrokenLibraryEntryIsRefusedAfterTheCues) {
  fx::DataArea area = Area();
  area.EightBitSparse(0, {{2, 1}});
  Bytes entry = fx::LibraryEntry(0xF8, 0x0010, {}, area);
  // The length word in the entry's header keeps its old value and now reaches two bytes past the
  // end of the file.
  entry.resize(entry.size() - 2);  // the word block is cut short
  library = {entry};
  WriteShow({fx::CueRecord(0x0010, {}, Area())});
  testing::WriteFile(base + ".ust", "earlier text");
  EXPECT_EQ(Export(), -30);
  EXPECT_EQ(messages.Placeless().back(), kBadFileData);
  // The cue before the library is valid, and still nothing of it may reach the destination: a
  // failure this late has to leave the earlier text whole.
  EXPECT_EQ(Text(), "earlier text");
}

// Every file of a show cut at every byte: the cut lands in a header, a record,
// between two records or in a companion's table, and the show is refused
// every time, the text of the whole show left as it was.
TEST_F(QuillExportTest, EveryCutOfEveryShowFileIsRefused) {
  auto read_example = [](const std::string& extension) {
    // The directory comes from the build as a macro. The bytes are taken unchanged, so this show
    // is tested as it lies on disk and not as the fixture writer would build it today.
    const std::string bytes = ustconv::testing::ReadFile(std::string(USTCONV_EXAMPLES_DIR) + "/c0021" + extension);
    return Bytes(bytes.begin(), bytes.end());
  };
  fx::ShowFiles example;
  for (const char* extension : {".cue", ".lib", ".pat", ".txt", ".MIX"}) example[extension] = read_example(extension);
  for (const auto& [name, show] :
       {std::pair{"examples/c0021", example}, std::pair{"fixture show", fx::ExampleShow()}}) {
    fx::WriteShow(base, show);
    ASSERT_EQ(Export(), 0) << name;
    // Read raw and not through Text(), so the comparison after each cut covers the line ends too.
    const std::string whole_text = ustconv::testing::ReadFile(base + ".ust");
    for (const auto& [extension, bytes] : show) {
      // Starts with an empty file and stops one byte short of the whole one. The asserts end the
      // test at the first cut that is accepted, which avoids thousands of follow-on failures.
      for (std::size_t size = 0; size < bytes.size(); ++size) {
        fx::WriteBytes(base + extension, Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)));
        ASSERT_EQ(Export(), -30) << name << extension << " cut at " << size;
        ASSERT_EQ(messages.Placeless().back(), kBadFileData) << name << extension << " cut at " << size;
        // The second line names the cut file and the byte where reading stopped.
        const std::string where = ustconv::testing::DamageLineOf(messages.shown.back().second);
        ASSERT_TRUE(where.starts_with(base + extension + ": ") && where.find(" at byte ") != std::string::npos &&
                    where.ends_with("\n"))
            << name << extension << " cut at " << size << ": " << where;
        ASSERT_EQ(ustconv::testing::ReadFile(base + ".ust"), whole_text) << name << extension << " cut at " << size;
      }
      // Restores the file before the next extension is cut, so exactly one file is damaged at a
      // time.
      fx::WriteBytes(base + extension, bytes);
    }
  }
}

// ---------------------------------------------------------------------------
// Round trip: text to show to text gives the same text

TEST_F(QuillExportTest, TextThroughTheImportComesBackTheSame) {
  fx::ShowFiles show = fx::ExampleShow();
  fx::WriteShow(base, show);
  ASSERT_EQ(Export(), 0);
  std::string first = Text();

  ustconv::testing::TempDir other;
  // Read before TEMP is replaced, so the test can hand back what it found.
  std::optional<std::string> saved_temp = EnvironmentValue("TEMP");
  SetEnvironmentValue("TEMP", other.path().string());
  // Restores TEMP in its destructor, because a failing ASSERT leaves the test early and would
  // otherwise carry the changed value into later tests. It is declared after the directory and the
  // saved value, so it runs before either is destroyed.
  struct RestoreTemp {
    std::optional<std::string>& saved;
    ~RestoreTemp() { SetEnvironmentValue("TEMP", saved); }
  } restore{saved_temp};
  std::string imported = other.File("c0021");
  ASSERT_EQ(quill::testing::ImportText(base + ".ust", imported + ".cue", messages), 0);
  // The device file is copied from the first show. Without it the second export would list
  // attribute numbers as 0 and could not match the first text.
  fx::WriteBytes(imported + ".MIX", show[".MIX"]);
  ASSERT_EQ(Export(imported + ".cue", imported + ".ust"), 0);
  std::string second = Text(imported + ".ust");

  // The import does not keep loops and links; everything else comes back.
  auto without_loops = [](std::string text) {
    // Only cue 10.0 of the example has a loop and a link, so one replacement is enough. The new
    // lines are what the export writes for a cue with neither.
    for (std::string_view line : {"$$LOOP  1.0 , H3\nLINK    1.0\n"}) {
      std::size_t at = text.find(line);
      if (at != std::string::npos) text.replace(at, line.size(), "$$LOOP  0.0 , H0\nLINK    0.0\n");
    }
    return text;
  };
  // The substitution is made in the first text alone, so the second has to carry the empty loop
  // and link lines by itself.
  EXPECT_EQ(second, without_loops(first));
}

// The level entry against its printf form, for every level byte and the
// numbers a cue can carry (a sparse channel block holds any 16-bit index,
// and one listed below the channels after the scrollers wraps round).
TEST(QuillLevelEntry, MatchesPrintfForEveryLevelAndNumber) {
  std::vector<unsigned> numbers;
  // Covers numbers of one to four digits without gaps. The larger ones added below lie around
  // 10000 and the 16-bit limit and end with the largest 32-bit value.
  for (unsigned number = 0; number <= 1100; ++number) numbers.push_back(number);
  for (unsigned number : {9999u, 10000u, 65535u, 65536u, 4294967295u}) numbers.push_back(number);
  for (unsigned number : numbers) {
    for (unsigned level = 0; level < 256; ++level) {
      // The longest entry is the ten digits of 4294967295 with "@100 ", fifteen characters, so the
      // room has to hold at least that many.
      char text[quill::kLevelEntryRoom];
      char expected[48];
      // Numbers and levels are padded to two digits and not cut: channel 5 at level 128 is "05@50
      // ", and channel 100 at full is "100@100 ".
      const int length = std::snprintf(expected, sizeof expected, "%02u@%02d ", number,
                                       LevelToPercent(static_cast<std::uint16_t>(level)));
      // The writer returns the end of what it wrote. The string is built from that range, so no
      // closing NUL is relied on.
      char* end = quill::PutLevelEntry(text, number, static_cast<std::uint8_t>(level));
      ASSERT_EQ(std::string(text, end), std::string(expected, static_cast<std::size_t>(length)))
          << number << " " << level;
    }
  }
}

}  // namespace
}  // namespace ustconv

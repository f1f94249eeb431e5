// Round trips between show text and R8 shows through r8::Import and
// r8::Export. The import writes no mix file, so each imported show gets the
// one its $DEVICEDEF and $PATCHSPOT lines describe, from the test-side writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "r8/r8_export.h"
#include "r8/r8_import.h"
#include "r8_fixture_writer.h"
#include "r8_import_mix_support.h"
#include "r8_import_test_support.h"
#include "showtext/scanner.h"
#include "support/mutated_texts.h"
#include "support/temp_dir.h"

namespace ustconv {
namespace {

using r8::testing::RecordingMessages;
using ustconv::testing::ReadFile;
using ustconv::testing::TempDir;
using ustconv::testing::WriteFile;
namespace fixture = r8::fixture;

std::string ExampleShowText() { return ReadFile(std::string(USTCONV_EXAMPLES_DIR) + "/v0011.ust"); }

class R8RoundTripTest : public ::testing::Test {
 protected:
  // A fresh show base name in the show directory, v0101, v0102, ...
  std::string NextBase() { return shows_.File("v01" + std::to_string(10 + shows_made_++).substr(0, 2)); }

  // Imports `text`, gives the show its mix file and exports it again.
  std::string ImportThenExport(const std::string& text) {
    const std::string base = NextBase();
    WriteFile(base + ".ust", text);
    RecordingMessages messages;
    EXPECT_EQ(r8::testing::ImportText(base + ".ust", base + ".cue", messages), 0) << messages.All();
    fixture::WriteBytes(base + ".MIX", fixture::MixFileBytes(r8::testing::MixFromShowText(text)));
    return Export(base);
  }

  std::string Export(const std::string& base) {
    RecordingMessages messages;
    NoProgress progress;
    EXPECT_EQ(r8::Export(base + ".cue", base + ".out.ust", messages, progress), 0) << messages.All();
    return ReadFile(base + ".out.ust");
  }

  // Writes the show files, exports them and imports the text into a fresh
  // show: the text and the base name of the imported show.
  std::pair<std::string, std::string> ExportThenImport(const fixture::ShowFiles& files) {
    const std::string original = NextBase();
    fixture::WriteShowFiles(original, files);
    std::string text = Export(original);
    const std::string imported = NextBase();
    WriteFile(imported + ".ust", text);
    RecordingMessages messages;
    EXPECT_EQ(r8::testing::ImportText(imported + ".ust", imported + ".cue", messages), 0) << messages.All();
    return {text, imported};
  }

  // T1 = export(import(T)), T2 and T3 likewise: T3 must equal T2, and T2
  // (imported from a text the export wrote) must equal T1.
  std::string ExpectFixedPoint(const std::string& text) {
    const std::string t1 = ImportThenExport(text);
    const std::string t2 = ImportThenExport(t1);
    const std::string t3 = ImportThenExport(t2);
    EXPECT_EQ(t2, t1);
    EXPECT_EQ(t3, t2);
    return t1;
  }

  TempDir temp_;
  TempDir shows_;
  r8::testing::ScopedTempVariable scoped_temp_{temp_.path().string()};
  int shows_made_ = 0;
};

TEST_F(R8RoundTripTest, ExampleShowComesBackByteForByte) {
  const std::string example = ExampleShowText();
  ASSERT_FALSE(example.empty());
  EXPECT_EQ(ImportThenExport(example), example);
}

// A cue or library entry number of more than three integer digits (or none
// at all) has no place in the show files: the cue is left out with its
// lines, never stored under another number, and the import counts it.
TEST_F(R8RoundTripTest, NumbersTheShowCannotStoreAreLeftOut) {
  const std::string text =
      "SET CHANNELS 4\nCUE 5\nCHAN 1@50\nCUE 1005.0\nCHAN 2@60\nTEXT wrapped\nCUE 6\nCHAN 3@70\nCUE\nCHAN 4@80\n"
      "$LIB_G 1007\n$LIB_G 7\nENDDATA\n";
  const std::string base = NextBase();
  WriteFile(base + ".ust", text);
  RecordingMessages messages;
  ImportAccount account;
  ASSERT_EQ(r8::Import(base + ".ust", base + ".cue", messages, account), 0) << messages.All();
  EXPECT_EQ(account.unstorable_cues().count, 2u);
  EXPECT_EQ(account.unstorable_cues().first_line, 4u);
  EXPECT_EQ(account.first_unstorable_cue(), "1005.0");
  EXPECT_EQ(account.beyond_limits().at("$LIB_G number").first_line, 11u);
  fixture::WriteBytes(base + ".MIX", fixture::MixFileBytes(r8::testing::MixFromShowText(text)));
  const std::string exported = Export(base);
  const std::string cue_end =
      "  UP         4.0 , 0.0\r\n  DOWN       0.0 , 0.0\r\n  LINK       0.0\r\n  $$DELAY    0.0\r\n"
      "  $$LOOP     0.0 , H0\r\n";
  EXPECT_NE(exported.find("CUE        5.0\r\n" + cue_end +
                          "\r\n  CHAN       0001@050\r\n\r\n$QLIST   1\r\nCUE        6.0\r\n" + cue_end +
                          "\r\n  CHAN       0003@070\r\n\r\n$LIB_G  7.0\r\n"),
            std::string::npos)
      << exported;
  for (const char* lost : {"wrapped", "0002@060", "0004@080", "CUE        0.0"}) {
    EXPECT_EQ(exported.find(lost), std::string::npos) << lost;
  }
  EXPECT_EQ(exported.find("$LIB_G"), exported.rfind("$LIB_G"));
}

// Whatever text the import takes, the show it writes is one the export reads:
// its headers and records agree. The seed texts and a few thousand texts
// made from them, each imported; every show written is exported with a mix
// file of its own.
TEST(R8ImportProperty, EveryShowTheImportWritesIsReadByTheExport) {
  const std::vector<std::string> seeds = testing::SeedShowTexts(USTCONV_FUZZ_SEEDS_DIR, USTCONV_EXAMPLES_DIR);
  ASSERT_GE(seeds.size(), 10u);
  TempDir temp;
  TempDir work;
  r8::testing::ScopedTempVariable scoped_temp{temp.path().string()};
  const std::string source = work.File("show.ust");
  const std::string base = work.File("v0011");
  const fixture::Bytes mix = fixture::MixFileBytes({});
  testing::ShowTextMutator mutator(20261218);
  int written = 0;
  for (std::size_t n = 0; n < seeds.size() + 2500; ++n) {
    const std::string text = n < seeds.size() ? seeds[n] : mutator.Mutate(seeds[n % seeds.size()]);
    WriteFile(source, text);
    std::filesystem::remove(base + ".cue");
    RecordingMessages messages;
    if (r8::testing::ImportText(source, base + ".cue", messages) != kStatusSuccess) continue;
    ++written;
    fixture::WriteBytes(base + ".MIX", mix);
    NoProgress progress;
    ASSERT_EQ(r8::Export(base + ".cue", work.File("out.ust"), messages, progress), kStatusSuccess)
        << messages.All() << "\nfrom the text:\n"
        << text;
    ASSERT_TRUE(messages.Errors().empty()) << messages.All() << "\nfrom the text:\n" << text;
  }
  EXPECT_GE(written, 1000);  // the texts reach the export, not only the import's refusals
}

TEST_F(R8RoundTripTest, ExampleShowWithItsOwnMixFile) {
  // What the README's demo does.
  const std::string base = NextBase();
  RecordingMessages messages;
  ASSERT_EQ(r8::testing::ImportText(std::string(USTCONV_EXAMPLES_DIR) + "/v0011.ust", base + ".cue", messages), 0);
  WriteFile(base + ".MIX", ReadFile(std::string(USTCONV_EXAMPLES_DIR) + "/v0011.MIX"));
  EXPECT_EQ(Export(base), ExampleShowText());
}

TEST_F(R8RoundTripTest, HandWrittenTextsReachAFixedPoint) {
  const std::vector<std::string> texts = {
      // Lower case, odd separators, hexadecimal levels, levels of 1 percent,
      // and lines the reader skips.
      "manufacturer kardentis\nconsole halcyonr8\nset channels 12\nset dimmers 14\n$DISKVER 3\n"
      "patch 1 3,1,100 4/2/50\n\n$qlist 2\ncue 5\n  text Lower case  \n  up 2.5\n  chan 1=50 2@h80 3 1\n"
      "  chan 13 50\ncue 7.5\n  link 5\n  $$loop 5 h2\n  $$delay 1:5.0\n  down 3 1.5\nenddata\nCUE 9",
      // A Quill console's text: scroller patch in triples, pan and tilt in
      // sections 18 and 19.
      "CONSOLE QUILL\nSET CHANNELS 8\nSET DIMMERS 10\nSET $SCROLLERS 2\nSET $FRAMES 5\n"
      "SET $SPOTS 2\nSET $SPOTS_L 2\n$PATCHSCRL 1 1 9 100 2 10 100\n$SCRL2CHAN 1 3 2 4\n"
      "$DEVICEDEF 020 01<01 18<05 19<06 20<07\n$PATCHSPOT 001=020<001/1 002=020<002/1\n"
      "CUE 1\nCHAN 1 100\n$$SCROLLER 1 50 2 100\n$$SPOT 1 1 100 5 200 6 50 7 50\n$$SPOT 2 5 H1FF\nENDDATA",
      // Parts, part times, palettes, extended spots and every spot class.
      "SET CHANNELS 30\nSET DIMMERS 30\nSET $SCROLLERS 3\nSET $SPOTS 6\nSET $SPOTS_S 2\nSET $SPOTS_M 1\n"
      "SET $SPOTS_L 1\nSET $SPOTS_E 2\n$PATCHXY 1 2 2 3 5 9\n"
      "$DEVICEDEF 001 01<01 02<02 21<03 22<04\n"
      "$DEVICEDEF 002 01<01 05<05 06<06 10<10 11<11 20<20 21<03 22<04 24<24 31<31\n"
      "$PATCHSPOT 1 1 1 1 2 1 2 1 3 2 3 1 4 2 4 2 5 2 5 2 6 2 6 3\n"
      "$QLIST 1\nCUE 1\nUP 3 1\nCHAN 1 10 2 20 3 30 4 40 5 50 6 60 7 70 8 80 9 90 10 100 11 11\n"
      "$$SPOT 5 1 100 24 50 31 75 3 100\n$$SPOT 6 10 5 11 6 20 7\n"
      "PART 1\n$$PTIME 2 3\nCHAN 12 100\n$$SPOT 1 1 50 3 150\n$$SPOT 1 POS 2 GOB 3\n"
      "PART 3\n$$PTIME 1:0.5\n$$SCROLLER 3 100\n$$SPOT 4 11 100 20 50\n$$SPOT 4 COL 9\n"
      "CUE 2\nPART 2\nCHAN 30 100\nPART 1\nCHAN 29 100\n"
      "$LIB_P 1\n$$SPOT 1 3 100 4 100\n$LIB_C 2\nTEXT ignored\n$$SPOT 6 31 20\nENDDATA",
      // Many spots: 16-bit indexes in sections 0 to 4.
      "SET CHANNELS 600\nSET $SPOTS 300\nSET $SPOTS_S 300\nSET DIMMERS 600\nCUE 1\nCHAN 1 100 600 100\n"
      "CUE 2\nCHAN 300 50\nENDDATA",
      // No channels at all.
      "SET CHANNELS 0\nSET DIMMERS 2\nCUE 1\nENDDATA",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    ExpectFixedPoint(text);
  }
}

TEST_F(R8RoundTripTest, HandWrittenContentComesBack) {
  const std::string t1 = ImportThenExport(
      "SET CHANNELS 12\nSET DIMMERS 14\nSET $SCROLLERS 2\nSET $SPOTS 1\nSET $SPOTS_S 1\n"
      "PATCH 1 3 1 100\n$PATCHSCRLR 1 2 14\n$SCRL2CHAN 1 12\n$PATCHXY 1 7\n"
      "$DEVICEDEF 009 01<01 21<02\n$PATCHSPOT 1 9 1 1\n"
      "$QLIST 4\nCUE 5\nTEXT Hand written\nUP 2.5\nDOWN 3 1.5\nLINK 5\n$$LOOP 5 H2\n$$DELAY 1:5.0\n"
      "CHAN 1 50 2 H80\n$$SCROLLER 2 100\n$$SPOT 1 1 100 2 200\n$$SPOT 1 POS 4\n"
      "PART 2\n$$PTIME 4 1\nCHAN 12 100\n$$SPOT 1 GOB 3\nENDDATA");
  for (const char* line :
       {"\r\nPATCH 1        0003<0001@100 0002<0002@100",
        "\r\n$PATCHSCRLR 1  0001<0013 0002<0014",  // dimmer 13 is one to one, beyond the channels
        "\r\n$SCRL2CHAN   0001<0012", "\r\n$PATCHXY       001<07 ", "\r\n$DEVICEDEF     009  01<01 21<02 ",
        "\r\n$QLIST   4\r\nCUE        5.0\r\n  TEXT       Hand written\r\n  UP         2.5 , 0.0\r\n"
        "  DOWN       3.0 , 1.5\r\n  LINK       5.0\r\n  $$DELAY    1:5.0\r\n  $$LOOP     5.0 , H2\r\n\r\n"
        "  CHAN       0001@050 0002@050\r\n  $$SCROLLER 0002@100\r\n  $$SPOT  01 01@100  02@200  \r\n"
        "  $$SPOT  01  POS<04  GOB<03  \r\n  PART 2\r\n  $$PTIME    4.0   1.0\r\n  CHAN       0012@100"}) {
    EXPECT_NE(t1.find(line), std::string::npos) << line << "\nin\n" << t1;
  }
}

// A show text another console wrote: LF line ends, "!" comments and many
// keywords this dialect does not know (GROUP, $SEQUENCE, $$WAIT, ...), no
// ENDDATA. Its cues, texts, times, channel levels and patch come through.
TEST_F(R8RoundTripTest, ShowTextOfAnotherConsole) {
  const std::string path = std::string(USTCONV_CORPUS_DIR) + "/usitt-sample-other-console.asc";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not there";
  const std::string base = NextBase();
  RecordingMessages messages;
  ASSERT_EQ(r8::testing::ImportText(path, base + ".cue", messages), 0) << messages.All();
  EXPECT_TRUE(messages.shown.empty()) << messages.All();
  fixture::WriteBytes(base + ".MIX", fixture::MixFileBytes(r8::testing::MixFromShowText(ReadFile(path))));
  const std::string t1 = Export(base);

  // Every cue, in the order of the text (1.0 comes twice).
  std::string cues;
  for (std::size_t at = t1.find("\r\nCUE "); at != std::string::npos; at = t1.find("\r\nCUE ", at + 1)) {
    cues += t1.substr(at + 13, t1.find('\r', at + 2) - at - 13) + " ";
  }
  EXPECT_EQ(cues,
            "1.0 2.0 1.0 4.0 5.0 7.0 10.0 15.0 25.0 26.0 31.0 32.0 33.0 35.0 37.0 45.0 47.0 48.0 49.0 50.0 51.0 "
            "55.0 56.0 60.0 65.0 67.0 70.0 71.0 72.0 75.0 80.0 81.0 82.0 85.0 86.0 87.0 90.0 91.0 92.0 95.0 97.0 "
            "100.0 105.0 106.0 110.0 115.0 117.0 120.0 121.0 122.0 127.0 128.0 130.0 ");
  // Texts, times and levels given as H bytes (H80 is 128, 50 %; H29 is 41, 16 %).
  for (const char* block : {
           "\r\n$QLIST   1\r\nCUE        2.0\r\n  TEXT       Entree Public\r\n  UP         5.0 , 0.0\r\n"
           "  DOWN       5.0 , 0.0\r\n  LINK       0.0\r\n  $$DELAY    0.0\r\n  $$LOOP     0.0 , H0\r\n\r\n"
           "  CHAN       0007@100 0020@050 0031@100 0063@050\r\n\r\n$QLIST",
           "\r\n$QLIST   1\r\nCUE        5.0\r\n  TEXT       \"et nous...\"\r\n  UP         10.0 , 0.0\r\n"
           "  DOWN       15.0 , 0.0\r\n  LINK       0.0\r\n  $$DELAY    0.0\r\n  $$LOOP     0.0 , H0\r\n\r\n"
           "  CHAN       0013@016 0017@014 0063@035\r\n\r\n$QLIST",
           "\r\nCUE        15.0\r\n  TEXT       Top musique\r\n  UP         0.1 , 0.0\r\n",
           // The blocks after the last cue that the dialect has no keyword for
           // ($SEQUENCE, $CUE, GROUP, ...) end it: their times and levels stay out.
           "\r\nCUE        130.0\r\n  TEXT       TOP son NOIR FINAL\r\n  UP         18.0 , 0.0\r\n"
           "  DOWN       18.0 , 0.0\r\n  LINK       0.0\r\n  $$DELAY    0.0\r\n  $$LOOP     0.0 , H0\r\n\r\n\r\n"
           "ENDDATA",
           // The patch lines come after the cues; unnamed dimmers stay one to one.
           "\r\nPATCH 1        0080<0001@100 0002<0002@100 0003<0003@100",
           " 0007<0047@100 ",
           " 0200<0171@100 0200<0172@100\r\nPATCH 1        0200<0173@100 0200<0174@100 0200<0175@100 0200<0176@100\r\n",
       }) {
    EXPECT_NE(t1.find(block), std::string::npos) << block;
  }
  // Read back, the text the export wrote loses only the channel levels it
  // shows as 1 % (H03 in cue 50.0): 1 % reads as the level byte 1, which a
  // record does not store for a channel. From there on it is a fixed point.
  const std::string t2 = ImportThenExport(t1);
  std::string t1_without_one_percent = t1;
  const std::string cue_50_levels = "  CHAN       0059@001 0060@001 0063@038\r\n";
  const std::size_t at = t1_without_one_percent.find(cue_50_levels);
  ASSERT_NE(at, std::string::npos);
  t1_without_one_percent.replace(at, cue_50_levels.size(), "  CHAN       0063@038\r\n");
  EXPECT_TRUE(t2 == t1_without_one_percent);
  EXPECT_TRUE(ImportThenExport(t2) == t2);
}

// A show made byte by byte by the test-side writer, exported, imported and
// exported again: the text comes back, and the imported cue and library
// files are the ones the console would have written. Its levels are ones a
// percentage gives back exactly.
TEST_F(R8RoundTripTest, ShowToTextToShow) {
  fixture::ShowCounts counts;
  counts.channels = 16;
  counts.scrollers = 2;
  counts.small_spots = 2;
  counts.medium_spots = 1;
  counts.large_spots = 1;
  fixture::FixtureShow show(counts);
  show.dimmers = 18;
  show.frames = 4;
  for (std::uint16_t d = 1; d <= 18; ++d) show.patch.dimmer_patch.push_back(static_cast<std::uint16_t>(0x1000 + d));
  show.patch.dimmer_patch[16] = 0x9000 + 17;  // dimmers 17 and 18 carry the scrollers
  show.patch.dimmer_patch[17] = 0x9000 + 18;
  show.patch.dimmer_levels.assign(18, 0xFF);
  show.patch.xy = fixture::Bytes{0, 1, 2, 0};
  show.patch.scroller_channels = {2, 0xFFFF};
  show.mix.devices = {{3, {{1, 1}, {2, 2}, {21, 5}, {22, 6}}},
                      {7, {{1, 1}, {5, 7}, {6, 8}, {11, 9}, {21, 5}, {22, 6}}}};
  show.mix.spots = {{3, 101, 1}, {3, 102, 1}, {7, 201, 2}, {7, 202, 2}};

  // Library records take the cue list of the last $QLIST line: the last cue
  // is in list 1, like the entry.
  fixture::FixtureCue& first = show.AddCue(0x0010);
  first.fields.cue_list = 2;
  first.fields.up_time = 0x0030;
  first.text = "Opening";
  first.levels.Channel(1, 255).Channel(2, 128).Scroller(1, 64);
  first.levels.Spot(0, 1, 3).Spot(1, 1, 255).Spot(21, 1, 204 << 7);
  first.levels.Spot(0, 3, 2).Spot(5, 3, 102);
  first.positions = fixture::Bytes{0, 0, 4, 0};

  fixture::FixtureCue& second = show.AddCue(0x0025);
  second.fields.link_cue = 0x0010;
  second.fields.loop_cue = 0x0010;
  second.fields.loop_count = 3;
  second.fields.cue_delay = 0x0020;
  second.has_part_record = true;
  second.part_times[1] = {0x0020, 0x0010};
  second.part_times[2] = {0x0905, 0};
  second.levels.Channel(3, 255, 1).Channel(4, 255, 2).Channel(5, 128);
  second.levels.Spot(0, 4, 2).Spot(11, 4, 77, 2);
  second.gobos = fixture::Bytes{0, 0, 0, 5};

  fixture::FixtureLibraryEntry& entry = show.AddLibraryEntry(0xF9, 0x0030);
  entry.levels.Spot(5, 3, 51).Spot(22, 4, 102 << 7);

  const fixture::ShowFiles files = fixture::BuildShowFiles(show);
  const auto [t1, imported] = ExportThenImport(files);
  ASSERT_FALSE(HasFailure());
  fixture::WriteBytes(imported + ".MIX", files.mix);
  EXPECT_EQ(Export(imported), t1);

  // Its file word counts two cues, a part record, a position and a gobo record, a text record.
  const std::string cue_file = ReadFile(imported + ".cue");
  ASSERT_GE(cue_file.size(), 4u);
  EXPECT_EQ(cue_file.substr(2, 2), std::string("\x06\x00", 2));
  EXPECT_EQ(cue_file, std::string(files.cue.begin(), files.cue.end()));
  const std::string library = ReadFile(imported + ".lib");
  EXPECT_EQ(library, std::string(files.library.begin(), files.library.end()));
}

// Line breaks, Ctrl-Z and other control bytes in cue texts and library
// texts are written in caret notation: they break no line, and the text
// comes back as written.
TEST_F(R8RoundTripTest, ControlBytesInTextsBreakNoLine) {
  fixture::FixtureShow show(fixture::ShowCounts{2, 0, 0, 0, 0, 0});
  show.AddCue(0x0010).text = "Act one\nCUE 77\r\x1a\tend\x7f";
  show.AddCue(0x0020);
  show.AddLibraryEntry(0xF9, 0x0030, "Bl\nue");
  const fixture::ShowFiles files = fixture::BuildShowFiles(show);
  const auto [text, imported] = ExportThenImport(files);
  ASSERT_FALSE(HasFailure());
  fixture::WriteBytes(imported + ".MIX", files.mix);
  EXPECT_NE(text.find("\r\n  TEXT       Act one^JCUE 77^M^Z^Iend^?\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nTEXT    Bl^Jue"), std::string::npos) << text;
  EXPECT_EQ(text.find("CUE        77"), std::string::npos);
  EXPECT_NE(text.find("CUE        2.0"), std::string::npos);
  // The import keeps no library text; the cue text comes back as written.
  EXPECT_NE(Export(imported).find("\r\n  TEXT       Act one^JCUE 77^M^Z^Iend^?\r\n"), std::string::npos);
}

// A small generator that gives the same numbers on every host.
class Numbers {
 public:
  explicit Numbers(std::uint32_t seed) : state_(seed) {}
  std::uint32_t Below(std::uint32_t bound) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_ % bound;
  }
  bool OneIn(std::uint32_t n) { return Below(n) == 0; }
  // A level that the show text gives back exactly: that of a whole percentage.
  std::uint8_t Level() { return static_cast<std::uint8_t>(PercentToLevel(static_cast<std::uint16_t>(2 + Below(99)))); }
  // A 16-bit value likewise, up to 200 percent.
  std::uint16_t WordLevel() {
    return static_cast<std::uint16_t>(PercentToLevel(static_cast<std::uint16_t>(2 + Below(199))) << 7);
  }
  // Packed BCD of a number below 1000 (three digits).
  std::uint16_t Bcd() {
    const std::uint32_t n = Below(1000);
    return static_cast<std::uint16_t>((n / 100) << 8 | (n / 10 % 10) << 4 | n % 10);
  }

 private:
  std::uint32_t state_;
};

// A show of these counts as the console would write it, filled from the
// generator with what show text can carry: cue fields, texts, levels in
// parts, every section of every spot class, palettes, library entries.
fixture::FixtureShow MadeUpShow(const fixture::ShowCounts& counts, std::uint32_t seed) {
  Numbers numbers(seed);
  fixture::FixtureShow show(counts);
  const int spots = static_cast<int>(counts.spots());
  const int channels = counts.channels;
  const int scrollers = counts.scrollers;
  show.dimmers = static_cast<std::uint16_t>(channels + scrollers);
  for (int d = 1; d <= channels; ++d) show.patch.dimmer_patch.push_back(static_cast<std::uint16_t>(0x1000 + d));
  for (int r = 1; r <= scrollers; ++r)
    show.patch.dimmer_patch.push_back(static_cast<std::uint16_t>(0x9000 + channels + r));
  show.patch.dimmer_levels.assign(show.dimmers, 0xFF);
  for (int r = 1; r <= scrollers; ++r) show.patch.scroller_channels.push_back(static_cast<std::uint16_t>(r - 1));
  fixture::Bytes xy(static_cast<std::size_t>(spots));
  for (auto& value : xy) value = static_cast<std::uint8_t>(numbers.Below(40));
  show.patch.xy = xy;

  // Two device types, each naming every section but 23 (parameters 1 to 31).
  fixture::MixDevice forward{3, {}}, backward{7, {}};
  for (int a = 1; a <= 31; ++a) {
    if (a == 23) continue;
    forward.parameters.emplace_back(a, a);
    backward.parameters.emplace_back(a, 32 - a);
  }
  show.mix.devices = {forward, backward};
  for (int s = 1; s <= spots; ++s) {
    show.mix.spots.push_back({static_cast<std::uint8_t>(s % 2 ? 3 : 7), static_cast<std::uint16_t>(s), 1});
  }
  // The export shows the spots its mix tables hold.
  const int shown_spots = std::min(spots, 192);

  std::uint8_t cue_list = 1;
  for (int k = 1; k <= 6; ++k) {
    fixture::FixtureCue& cue = show.AddCue(static_cast<std::uint16_t>(k << 4 | numbers.Below(10)));
    fixture::RecordFields& fields = cue.fields;
    cue_list = static_cast<std::uint8_t>(1 + numbers.Below(3));
    fields.cue_list = cue_list;
    fields.up_time = numbers.Bcd();
    fields.up_delay = numbers.Bcd();
    fields.down_time = numbers.Bcd();
    fields.down_delay = numbers.Bcd();
    fields.cue_delay = numbers.Bcd();
    fields.link_cue = numbers.Bcd();
    fields.loop_cue = numbers.Bcd();
    fields.loop_count = static_cast<std::uint8_t>(numbers.Below(256));
    if (numbers.OneIn(2)) cue.text = "Cue " + std::to_string(k) + ", as lit";
    const bool parted = k % 2 == 0;
    auto part = [&] { return static_cast<std::uint8_t>(parted ? numbers.Below(4) : 0); };
    for (int c = 1; c <= channels; ++c) {
      if (numbers.OneIn(4)) cue.levels.Channel(c, numbers.Level(), part());
    }
    for (int r = 1; r <= scrollers; ++r) {
      if (numbers.OneIn(2)) cue.levels.Scroller(r, numbers.Level(), part());
    }
    for (int s = 1; s <= shown_spots; ++s) {
      if (!numbers.OneIn(3)) continue;
      int values = 0;
      for (int a = 1; a <= 31; ++a) {
        if (a == 23 || !numbers.OneIn(4)) continue;
        if (a == 21 || a == 22) {
          cue.levels.Spot(a, s, numbers.WordLevel(), part());
        } else if (show.layout.SpotHas(a, s)) {
          cue.levels.Spot(a, s, numbers.Level(), part());
        } else {
          continue;
        }
        ++values;
      }
      if (values == 0) continue;
      // The import counts the values a spot is given, from 1.
      cue.levels.Spot(0, s, static_cast<std::uint16_t>(1 + values));
      for (fixture::Bytes* palettes : {&cue.positions, &cue.gobos, &cue.colours}) {
        if (!numbers.OneIn(3)) continue;
        palettes->resize(static_cast<std::size_t>(spots));
        (*palettes)[static_cast<std::size_t>(s - 1)] = static_cast<std::uint8_t>(1 + numbers.Below(99));
      }
    }
    // A part record only when a part is used: the text has no PART line otherwise.
    const fixture::Bytes& table = cue.levels.parts();
    cue.has_part_record =
        std::any_of(table.begin() + std::min<std::size_t>(table.size(), static_cast<std::size_t>(spots)), table.end(),
                    [](std::uint8_t p) { return p != 0; });
    if (cue.has_part_record) {
      for (int p = 1; p <= 3; ++p) cue.part_times[p] = {numbers.Bcd(), numbers.Bcd()};
      for (int p = 1; p <= 3; ++p) {
        // Parts that hold nothing keep the times they start with.
        if (std::find(table.begin() + spots, table.end(), p) == table.end()) cue.part_times[p] = {0x0040, 0};
      }
    }
  }

  // Library entries, grouped by kind as the library file holds them; they
  // take the cue list of the last cue, and keep spot values only.
  for (std::uint8_t type : {0xF8, 0xF9, 0xFA}) {
    for (int k = 1; k <= 2; ++k) {
      fixture::FixtureLibraryEntry& entry = show.AddLibraryEntry(type, static_cast<std::uint16_t>(k << 4));
      entry.fields.cue_list = cue_list;
      for (int s = 1; s <= shown_spots; ++s) {
        for (int a = 1; a <= 31; ++a) {
          if (a == 23 || !numbers.OneIn(8)) continue;
          if (a == 21 || a == 22) {
            entry.levels.Spot(a, s, numbers.WordLevel());
          } else if (show.layout.SpotHas(a, s)) {
            entry.levels.Spot(a, s, numbers.Level());
          }
        }
      }
    }
  }
  return show;
}

// Shows of every layout, exported and imported again, give back the files
// the console wrote, byte for byte: 8- and 16-bit indexes, every spot class,
// extended spots, no spots, scrollers.
TEST_F(R8RoundTripTest, ShowsOfEveryLayoutComeBackByteForByte) {
  const std::vector<fixture::ShowCounts> layouts = {
      {24, 2, 2, 1, 1, 0}, {48, 4, 10, 6, 4, 2}, {600, 0, 300, 0, 0, 0},
      {16, 3, 0, 0, 0, 3}, {8, 0, 0, 0, 0, 0},   {512, 8, 4, 200, 50, 6},
  };
  std::uint32_t seed = 12345;
  for (const fixture::ShowCounts& counts : layouts) {
    SCOPED_TRACE("C " + std::to_string(counts.channels) + " R " + std::to_string(counts.scrollers) + " S " +
                 std::to_string(counts.small_spots) + " M " + std::to_string(counts.medium_spots) + " L " +
                 std::to_string(counts.large_spots) + " E " + std::to_string(counts.extended_spots));
    const fixture::FixtureShow show = MadeUpShow(counts, seed++);
    const fixture::ShowFiles files = fixture::BuildShowFiles(show);
    const auto [text, imported] = ExportThenImport(files);
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(ReadFile(imported + ".cue") == std::string(files.cue.begin(), files.cue.end()));
    EXPECT_TRUE(ReadFile(imported + ".lib") == std::string(files.library.begin(), files.library.end()));
    EXPECT_TRUE(ReadFile(imported + ".pat") == std::string(files.patch.begin(), files.patch.end()));
    fixture::WriteBytes(imported + ".MIX", files.mix);
    EXPECT_TRUE(Export(imported) == text);
  }
}

}  // namespace
}  // namespace ustconv

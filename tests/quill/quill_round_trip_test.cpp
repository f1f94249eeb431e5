// Show text to Quill show and back: the text the export writes for an
// imported show is a fixed point after one turn, and a text the export wrote
// comes back unchanged when it holds nothing the import cannot carry
// (device definitions, spot values through devices, LINK and $$LOOP values).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "quill/quill_export.h"
#include "quill/quill_fixture_writer.h"
#include "quill/quill_import.h"
#include "quill/quill_import_test_support.h"
#include "support/mutated_texts.h"
#include "support/sinks.h"
#include "support/temp_dir.h"

namespace ustconv {
namespace {

namespace fixture = testing::quill_fixture;

class QuillRoundTripTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_TRUE(messages_.Errors().empty()) << messages_.All(); }

  // The text the export writes for the Quill show at `cue_path`.
  std::string Export(const std::string& cue_path) {
    std::string text_path = work_.File("export-" + std::to_string(++runs_) + ".ust");
    EXPECT_EQ(quill::Export(cue_path, text_path, messages_, progress_), 0);
    return testing::ReadFile(text_path);
  }

  // export(import(text)).
  std::string Turn(const std::string& text) {
    std::string text_path = work_.File("import-" + std::to_string(++runs_) + ".ust");
    testing::WriteFile(text_path, text);
    return TurnFile(text_path);
  }
  std::string TurnFile(const std::string& text_path) {
    std::string cue_path = work_.File("c0011.cue");
    EXPECT_EQ(quill::testing::ImportText(text_path, cue_path, messages_), 0);
    EXPECT_TRUE(std::filesystem::is_empty(temp_.path()));
    return Export(cue_path);
  }

  void ExpectFixedPoint(const std::string& text) {
    std::string t1 = Turn(text);
    std::string t2 = Turn(t1);
    std::string t3 = Turn(t2);
    EXPECT_EQ(t3, t2);
  }

  testing::TempDir temp_;
  testing::TempDir work_;
  quill::testing::ScopedTempVariable scoped_temp_{temp_.path().string()};
  testing::RecordingMessages messages_;
  testing::CountingProgress progress_;
  int runs_ = 0;
};

std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST_F(QuillRoundTripTest, ExampleTextIsAFixedPoint) {
  std::string example = testing::ReadFile(std::string(USTCONV_EXAMPLES_DIR) + "/c0011.ust");
  ASSERT_FALSE(example.empty());
  ExpectFixedPoint(example);

  // What the show keeps of it.
  std::string t1 = Turn(example);
  for (const char* line :
       {"CONSOLE\t QUILL\r\n$DISKVER\t 60\r\n$PLAYTEXT\t The Tempest - Act One\r\n", "SET CHANNELS   48\r\n",
        "SET $SCROLLERS 2\r\nSET $FRAMES    12\r\n", "\r\n$PATCHSCRL     1  1<41@100 2<42@100 ",
        "\r\n$SCRL2CHAN     1<21 2<22 ", "\r\n$QLIST\t02\r\nCUE   \t10.0", "TEXT    Storm - lightning\r\n",
        "\r\n$$SCROLLER 01@25 02@50 ", "\r\nPART  1\r\nCHAN     13@100 14@100 15@90 ", "\r\n$$PTIME    3.0  ,  1.0 ",
        "\r\nPART  2\r\nCHAN     16@70 \r\n$$SCROLLER 02@100 ", "\r\n$$PTIME    8.0  ,  2.5 ",
        "UP      2.5 , 0.5\r\nDOWN    1:30.0 , 1.0\r\n$$DELAY 0.5\r\n", "\r\n$LIB_P  1.0\r\nTEXT    Centre stage",
        "\r\n$LIB_G  1.0\r\nTEXT    Leaves", "\r\n$LIB_C  1.0\r\nTEXT    Deep blue", "\r\n\r\nENDDATA\r\n"}) {
    EXPECT_NE(t1.find(line), std::string::npos) << line;
  }
}

TEST_F(QuillRoundTripTest, HandWrittenTextsAreFixedPoints) {
  const char* texts[] = {
      // MERIDIAN, levels that do not come back to their percentage, H values.
      "CONSOLE MERIDIAN\nSET CHANNELS 20\nSET DIMMERS 24\nPATCH 1 1<1@100 2<2@100 3<24@100\n"
      "CUE 1\nCHAN 1 33 2 H7F 3 1 4 99 20 100\nUP 3\ncue 2.5\nchan 5@50\ndown 1:05 , 2\nENDDATA\n",
      // Parts with spots, 16-bit slots and references; a spot in two parts.
      "CONSOLE QUILL\n$DISKVER 61\nSET CHANNELS 30\nSET $SPOTS 6\nSET $SPOTS_L 6\n"
      "$DEVICEDEF 01 01<01 02<02 05<05 18<09 19<10\n$PATCHSPOT 1=1<1/1 2=1<2/1 3=1<3/1 4=1<4/1\n"
      "$QLIST 03\nCUE 1\nCHAN 1 100 2 50\n$$SPOT 1 01@100 09@50 10@H40\n$$SPOT 2 POS<4 GOB<2 COL<9\n"
      "PART 1\nCHAN 3 25\n$$SPOT 1 02@30\n$$SPOT 3 05@80 09@100\n$$PTIME 2.0 , 1.0\nPART 2\n$$SPOT 4 01@10\n"
      "$$PTIME 12.5 , 0\nTEXT Storm\n$$DELAY 1\nCUE 2\n$$SPOT 5 01@100\n$$SPOT 6 02@100\nENDDATA\n",
      // Scrollers, inputs and libraries of the three kinds.
      "CONSOLE QUILL\n$DISKVER 60\nSET CHANNELS 10\nSET DIMMERS 12\nSET $SPOTS 3\nSET $SCROLLERS 3\n"
      "SET $FRAMES 7\nSET $INPUT 4\n$PATCHXY 1<3 2<2\n$PATCHSCRL 1 1<11@100 3<12@100\n$SCRL2CHAN 1<2 2<3 3<4\n"
      "$INP2CHAN 1<4 2<3\n$DEVICEDEF 02 01<01 09<11\n$PATCHSPOT 1=2<1/1 2=2<1/1 3=2<1/1\n"
      "CUE 1\n$$SCROLLER 1@100 3@40\nCHAN 10@100\n$LIB_P 1\nTEXT Down centre\n$$SPOT 1 01@50 11@20\n"
      "$LIB_G 2\n$$SPOT 2 11@100\n$LIB_C 3\nTEXT A colour with a long name\n$$SPOT 3 01@1\nENDDATA\n",
      // Many channels: full channel blocks and several CHAN lines.
      "SET CHANNELS 1000\nSET $SCROLLERS 24\nCUE 1\nCHAN 1 100 2 100 3 100 4 100 5 100 6 100 7 100 8 100 9 100 "
      "10 100 11 100 12 100\nCUE 2\n$$SCROLLER 24 100\nENDDATA\n",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    ExpectFixedPoint(WithCrLf(text));
  }
}

TEST_F(QuillRoundTripTest, ExampleShowIsAFixedPoint) {
  fixture::ShowFiles show = fixture::ExampleShow();
  fixture::WriteShow(work_.File("c0021"), show);
  ExpectFixedPoint(Export(work_.File("c0021.cue")));

  show.erase(".MIX");
  std::filesystem::remove(work_.File("c0021.MIX"));
  ExpectFixedPoint(Export(work_.File("c0021.cue")));
}

// The texts of a show: its first cue's text, a library label, the play text.
struct ShowTexts {
  std::string cue_text = "Act one, scene one";
  std::string label = "Centre";
  std::string play_text = "Round trip";
};

// A show with everything the text carries back: patch, scrollers, inputs,
// cue lists, times, texts, parts with their times and library labels.
fixture::ShowFiles ShowWithoutSpotValues(const ShowTexts& texts = {}) {
  fixture::Header header;
  header.disk_version = 60;
  header.spots = 4;
  header.channels = 24;
  header.scrollers = 2;
  header.frames = 5;
  header.dimmers = 30;
  header.inputs = 3;
  const std::uint8_t n = header.extension_entries();

  std::vector<std::uint8_t> levels(26, 0);
  levels[0] = 255;
  levels[4] = 128;
  levels[24] = 64;  // scroller 1
  fixture::CueFields first;
  first.up_time = 0x0025;
  first.down_time = 0x0650;
  first.up_delay = 0x0010;
  first.extra_delay = 0x0005;
  first.companion_flags = 0x0002;
  fixture::DataArea first_area(n, header.spots);
  first_area.ChannelsAuto(levels);

  std::vector<std::uint8_t> all(26, 0);
  for (std::size_t i = 0; i < 20; ++i) all[i] = static_cast<std::uint8_t>(13 * i + 2);
  fixture::CueFields second;
  second.companion_flags = 0x0004;
  fixture::DataArea second_area(n, header.spots);
  second_area.ChannelsAuto(all);
  fixture::Bytes part_data = fixture::EmptyPartData(header);
  for (std::size_t i = 3; i < 8; ++i) part_data[fixture::PartIndexOfChannel(header, i)] = 1;
  for (std::size_t i = 10; i < 12; ++i) part_data[fixture::PartIndexOfChannel(header, i)] = 3;

  fixture::CueFields empty;
  fixture::DataArea empty_area(n, header.spots);

  fixture::ShowFiles show;
  show[".cue"] = fixture::CueFile(
      header, {fixture::CueRecord(0x0010, first, first_area), fixture::CueRecord(0x0125, second, second_area),
               fixture::CueRecord(0x1000, empty, empty_area, 2),
               fixture::PartRecord(0x0125, {{1, {0x0030, 0x0010}}, {3, {0x0125, 0}}}, part_data, 0x5),
               fixture::TextRecord(0x0010, texts.cue_text)});

  fixture::CueFields label;
  label.label = texts.label;
  fixture::DataArea label_area(n, header.spots);
  fixture::CueFields colour;
  colour.label = "Blue";
  show[".lib"] = fixture::LibraryFile(header, {fixture::LibraryEntry(0xF8, 0x0010, label, label_area),
                                               fixture::LibraryEntry(0xFA, 0x0020, colour, label_area)});

  fixture::PatchTables patch;
  patch.xy_settings = {0, 2, 1, 0};
  patch.dimmer_patch = {0x1001, 0x1002, 0x1003, 0, 0x1010, 0x9000 + 24 + 1, 0x9000 + 24 + 2};
  patch.scroller_patch = {4 * 22 + 24, 4 * 22 + 25};
  patch.scroller_to_channel = {5, 6};
  patch.input_to_channel = {2, 0, 1};
  show[".pat"] = fixture::PatchFile(header, patch);
  show[".txt"] = fixture::PlayTextFile(header, texts.play_text);
  return show;
}

TEST_F(QuillRoundTripTest, ExportWrittenTextComesBackUnchanged) {
  fixture::WriteShow(work_.File("c0031"), ShowWithoutSpotValues());
  std::string text = Export(work_.File("c0031.cue"));
  ASSERT_NE(text.find("PART  3"), std::string::npos);
  ASSERT_NE(text.find("TEXT    Act one, scene one"), std::string::npos);
  EXPECT_EQ(Turn(text), text);
}

// Line breaks, Ctrl-Z and other control bytes in a show's texts are written
// in caret notation: they break no line, and the text comes back as written.
TEST_F(QuillRoundTripTest, ControlBytesInTextsBreakNoLine) {
  ShowTexts texts;
  texts.cue_text = "Act one\nCUE 77\r\x1a\tend\x7f";
  texts.label = "Ce\nntre\x01";
  texts.play_text = "Round\r\ntrip";
  fixture::WriteShow(work_.File("c0031"), ShowWithoutSpotValues(texts));
  const std::string text = Export(work_.File("c0031.cue"));
  EXPECT_NE(text.find("\r\nTEXT    Act one^JCUE 77^M^Z^Iend^?\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nTEXT    Ce^Jntre^A"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n$PLAYTEXT\t Round^M^Jtrip\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("CUE   \t77"), std::string::npos);
  EXPECT_EQ(Turn(text), text);
}

TEST_F(QuillRoundTripTest, ImportedTextWithoutSpotsComesBackUnchanged) {
  std::string text = WithCrLf(
      "CONSOLE QUILL\n$DISKVER 60\nSET CHANNELS 16\nSET $SPOTS 0\nSET $SCROLLERS 1\nSET $FRAMES 3\n"
      "PATCH 1 1<1@100 2<2@100\n$PATCHSCRL 1 1<3@100\n$SCRL2CHAN 1<16\n$QLIST 10\nCUE 1\nCHAN 1 100 2 50\n"
      "PART 4\nCHAN 3 100\n$$SCROLLER 1 75\n$$PTIME 1:00 , 0.5\nTEXT The end\nUP 0\nDOWN 2:03.4 , 0.1\n"
      "$LIB_G 5\nTEXT Leaves\nENDDATA\n");
  std::string t1 = Turn(text);
  ASSERT_NE(t1.find("$QLIST\t10"), std::string::npos);
  EXPECT_EQ(Turn(t1), t1);
}

// SET lines after the cues: the records keep the counts they were laid out
// for, and so does the header, so the show reads back.
TEST_F(QuillRoundTripTest, CountsGivenAfterTheCuesKeepTheShowReadable) {
  std::string text = "SET CHANNELS 48\nSET $SPOTS 2\nCUE 1\nCHAN";
  for (int channel = 1; channel <= 20; ++channel) text += " " + std::to_string(channel) + "@100";
  text += "\nCUE 2\nSET CHANNELS 1000\nSET $SPOTS 100\nCUE 3\nCHAN 40@50\nENDDATA\n";
  const std::string t1 = Turn(text);
  EXPECT_NE(t1.find("SET CHANNELS   48\r\n"), std::string::npos);
  EXPECT_NE(t1.find("SET $SPOTS     2\r\n"), std::string::npos);
  EXPECT_NE(t1.find("CUE   \t1.0\r\nCHAN     01@100 02@100"), std::string::npos);
  EXPECT_NE(t1.find("CUE   \t3.0\r\nCHAN     40@50 \r\n"), std::string::npos);
  EXPECT_EQ(Turn(t1), t1);
}

// The cue blocks of an exported text: each from its CUE line to its LINK line.
std::vector<std::string> CueBlocks(const std::string& text) {
  std::vector<std::string> blocks;
  for (std::size_t at = text.find("\r\nCUE   \t"); at != std::string::npos; at = text.find("\r\nCUE   \t", at + 1)) {
    std::size_t end = text.find("\r\nLINK", at);
    blocks.push_back(text.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2));
  }
  return blocks;
}

// A show text written by another console (LF line ends, ! comments, a
// dozen keywords this dialect does not have, no ENDDATA): its cues come
// through in order with their levels, times and texts, its patch too, and
// the text the export writes for it is a fixed point at once.
// A cue or library entry number of more than three integer digits (or none
// at all) has no place in the show files: the cue is left out with its
// lines, never stored under another number, and the import counts it.
TEST_F(QuillRoundTripTest, NumbersTheShowCannotStoreAreLeftOut) {
  const std::string text =
      "CONSOLE QUILL\nSET CHANNELS 4\nSET $SPOTS 0\n"
      "CUE 5\nCHAN 1@50\nCUE 1005.0\nCHAN 2@60\nTEXT wrapped\nCUE 6\nCHAN 3@70\nCUE\nCHAN 4@80\n"
      "$LIB_G 1007\n$LIB_G 7\nENDDATA\n";
  const std::string source = work_.File("numbers.ust");
  testing::WriteFile(source, text);
  const std::string cue_path = work_.File("c0011.cue");
  ImportAccount account;
  ASSERT_EQ(quill::Import(source, cue_path, messages_, account), 0);
  EXPECT_EQ(account.unstorable_cues().count, 2u);
  EXPECT_EQ(account.unstorable_cues().first_line, 6u);
  EXPECT_EQ(account.first_unstorable_cue(), "1005.0");
  EXPECT_EQ(account.beyond_limits().at("$LIB_G number").first_line, 13u);
  const std::string exported = Export(cue_path);
  const std::string plain_cue_end =
      "UP      4.0 , 0.0\r\nDOWN    0.0 , 0.0\r\n$$DELAY 0.0\r\n$$LOOP  0.0 , H0\r\nLINK    0.0\r\n";
  EXPECT_NE(
      exported.find("\r\nCUE   \t5.0\r\nCHAN     01@50 \r\n" + plain_cue_end +
                    "\r\n$QLIST\t01\r\nCUE   \t6.0\r\nCHAN     03@70 \r\n" + plain_cue_end + "\r\n$LIB_G  7.0\r\n"),
      std::string::npos)
      << exported;
  for (const char* lost : {"wrapped", "02@60", "04@80", "CUE   \t0.0"})
    EXPECT_EQ(exported.find(lost), std::string::npos) << lost;
  EXPECT_EQ(exported.find("$LIB_G"), exported.rfind("$LIB_G"));
}

// Whatever text the import takes, the show it writes is one the export reads:
// its headers and records agree. The seed texts and a few thousand texts
// made from them, each imported; every show written is exported.
TEST(QuillImportProperty, EveryShowTheImportWritesIsReadByTheExport) {
  const std::vector<std::string> seeds = testing::SeedShowTexts(USTCONV_FUZZ_SEEDS_DIR, USTCONV_EXAMPLES_DIR);
  ASSERT_GE(seeds.size(), 10u);
  testing::TempDir temp;
  testing::TempDir work;
  quill::testing::ScopedTempVariable scoped_temp{temp.path().string()};
  const std::string source = work.File("show.ust");
  const std::string cue_path = work.File("c0011.cue");
  testing::ShowTextMutator mutator(20261218);
  int written = 0;
  for (std::size_t n = 0; n < seeds.size() + 2500; ++n) {
    const std::string text = n < seeds.size() ? seeds[n] : mutator.Mutate(seeds[n % seeds.size()]);
    testing::WriteFile(source, text);
    std::filesystem::remove(cue_path);
    testing::RecordingMessages messages;
    if (quill::testing::ImportText(source, cue_path, messages) != kStatusSuccess) continue;
    ++written;
    testing::CountingProgress progress;
    ASSERT_EQ(quill::Export(cue_path, work.File("out.ust"), messages, progress), kStatusSuccess)
        << messages.All() << "\nfrom the text:\n"
        << text;
    ASSERT_TRUE(messages.Errors().empty()) << messages.All() << "\nfrom the text:\n" << text;
  }
  EXPECT_GE(written, 1000);  // the texts reach the export, not only the import's refusals
}

TEST_F(QuillRoundTripTest, ShowTextFromAnotherConsole) {
  const std::string path = std::string(USTCONV_CORPUS_DIR) + "/usitt-sample-other-console.asc";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
  const std::string t1 = TurnFile(path);

  // 53 cue records and the text record of each: the TEXT lines of the
  // GROUP, $GROUP and $SPECIALFUNCTION blocks give none.
  const std::string cue_text = testing::ReadFile(work_.File("c0011.cue"));
  const std::vector<std::uint8_t> cue_file(cue_text.begin(), cue_text.end());
  ASSERT_GE(cue_file.size(), 84u);
  EXPECT_EQ(quill::testing::U16At(cue_file, 2), 53 + 53);
  EXPECT_EQ(cue_file[8], 13);  // CONSOLE OLC: a MERIDIAN show

  std::vector<std::string> cues = CueBlocks(t1);
  ASSERT_EQ(cues.size(), 53u);
  // Levels given as H and two hexadecimal digits are the level bytes.
  EXPECT_EQ(cues[0],
            "CUE   \t1.0\r\nCHAN     07@100 20@100 31@100 \r\nTEXT    Text Cue 1\r\nUP      5.0 , 0.0\r\n"
            "DOWN    5.0 , 0.0\r\n$$DELAY 0.0\r\n$$LOOP  0.0 , H0");
  EXPECT_EQ(cues[1],
            "CUE   \t2.0\r\nCHAN     07@100 20@50 31@100 63@50 \r\nTEXT    Entree Public\r\nUP      5.0 , 0.0\r\n"
            "DOWN    5.0 , 0.0\r\n$$DELAY 0.0\r\n$$LOOP  0.0 , H0");
  EXPECT_EQ(cues[2], cues[0]);  // cue 1.0 twice
  EXPECT_EQ(cues[4],
            "CUE   \t5.0\r\nCHAN     13@16 17@14 63@35 \r\nTEXT    \"et nous...\"\r\nUP      10.0 , 0.0\r\n"
            "DOWN    15.0 , 0.0\r\n$$DELAY 0.0\r\n$$LOOP  0.0 , H0");
  EXPECT_EQ(cues[5],
            "CUE   \t7.0\r\nCHAN     10@15 11@15 12@15 13@15 14@18 15@18 16@18 17@18 33@32 \r\n"
            "CHAN     34@32 35@32 36@32 37@35 38@35 39@35 40@35 63@35 \r\nTEXT    Nico regarde en l'air\r\n"
            "UP      25.0 , 0.0\r\nDOWN    25.0 , 0.0\r\n$$DELAY 0.0\r\n$$LOOP  0.0 , H0");
  EXPECT_NE(cues[7].find("UP      0.1 , 0.0\r\nDOWN    0.1 , 0.0"), std::string::npos) << cues[7];
  EXPECT_TRUE(cues[52].starts_with("CUE   \t130.0\r\n")) << cues[52];
  EXPECT_NE(cues[52].find("TEXT    TOP son NOIR FINAL\r\n"), std::string::npos);

  // Every cue holds the CHAN levels of its own block, as percentages of
  // their bytes; nothing of the blocks after the last one that the dialect
  // has no keyword for ($CUE, GROUP, $GROUP and more) reaches it.
  std::vector<std::map<int, int>> given;
  std::vector<std::string> given_texts;
  std::istringstream source(testing::ReadFile(path));
  bool in_cue = false;
  for (std::string line; std::getline(source, line);) {
    if (line.starts_with("CUE ")) {
      given.emplace_back();
      given_texts.emplace_back();
    }
    in_cue = line.starts_with("CUE ") || (in_cue && !line.empty());
    if (in_cue && line.starts_with("TEXT ") && given_texts.back().empty()) given_texts.back() = line.substr(5);
    if (!in_cue || !line.starts_with("CHAN ")) continue;
    std::istringstream entries(line.substr(5));
    int channel;
    char slash, h;
    int level;
    while (entries >> std::dec >> channel >> slash >> h >> std::hex >> level) {
      given.back()[channel] = level == 1 ? 1 : (level * 100 + 127) / 255;
    }
  }
  ASSERT_EQ(given.size(), cues.size());
  EXPECT_EQ(given[1], (std::map<int, int>{{7, 100}, {20, 50}, {31, 100}, {63, 50}}));
  for (std::size_t cue = 0; cue < cues.size(); ++cue) {
    std::map<int, int> exported;
    std::istringstream lines(cues[cue]);
    for (std::string line; std::getline(lines, line);) {
      if (!line.starts_with("CHAN ")) continue;
      std::istringstream entries(line.substr(5));
      int channel, percent;
      char at;
      while (entries >> channel >> at >> percent) exported[channel] = percent;
    }
    EXPECT_EQ(exported, given[cue]) << cues[cue];
    EXPECT_NE(cues[cue].find("\r\nTEXT    " + given_texts[cue] + "\r\n"), std::string::npos) << cues[cue];
  }

  // PATCH 1 7<47@HFF ... 80<1@HFF ... 200<171@HFF: dimmer by dimmer.
  for (const char* entry :
       {" 80<1@100 ", " 7<47@100 ", " 8<61@100 ", " 200<171@100 ", " 200<176@100 ", " 501<501@100 "}) {
    EXPECT_NE(t1.find(entry), std::string::npos) << entry;
  }

  EXPECT_EQ(Turn(t1), t1);
}

// Show texts in the Quill dialect made from a seed: any header counts,
// patch lists, device definitions, cues with channels, scrollers, spot
// values, references, parts and times, libraries of the three kinds.
class DialectTextMaker {
 public:
  explicit DialectTextMaker(unsigned seed) : random_(seed) {}

  std::string Make() {
    const bool quill = Chance(60);
    Line(quill ? "CONSOLE\t QUILL" : "CONSOLE\t MERIDIAN");
    if (Chance(80)) Line("$DISKVER\t " + std::to_string(quill ? Pick({51, 60, 61}) : Pick({13, 14})));
    if (Chance(50)) Line("$PLAYTEXT\t " + Word(Number(1, 50)));
    const int channels = Pick({0, 1, 12, 48, 200, 512, 1000});
    const int scrollers = channels == 1000 ? Pick({0, 24}) : Pick({0, 1, 3, 24});
    const int spots = Pick({0, 1, 4, 16, 30});
    const int dimmers = Pick({0, 8, 96, 512});
    const int inputs = Pick({0, 2, 9});
    Line("SET CHANNELS   " + std::to_string(channels));
    Line("SET DIMMERS    " + std::to_string(dimmers));
    Line("SET $SPOTS     " + std::to_string(spots));
    Line("SET $SPOTS_L   " + std::to_string(spots));
    Line("SET $SCROLLERS " + std::to_string(scrollers));
    Line("SET $FRAMES    " + std::to_string(Pick({0, 1, 2, 7, 68})));
    Line("SET $INPUT     " + std::to_string(inputs));
    if (spots != 0) List("$PATCHXY ", spots, [&](int s) { return Pair(s, Number(1, 3)); });
    if (dimmers != 0 && channels != 0) {
      List("PATCH 1 ", Number(0, 8), [&](int) { return Pair(Number(0, channels), Number(1, dimmers)) + "@100"; });
    }
    if (dimmers != 0 && scrollers != 0) {
      List("$PATCHSCRL 1 ", Number(0, 3), [&](int) { return Pair(Number(1, scrollers), Number(1, dimmers)) + "@100"; });
    }
    if (scrollers != 0) List("$SCRL2CHAN ", scrollers, [&](int s) { return Pair(s, Number(1, channels + 1)); });
    if (inputs != 0) List("$INP2CHAN ", inputs, [&](int i) { return Pair(i, Number(0, inputs)); });
    std::vector<int> types;
    if (spots != 0) {
      for (int type : {1, 16, 32}) {
        if (!Chance(60) && !types.empty()) continue;
        types.push_back(type);
        List("$DEVICEDEF\t " + std::to_string(type) + "  ", Number(1, 10),
             [&](int) { return Pair(Number(1, 19), Number(1, 33)); });
      }
      List("$PATCHSPOT\t", spots, [&](int s) {
        return std::to_string(s) + "=" + std::to_string(types[Number(0, types.size() - 1)]) + "<1/1";
      });
    }
    for (int cue = Number(0, 6); cue > 0; --cue) {
      if (quill && Chance(70)) Line("$QLIST\t" + std::to_string(Number(1, 20)));
      Line("CUE   \t" + std::to_string(Number(0, 999)) + "." + std::to_string(Number(0, 9)));
      Values(channels, scrollers, spots, false);
      if (Chance(70)) Line("UP      " + Time() + " , " + Time());
      if (Chance(70)) Line("DOWN    " + std::to_string(Number(0, 9)) + ":" + Time() + " , " + Time());
      if (Chance(50)) Line("$$DELAY " + Time());
    }
    for (int entry = Number(0, 3); entry > 0; --entry) {
      Line(std::string(Pick({"$LIB_P", "$LIB_G", "$LIB_C"})) + "  " + std::to_string(Number(0, 99)) + ".0");
      if (Chance(50)) Line("TEXT    " + Word(Number(1, 20)));
      Values(channels, scrollers, spots, true);
    }
    Line("");
    Line("ENDDATA");
    return text_;
  }

 private:
  void Values(int channels, int scrollers, int spots, bool library) {
    for (int line = Number(0, 4); line > 0; --line) {
      int kind = Number(0, 9);
      if (kind < 3 && channels != 0) {
        List("CHAN ", Number(1, 12), [&](int) { return std::to_string(Number(1, channels)) + "@" + Level(); });
      } else if (kind < 4 && scrollers != 0) {
        List("$$SCROLLER ", Number(1, 3), [&](int) { return std::to_string(Number(1, scrollers)) + "@" + Level(); });
      } else if (kind < 7 && spots != 0) {
        std::string text = "$$SPOT " + std::to_string(Number(1, spots)) + "  ";
        for (int value = Number(1, 5); value > 0; --value) text += std::to_string(Number(0, 33)) + "@" + Level() + " ";
        for (const char* reference : {"POS", "GOB", "COL"}) {
          if (Chance(30)) text += std::string(reference) + "<" + std::to_string(Number(0, 20)) + " ";
        }
        Line(text);
      } else if (kind < 9 && !library) {
        Line("PART  " + std::to_string(Number(1, 9)));
        if (Chance(60)) Line("$$PTIME " + Time() + " , " + Time());
      } else {
        Line("TEXT    " + Word(Number(1, 120)));
      }
    }
  }

  template <typename Entry>
  void List(const std::string& opener, int entries, Entry entry) {
    std::string text = opener;
    for (int i = 1; i <= entries; ++i) text += entry(i) + " ";
    Line(text);
  }
  void Line(const std::string& text) { text_ += text + "\r\n"; }

  int Number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  int Number(int low, std::size_t high) { return Number(low, static_cast<int>(high)); }
  bool Chance(int percent) { return Number(1, 100) <= percent; }
  template <typename T>
  T Pick(std::initializer_list<T> choices) {
    return *(choices.begin() + Number(0, choices.size() - 1));
  }
  std::string Pair(int a, int b) { return std::to_string(a) + "<" + std::to_string(b); }
  std::string Time() { return std::to_string(Number(0, 59)) + "." + std::to_string(Number(0, 9)); }
  std::string Level() {
    char hex[8];
    std::snprintf(hex, sizeof hex, "H%X", Number(0, 255));
    return Chance(30) ? std::string(hex) : std::to_string(Pick({0, 1, 2, 50, 99, 100, Number(0, 100)}));
  }
  std::string Word(int length) {
    std::string word;
    for (int i = 0; i < length; ++i) word += "abcdefgh ,.-"[Number(0, 11)];
    return word;
  }

  std::mt19937 random_;
  std::string text_;
};

TEST_F(QuillRoundTripTest, GeneratedTextsReachAFixedPoint) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::string text = DialectTextMaker(seed).Make();
    SCOPED_TRACE(text);
    ExpectFixedPoint(text);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace ustconv

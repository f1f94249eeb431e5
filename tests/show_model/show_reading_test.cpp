// Reading any file into the show model: a long dialect text read in pieces
// on several threads gives the show of one reading; the forms by name and
// by CONSOLE line; a show file read through its export in memory, on a
// memory file system that only ever gets read; text mode.
#include "commands/show_reading.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "quill/quill_show_text.h"
#include "r8/r8_show_text.h"
#include "support/test_files.h"

namespace ustconv {
namespace {

// A Quill text of `cues` cues in two cue lists, with parts, spots and a
// library entry after them, and lines after ENDDATA that must not count.
std::string LongQuillText(int cues) {
  std::string text = "MANUFACTURER\t KARDENTIS\nCONSOLE\t QUILL\nSET CHANNELS   512\nPATCH          1  1<1@100 2<2@100\n";
  for (int i = 1; i <= cues; ++i) {
    const int list = i % 7 == 0 ? 2 : 1;
    text += "\n$QLIST\t0" + std::to_string(list) + "\nCUE   \t" + std::to_string(i) + "." + std::to_string(i % 10) + "\n";
    for (int line = 0; line < 8; ++line) {
      text += "CHAN    ";
      for (int entry = 0; entry < 9; ++entry) {
        text += " " + std::to_string(1 + (i * 31 + line * 9 + entry * 5) % 500) + "@" + std::to_string((i + entry) % 101);
      }
      text += " \n";
    }
    text += "$$SPOT 01  01@" + std::to_string(i % 100) + " 02@50 \nPART  1\nCHAN     501@" + std::to_string(i % 90 + 1) +
            " \n$$PTIME    3.0  ,  1.0 \nTEXT    Cue " + std::to_string(i) + "\nUP      5.0 , 0.0\n"
            "DOWN    3.0 , 0.0\n$$DELAY 0.0\n$$LOOP  0.0 , H0\nLINK    0.0\n";
  }
  text += "\n$LIB_P  1.0\nTEXT    Centre\n$$SPOT 01  01@50 \n\nENDDATA\n$QLIST\t03\nCUE   \t999.0\nCHAN     01@100\n";
  return text;
}

TEST(ShowReading, ALongTextReadInPiecesIsTheShowOfOneReading) {
  const std::string text = LongQuillText(20000);
  ASSERT_GT(text.size(), std::size_t{8} << 20);  // enough for several pieces
  const show::Show whole = quill::ReadShowText(text);
  const show::Show pieces = ReadTextIntoModel(text);
  EXPECT_EQ(pieces.cue_count(), 20000u);
  EXPECT_EQ(pieces.cue_lists.size(), 2u);  // nothing after ENDDATA
  EXPECT_EQ(pieces.libraries.size(), 1u);
  EXPECT_TRUE(pieces == whole);
}

std::string Example(const std::string& name);

TEST(ShowReading, ALongR8TextReadInPiecesIsTheShowOfOneReading) {
  // The example's cues over and over, its library entries after them.
  std::string example = Example("v0011.ust");
  std::string text;
  for (char c : example) {
    if (c != '\r') text += c;
  }
  const std::size_t cues = text.find("$QLIST");
  const std::size_t libraries = text.find("$LIB_P");
  ASSERT_NE(cues, std::string::npos);
  ASSERT_NE(libraries, std::string::npos);
  std::string long_text = text.substr(0, cues);
  while (long_text.size() < (std::size_t{6} << 20)) long_text += text.substr(cues, libraries - cues);
  long_text += text.substr(libraries);
  const show::Show whole = r8::ReadShowText(long_text);
  const show::Show pieces = ReadTextIntoModel(long_text);
  EXPECT_GT(pieces.cue_count(), 10000u);
  EXPECT_EQ(pieces.libraries.size(), 3u);
  EXPECT_TRUE(pieces == whole);
}

TEST(ShowReading, TheFormByNameAndTheDialectByConsoleLine) {
  const ShowFamily* quill = FamilyWithKey("quill");
  const ShowFamily* r8 = FamilyWithKey("r8");
  EXPECT_EQ(ReadFormOf("shows/C0021.CUE"), ShowForm{quill});
  EXPECT_EQ(ReadFormOf("v0011.cue"), ShowForm{r8});
  EXPECT_EQ(ReadFormOf("a\\desk.ASC"), ShowForm{});
  EXPECT_EQ(ReadFormOf("night.Txt"), ShowForm{});
  EXPECT_EQ(ReadFormOf("c0021.ust"), ShowForm{});
  EXPECT_EQ(ReadFormOf("c0021.lib"), std::nullopt);
  EXPECT_EQ(ReadFormOf("show.cue"), std::nullopt);

  EXPECT_EQ(DialectOfText("MANUFACTURER KARDENTIS\nCONSOLE\t QUILL\n"), quill);
  EXPECT_EQ(DialectOfText("! comment\n  Console Meridian\n"), quill);
  EXPECT_EQ(DialectOfText("CONSOLE\tHALCYONR8\n"), r8);
  // Plain USITT names its console too: IDENT first makes it plain.
  EXPECT_EQ(DialectOfText("IDENT 3:0\nCONSOLE QUILL\n"), nullptr);
  EXPECT_EQ(DialectOfText("CONSOLE Model 5\n"), nullptr);
  EXPECT_EQ(DialectOfText("CUE 1\nCONSOLE QUILL\n"), nullptr);
}

std::string Example(const std::string& name) {
  std::ifstream in(std::string(USTCONV_EXAMPLES_DIR) + "/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(ShowReading, AShowFileIsReadThroughItsExportAndNothingIsWritten) {
  testing::TestFiles files;
  for (const char* extension : {".cue", ".lib", ".pat", ".txt", ".MIX"}) {
    files.Put(std::string("show/c0021") + extension, Example(std::string("c0021") + extension));
  }
  const std::vector<std::string> before = files.Paths();
  const ShowReading reading = ReadShowFile(files, "show/c0021.cue");
  ASSERT_TRUE(reading.show) << reading.error;
  EXPECT_EQ(files.Paths(), before);
  EXPECT_TRUE(files.Directories().empty());
  EXPECT_TRUE(reading.show->from_show_file);
  EXPECT_EQ(reading.show->family, "Quill");
  EXPECT_EQ(reading.show->show_number, 21u);
  EXPECT_EQ(reading.show->cue_count(), 4u);

  files.Put("show/c0031.cue", Example("c0021.cue").substr(0, 300));
  const ShowReading cut = ReadShowFile(files, "show/c0031.cue");
  EXPECT_FALSE(cut.show);
  EXPECT_NE(cut.error.find("show/c0031.cue"), std::string::npos) << cut.error;
  EXPECT_FALSE(ReadShowFile(files, "show/none.ust").show);
}

TEST(ShowReading, TextModeAsOnEveryHost) {
  testing::TestFiles files;
  // CR LF ends a line, a Ctrl-Z the text.
  files.Put("a.ust", std::string("CONSOLE\tHALCYONR8\r\nCUE        1.0\r\n  TEXT       A B\r\n\x1A$QLIST 2\nCUE 2.0\n"));
  const ShowReading reading = ReadShowFile(files, "a.ust");
  ASSERT_TRUE(reading.show) << reading.error;
  ASSERT_EQ(reading.show->cue_count(), 1u);
  EXPECT_EQ(reading.show->cue_lists[0].cues[0].label, "A B");
}

}  // namespace
}  // namespace ustconv

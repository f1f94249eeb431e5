// Plain USITT ASCII for other consoles: what the text holds, and that both
// families' imports read it back with the cues, times and levels of the
// cue list it was made from.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "commands/usitt_export.h"
#include "commands/families.h"
#include "cue_listing.h"
#include "quill/quill_show_text.h"
#include "r8/r8_show_text.h"
#include "show/usitt_writer.h"
#include "support/sinks.h"
#include "support/strict_usitt.h"
#include "support/temp_dir.h"

namespace ustconv {
namespace {

using testing::CuesOfExportedText;
using testing::ReadFile;
using testing::TempDir;

// A Quill dialect text: two cue lists, a part, an unpatched dimmer, a
// device patch and a library entry, each of which the plain text handles.
constexpr const char* kDialectText =
    "MANUFACTURER\t KARDENTIS\n"
    "CONSOLE\t QUILL\n"
    "$DISKVER\t 61\n"
    "$PLAYTEXT\t Night\n"
    "SET CHANNELS   12\n"
    "SET DIMMERS    4\n"
    "SET $SPOTS     1\n"
    "\n"
    "$PATCHXY       1<1 \n"
    "PATCH          1  1<1@100 0<2@100 3<3@100 4<4@100 \n"
    "\n"
    "$DEVICEDEF\t 01  01<01 \n"
    "\n"
    "$PATCHSPOT\t1=1<5/1 \n"
    "\n"
    "$QLIST\t01\n"
    "CUE   \t1.0\n"
    "CHAN     01@100 03@50 \n"
    "$$SPOT 01  01@100 \n"
    "PART  2\n"
    "CHAN     04@20 \n"
    "$$PTIME    2.5  ,  1.0 \n"
    "TEXT    Opening\n"
    "UP      4.0 , 0.0\n"
    "DOWN    1:45.0 , 2.0\n"
    "$$DELAY 1:5.0\n"
    "$$LOOP  0.0 , H0\n"
    "LINK    0.0\n"
    "\n"
    "$QLIST\t02\n"
    "CUE   \t7.5\n"
    "CHAN     02@90 \n"
    "UP      3.0 , 0.0\n"
    "DOWN    3.0 , 0.0\n"
    "$$DELAY 0.0\n"
    "$$LOOP  1.0 , H3\n"
    "LINK    1.0\n"
    "\n"
    "$LIB_P  1.0\n"
    "TEXT    Centre\n"
    "$$SPOT 01  01@50 \n"
    "\n"
    "\n"
    "ENDDATA\n";

// Checked line by line by hand against the text above.
TEST(PlainUsittFromDialect, WritesOneCueListInStandardKeywords) {
  const show::Show show = quill::ReadShowText(kDialectText);
  // A fatal check, because the lines below index both cue lists and would read past the end of a
  // shorter vector.
  ASSERT_EQ(show.cue_lists.size(), 2u);
  // Traced from the source: 0<2@100 leaves the patch because its channel is 0, a second time of
  // 0.0 is dropped (4.0 , 0.0 gives UP 4.0), and 1:5.0 is padded to 1:05.0. The part's $$PTIME 2.5
  // , 1.0 comes out as UP 2.5 1.0. LINK 0.0 and $$LOOP 0.0 , H0 leave no line, nor does the
  // library entry.
  EXPECT_EQ(show::WritePlainUsitt(show, show.cue_lists[0]),
            "IDENT 3:0\n"
            "! Quill show, cue list 1\n"
            "! The show holds the cue lists 1, 2; each is a text of its own\n"
            "! Night\n"
            "MANUFACTURER KARDENTIS\n"
            "CONSOLE QUILL\n"
            "CLEAR ALL\n"
            "SET CHANNELS 12\n"
            "SET DIMMERS 4\n"
            "PATCH 1 1<1@100 3<3@100 4<4@100\n"
            "\n"
            "CUE 1.0\n"
            "TEXT Opening\n"
            "UP 4.0\n"
            "DOWN 1:45.0 2.0\n"
            "$$DELAY 1:05.0\n"
            "CHAN 1/100 3/50\n"
            "$$SPOT 1 1@100\n"
            "PART 2\n"
            "UP 2.5 1.0\n"
            "CHAN 4/20\n"
            "\n"
            "ENDDATA\n");

  const std::string second = show::WritePlainUsitt(show, show.cue_lists[1]);
  // Compares from the first cue to the end, so the header is left out here. A zero $$DELAY is
  // omitted, while the nonzero link and loop are kept. If the text held no cue, find would give
  // npos and substr would throw.
  EXPECT_EQ(second.substr(second.find("\nCUE")),
            "\nCUE 7.5\n"
            "UP 3.0\n"
            "DOWN 3.0\n"
            "LINK 1.0\n"
            "$$LOOP 1.0 , H3\n"
            "CHAN 2/90\n"
            "\n"
            "ENDDATA\n");
}

TEST(PlainUsittFromDialect, ATextWithoutCuesKeepsItsHeader) {
  // The one patch entry puts dimmer 1 on channel 0, so no PATCH line is expected at all.
  const show::Show show = r8::ReadShowText("SET CHANNELS 4\nPATCH 1 0000<0001@100\n");
  // A default CueList has no cues and is still labelled cue list 1. ENDDATA must close the text
  // even then.
  EXPECT_EQ(show::WritePlainUsitt(show, show::CueList{}),
            "IDENT 3:0\n! R8 show, cue list 1\nCLEAR ALL\nSET CHANNELS 4\n\nENDDATA\n");
}

// Works on copies of the example shows, so a test may write next to them or aim an export at one
// of their files without touching the originals.
class PlainUsittExportTest : public ::testing::Test {
 protected:
  // Copies one level of the examples folder. copy_file without options fails on a folder or an
  // existing target, so the examples must be plain files and shows_ must start out empty.
  void SetUp() override {
    for (const auto& entry : std::filesystem::directory_iterator(USTCONV_EXAMPLES_DIR)) {
      std::filesystem::copy_file(entry.path(), shows_.File(entry.path().filename().string()));
    }
  }

  // Takes the family from the show's name, so the name must be one that FamilyOfShowName knows. A
  // bad status is recorded without stopping, since gtest's fatal checks need a void function, and
  // the destination is read back either way.
  std::string Export(const Converters& converters, const std::string& show, const std::string& destination) {
    testing::RecordingMessages messages;
    testing::CountingProgress progress;
    ConversionStatus status = converters.Export(*FamilyOfShowName(show), show, destination, messages, progress);
    EXPECT_EQ(status, 0) << show << "\n" << messages.All();
    return ReadFile(destination);
  }

  // The text imported into a show of the family and exported in its dialect.
  std::string ThroughFamily(const std::string& text_path, bool quill) {
    // Builds a show name with a family letter and four digits: with made_ at 0 a Quill import gets
    // c0910, and the next R8 import gets v0911. The two-digit tail holds for the first 90 shows of
    // a fixture.
    const std::string base = shows_.File(std::string(quill ? "c" : "v") + "09" + std::to_string(10 + made_++));
    testing::RecordingMessages messages;
    ImportAccount account;
    const Converters converters = ShowConverters();
    ConversionStatus status =
        converters.Import(*FamilyWithKey(quill ? "quill" : "r8"), text_path, base + ".cue", messages, account);
    EXPECT_EQ(status, 0) << text_path << "\n" << messages.All();
    // Puts the example show's .MIX beside the imported show before it is exported. The copy fails
    // if the target exists, so it relies on the import leaving no .MIX of that name.
    std::filesystem::copy_file(shows_.File(quill ? "c0021.MIX" : "v0011.MIX"), base + ".MIX");
    return Export(converters, base + ".cue", base + ".ust");
  }

  // Must stay above temp_variable_, whose initializer uses this folder's path. Members are
  // destroyed in reverse order, so the folder also outlives the variable.
  TempDir temp_;
  testing::ScopedTempVariable temp_variable_{temp_.path().string()};
  TempDir shows_;
  // Raised by each ThroughFamily call, so repeated imports in one test get names of their own.
  int made_ = 0;
};

// Each cue list of the example shows: a plain text that begins with IDENT
// 3:0, that the strict reader of the standard reads without a fault, and
// holds no unpatched dimmer, no $QLIST and no library, and both
// families read it back with the list's cues, up times and levels.
TEST_F(PlainUsittExportTest, TheExampleShowsComeBackThroughBothFamilies) {
  for (const char* show : {"c0021.cue", "v0021.cue"}) {
    const std::string path = shows_.File(show);
    // The dialect export is the reference: the expected cues are read from it rather than written
    // out by hand.
    const std::string dialect = Export(ShowConverters(), path, shows_.File(std::string(show) + ".dialect.ust"));
    for (int list : {1, 2}) {
      SCOPED_TRACE(std::string(show) + " list " + std::to_string(list));
      std::vector<testing::Cue> expected = CuesOfExportedText(dialect, list);
      if (expected.empty()) continue;  // the show has no such list
      // Gives names such as c0021.cue.1.ust, distinct for each list and from
      // c0021.cue.dialect.ust, so no export overwrites another.
      const std::string plain_path = shows_.File(std::string(show) + "." + std::to_string(list) + ".ust");
      const std::string plain = Export(PlainUsittConverters(ShowConverters(), list), path, plain_path);
      EXPECT_TRUE(plain.starts_with("IDENT 3:0\r\n")) << plain.substr(0, 40);
      EXPECT_EQ(plain.find("$QLIST"), std::string::npos);
      EXPECT_EQ(plain.find("$LIB"), std::string::npos);
      // The leading blank matters: without it the search would also hit a channel such as 10<.
      EXPECT_EQ(plain.find(" 0<"), std::string::npos);
      EXPECT_NE(plain.find("\r\nCLEAR ALL\r\n"), std::string::npos);
      const testing::StrictText strict = testing::ReadStrictUsitt(plain);
      // gtest evaluates the streamed part when the check fails, so front() is not called on an
      // empty list.
      EXPECT_TRUE(strict.errors.empty()) << strict.errors.front();
      EXPECT_EQ(strict.cues.size(), expected.size());
      // Both families are tried whichever one the show came from, so each list also crosses into
      // the other family.
      for (bool quill : {true, false}) {
        SCOPED_TRACE(quill ? "into Quill" : "into R8");
        // Both sides are read by CuesOfExportedText from dialect texts, so the comparison is of
        // cues and not of the families' wording.
        EXPECT_EQ(CuesOfExportedText(ThroughFamily(plain_path, quill)), expected);
      }
    }
  }
}

TEST_F(PlainUsittExportTest, AListTheShowDoesNotHoldIsRefusedAndNothingIsWritten) {
  testing::RecordingMessages messages;
  const std::string destination = shows_.File("none.ust");
  testing::CountingProgress progress;
  // The example show has lists 1 and 2, so 9 asks for one it lacks.
  EXPECT_EQ(PlainUsittConverters(ShowConverters(), 9)
                .Export(*FamilyWithKey("r8"), shows_.File("v0021.cue"), destination, messages, progress),
            kStatusFailure);
  // Comparing the whole vector also proves that this is the one error reported.
  EXPECT_EQ(messages.Errors(), (std::vector<std::string>{"\nERROR - the show has no cue list 9 (its cue lists: 1, 2) !!!\n"}));
  EXPECT_FALSE(std::filesystem::exists(destination));
}

TEST_F(PlainUsittExportTest, TheDestinationMayNotBeAFileOfTheShow) {
  for (const char* file : {"c0021.cue", "c0021.pat", "c0021.MIX"}) {
    // Read anew for each file, so that every refusal is checked against the bytes just before it.
    const std::string before = ReadFile(shows_.File(file));
    testing::RecordingMessages messages;
    testing::CountingProgress progress;
    // Any status but success passes here; the check that counts is the unchanged file below.
    EXPECT_NE(PlainUsittConverters(ShowConverters(), std::nullopt)
                  .Export(*FamilyWithKey("quill"), shows_.File("c0021.cue"), shows_.File(file), messages, progress),
              kStatusSuccess);
    EXPECT_EQ(ReadFile(shows_.File(file)), before) << file;
  }
}

}  // namespace
}  // namespace ustconv

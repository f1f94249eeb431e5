// ustconv lint: each fault of a small text named on its own line, and a
// text within the standard, makers' lines and all, left without findings.
#include "commands/lint.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/test_files.h"

namespace ustconv {
namespace {

using Found = std::vector<std::pair<std::size_t, std::string>>;  // line, kind

// Reduces the report to line and kind, so a test compares the whole list at once: an extra,
// missing, repeated or reordered finding fails it. Notes and message wording are left out of the
// comparison.
Found FindingsOf(const std::string& text) {
  Found found;
  for (const LintFinding& finding : LintShowText(text).findings) found.emplace_back(finding.line, finding.kind);
  return found;
}

// Around each fault the text is plain USITT, so the fault's finding is the only one.
constexpr const char* kHead = "IDENT 3:0\nMANUFACTURER Someone Else\nSET CHANNELS 24\n";

struct Case {
  const char* name;
  std::string body;  // after kHead (3 lines), before ENDDATA
  Found expected;
};

TEST(Lint, NamesEachFaultWithItsLine) {
  // 4 characters of CHAN, 70 blanks and 9 characters of levels make 83, past the limit. The case
  // that must pass has 4 + 72 + 4 = 80 exactly.
  const std::string long_line = "CHAN" + std::string(70, ' ') + "1@50 2@60";
  const std::vector<Case> cases = {
      {"a line over 80 characters", "CUE 1\n" + long_line + "\n", {{5, "long-line"}}},
      {"80 characters are allowed", "CUE 1\nCHAN" + std::string(72, ' ') + "1@FL\n", {}},
      {"channel 0 in a cue", "CUE 1\nCHAN 1@50 0@60 2@70\n", {{5, "channel-zero"}}},
      {"channel 0 in the patch", "PATCH 1 1<1@100 0<2@100\n", {{4, "channel-zero"}}},
      {"a channel beyond SET CHANNELS", "CUE 1\nCHAN 24@50\nCUE 2\nCHAN 25@50\n", {{7, "channel-beyond"}}},
      {"an unknown keyword", "CUE 1\nCHAN 3 AT 20\nUNIVERSE 1\n", {{5, "level"}, {6, "unknown-keyword"}}},
      {"WAIT is no keyword of the standard", "CUE 1\nWAIT 2.0\n", {{5, "unknown-keyword"}}},
      {"a '!' in a label", "CUE 1\nTEXT Entree cote cour! Go\n", {{5, "bang-in-label"}}},
      {"a '!' comment on another line is fine", "CUE 1 ! the opening\nCHAN 1@50 ! warm\n", {}},
      {"a byte above 127", "CUE 1\nTEXT Entr\xE9" "e\n", {{5, "byte-above-127"}}},
      {"levels that are no levels", "CUE 1\nCHAN 1@101 2@H1FF 3@fl 4@h0a 5@50.5\n",
       {{5, "level"}, {5, "level"}, {5, "level"}}},
      {"times that are no times", "CUE 1\nUP 1:60 2.25\nDOWN 1:05:30.5 0:3\nFOLLOWON 4.\n",
       {{5, "time"}, {5, "time"}, {7, "time"}}},
      {"a secondary keyword before any cue", "CHAN 1@50\nCUE 1\nCHAN 1@50\n", {{4, "outside-block"}}},
      {"a basic keyword closes the cue", "CUE 1\nPATCH 1 1<1@FL\nTEXT Lost\n", {{6, "outside-block"}}},
      {"a maker's block holds its own lines", "$LIB_P 1\nTEXT Centre\n$$SPOT 1 1@50\nCUE 1\nUP 3\n", {}},
      {"keywords in any case, ten characters count", "cue 1\nChan 1@50\nManufacturers X\n", {}},
  };
  // ENDDATA is added here and not in the bodies, so no case picks up an enddata-missing finding.
  // EXPECT lets the remaining cases run after a failure, and the name tells which one failed.
  for (const Case& c : cases) {
    EXPECT_EQ(FindingsOf(kHead + c.body + "ENDDATA\n"), c.expected) << c.name;
  }
}

// These texts are given whole, without kHead, because the head itself is under test.
TEST(Lint, NamesTheHeadAndTheEnd) {
  EXPECT_EQ(FindingsOf("MANUFACTURER X\nIDENT 3:0\nENDDATA\n"), (Found{{2, "ident-not-first"}}));
  EXPECT_EQ(FindingsOf("! made by hand\n\nIDENT 3:0\nENDDATA\n"), Found{});
  EXPECT_EQ(FindingsOf("IDENT 3.0\nENDDATA\n"), (Found{{1, "ident"}}));
  EXPECT_EQ(FindingsOf("CUE 1\nENDDATA\n"), (Found{{1, "ident-missing"}}));
  EXPECT_EQ(FindingsOf("IDENT 3:0\nCUE 1\nCHAN 1@50\n"), (Found{{3, "enddata-missing"}}));
  // Nothing after ENDDATA counts; a lone CR ends a line as LF does.
  EXPECT_EQ(FindingsOf("IDENT 3:0\rENDDATA\rBROKEN " + std::string(90, 'x') + "\n"), Found{});
}

TEST(Lint, ListsMakersKeywordsAsNotesOnly) {
  const LintReport report = LintShowText(
      "IDENT 3:0\nMANUFACTURER Kardentis\n$QLIST 1\nCUE 1\n$$DELAY 2.0\nCUE 2\n$$DELAY 1.0\n$QLIST 2\nENDDATA\n");
  EXPECT_TRUE(report.findings.empty());
  ASSERT_EQ(report.notes.size(), 2u);
  EXPECT_EQ(report.notes[0].line, 3u);
  EXPECT_EQ(report.notes[0].kind, "maker-block");
  EXPECT_EQ(report.notes[0].what, "2 $QLIST blocks of the maker Kardentis, first here: other desks skip them");
  EXPECT_EQ(report.notes[1].line, 5u);
  EXPECT_EQ(report.notes[1].kind, "maker-line");
}

TEST(Lint, ReadsTheFileInTextMode) {
  testing::TestFiles files;
  // The literal is split after \x1A because B is a hex digit and would otherwise be read as part
  // of the escape.
  files.Put("desk.asc", "IDENT 3:0\r\nCUE 1\r\nCHAN 0@50\r\nENDDATA\r\n\x1A" "BROKEN\r\n");
  const LintFileResult result = LintShowTextFile(files, "desk.asc");
  ASSERT_TRUE(result.read);
  // Each CR LF pair ends one line, and the text stops at the 0x1A byte, so BROKEN is neither
  // counted nor reported as an unknown keyword.
  EXPECT_EQ(result.report.lines, 4u);
  ASSERT_EQ(result.report.findings.size(), 1u);
  EXPECT_EQ(result.report.findings[0].line, 3u);

  const LintFileResult missing = LintShowTextFile(files, "none.asc");
  EXPECT_FALSE(missing.read);
  EXPECT_EQ(missing.failure, "can't open none.asc");
}

}  // namespace
}  // namespace ustconv

// Show texts of other consoles through both imports and back out through
// both exports: the cues of the first cue list arrive with their numbers, up
// times and channel levels, and nothing of a later block reaches an earlier
// cue. The expected cues come from a reader of the standard's block rule
// written here, independent of the importers.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "quill/quill_export.h"
#include "quill/quill_import.h"
#include "r8/r8_export.h"
#include "r8/r8_import.h"
#include "support/sinks.h"
#include "showtext/import_account.h"
#include "support/temp_dir.h"
#include "cue_listing.h"

namespace ustconv {
namespace {

using testing::ChannelLimit;
using testing::Cue;
using testing::CuesOfExportedText;
using testing::Family;
using testing::Lines;
using testing::AddLevels;
using testing::Percent;
using testing::StorableCueNumber;
using testing::Tenths;
using testing::Words;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The cues of a show text of another console, by the standard's rule: a
// primary keyword (CUE, GROUP, SUB, one "$" and the show-wide ones) opens a
// block, and the secondary lines after it belong to that block. The UP line
// of a PART belongs to the part. Only storable cue numbers are kept.
std::vector<Cue> CuesOfForeignText(const std::string& text, int channel_limit) {
  std::vector<Cue> cues;
  std::optional<Cue> open;
  bool in_part = false;
  auto close = [&] {
    if (open) cues.push_back(*open);
    open.reset();
  };
  for (const std::string& line : Lines(text)) {
    std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    const std::string& keyword = words[0];
    bool primary = keyword == "CUE" || keyword == "GROUP" || keyword == "SUB" || keyword == "IDENT" ||
                   keyword == "CLEAR" || keyword == "MANUFACTURER" || keyword == "CONSOLE" || keyword == "SET" ||
                   keyword == "PATCH" || keyword == "ENDDATA" || (keyword[0] == '$' && !keyword.starts_with("$$"));
    if (primary) {
      close();
      in_part = false;
      if (keyword == "ENDDATA") break;
      if (keyword == "CUE" && words.size() > 1) {
        if (std::optional<std::string> number = StorableCueNumber(words[1])) {
          open = Cue{};
          open->number = *number;
        }
      }
      continue;
    }
    if (!open) continue;
    if (keyword == "PART") in_part = true;
    if (keyword == "UP" && !in_part && words.size() > 1) open->up_tenths = Tenths(words[1]).value_or(open->up_tenths);
    if (keyword == "CHAN") AddLevels(*open, words, channel_limit);
  }
  close();
  return cues;
}

using Messages = ustconv::testing::RecordingMessages;
using NoProgress = ustconv::testing::CountingProgress;

class ForeignTextTest : public ::testing::Test {
 protected:

  // Imports the text into a show of the family and exports that show again.
  std::string ImportThenExport(const std::string& path, Family family, ImportAccount& account) {
    const bool quill = family == Family::kQuill;
    const std::string base = shows_.File(std::string(quill ? "c" : "v") + "01" + std::to_string(10 + shows_made_++));
    Messages messages;
    ConversionStatus imported = quill ? quill::Import(path, base + ".cue", messages, account)
                                      : r8::Import(path, base + ".cue", messages, account);
    EXPECT_EQ(imported, 0) << path << "\n" << messages.All();
    // The exports read the device file beside the show; the import writes none.
    std::filesystem::copy_file(std::string(USTCONV_EXAMPLES_DIR) + (quill ? "/c0021.MIX" : "/v0011.MIX"),
                               base + ".MIX");
    NoProgress progress;
    ConversionStatus exported = quill ? quill::Export(base + ".cue", base + ".ust", messages, progress)
                                      : r8::Export(base + ".cue", base + ".ust", messages, progress);
    EXPECT_EQ(exported, 0) << path << "\n" << messages.All();
    return ReadFile(base + ".ust");
  }

  // The exported cues match the text's within one percent; a cue whose
  // number the show cannot store is left out.
  void ExpectSameCues(const std::string& path, Family family) {
    const std::string text = ReadFile(path);
    ImportAccount account;
    std::vector<Cue> expected = CuesOfForeignText(text, ChannelLimit(text, family));
    std::vector<Cue> exported = CuesOfExportedText(ImportThenExport(path, family, account));
    ASSERT_FALSE(expected.empty()) << path;
    ASSERT_EQ(exported.size(), expected.size()) << path;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(exported[i].number, expected[i].number) << path << " cue " << i;
      EXPECT_EQ(exported[i].up_tenths, expected[i].up_tenths) << path << " " << expected[i];
      std::map<int, int> channels = expected[i].levels;
      for (const auto& [channel, percent] : exported[i].levels) channels.emplace(channel, 0);
      for (const auto& [channel, percent] : channels) {
        int given = expected[i].levels.contains(channel) ? expected[i].levels.at(channel) : 0;
        int got = exported[i].levels.contains(channel) ? exported[i].levels.at(channel) : 0;
        EXPECT_LE(std::abs(got - given), 1) << path << " " << expected[i] << "\nchannel " << channel << " came back at "
                                            << got;
      }
    }
  }

  TempDir temp_;
  testing::ScopedTempVariable temp_variable_{temp_.path().string()};
  TempDir shows_;
  int shows_made_ = 0;
};

std::vector<std::string> CorpusTexts() {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(USTCONV_FOREIGN_FIXTURES_DIR)) {
    if (entry.path().extension() == ".asc") paths.push_back(entry.path().string());
  }
  if (std::filesystem::is_directory(USTCONV_CORPUS_DIR)) {
    for (const auto& entry : std::filesystem::directory_iterator(USTCONV_CORPUS_DIR)) {
      if (entry.path().extension() == ".asc") paths.push_back(entry.path().string());
    }
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST_F(ForeignTextTest, EveryCorpusTextKeepsItsCuesInBothFamilies) {
  for (const std::string& path : CorpusTexts()) {
    for (Family family : {Family::kQuill, Family::kR8}) {
      SCOPED_TRACE(family == Family::kQuill ? "Quill" : "R8");
      ExpectSameCues(path, family);
    }
  }
}

// A text of several megabytes, of 999 cues of wide CHAN lines.
TEST_F(ForeignTextTest, ATextOfSeveralMegabytesKeepsItsCues) {
  std::string text = "Ident 3:0\r\nClear All\r\nSet Channels 1000\r\n";
  for (int cue = 1; cue <= 999; ++cue) {
    char head[64];
    std::snprintf(head, sizeof head, "\r\nCue %d\r\nUp %d.%d\r\nChan", cue, cue % 60, cue % 10);
    text += head;
    for (int channel = cue % 7 + 1; channel <= 1000; channel += 2) {
      char pair[24];
      std::snprintf(pair, sizeof pair, " %d/%d", channel, (channel + cue) % 100 + 1);
      text += pair;
    }
    text += "\r\n";
  }
  ASSERT_GT(text.size(), 3'000'000u);
  const std::string path = shows_.File("big.asc");
  WriteFile(path, text);
  for (Family family : {Family::kQuill, Family::kR8}) ExpectSameCues(path, family);
}

// Every corpus text: each keyword the Quill import skips is named with the
// number of its lines and the first of them, and that line holds it.
TEST_F(ForeignTextTest, TheQuillImportNamesEveryKeywordItSkips) {
  std::vector<std::string> paths = CorpusTexts();
  paths.push_back(std::string(USTCONV_EXAMPLES_DIR) + "/c0011.ust");
  for (const std::string& path : paths) {
    const std::vector<std::string> lines = Lines(ReadFile(path));
    ImportAccount account;
    ImportThenExport(path, Family::kQuill, account);
    EXPECT_EQ(account.lines(), lines.size()) << path;
    bool any_skipped = false;
    for (const auto& [keyword, tally] : account.keywords()) {
      if (tally.skipped == 0) continue;
      any_skipped = true;
      ASSERT_GE(tally.first_skipped_line, 1u);
      ASSERT_LE(tally.first_skipped_line, lines.size());
      std::vector<std::string> words = Words(lines[tally.first_skipped_line - 1]);
      ASSERT_FALSE(words.empty()) << path << " line " << tally.first_skipped_line;
      EXPECT_EQ(words[0], keyword) << path << " line " << tally.first_skipped_line;
    }
    EXPECT_TRUE(any_skipped) << path;
    // LINK is never read by the Quill import: all its lines are named.
    std::size_t link_lines = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      std::vector<std::string> words = Words(line);
      return !words.empty() && words[0] == "LINK";
    });
    if (link_lines != 0) {
      EXPECT_EQ(account.keywords().at("LINK").skipped, link_lines) << path;
    }
  }
}

// Two texts whose account was checked line by line by hand.
TEST_F(ForeignTextTest, TheAccountOfTwoTexts) {
  struct Skipped {
    std::string keyword;
    std::size_t count;
    std::size_t first_line;
  };
  struct Case {
    std::string file;
    Family family;
    std::vector<Skipped> skipped;
    std::vector<Skipped> blocks;
  };
  const Case cases[] = {
      {"mixed-case-crlf.asc",
       Family::kQuill,
       {{"$$UTEXT", 1, 27}, {"CLEAR", 1, 5}, {"FOLLOW", 1, 26}, {"FOLLOWON", 1, 33}, {"IDENT", 1, 1},
        {"LINK", 1, 34}, {"WAIT", 1, 21}},
       {}},
      {"mixed-case-crlf.asc",
       Family::kR8,
       {{"$$UTEXT", 1, 27}, {"CLEAR", 1, 5}, {"FOLLOW", 1, 26}, {"FOLLOWON", 1, 33}, {"IDENT", 1, 1},
        {"WAIT", 1, 21}},
       {}},
      {"maker-blocks-crlf.asc",
       Family::kR8,
       {{"$$CHANMOVE", 1, 9}, {"$$STEP", 1, 19}, {"$$TIMEUP", 2, 10}, {"$CUE", 2, 28}, {"$CUELIST", 1, 5},
        {"$EFFECT", 1, 18}, {"$PATCH", 1, 24}, {"$PRESET", 1, 15}, {"$SEQUENCE", 1, 27}, {"CHAN", 4, 17},
        {"IDENT", 1, 1}, {"TEXT", 1, 16}, {"UP", 3, 20}},
       // Lines in all, counted in the lines field.
       {{"$CUE", 2, 28}, {"$CUELIST", 1, 5}, {"$EFFECT", 1, 18}, {"$PATCH", 1, 24}, {"$PRESET", 1, 15},
        {"$SEQUENCE", 1, 27}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ImportAccount account;
    ImportThenExport(std::string(USTCONV_FOREIGN_FIXTURES_DIR) + "/" + c.file, c.family, account);
    std::vector<Skipped> skipped;
    for (const auto& [keyword, tally] : account.keywords()) {
      if (tally.skipped != 0) skipped.push_back({keyword, tally.skipped, tally.first_skipped_line});
    }
    ASSERT_EQ(skipped.size(), c.skipped.size());
    for (std::size_t i = 0; i < skipped.size(); ++i) {
      EXPECT_EQ(skipped[i].keyword, c.skipped[i].keyword);
      EXPECT_EQ(skipped[i].count, c.skipped[i].count) << skipped[i].keyword;
      EXPECT_EQ(skipped[i].first_line, c.skipped[i].first_line) << skipped[i].keyword;
    }
    ASSERT_EQ(account.skipped_blocks().size(), c.blocks.size());
    auto block = account.skipped_blocks().begin();
    for (const Skipped& expected : c.blocks) {
      EXPECT_EQ(block->first, expected.keyword);
      EXPECT_EQ(block->second.count, expected.count) << expected.keyword;
      EXPECT_EQ(block->second.first_line, expected.first_line) << expected.keyword;
      ++block;
    }
    EXPECT_EQ(account.cues(), c.file.starts_with("mixed") ? 4u : 3u);
  }
}

// Channels past the show's limit and cue numbers it cannot store are named.
TEST_F(ForeignTextTest, EntriesBeyondTheShowAreNamed) {
  const std::string path = std::string(USTCONV_FOREIGN_FIXTURES_DIR) + "/long-lines-big-numbers-lf.asc";
  ImportAccount quill;
  ImportThenExport(path, Family::kQuill, quill);
  // SET CHANNELS 1500 and DIMMERS 1500, and channels 1025 to 1400.
  EXPECT_EQ(quill.beyond_limits().at("SET CHANNELS").count, 1u);
  EXPECT_EQ(quill.beyond_limits().at("SET DIMMERS").count, 1u);
  EXPECT_EQ(quill.beyond_limits().at("CHAN channel").count, 1400u - 1024u);
  EXPECT_EQ(quill.beyond_limits().at("CHAN channel").first_line, 19u);
  ImportAccount r8;
  ImportThenExport(path, Family::kR8, r8);
  EXPECT_TRUE(r8.beyond_limits().empty());
  for (const ImportAccount* account : {&quill, &r8}) {
    EXPECT_EQ(account->unstorable_cues().count, 2u);
    EXPECT_EQ(account->unstorable_cues().first_line, 21u);
    EXPECT_EQ(account->first_unstorable_cue(), "1.25");
  }
}

// The values an account lists: line, field and token, and whether the rest
// of the line went with the entry.
struct ListedValue {
  std::size_t line;
  std::string field;
  std::string token;
  bool rest_of_line = false;
  bool operator==(const ListedValue&) const = default;
};

std::vector<ListedValue> ListedValues(const ImportAccount& account) {
  std::vector<ListedValue> listed;
  for (const ImportAccount::ValueEntry& entry : account.values()) {
    listed.push_back({entry.line, entry.field, entry.token, entry.rest_of_line_left_out});
  }
  return listed;
}

// A word where a number belongs gives no level and no time, in either
// family, and each such entry is named with its line.
TEST_F(ForeignTextTest, WordsWhereNumbersBelongAreNeverReadAsNumbers) {
  const std::string path = shows_.File("words.asc");
  WriteFile(path,
            "SET CHANNELS 96\nCUE 1\nCHAN 1@50\nCHAN 3 AT 75 4 % 5 50% 6 FULL 7 x9 8 1e2\nUP 3 s\nDOWN abc\n"
            "CHAN 9@x 10@20\nENDDATA\n");
  const std::vector<ListedValue> expected = {{4, "CHAN level", "AT", true},
                                             {5, "UP delay", "s"},
                                             {6, "DOWN time", "abc"},
                                             {7, "CHAN level", "x", true}};
  for (Family family : {Family::kQuill, Family::kR8}) {
    SCOPED_TRACE(family == Family::kQuill ? "Quill" : "R8");
    ImportAccount account;
    const std::vector<Cue> cues = CuesOfExportedText(ImportThenExport(path, family, account));
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0].levels, (std::map<int, int>{{1, 50}}));
    EXPECT_EQ(cues[0].up_tenths, 30);
    EXPECT_EQ(ListedValues(account), expected);
    EXPECT_NE(account.Summary().find("values not read as written: CHAN level \"AT\" on line 4 (no number, left "
                                     "out with the rest of the line), UP delay \"s\" on line 5 (no number, left "
                                     "out), DOWN time \"abc\" on line 6"),
              std::string::npos)
        << account.Summary();
    EXPECT_NE(account.Json().find("{\"line\": 6, \"field\": \"DOWN time\", \"token\": \"abc\", \"reading\": \"no "
                                  "number\", \"kept\": \"left out\"}"),
              std::string::npos)
        << account.Json();
  }
}

// Values beyond what their fields hold: levels above full are full, FL is
// full, a time beyond 999.9 s is 999.9 s; a channel number beyond 16 bits,
// a negative time and a part the show cannot hold (with its lines) are left
// out. Each is named with its line.
TEST_F(ForeignTextTest, ValuesBeyondTheirFieldsAreLeftOutOrKeptAtTheLimit) {
  const std::string path = shows_.File("beyond.asc");
  WriteFile(path,
            "SET CHANNELS 96\nCUE 1\nCHAN 2@256 3/110 4@FL 65537@50 65538/50\nUP 6555.0 -5\nPART 257\nCHAN 9@50\n"
            "PART 2\nCHAN 10@50\nENDDATA\n");
  const std::vector<ListedValue> expected = {{3, "CHAN level", "256"}, {3, "CHAN level", "110"},
                                             {3, "CHAN channel", "65537"}, {3, "CHAN channel", "65538"},
                                             {4, "UP time", "6555.0"}, {4, "UP delay", "-5"},
                                             {5, "PART", "257"}};
  for (Family family : {Family::kQuill, Family::kR8}) {
    SCOPED_TRACE(family == Family::kQuill ? "Quill" : "R8");
    ImportAccount account;
    const std::vector<Cue> cues = CuesOfExportedText(ImportThenExport(path, family, account));
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0].levels, (std::map<int, int>{{2, 100}, {3, 100}, {4, 100}, {10, 50}}));
    EXPECT_EQ(cues[0].up_tenths, 9999);
    EXPECT_EQ(ListedValues(account), expected);
    EXPECT_EQ(account.values_kept_at_limit(), 3u);
    EXPECT_EQ(account.values_beyond_left_out(), 3u);
    EXPECT_EQ(account.values_not_numbers(), 1u);
    EXPECT_EQ(account.keywords().at("CHAN").skipped, 1u);  // the line of PART 257
  }
}

// A Ctrl-Z ends the text (the text-mode rule), and the account says where
// and what it left unread; so is a text without ENDDATA named.
TEST_F(ForeignTextTest, ATextCutByACtrlZOrWithoutEnddataSaysSo) {
  const std::string cut = shows_.File("cut.asc");
  WriteFile(cut, "CUE 1\r\nCHAN 1@50\r\n\x1A" "CUE 2\r\nCHAN 2@50\r\nENDDATA\r\n");
  const std::string whole = shows_.File("whole.asc");
  WriteFile(whole, "CUE 1\r\nCHAN 1@50\r\nENDDATA\r\n\x1A");
  for (Family family : {Family::kQuill, Family::kR8}) {
    SCOPED_TRACE(family == Family::kQuill ? "Quill" : "R8");
    ImportAccount account;
    EXPECT_EQ(CuesOfExportedText(ImportThenExport(cut, family, account)).size(), 1u);
    EXPECT_EQ(account.ctrl_z_line(), 3u);
    EXPECT_EQ(account.bytes_after_ctrl_z(), 27u);
    EXPECT_TRUE(account.end_data_missing());
    EXPECT_EQ(account.Summary(),
              "\nWarning - not imported from the show text: the text ends at a Ctrl-Z on line 3, 27 bytes after it "
              "not read; no ENDDATA line: the text may be cut short !!!\n");
    EXPECT_NE(account.Json().find("\"ctrl_z\": {\"line\": 3, \"bytes_not_read\": 27}, \"enddata\": false"),
              std::string::npos);
    ImportAccount whole_account;
    ImportThenExport(whole, family, whole_account);
    EXPECT_FALSE(whole_account.LeftSomethingBehind());
    EXPECT_NE(whole_account.Json().find("\"ctrl_z\": null, \"enddata\": true"), std::string::npos);
  }
}

// A text in the one-channel-a-line style: no channel comes out at a level
// the text does not give, and each "AT" is named.
TEST_F(ForeignTextTest, ATextOfOneChannelALineGivesNoLevelItDoesNotHold) {
  const std::string path = std::string(USTCONV_FOREIGN_FIXTURES_DIR) + "/chan-at-words-lf.asc";
  for (Family family : {Family::kQuill, Family::kR8}) {
    SCOPED_TRACE(family == Family::kQuill ? "Quill" : "R8");
    ImportAccount account;
    const std::vector<Cue> cues = CuesOfExportedText(ImportThenExport(path, family, account));
    ASSERT_EQ(cues.size(), 4u);
    EXPECT_TRUE(cues[0].levels.empty()) << cues[0];
    EXPECT_TRUE(cues[1].levels.empty()) << cues[1];
    EXPECT_EQ(cues[2].levels, (std::map<int, int>{{11, 30}, {12, 100}})) << cues[2];
    EXPECT_EQ(cues[3].levels, (std::map<int, int>{{16, 25}})) << cues[3];
    EXPECT_EQ(cues[3].up_tenths, 900);
    std::size_t ats = 0;
    for (const ImportAccount::ValueEntry& entry : account.values()) ats += entry.token == "AT";
    EXPECT_EQ(ats, 9u);
  }
}

}  // namespace
}  // namespace ustconv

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
    ConversionStatus imported = quill ? QuillImport(path, base + ".cue", messages, account)
                                      : ImportR8Show(path, base + ".cue", messages, account);
    EXPECT_EQ(imported, 0) << path << "\n" << messages.All();
    // The exports read the device file beside the show; the import writes none.
    std::filesystem::copy_file(std::string(USTCONV_EXAMPLES_DIR) + (quill ? "/c0021.MIX" : "/v0011.MIX"),
                               base + ".MIX");
    NoProgress progress;
    ConversionStatus exported = quill ? ExportQuillShow(base + ".cue", base + ".ust", messages, progress)
                                      : ExportR8Show(base + ".cue", base + ".ust", messages);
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

}  // namespace
}  // namespace ustconv

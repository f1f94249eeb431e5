/*
 * Checks the record an import keeps of the show text it could not use. The tests play the
 * importer: they report lines, skipped blocks, cues and unreadable values in text order, then
 * compare the counters with the warning, the report and the JSON made from them. The order of
 * calls matters, since a skipped block collects the lines reported until it is ended, and a remark
 * about the rest of a line belongs to the value reported just before it.
 */
#include "showtext/import_account.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace ustconv {
namespace {

// One leading $ opens a block and two do not, so "$CUE" and "$$CHANMOVE" differ. Words are matched
// whole: "GROUPS" is not "GROUP".
TEST(ClassifyForeignKeyword, PrimaryKeywordsOpenOrCloseBlocks) {
  const std::pair<const char*, ForeignKeyword> cases[] = {
      {"GROUP", ForeignKeyword::kOpensBlock},      {"SUB", ForeignKeyword::kOpensBlock},
      {"$SEQUENCE", ForeignKeyword::kOpensBlock},  {"$CUE", ForeignKeyword::kOpensBlock},
      {"$", ForeignKeyword::kOpensBlock},          {"IDENT", ForeignKeyword::kClosesBlock},
      {"CLEAR", ForeignKeyword::kClosesBlock},     {"$$CHANMOVE", ForeignKeyword::kInBlock},
      {"$$", ForeignKeyword::kInBlock},            {"WAIT", ForeignKeyword::kInBlock},
      {"FOLLOWON", ForeignKeyword::kInBlock},      {"!", ForeignKeyword::kInBlock},
      {"", ForeignKeyword::kInBlock},              {"GROUPS", ForeignKeyword::kInBlock},
  };
  for (auto [keyword, kind] : cases) EXPECT_EQ(ClassifyForeignKeyword(keyword), kind) << keyword;
}

// Leading zeros do not count as digits, so "0012" is storable and "1005" is not. A point needs a
// digit after it but none before it: ".5" passes and "12." fails.
TEST(IsStorableCueNumber, ThreeIntegerDigitsAndOneDecimal) {
  const std::pair<const char*, bool> cases[] = {
      {"1", true},      {"12.5", true},  {"999.9", true},  {"0012", true},  {"0001.0", true}, {".5", true},
      {"0", true},      {"1005", false}, {"1.25", false},  {"12.", false},  {"", false},      {"1A", false},
      {"1.2.3", false}, {".", false},    {"1000.0", false}, {"-1", false},
  };
  for (auto [token, storable] : cases) EXPECT_EQ(IsStorableCueNumber(token), storable) << token;
}

TEST(ImportAccount, CountsLinesAndTheBlocksTheySkip) {
  ImportAccount account;
  account.Line(1, "Ident 3:0", false);
  account.Line(2, "", false);
  account.Line(3, "! a comment", false);
  account.Line(4, "Cue 1", true);
  account.CueFound(1);
  account.Line(5, "Link 7", false);
  // The block is announced before its opening line is reported, so that line counts among the
  // block's lines.
  account.BlockSkipped(6, "$Sequence");
  account.Line(6, "$Sequence 2", false);
  account.Line(7, "Chan 1@50", false);
  account.Line(8, "$$TimeUp 2", false);
  account.BlockEnded();
  account.Line(9, "CUE 2", true);
  account.CueFound(2);
  account.Line(10, "CHAN 1@50", true);
  account.Line(11, "LINK 0.0", false);

  EXPECT_EQ(account.lines(), 11u);
  EXPECT_EQ(account.keywords().at("CUE").read, 2u);
  const ImportAccount::KeywordLines& link = account.keywords().at("LINK");
  // "Link 7" and "LINK 0.0" are counted under one upper-case keyword. Both are skipped, but only
  // the first has a value other than zero, so the warning below says LINK 1.
  EXPECT_EQ(link.skipped, 2u);
  EXPECT_EQ(link.skipped_with_values, 1u);
  EXPECT_EQ(link.first_skipped_line, 5u);
  EXPECT_EQ(account.keywords().at("CHAN").read, 1u);
  EXPECT_EQ(account.keywords().at("CHAN").first_skipped_line, 7u);
  const ImportAccount::SkippedBlocks& block = account.skipped_blocks().at("$SEQUENCE");
  EXPECT_EQ(block.count, 1u);
  EXPECT_EQ(block.first_line, 6u);
  EXPECT_EQ(block.lines, 3u);
  EXPECT_EQ(account.cues(), 2u);
  EXPECT_EQ(account.cues_by_list().size(), 2u);
  EXPECT_TRUE(account.LeftSomethingBehind());
  // The IDENT line was not read either, yet the warning leaves it out. The block's opening line is
  // named as a block, not among the lines skipped.
  EXPECT_EQ(account.Summary(),
            "\nWarning - not imported from the show text: lines skipped: $$TIMEUP 1, CHAN 1, LINK 1; "
            "1 block skipped ($SEQUENCE) !!!\n");
}

// Values not read as written: each with its line, field and token (cut to
// 40 characters), the first thousand listed and the rest counted.
TEST(ImportAccount, ListsTheValuesItCouldNotRead) {
  ImportAccount account;
  EXPECT_FALSE(account.LeftSomethingBehind());
  account.ValueLeftOut(3, "CHAN level", "AT", ValueReading::kNotANumber);
  // Marks the value reported last, here "AT", which adds "with the rest of the line" to its entry
  // in the report.
  account.RestOfLineLeftOut();
  account.ValueKeptAtLimit(4, "UP time", "6555.0");
  account.ValueLeftOut(5, "PART", std::string(100, '7'), ValueReading::kBeyondField);
  // An empty token stands for a value that is not there, and the report writes "missing" instead
  // of a pair of quotes.
  account.ValueLeftOut(6, "PATCH page", "", ValueReading::kNotANumber);
  EXPECT_TRUE(account.LeftSomethingBehind());
  ASSERT_EQ(account.values().size(), 4u);
  EXPECT_EQ(account.values()[2].token, std::string(40, '7'));
  EXPECT_EQ(account.Report(),
            "lines: 0 (0 read, 0 skipped, 0 comments, 0 empty)\nkeywords read:\ncues: 0\nlibrary entries: 0\n"
            "value not read as written: line 3, CHAN level \"AT\": no number, left out with the rest of the line\n"
            "value not read as written: line 4, UP time \"6555.0\": beyond its field, kept at its limit\n"
            "value not read as written: line 5, PART \"" + std::string(40, '7') +
                "\": beyond its field, left out\n"
            "value not read as written: line 6, PATCH page missing: no number, left out\n");
  // Adds a thousand values to the four already listed. The list fills up after 996 of them, and
  // the last four are only counted.
  for (std::size_t line = 7; line < 7 + ImportAccount::kListedValues; ++line) {
    account.ValueLeftOut(line, "CHAN channel", "x", ValueReading::kNotANumber);
  }
  account.RestOfLineLeftOut();  // of a value not listed: changes nothing listed
  EXPECT_EQ(account.values().size(), ImportAccount::kListedValues);
  EXPECT_FALSE(account.values().back().rest_of_line_left_out);
  // The thousand of the loop plus "AT" and the missing patch page; values past the end of the list
  // still count.
  EXPECT_EQ(account.values_not_numbers(), 1002u);
  EXPECT_NE(account.Report().find("values not read as written, not listed: 4\n"), std::string::npos);
  EXPECT_NE(account.Summary().find(" and 999 more !!!"), std::string::npos) << account.Summary();
  EXPECT_NE(account.Json().find("\"values\": {\"not_numbers\": 1002, \"beyond_field_left_out\": 1, "
                                "\"beyond_field_kept_at_limit\": 1, \"listed\": [{\"line\": 3, "),
            std::string::npos);
}

// A word of any length is kept and named by its first 40 characters only:
// a skipped keyword, a skipped block and an unstorable cue number, in the
// warning, the report and the JSON.
TEST(ImportAccount, NamesLongWordsByTheirFirstCharacters) {
  // Far longer than the 40 characters kept, so an uncut copy in any of the three texts would break
  // the size limit checked below.
  const std::string word(100000, 'w');
  const std::string block = "$" + std::string(100000, 'b');
  const std::string number(100000, '1');
  ImportAccount account;
  account.Line(1, word + " 5", false);
  account.Line(2, word + "x 5", false);  // the same first characters: the same keyword
  account.BlockSkipped(3, block);
  account.Line(3, block + " 2", false);
  account.Line(4, "CHAN 1@50", false);
  account.BlockEnded();
  account.CueNumberNotStorable(5, number);

  const std::string kept_word(40, 'W');
  // The $ is one of the 40 characters kept, which leaves room for 39 letters.
  const std::string kept_block = "$" + std::string(39, 'B');
  ASSERT_EQ(account.keywords().at(kept_word).skipped, 2u);
  EXPECT_EQ(account.skipped_blocks().at(kept_block).lines, 2u);
  EXPECT_EQ(account.first_unstorable_cue(), std::string(40, '1'));
  for (const std::string& text : {account.Summary(), account.Report(), account.Json()}) {
    EXPECT_LT(text.size(), 2000u) << text.substr(0, 200);
    EXPECT_NE(text.find(kept_word), std::string::npos);
    EXPECT_NE(text.find(kept_block), std::string::npos);
    EXPECT_NE(text.find(std::string(40, '1')), std::string::npos);
  }
}

TEST(ImportAccount, LinesWithNothingToStoreLeaveNothingBehind) {
  ImportAccount account;
  account.Line(1, "IDENT 3:0", false);
  account.Line(2, "CLEAR ALL", false);
  account.Line(3, "!", false);
  account.Line(4, "", false);
  // A line that was read never leaves anything behind, whatever its values.
  account.Line(5, "CUE 1", true);
  // Lines whose values are all zero, as the Quill import meets in its own texts.
  for (const char* zeros : {"LINK    0.0", "$$LOOP  0.0 , H0", "Down", "FollowOn 0", "$$WAIT 0:00"}) {
    account.Line(6, zeros, false);
  }
  EXPECT_FALSE(account.LeftSomethingBehind());
  // The line is still counted as skipped; having only zeros just keeps it out of the warning.
  EXPECT_EQ(account.keywords().at("LINK").skipped, 1u);
  // An entry the show has no room for is a loss by itself, even though no skipped line held a
  // value.
  account.BeyondLimits(6, "CHAN channel");
  EXPECT_TRUE(account.LeftSomethingBehind());
  account.CueNumberNotStorable(7, "1005");
  EXPECT_EQ(account.Summary(),
            "\nWarning - not imported from the show text: 1 entry beyond the show's limits; 1 cue whose number the "
            "show cannot store (1005 on line 7) !!!\n");
}

}  // namespace
}  // namespace ustconv

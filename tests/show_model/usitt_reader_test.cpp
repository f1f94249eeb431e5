// The plain USITT reader on texts of other desks: the block rule, the
// value forms and the maker's own lines.
#include "show/usitt_reader.h"

#include <gtest/gtest.h>


#include "show/show_values.h"
#include "support/text_mode.h"

namespace ustconv::show {
namespace {

// A fixture as text mode reads it.
std::string Fixture(const std::string& name) {
  return testing::TextModeContents(std::string(USTCONV_FOREIGN_FIXTURES_DIR) + "/" + name);
}

// "1@90 2@40", levels as the text writes them.
std::string Levels(const std::vector<NumberedLevel>& levels) {
  // The items are written in the order the vector holds them, so comparing with this string checks
  // the order of the levels, and that there are no others, as well as their values.
  std::string text;
  for (const NumberedLevel& item : levels) {
    if (!text.empty()) text += ' ';
    text += std::to_string(item.number) + "@" + FormatLevel(item.level);
  }
  return text;
}

// The cue's own values and those of its parts are held side by side, so the test checks that
// neither overwrites the other.
TEST(UsittReader, GroupAndSubBlocksReachNoCueAndPartsTakeTheirUpTime) {
  const Show show = ReadUsittText(Fixture("groups-subs-parts-lf.asc")).show;
  ASSERT_EQ(show.cue_lists.size(), 1u);
  const std::vector<Cue>& cues = show.cue_lists[0].cues;
  ASSERT_EQ(cues.size(), 3u);
  EXPECT_EQ(cues[0].number, "1");
  // Times are held in tenths of a second: 30 is 3 seconds.
  EXPECT_EQ(cues[0].up.time, 30u);
  EXPECT_EQ(Levels(cues[0].channels), "1@90 2@90");  // GROUP 2's and SUB 1's CHAN lines are not cue 1's
  // The cue keeps its own 4 seconds, although its parts carry 2 and 6 seconds.
  EXPECT_EQ(cues[1].up.time, 40u);
  EXPECT_EQ(Levels(cues[1].channels), "10@50 11@60 12@70");
  ASSERT_EQ(cues[1].parts.size(), 2u);
  EXPECT_EQ(cues[1].parts[0].timing, (Timing{20, 10}));
  // A part holds only channel numbers. Their levels stay in the cue's channels, which therefore
  // cover those of both parts: 10, 11 and 12.
  EXPECT_EQ(cues[1].parts[0].channels, (std::vector<unsigned>{10}));
  EXPECT_EQ(cues[1].parts[1].timing, (Timing{60, 0}));
  EXPECT_EQ(cues[1].parts[1].channels, (std::vector<unsigned>{11, 12}));
  EXPECT_EQ(cues[1].label, "");  // the part's TEXT is not the cue's
  EXPECT_EQ(cues[2].label, "Finale");
  EXPECT_EQ(show.channels, 48u);
  ASSERT_EQ(show.patch.size(), 4u);
  // The flag in Level tells a hex value (true) from a percentage (false), so this is 100 percent
  // and not 0x64.
  EXPECT_EQ(show.patch[3], (PatchEntry{4, 4, Level{100, false}}));
}

TEST(UsittReader, OtherMakersBlocksAreSkippedUpToTheNextCue) {
  const Show show = ReadUsittText(Fixture("maker-blocks-crlf.asc")).show;
  ASSERT_EQ(show.cue_lists.size(), 1u);
  const std::vector<Cue>& cues = show.cue_lists[0].cues;
  ASSERT_EQ(cues.size(), 3u);
  EXPECT_EQ(Levels(cues[0].channels), "1@90 2@40");
  EXPECT_EQ(Levels(cues[1].channels), "3@70");  // not the $Preset's CHAN after it
  EXPECT_EQ(cues[1].up.time, 40u);              // nor the $Effect's UP 9
  EXPECT_EQ(Levels(cues[2].channels), "4@50");
  EXPECT_EQ(cues[2].up.time, 60u);
}

TEST(UsittReader, MixedCaseKeywordsAndEveryLevelForm) {
  const Show show = ReadUsittText(Fixture("mixed-case-crlf.asc")).show;
  ASSERT_EQ(show.cue_lists.size(), 1u);
  const std::vector<Cue>& cues = show.cue_lists[0].cues;
  ASSERT_EQ(cues.size(), 4u);
  EXPECT_EQ(show.manufacturer, "Team test desk");
  EXPECT_EQ(show.console, "Model 3");
  EXPECT_EQ(show.patch[0], (PatchEntry{1, 1, Level{0xFF, true}}));
  // Each level keeps the form it was read in, hex with an H or percent, and neither is converted
  // to the other.
  EXPECT_EQ(Levels(cues[0].channels), "1@HFF 2@H80 3@H40 10@50 11@75 12@100");
  EXPECT_EQ(cues[0].label, "Preset, house at half");
  // Cue numbers stay without an added fraction here: "2" does not become the "2.0" that
  // CanonicalNumber would make of it.
  EXPECT_EQ(cues[1].number, "2");
  EXPECT_EQ(cues[1].up.time, 125u);
  EXPECT_EQ(cues[1].down, (Timing{80, 20}));
  // Channels at 0 are kept as entries. Dropping them would lose the difference between a channel
  // set to 0 and one the cue does not name.
  EXPECT_EQ(Levels(cues[1].channels), "1@0 2@0 20@H1A");
  EXPECT_EQ(cues[2].number, "2.5");
  EXPECT_EQ(cues[3].up.time, 900u);
  EXPECT_EQ(cues[3].link, "1");
  EXPECT_EQ(Levels(cues[3].channels), "5@H7F 6@H7F");
}

// The same cue text is read twice under different opening lines, so a difference between the two
// shows can only come from those lines.
TEST(UsittReader, TheMakersOwnLinesAreReadOnlyWhenTheTextNamesIt) {
  // The second $$SPOT 01 and the $$SCROLLER line come after PART 2, so they have to reach both the
  // part and the cue around it.
  const std::string cue =
      "CUE 1.0\nUP 4.0 1.5\nCHAN 4/100\n$$SPOT 01  05@39\n$$SPOT 01  POS<03  GOB<02\n$$DELAY 1:05.0\n"
      "$$LOOP  1.0 , H3\nPART 2\nUP 12.5\nCHAN 3/50\n$$SCROLLER 1/25\n$$SPOT 01  01@100\nENDDATA\nCUE 9\n";
  const Show own = ReadUsittText("IDENT 3:0\nMANUFACTURER KARDENTIS\nCONSOLE QUILL\n" + cue).show;
  ASSERT_EQ(own.cue_count(), 1u);  // nothing after ENDDATA
  const Cue& a = own.cue_lists[0].cues[0];
  EXPECT_EQ(a.up, (Timing{40, 15}));
  // 1:05.0 is 65 seconds, thus 650 tenths.
  EXPECT_EQ(a.extra_delay, 650u);
  EXPECT_EQ(a.loop_cue, "1.0");
  EXPECT_EQ(a.loop_count, 3u);
  // Channel 3 comes from the part's CHAN line, after the cue's channel 4, yet stands first: the
  // levels are in channel order, not text order.
  EXPECT_EQ(Levels(a.channels), "3@50 4@100");
  EXPECT_EQ(Levels(a.scrollers), "1@25");
  ASSERT_EQ(a.spots.size(), 1u);
  // Attribute 5 was set before the part and attribute 1 inside it. Both end up in the one entry
  // for spot 1, in attribute order.
  EXPECT_EQ(Levels(a.spots[0].attributes), "1@100 5@39");
  // Position 3 and gobo 2 come from POS<03 and GOB<02. The last reference is 0 because the text
  // names no third palette.
  EXPECT_EQ(a.spots[0].palettes, (PaletteReferences{3, 2, 0}));
  ASSERT_EQ(a.parts.size(), 1u);
  EXPECT_EQ(a.parts[0].timing.time, 125u);
  EXPECT_EQ(a.parts[0].channels, (std::vector<unsigned>{3}));
  EXPECT_EQ(a.parts[0].scrollers, (std::vector<unsigned>{1}));
  // The part lists spot 1, attribute 1, without its level of 100. Attribute 5 is missing because
  // its line stands before PART.
  EXPECT_EQ(a.parts[0].spot_values, (std::vector<SpotAttribute>{{1, 1}}));

  const Show other = ReadUsittText("MANUFACTURER Someone else\n" + cue).show;
  const Cue& b = other.cue_lists[0].cues[0];
  // Without the maker's name the $$ lines are passed over without an error, and the fields they
  // would fill keep their empty or 0 values.
  EXPECT_TRUE(b.spots.empty());
  EXPECT_TRUE(b.scrollers.empty());
  EXPECT_EQ(b.extra_delay, 0u);
}

TEST(UsittReader, CueListsByPageAndCommentsCut) {
  const Show show = ReadUsittText(
                        "CUE 1 2\nTEXT Front ! not this\nCHAN 1@50 ! 2@60\nCUE 1\nCHAN 0@50 3@FL\nCUE 2 2\n")
                        .show;
  // The second number on a CUE line is the cue list, and a cue without one goes to list 1. Lists
  // stand in the order they first appear, so list 2 precedes list 1.
  ASSERT_EQ(show.cue_lists.size(), 2u);
  EXPECT_EQ(show.cue_lists[0].number, 2u);
  // CUE 2 2 follows a cue of list 1 and still joins the list 2 begun earlier, rather than opening
  // a second one.
  EXPECT_EQ(show.cue_lists[0].cues.size(), 2u);
  EXPECT_EQ(show.cue_lists[0].cues[0].label, "Front");
  EXPECT_EQ(Levels(show.cue_lists[0].cues[0].channels), "1@50");
  EXPECT_EQ(show.cue_lists[1].number, 1u);
  // FL is full, read as 100 percent.
  EXPECT_EQ(Levels(show.cue_lists[1].cues[0].channels), "3@100");  // channel 0 is no channel
}

TEST(UsittReader, NothingOfALetterIsShowText) {
  // Prose is no error to the reader. A count of 0 show lines is how a caller can tell that the
  // text held no show.
  EXPECT_EQ(ReadUsittText("Dear all,\nthe show is tonight.\n").show_lines, 0u);
  EXPECT_EQ(ReadUsittText("").show_lines, 0u);
}

TEST(ShowValues, CanonicalNumbersAndTimes) {
  // The canonical form has no leading zeros, no needless trailing ones and at least one digit
  // after the point. What is not a number, such as A1, comes back unchanged.
  EXPECT_EQ(CanonicalNumber("12"), "12.0");
  EXPECT_EQ(CanonicalNumber("0012.50"), "12.5");
  EXPECT_EQ(CanonicalNumber("1.25"), "1.25");
  EXPECT_EQ(CanonicalNumber(".5"), "0.5");
  EXPECT_EQ(CanonicalNumber("A1"), "A1");
  EXPECT_TRUE(IsNoCue("0.0"));
  EXPECT_TRUE(IsNoCue(""));
  EXPECT_FALSE(IsNoCue("0.5"));
  // One minute and 30.5 seconds are 90.5 seconds, thus 905 tenths. With two colons the first field
  // is hours.
  EXPECT_EQ(ParseTenths("1:30.5"), 905u);
  EXPECT_EQ(ParseTenths("1:00:00"), 36000u);
  // Digits past the tenths are cut off, not rounded: 2.75 gives 27, not 28.
  EXPECT_EQ(ParseTenths("2.75"), 27u);
  EXPECT_EQ(ParseTenths("x"), std::nullopt);
  EXPECT_EQ(ParseTenths("1::2"), std::nullopt);
  // Formatting gives plain seconds even above a minute, so 1:30.5 does not come back in the form
  // it was read.
  EXPECT_EQ(FormatSeconds(905), "90.5");
  EXPECT_EQ(FormatLevel(Level{0x7F, true}), "H7F");
}

}  // namespace
}  // namespace ustconv::show

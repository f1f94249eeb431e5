// The comparison of two shows on shows read from small plain texts: how
// cues match, how levels of two forms compare, what counts as a form limit.
#include "show/show_diff.h"

#include <gtest/gtest.h>

#include "show/usitt_reader.h"

namespace ustconv::show {
namespace {

// Puts the MANUFACTURER line in front, so each test text holds only the lines its case is about.
// Only the show is kept from the reader's result; nothing else the reader returns is checked here.
Show Read(const std::string& text) { return ReadUsittText("MANUFACTURER KARDENTIS\n" + text).show; }

// The first text is side A of the report and the second side B, so "x -> y" reads from a to b. An
// empty report means that neither a change nor a form limit was found.
std::string Report(const std::string& a, const std::string& b, const FormLimits& limits = {}) {
  return ComparisonReport(CompareShows(Read(a), Read(b), limits));
}

TEST(ShowDiff, CuesMatchByNumberInAnyWritingAndInOrderWhenWrittenTwice) {
  // Each "1.0" of A pairs with the "1" at the same turn in B: the empty cue with the empty one,
  // the second with the second. Paired crosswise, channel 2 would show up as a difference.
  EXPECT_EQ(Report("CUE 12\nCHAN 1@50\nCUE 1.0\nCUE 1.0\nCHAN 2@10\n", "CUE 12.0\nCHAN 1@50\nCUE 1\nCUE 1\nCHAN 2@10\n"),
            "");
  // Cue 2 stands second in A and first in B, yet gives no line, since its place in the list plays
  // no part in matching.
  EXPECT_EQ(Report("CUE 1\nCUE 2\nCHAN 2@10\n", "CUE 2\nCHAN 2@10\nCUE 3\n"),
            "cue 1 (list 1): only in A\ncue 3 (list 1): only in B\n");
  // The same number in another cue list is another cue.
  EXPECT_EQ(Report("CUE 1 1\n", "CUE 1 2\n"), "cue 1 (list 1): only in A\ncue 1 (list 2): only in B\n");
}

TEST(ShowDiff, EveryItemOfACueIsNamed) {
  // Channel 3 at 0 and the zero link and loop are here to show how "nothing set" compares: the
  // channel gives no line when B lacks it, and the other two are reported as "-".
  const std::string a =
      "CUE 2\nTEXT Deck\nUP 3 1\nDOWN 4\nLINK 0\n$$DELAY 2\n$$LOOP 0.0 , H0\nCHAN 1@100 2@50 3@0\n$$SCROLLER 1@20\n"
      "$$SPOT 1 5@40\n$$SPOT 1 POS<2\nPART 1\nUP 2\nCHAN 4@60\n";
  EXPECT_EQ(Report(a, a), "");
  const std::string b =
      "CUE 2\nTEXT Ship\nUP 3.5 1\nDOWN 4 2\nLINK 3\n$$DELAY 2.5\n$$LOOP 1.0 , H2\nCHAN 1@100 2@60 9@10\n"
      "$$SCROLLER 1@25\n$$SPOT 1 5@41\n$$SPOT 1 POS<3\nPART 1\nUP 2.5\nCHAN 4@60 5@10\n";
  // Lines come in a fixed order, whatever the order in the text: label, times, link and loop, then
  // levels by rising number, then part times. Channel 5 of part 1 therefore stands between
  // channels 2 and 9. Being new in B, it gets its level line but no "part 1 fades" line. The loop
  // line shows only the cue, not the count.
  EXPECT_EQ(Report(a, b),
            "cue 2 (list 1): label: \"Deck\" -> \"Ship\"\n"
            "cue 2 (list 1): up time: 3.0 -> 3.5\n"
            "cue 2 (list 1): down delay: 0.0 -> 2.0\n"
            "cue 2 (list 1): extra delay: 2.0 -> 2.5\n"
            "cue 2 (list 1): link: - -> 3\n"
            "cue 2 (list 1): loop: - -> 1.0\n"
            "cue 2 (list 1): channel 2: 50 -> 60\n"
            "cue 2 (list 1): channel 5: - -> 10\n"
            "cue 2 (list 1): channel 9: - -> 10\n"
            "cue 2 (list 1): scroller 1: 20 -> 25\n"
            "cue 2 (list 1): spot 1 attribute 5: 40 -> 41\n"
            "cue 2 (list 1): spot 1 position: 2 -> 3\n"
            "cue 2 (list 1): part 1 time: 2.0 -> 2.5\n");
  // A channel that moves out of a part, or to a later part (a channel fades
  // in the last part that lists it).
  EXPECT_EQ(Report("CUE 1\nCHAN 1@100\nPART 1\nCHAN 4@60\n", "CUE 1\nCHAN 1@100 4@60\nPART 1\n"),
            "cue 1 (list 1): part 1 fades: 4 -> -\n");
  EXPECT_EQ(Report("CUE 1\nPART 1\nCHAN 4@60\nPART 2\nCHAN 4@60\n", "CUE 1\nPART 1\nPART 2\nCHAN 4@60\n"), "");
}

TEST(ShowDiff, AChannelAtZeroIsAChannelNotSet) {
  EXPECT_EQ(Report("CUE 1\nCHAN 1@0 2@H00\n", "CUE 1\n"), "");
}

TEST(ShowDiff, AByteAndAPercentageCompareByTheByteTheySet) {
  // 100 % sets HFF; 50 % sets H80.
  EXPECT_EQ(Report("CUE 1\nCHAN 1@HFF 2@H80\n", "CUE 1\nCHAN 1@100 2@50\n"), "");
  // H7F is written 50 %, which reads back as H80: only the percent form parts them.
  const ShowComparison limited = CompareShows(Read("CUE 1\nCHAN 5@H7F\n"), Read("CUE 1\nCHAN 5@50\n"));
  // No limits are passed in: a byte against the percentage it would be written as counts as a form
  // limit by itself. H7F is 127 of 255, or 49.8 %, written as 50.
  ASSERT_EQ(limited.differences.size(), 1u);
  EXPECT_TRUE(limited.differences[0].form_limit);
  EXPECT_EQ(ComparisonReport(limited), "what the form cannot hold:\ncue 1 (list 1): channel 5: H7F -> 50\n");
  // 49 % is another level altogether.
  EXPECT_EQ(Report("CUE 1\nCHAN 5@H7F\n", "CUE 1\nCHAN 5@49\n"), "cue 1 (list 1): channel 5: H7F -> 49\n");
  // Two bytes or two percentages are compared as they are.
  EXPECT_EQ(Report("CUE 1\nCHAN 5@H7F\n", "CUE 1\nCHAN 5@H80\n"), "cue 1 (list 1): channel 5: H7F -> H80\n");
}

TEST(ShowDiff, TheLimitsOfBsFormSetItsLossesApart) {
  FormLimits limits;
  limits.channels = 10;
  limits.links = false;
  // Channel 12 lies above the limit of 10 and links are off, so both losses are set apart. Channel
  // 3 is within the limit, so its new level stays a change.
  const ShowComparison comparison = CompareShows(Read("CUE 1\nLINK 2\nCHAN 4@10 12@50\nCUE 2\nCHAN 3@10\n"),
                                                 Read("CUE 1\nCHAN 4@10\nCUE 2\nCHAN 3@20\n"), limits);
  EXPECT_EQ(ComparisonReport(comparison),
            "cue 2 (list 1): channel 3: 10 -> 20\n"
            "what the form cannot hold:\n"
            "cue 1 (list 1): link: 2 -> -\n"
            "cue 1 (list 1): channel 12: 50 -> -\n");
  EXPECT_EQ(comparison.changes(), 1u);
  EXPECT_EQ(comparison.form_limits(), 2u);
  EXPECT_EQ(comparison.cues_compared, 2u);
  // Cue 1 differs only by what the form cannot hold, and still does not count as the same.
  EXPECT_EQ(comparison.cues_same, 0u);
  // A family's own rule.
  limits.cannot_hold = [](const Difference& d) { return d.item == DifferenceItem::kChannel && d.number == 3; };
  // Channel 3 is below the channel limit, so only the added rule can take this difference out of
  // the changes.
  EXPECT_EQ(CompareShows(Read("CUE 2\nCHAN 3@10\n"), Read("CUE 2\nCHAN 3@20\n"), limits).changes(), 0u);
}

TEST(ShowDiff, DifferencesCarryWhereTheyAreForAViewer) {
  // The extra cue 0.5 shifts B by one, so cue 2 has index 1 in A and 2 in B. A viewer needs both
  // indices to find the cue on each side.
  const ShowComparison comparison =
      CompareShows(Read("CUE 1\nCUE 2\nCHAN 7@10\n"), Read("CUE 0.5\nCUE 1\nCUE 2\nCHAN 7@20\n"));
  ASSERT_EQ(comparison.differences.size(), 2u);
  const Difference& level = comparison.differences[0];
  EXPECT_EQ(level.item, DifferenceItem::kChannel);
  EXPECT_EQ(level.number, 7u);
  EXPECT_EQ(level.list, 1u);
  EXPECT_EQ(level.cue, "2");
  EXPECT_EQ(level.a_index, 1u);
  EXPECT_EQ(level.b_index, 2u);
  // The cue found only in B comes after the differences of the matched cues, although it is the
  // first cue of B. The side without it holds kNoIndex rather than 0, which is a valid index.
  const Difference& only = comparison.differences[1];
  EXPECT_EQ(only.item, DifferenceItem::kCueOnlyInB);
  EXPECT_EQ(only.a_index, Difference::kNoIndex);
  EXPECT_EQ(only.b_index, 0u);
}

TEST(ShowDiff, ShowWideDataAfterTheCues) {
  // Entry order does not matter, HFF equals 100 %, and dimmer 3 on channel 0 compares like a
  // dimmer left out of the patch.
  EXPECT_EQ(Report("SET CHANNELS 24\nPATCH 1 1<1@100 2<2@100 0<3@100\nCUE 1\nCHAN 1@10\n",
                   "SET CHANNELS 24\nPATCH 1 2<2@HFF 1<1@100\nCUE 1\nCHAN 1@10\n"),
            "");
  // The patch is compared by dimmer, the number after "<": dimmer 2 moves from channel 2 to 3,
  // which gives one line instead of one entry lost and one gained.
  EXPECT_EQ(Report("SET CHANNELS 24\nPATCH 1 1<1@100 2<2@100\nCUE 1\nCHAN 1@10\n",
                   "SET CHANNELS 48\nPATCH 1 1<1@100 3<2@100\nCUE 1\nCHAN 1@20\n"),
            "cue 1 (list 1): channel 1: 10 -> 20\n"
            "channels: 24 -> 48\n"
            "patch: dimmer 2: channel 2@100 -> channel 3@100\n");
}

TEST(ShowDiff, JsonHoldsTheSameLinesApartByKind) {
  // The quote mark is no level, so channel 6 ends up unset in B and appears as "-".
  const ShowComparison comparison =
      CompareShows(Read("CUE 1\nCHAN 5@H7F 6@10\n"), Read("CUE 1\nCHAN 5@50 6@\"\n"));
  EXPECT_EQ(ComparisonJson(comparison),
            "{\"same\": false, \"plays_the_same\": false, \"cue_lists\": 1, \"cues_compared\": 1, \"cues_same\": 0, \"differences\": "
            "[{\"line\": \"cue 1 (list 1): channel 6: 10 -> -\", \"list\": 1, \"cue\": \"1\", \"what\": \"channel 6\", "
            "\"a\": \"10\", \"b\": \"-\"}], \"form_limits\": [{\"line\": \"cue 1 (list 1): channel 5: H7F -> 50\", "
            "\"list\": 1, \"cue\": \"1\", \"what\": \"channel 5\", \"a\": \"H7F\", \"b\": \"50\"}]}\n");
  // Equal shows still write both arrays, empty, so a consumer finds the same keys in either case.
  EXPECT_EQ(ComparisonJson(CompareShows(Read("CUE 1\n"), Read("CUE 1\n"))),
            "{\"same\": true, \"plays_the_same\": true, \"cue_lists\": 1, \"cues_compared\": 1, \"cues_same\": 1, \"differences\": [], "
            "\"form_limits\": []}\n");
}

}  // namespace
}  // namespace ustconv::show

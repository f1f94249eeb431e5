// The pieces both dialect writers put together, in forms of neither family
// so that each rule shows on its own: lists start a line at their opener,
// the head lines follow the form's order, a part's PART line goes out at its
// first member (even one at 0) and again before its spot values, and the
// device file's spot tables hold only the spots the show counts.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "show/dialect_writing.h"

namespace ustconv {
namespace {

using show::Level;
using show::dialect::EntryForm;
using show::dialect::ListForm;

Level Percent(std::uint16_t value) { return Level{value, false}; }

TEST(DialectWriting, ListsOpenALineEveryPerLineEntries) {
  const ListForm pairs{"\nPAIRS ", 2, {"", {0, 0}, " "}};
  const ListForm wide_patch{"\nPATCH ", 2, {" ", {4, 4, 0}, ""}};
  const ListForm spot_patch{"\nSPOTS ", 4, {"", {3, 3, 2, 0}, " "}};
  std::string out;
  show::dialect::AppendPairs(out, {{1, 1}, {2, 12}, {3, 3}}, pairs);
  EXPECT_EQ(out, "\nPAIRS 1<1 2<12 \nPAIRS 3<3 ");

  out.clear();
  show::dialect::AppendPatch(out, {{1, 2, Percent(100)}, {3, 4, Level{0x7F, true}}, {5, 6, Percent(5)}}, wide_patch);
  EXPECT_EQ(out, "\nPATCH  0001<0002@100 0003<0004@H7F\nPATCH  0005<0006@5");
  out.clear();
  show::dialect::AppendPatch(out, {{1, 21, Percent(100)}}, wide_patch, false);
  EXPECT_EQ(out, "\nPATCH  0001<0021");

  out.clear();
  show::dialect::AppendSpotPatch(out, {{1, 12, 7, 2}}, spot_patch);
  EXPECT_EQ(out, "\nSPOTS 001=012<07/2 ");
  out.clear();
  show::dialect::AppendPairs(out, {}, pairs);
  EXPECT_EQ(out, "") << "an empty list writes no opener";
}

TEST(DialectWriting, CueHeadLinesFollowTheFormsOrder) {
  show::Cue cue;
  cue.label = "Sunrise";
  cue.up = {1234, 5};
  cue.down = {20, 0};
  cue.extra_delay = 600;
  cue.loop_cue = "2.0";
  cue.loop_count = 255;
  using enum show::dialect::CueHeadField;
  const show::dialect::CueHeadForm form{
      .label_opener = "T ",
      .lines = {{{kLink, "L "}, {kUp, "U "}, {kDown, "D "}, {kLoop, "P "}, {kDelay, "X "}}},
  };
  std::string out;
  show::dialect::AppendCueHead(out, cue, form);
  EXPECT_EQ(out, "T Sunrise\nL 0.0\nU 2:3.4 , 0.5\nD 2.0 , 0.0\nP 2.0 , Hff\nX 1:0.0\n");

  // The fade times by the form's own writer; no TEXT line without a label.
  cue.label.clear();
  const show::dialect::CueHeadForm one_decimal{
      .label_opener = "T ",
      .lines = {{{kUp, "U "}, {kDown, "D "}, {kDelay, "X "}, {kLoop, "P "}, {kLink, "L "}}},
      .append_fade_time = show::AppendSeconds,
  };
  out.clear();
  show::dialect::AppendCueHead(out, cue, one_decimal);
  EXPECT_EQ(out, "U 123.4 , 0.5\nD 2.0 , 0.0\nX 1:0.0\nP 2.0 , Hff\nL 0.0\n");
}

TEST(DialectWriting, TimesInMinutesPadTheSecondsToTheWidthGiven) {
  const struct {
    show::Tenths tenths;
    int seconds_width;
    const char* text;
  } cases[] = {{0, 0, "0.0"}, {599, 2, "59.9"}, {600, 0, "1:0.0"}, {600, 2, "1:00.0"}, {37234, 2, "62:03.4"}};
  for (const auto& c : cases) {
    std::string out;
    show::dialect::AppendTime(out, c.tenths, c.seconds_width);
    EXPECT_EQ(out, c.text) << c.tenths << " " << c.seconds_width;
  }
}

// A cue whose part 1 holds channel 2, at 0, and the second value of spot 5.
show::Cue CueWithAPart() {
  show::Cue cue;
  cue.channels = {{1, Percent(50)}, {2, Percent(0)}, {3, Percent(70)}};
  show::SpotValues spot;
  spot.spot = 5;
  spot.attributes = {{1, Percent(40)}, {2, Percent(60)}};
  spot.palettes.position = 3;
  cue.spots = {spot};
  show::Part part;
  part.number = 1;
  part.channels = {2};
  part.spot_values = {{5, 2}};
  cue.parts = {part};
  return cue;
}

TEST(DialectWriting, APartsLeadGoesOutAtItsFirstMemberAndAgainBeforeItsSpotValues) {
  constexpr EntryForm kEntry{"", {2, 2}, " "};
  const show::dialect::CueValuesForm form{
      .channels = {"\nCHAN ", 9, kEntry},
      .scrollers = {"\nSCROLLER ", 9, kEntry},
      .spots = {.opener = "\nSPOT ",
                .number_width = 2,
                .after_number = " ",
                .after_number_of_palettes = "  ",
                .per_line = 10,
                .value = kEntry},
  };
  const show::Cue cue = CueWithAPart();
  const show::Show show;
  const show::dialect::SpotDevices devices(show);
  show::dialect::CueParts parts;
  show::dialect::FindCueParts(cue, parts);
  EXPECT_EQ(parts.channels, std::vector<unsigned>{2});
  EXPECT_EQ(parts.value_parts, (std::vector<std::vector<unsigned>>{{0, 1}}));

  std::string out;
  show::dialect::AppendCueValues(out, cue, parts, nullptr, devices, form, "\nPART 1");
  EXPECT_EQ(out, "\nCHAN 01@50 03@70 \nSPOT 05 01@40 \nSPOT 05  POS<03  ") << "no lead outside parts";
  out.clear();
  show::dialect::AppendCueValues(out, cue, parts, &cue.parts[0], devices, form, "\nPART 1");
  EXPECT_EQ(out, "\nPART 1\nPART 1\nSPOT 05 02@60 \nSPOT 05  POS<03  ");

  // A form that writes zeros writes a spot value at 0 too; without a lead
  // nothing opens the part.
  show::dialect::CueValuesForm zeros = form;
  zeros.spots.writes_zeros = true;
  show::Cue all_zero = cue;
  all_zero.spots[0].attributes[1].level = Percent(0);
  show::dialect::FindCueParts(all_zero, parts);
  out.clear();
  show::dialect::AppendCueValues(out, all_zero, parts, &all_zero.parts[0], devices, zeros);
  EXPECT_EQ(out, "\nSPOT 05 02@00 \nSPOT 05  POS<03  ");
}

TEST(DialectWriting, SpotTablesHoldTheCountedSpotsOfThePatch) {
  std::array<std::uint8_t, 4> devices{};
  std::array<std::uint16_t, 4> words{};
  // Spot 2's type has no record; spot 3 is not patched; spot 4 is beyond the count.
  show::dialect::FillSpotTables({{1, 7, 101, 2}, {2, 9, 5, 1}, {4, 7, 3, 1}}, {{7, 3}}, 3, 0xFF, devices, words);
  EXPECT_EQ(devices, (std::array<std::uint8_t, 4>{3, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(words, (std::array<std::uint16_t, 4>{101 | 1 << 12, 5, 0, 0}));
}

}  // namespace
}  // namespace ustconv

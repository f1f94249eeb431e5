// The plain USITT writer: a small show written line by line as checked by
// hand, long lists split within 80 characters, labels in 7-bit, and every
// text read back by the strict reader with the show's cues.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "show/usitt_writer.h"
#include "support/strict_usitt.h"

namespace ustconv::show {
namespace {

using ustconv::testing::ReadStrictUsitt;
using ustconv::testing::StrictLevel;
using ustconv::testing::StrictText;
using ustconv::testing::StrictTiming;

// Tests the plain USITT writer through one shared show and two shows built to overrun the line
// limit. The shared show is compared with a literal text and also read back, so a change to it has
// to be carried into that text and into the expected counts. The other two are walked line by line
// for length. Label conversion is tested alone from a table. Levels made here are percents; byte
// levels are spelled out with true and appear in hex.
Level Percent(unsigned value) { return Level{static_cast<std::uint16_t>(value), false}; }

Show SmallShow() {
  Show show;
  show.family = "Quill";
  show.manufacturer = "KARDENTIS";
  show.console = "QUILL";
  show.play_text = "Night";
  show.counts = {{"CHANNELS", 12}, {"DIMMERS", 4}, {"$SPOTS", 1}};
  // Dimmer 2 sits on channel 0, meaning unpatched, so the expected PATCH line goes from 1<1
  // straight to 3<3.
  show.patch = {{1, 1, Percent(100)}, {0, 2, Percent(100)}, {3, 3, Level{0xCC, true}}};
  CueList first;
  first.number = 1;
  Cue opening;
  opening.number = "1.0";
  opening.label = "Opening";
  // Times are in tenths of a second: 40 is written 4.0, 1050 is 105 seconds or 1:45.0, and the 650
  // below becomes 1:05.0.
  opening.up = {40, 0};
  opening.down = {1050, 20};
  opening.extra_delay = 650;
  opening.channels = {{1, Percent(100)}, {3, Percent(50)}, {4, Percent(20)}};
  opening.scrollers = {{1, Percent(25)}};
  opening.spots = {{1, {{1, Percent(100)}, {9, Percent(40)}}, {3, 0, 2}}};
  Part part;
  part.number = 2;
  part.timing = {25, 10};
  // Channel 4 belongs to the part, so its level moves from the cue's CHAN line to the one under
  // PART 2. Attribute 9 of spot 1 moves the same way.
  part.channels = {4};
  part.spot_values = {{1, 9}};
  opening.parts = {part};
  Cue next;
  next.number = "7.5";
  next.up = {30, 0};
  next.down = {36000, 0};
  next.link = "1.0";
  next.loop_cue = "1.0";
  next.loop_count = 3;
  next.channels = {{2, Level{0x7F, true}}};
  first.cues = {opening, next};
  CueList second;
  // Has no cues; it shows up only in the header line that names the show's cue lists.
  second.number = 2;
  show.cue_lists = {first, second};
  return show;
}

TEST(PlainUsittWriter, WritesOneCueListInTheStandardsKeywords) {
  // Checked line by line by hand against the show above.
  EXPECT_EQ(WritePlainUsitt(SmallShow(), SmallShow().cue_lists[0]),
            "IDENT 3:0\n"
            "! Quill show, cue list 1\n"
            "! The show holds the cue lists 1, 2; each is a text of its own\n"
            "! Night\n"
            "MANUFACTURER KARDENTIS\n"
            "CONSOLE QUILL\n"
            "CLEAR ALL\n"
            "SET CHANNELS 12\n"
            "SET DIMMERS 4\n"
            "PATCH 1 1<1@100 3<3@HCC\n"
            "\n"
            "CUE 1.0\n"
            "TEXT Opening\n"
            "UP 4.0\n"
            "DOWN 1:45.0 2.0\n"
            "$$DELAY 1:05.0\n"
            "CHAN 1/100 3/50\n"
            "$$SCROLLER 1/25\n"
            "$$SPOT 1 1@100\n"
            "$$SPOT 1 POS<3 COL<2\n"
            "PART 2\n"
            "UP 2.5 1.0\n"
            "CHAN 4/20\n"
            "$$SPOT 1 9@40\n"
            "$$SPOT 1 POS<3 COL<2\n"
            "\n"
            "CUE 7.5\n"
            "UP 3.0\n"
            "DOWN 1:00:00.0\n"
            "LINK 1.0\n"
            "$$LOOP 1.0 , H3\n"
            "CHAN 2/H7F\n"
            "\n"
            "ENDDATA\n");
}

TEST(PlainUsittWriter, SplitsLongListsWithinEightyCharacters) {
  Show show;
  show.family = "R8";
  show.counts = {{"CHANNELS", 2048}};
  Cue cue;
  cue.number = "1.0";
  cue.label = std::string(90, 'x');
  SpotValues spot{7, {}, {}};
  for (unsigned i = 1; i <= 300; ++i) {
    // Numbers from 1001 up make each patch entry 13 characters, as in 1001<1001@100.
    show.patch.push_back({i + 1000, i + 1000, Percent(100)});
    cue.channels.push_back({i + 1000, Percent(i % 101)});
    cue.scrollers.push_back({i, Percent(i % 101)});
    spot.attributes.push_back({i, Percent(i % 101)});
  }
  cue.spots = {spot};
  show.cue_lists = {CueList{1, {cue}}};
  const std::string text = WritePlainUsitt(show, show.cue_lists[0]);
  std::size_t patch_lines = 0;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    EXPECT_LE(line.size(), kMaxPlainUsittLine) << line;
    if (line.starts_with("PATCH 1 ")) ++patch_lines;
    // Steps past the newline, so the loop relies on the text's last line ending in one.
    start = end + 1;
  }
  // After "PATCH 1 " five entries take 77 characters and a sixth would not fit in 80, so 300
  // entries need at least 60 lines.
  EXPECT_GT(patch_lines, 20u);
  // "TEXT " and 75 characters fill the 80; the other 15 of the 90 follow in a comment line.
  EXPECT_NE(text.find("\nTEXT " + std::string(75, 'x') + "\n! " + std::string(15, 'x') + "\n"), std::string::npos);

  const StrictText strict = ReadStrictUsitt(text);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(strict.errors.empty()) << strict.errors.front();
  ASSERT_EQ(strict.patch.size(), 300u);
  EXPECT_EQ(strict.patch.back().channel, 1300u);
  ASSERT_EQ(strict.cues.size(), 1u);
  EXPECT_EQ(strict.cues[0].channels.size(), 300u);
  // For i = 101 the level is 101 % 101 = 0: a channel at zero must still be written.
  EXPECT_EQ(strict.cues[0].channels.at(1101), (StrictLevel{0, false}));
  EXPECT_EQ(strict.cues[0].up, (StrictTiming{0, 0}));
}

TEST(PlainUsittWriter, ReadsBackThroughTheStrictReader) {
  const StrictText strict = ReadStrictUsitt(WritePlainUsitt(SmallShow(), SmallShow().cue_lists[0]));
  EXPECT_TRUE(strict.errors.empty()) << strict.errors.front();
  // The $$ lines: one delay, one scroller, two spot lines in the cue, two in the part and one
  // loop.
  EXPECT_EQ(strict.maker_lines, 7u);
  ASSERT_EQ(strict.cues.size(), 2u);
  const auto& opening = strict.cues[0];
  EXPECT_EQ(opening.label, "Opening");
  EXPECT_EQ(opening.up, (StrictTiming{40, 0}));
  EXPECT_EQ(opening.down, (StrictTiming{1050, 20}));
  ASSERT_EQ(opening.parts.size(), 1u);
  EXPECT_EQ(opening.parts[0].up, (StrictTiming{25, 10}));
  EXPECT_EQ(opening.parts[0].channels, std::vector<unsigned>{4});
  // Counts channel 4 as well, which the text gives only under the part.
  EXPECT_EQ(opening.channels.size(), 3u);
  EXPECT_EQ(strict.cues[1].channels.at(2), (StrictLevel{0x7F, true}));
  EXPECT_EQ(strict.cues[1].link, "1.0");
}

// Signs that widen in 7-bit (\xAE as "(r)", \xBD as "1/2") in every text the
// writer copies: each line stays within 80 characters and 7 bits.
TEST(PlainUsittWriter, KeepsWideningTextsWithinTheLine) {
  Show show;
  show.manufacturer = std::string(100, '\xC6');
  show.console = std::string(100, '\xBD');
  show.play_text = std::string(100, '\xAE');
  Cue cue;
  // Sixty signs would fit a line as they stand but become 180 characters as "(r)", so the length
  // has to be limited after conversion.
  cue.number = std::string(60, '\xAE');
  cue.link = cue.number;
  cue.loop_cue = cue.number;
  cue.label = std::string(90, '\xBD') + "!";
  show.cue_lists = {CueList{1, {cue}}};
  const std::string text = WritePlainUsitt(show, show.cue_lists[0]);
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    EXPECT_LE(line.size(), kMaxPlainUsittLine) << line;
    // Without the cast, a signed char above 127 would be negative and pass.
    for (char c : line) EXPECT_LT(static_cast<unsigned char>(c), 128) << line;
    start = end + 1;
  }
}

TEST(SevenBitLabel, WritesEveryLetterUnaccented) {
  struct Case {
    std::string label;
    std::string plain;
  };
  // Literals are split where a hex digit follows an escape, since \xE9 and a following e would be
  // read as one number. The first two rows hold the same label in two encodings and must give the
  // same result; '!' becomes '.' because it starts a comment in USITT text. Control characters
  // turn into spaces, and a trailing one is kept.
  const std::vector<Case> cases = {
      {"Entr\xE9" "e c\xF4t\xE9 cour! Go", "Entree cote cour. Go"},           // Windows-1252
      {"Entr\xC3\xA9" "e c\xC3\xB4t\xC3\xA9 cour! Go", "Entree cote cour. Go"},  // UTF-8
      {"\xC6sop \xDF \x8C\x9C \x8A\x9E \xBD", "AEsop ss OEoe Sz 1/2"},
      {"\xC5\x92uvre \xE2\x80\x93 \xC2\xAB" "Acte\xC2\xBB \xE2\x82\xAC", "OEuvre - \"Acte\" EUR"},
      {"\xE2\x98\x83 snow", "? snow"},  // a sign the consoles' character set has not
      {"Tab\there\x01", "Tab here "},
      {"\xC3", "A"},  // not UTF-8: one Windows-1252 letter
  };
  for (const Case& c : cases) {
    const std::string plain = SevenBitLabel(c.label);
    EXPECT_EQ(plain, c.plain) << c.label;
    for (char ch : plain) EXPECT_LT(static_cast<unsigned char>(ch), 128) << c.label;
  }
}

}  // namespace
}  // namespace ustconv::show

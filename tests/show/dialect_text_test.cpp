// The two dialect readers and writers of the show model on the example
// shows' exports: the model holds exactly what the text says (the tables
// were read off the texts by hand), and writing it gives the text back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "quill/quill_export.h"
#include "quill/quill_show_text.h"
#include "r8/r8_export.h"
#include "r8/r8_show_text.h"
#include "support/sinks.h"
#include "support/temp_dir.h"

namespace ustconv {
namespace {

using show::Level;
using show::NumberedLevel;

Level Percent(std::uint16_t value) { return Level{value, false}; }

// The file as text mode reads it: CR LF arrives as LF.
std::string TextModeContents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  std::string text;
  const std::string raw = bytes.str();
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    text += raw[i];
  }
  return text;
}

std::string ExampleExport(const std::string& name) {
  testing::TempDir directory;
  testing::RecordingMessages messages;
  testing::CountingProgress progress;
  const std::string source = std::string(USTCONV_EXAMPLES_DIR) + "/" + name + ".cue";
  const std::string destination = directory.File(name + ".ust");
  const ConversionStatus status = name[0] == 'c' ? ExportQuillShow(source, destination, messages, progress)
                                                 : ExportR8Show(source, destination, messages);
  EXPECT_EQ(status, kStatusSuccess) << messages.All();
  return TextModeContents(destination);
}

const show::Cue& CueOf(const show::Show& show, unsigned list, const std::string& number) {
  for (const show::CueList& cues : show.cue_lists) {
    if (cues.number != list) continue;
    for (const show::Cue& cue : cues.cues) {
      if (cue.number == number) return cue;
    }
  }
  throw std::runtime_error("no cue " + number);
}

TEST(DialectText, QuillExampleModelHoldsWhatTheTextSays) {
  const show::Show show = quill::ReadShowText(ExampleExport("c0021"));
  EXPECT_EQ(show.family, "Quill");
  EXPECT_EQ(show.console, "QUILL");
  EXPECT_EQ(show.channels, 24u);
  EXPECT_EQ(show.dimmers, 30u);
  EXPECT_EQ(show.disk_version, 60u);
  EXPECT_EQ(show.play_text, "THE TEMPEST");
  EXPECT_EQ(show.spots, 4u);
  EXPECT_EQ(show.scrollers, 2u);
  EXPECT_EQ(show.frames, 8u);
  EXPECT_EQ(show.inputs, 2u);
  ASSERT_EQ(show.cue_lists.size(), 1u);
  std::vector<std::string> numbers;
  for (const show::Cue& cue : show.cue_lists[0].cues) numbers.push_back(cue.number);
  EXPECT_EQ(numbers, (std::vector<std::string>{"1.0", "2.0", "2.5", "10.0"}));

  const show::Cue& first = CueOf(show, 1, "1.0");
  EXPECT_EQ(first.label, "House to half");
  EXPECT_EQ(first.channels.size(), 12u);
  EXPECT_EQ(first.up, (show::Timing{30, 0}));
  EXPECT_EQ(first.down, (show::Timing{50, 0}));

  // Channel 3 and scroller 1 fade in part 2; spot 1 has one value outside
  // the part and three in it, its palettes written after each.
  const show::Cue& parted = CueOf(show, 1, "2.0");
  EXPECT_EQ(parted.channels, (std::vector<NumberedLevel>{{3, Percent(50)}, {4, Percent(100)}}));
  EXPECT_EQ(parted.scrollers, (std::vector<NumberedLevel>{{1, Percent(25)}}));
  ASSERT_EQ(parted.parts.size(), 1u);
  EXPECT_EQ(parted.parts[0].number, 2u);
  EXPECT_EQ(parted.parts[0].timing, (show::Timing{125, 0}));
  EXPECT_EQ(parted.parts[0].channels, (std::vector<unsigned>{3}));
  EXPECT_EQ(parted.parts[0].scrollers, (std::vector<unsigned>{1}));
  EXPECT_EQ(parted.parts[0].spot_values, (std::vector<show::SpotAttribute>{{1, 1}, {1, 9}, {1, 10}}));
  // Attribute values in rising attribute order, whatever the slot order of the text.
  ASSERT_EQ(parted.spots.size(), 1u);
  EXPECT_EQ(parted.spots[0].attributes,
            (std::vector<NumberedLevel>{{1, Percent(100)}, {5, Percent(39)}, {9, Percent(100)}, {10, Percent(50)}}));
  EXPECT_EQ(parted.spots[0].palettes, (show::PaletteReferences{3, 2, 0}));
  EXPECT_EQ(parted.up, (show::Timing{40, 15}));

  const show::Cue& storm = CueOf(show, 1, "2.5");
  EXPECT_EQ(storm.label, "Storm, colours");
  EXPECT_EQ(storm.extra_delay, 650u);  // 1:5.0
  EXPECT_EQ(storm.spots.size(), 4u);
  EXPECT_EQ(storm.spots[2].palettes, show::PaletteReferences{});

  const show::Cue& last = CueOf(show, 1, "10.0");
  EXPECT_EQ(last.down, (show::Timing{905, 0}));
  EXPECT_EQ(last.loop_cue, "1.0");
  EXPECT_EQ(last.loop_count, 3u);
  EXPECT_EQ(last.link, "1.0");
  EXPECT_TRUE(last.channels.empty());

  ASSERT_EQ(show.libraries.size(), 3u);
  EXPECT_EQ(show.libraries[0].kind, show::LibraryKind::kPosition);
  EXPECT_EQ(show.libraries[0].number, "1.0");
  EXPECT_EQ(show.libraries[0].label, "Centre");
  ASSERT_EQ(show.libraries[0].spots.size(), 1u);
  EXPECT_EQ(show.libraries[0].spots[0].attributes, (std::vector<NumberedLevel>{{9, Percent(50)}, {10, Percent(25)}}));
  EXPECT_EQ(show.libraries[2].kind, show::LibraryKind::kColour);
  EXPECT_EQ(show.libraries[2].spots.size(), 4u);
  EXPECT_EQ(show.spot_patch.size(), 4u);
  EXPECT_EQ(show.spot_patch[2], (show::SpotPatchEntry{3, 5, 33, 2}));
}

TEST(DialectText, R8ExampleModelHoldsWhatTheTextSays) {
  const show::Show show = r8::ReadShowText(ExampleExport("v0021"));
  EXPECT_EQ(show.family, "R8");
  EXPECT_EQ(show.console, "HALCYONR8");
  EXPECT_EQ(show.channels, 24u);
  EXPECT_EQ(show.dimmers, 28u);
  EXPECT_EQ(show.spots, 6u);
  ASSERT_EQ(show.patch.size(), 24u);
  EXPECT_EQ(show.patch[23], (show::PatchEntry{24, 24, Percent(80)}));
  EXPECT_EQ(show.scroller_patch[3], (show::PatchEntry{4, 28, Level{}}));
  // Device 005 goes on over a line with no entries; 012 over a second line.
  ASSERT_EQ(show.devices.size(), 4u);
  EXPECT_EQ(show.devices[1].type, 5u);
  EXPECT_EQ(show.devices[1].slots.size(), 7u);
  EXPECT_EQ(show.devices[2].slots.size(), 9u);
  ASSERT_EQ(show.cue_lists.size(), 2u);
  EXPECT_EQ(show.cue_lists[0].cues.size(), 4u);
  EXPECT_EQ(show.cue_lists[1].number, 2u);
  EXPECT_EQ(show.cue_lists[1].cues[0].label, "Cue list two");

  const show::Cue& second = CueOf(show, 1, "2.0");
  EXPECT_EQ(second.up, (show::Timing{120, 15}));
  EXPECT_EQ(second.channels.size(), 22u);
  EXPECT_EQ(second.channels[0], (NumberedLevel{1, Percent(27)}));
  EXPECT_EQ(second.scrollers, (std::vector<NumberedLevel>{{1, Percent(25)}, {2, Percent(75)}}));
  ASSERT_EQ(second.spots.size(), 3u);
  // In rising parameter order; the text has them in section order (1, 20, 10).
  EXPECT_EQ(second.spots[1].attributes,
            (std::vector<NumberedLevel>{{1, Percent(78)}, {10, Percent(100)}, {20, Percent(35)}}));
  EXPECT_EQ(second.spots[1].palettes, (show::PaletteReferences{7, 0, 3}));
  EXPECT_EQ(second.spots[2].attributes[1], (NumberedLevel{11, Percent(200)}));

  const show::Cue& split = CueOf(show, 1, "3.0");
  ASSERT_EQ(split.parts.size(), 2u);
  EXPECT_EQ(split.parts[0].timing, (show::Timing{50, 0}));
  EXPECT_EQ(split.parts[0].channels, (std::vector<unsigned>{1, 2, 3, 4, 5}));
  EXPECT_EQ(split.parts[1].timing, (show::Timing{125, 30}));
  EXPECT_EQ(split.parts[1].scrollers, (std::vector<unsigned>{3}));
  EXPECT_EQ(split.parts[1].spot_values, (std::vector<show::SpotAttribute>{{4, 1}, {4, 30}, {4, 10}}));
  EXPECT_EQ(split.channels.size(), 8u);

  const show::Cue& looped = CueOf(show, 1, "4.5");
  EXPECT_EQ(looped.link, "1.0");
  EXPECT_EQ(looped.extra_delay, 900u);
  EXPECT_EQ(looped.loop_cue, "2.0");
  EXPECT_EQ(looped.loop_count, 12u);

  ASSERT_EQ(show.libraries.size(), 3u);
  EXPECT_EQ(show.libraries[1].kind, show::LibraryKind::kGobo);
  EXPECT_EQ(show.libraries[1].label, "Breakup");
  EXPECT_EQ(show.libraries[1].spots[1].attributes, (std::vector<NumberedLevel>{{21, Percent(18)}}));
}

// Writing the model of an export gives the export again; the generated
// shows' exports are checked the same way by dialect_round_trip_test.sh.
TEST(DialectText, ExamplesComeBackByteForByte) {
  for (const std::string name : {"c0021", "v0021"}) {
    const std::string text = ExampleExport(name);
    const std::string written =
        name[0] == 'c' ? quill::WriteShowText(quill::ReadShowText(text)).text : r8::WriteShowText(r8::ReadShowText(text)).text;
    EXPECT_EQ(written, text) << name;
  }
  const std::string r8_example = TextModeContents(std::string(USTCONV_EXAMPLES_DIR) + "/v0011.ust");
  EXPECT_EQ(r8::WriteShowText(r8::ReadShowText(r8_example)).text, r8_example);
}

TEST(DialectText, ValuesAsWritten) {
  // H levels are bytes, times in minutes come in tenths, a cue number keeps
  // its writing, and nothing after ENDDATA is read.
  const show::Show show = quill::ReadShowText(
      "CONSOLE\t QUILL\n$QLIST\t03\nCUE   \t012.50\nCHAN     01@H7f 02@0 \nUP      1:02:03.4 , 0.5\n"
      "$$LOOP  0.0 , Hff\n\nENDDATA\nCUE 9.0\n");
  ASSERT_EQ(show.cue_lists.size(), 1u);
  EXPECT_EQ(show.cue_lists[0].number, 3u);
  ASSERT_EQ(show.cue_lists[0].cues.size(), 1u);
  const show::Cue& cue = show.cue_lists[0].cues[0];
  EXPECT_EQ(cue.number, "012.50");
  EXPECT_EQ(cue.channels, (std::vector<NumberedLevel>{{1, Level{0x7F, true}}, {2, Percent(0)}}));
  EXPECT_EQ(cue.up, (show::Timing{37234, 5}));
  EXPECT_EQ(cue.loop_count, 255u);

  // An R8 up time of 100 seconds or more goes out in minutes, which its import reads.
  show::Cue cue_of_long_fade;
  cue_of_long_fade.number = "1.0";
  cue_of_long_fade.up = {1234, 999};
  show::Show long_fade;
  long_fade.cue_lists.push_back({1, {cue_of_long_fade}});
  const std::string text = r8::WriteShowText(long_fade).text;
  EXPECT_NE(text.find("  UP         2:03.4 , 99.9\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace ustconv

// The two dialect readers and writers of the show model on the example
// shows' exports: the model holds exactly what the text says (the tables
// were read off the texts by hand), and writing it gives the text back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "quill/quill_export.h"
#include "quill/quill_files.h"
#include "quill/quill_show_text.h"
#include "r8/r8_export.h"
#include "r8/r8_export_show.h"
#include "r8/r8_show_text.h"
#include "support/sinks.h"
#include "support/text_mode.h"
#include "support/temp_dir.h"

namespace ustconv {
namespace {

using show::Level;
using show::NumberedLevel;
using testing::TextModeContents;

Level Percent(std::uint16_t value) { return Level{value, false}; }


std::string ExampleExport(const std::string& name) {
  testing::TempDir directory;
  testing::RecordingMessages messages;
  testing::CountingProgress progress;
  const std::string source = std::string(USTCONV_EXAMPLES_DIR) + "/" + name + ".cue";
  const std::string destination = directory.File(name + ".ust");
  const ConversionStatus status = name[0] == 'c' ? quill::Export(source, destination, messages, progress)
                                                 : r8::Export(source, destination, messages, progress);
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
  EXPECT_EQ(split.parts[1].spot_values, (std::vector<show::SpotAttribute>{{4, 1}, {4, 10}, {4, 30}}));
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

// A part whose channel fades to 0 shows only its times in the Quill export
// (the import keeps no level-0 entry): the times stay with the cue's part.
TEST(DialectText, AQuillPartWithNothingToShowKeepsItsTimes) {
  const std::string text =
      "MANUFACTURER\t KARDENTIS\nCONSOLE\t QUILL\n$DISKVER\t 60\nSET CHANNELS   4\nSET DIMMERS    4\n"
      "SET $SPOTS     0\nSET $SPOTS_L   0\nSET $SCROLLERS 0\nSET $FRAMES    0\nSET $INPUT     0\n\n"
      "PATCH          1  1<1@100 2<2@100 3<3@100 4<4@100 \n\n"
      "$QLIST\t01\nCUE   \t1.0\nCHAN     01@50 \n$$PTIME    2.0  ,  0.0 \n"
      "UP      1.0 , 0.0\nDOWN    0.0 , 0.0\n$$DELAY 0.0\n$$LOOP  0.0 , H0\nLINK    0.0\n\n\nENDDATA\n";
  const show::Show show = quill::ReadShowText(text);
  const show::Cue& cue = show.cue_lists.at(0).cues.at(0);
  ASSERT_EQ(cue.parts.size(), 1u);
  EXPECT_EQ(cue.parts[0].timing, (show::Timing{20, 0}));
  EXPECT_TRUE(cue.parts[0].channels.empty());
  EXPECT_EQ(quill::WriteShowText(show).text, text);
}

// A Quill definition goes on a new line after eleven entries, even between
// two entries of one slot, and entries of slots a spot does not have come
// last: every line of the type is the same device, as the imports read it,
// and the show reads back as it was written.
TEST(DialectText, ConsecutiveDefinitionLinesOfOneTypeAreOneDevice) {
  const std::string text =
      "MANUFACTURER\t KARDENTIS\nCONSOLE\t QUILL\n$DISKVER\t 60\nSET CHANNELS   0\nSET DIMMERS    0\n"
      "SET $SPOTS     0\nSET $SPOTS_L   0\nSET $SCROLLERS 0\nSET $FRAMES    0\nSET $INPUT     0\n\n\n"
      "$DEVICEDEF\t 02  01<01 01<11 02<02 02<12 03<03 03<13 04<04 04<14 05<05 05<15 06<06 \n"
      "$DEVICEDEF\t 02  06<16 00<30 \n"
      "$DEVICEDEF\t 03  01<01 \n\n\n\nENDDATA\n";
  const show::Show read = quill::ReadShowText(text);
  ASSERT_EQ(read.devices.size(), 2u);
  EXPECT_EQ(read.devices[0].slots.size(), 13u);
  EXPECT_EQ(read.devices[0].slots.back(), (show::NumberPair{0, 30}));
  EXPECT_EQ(quill::WriteShowText(read).text, text);

  // Lines of one type that start again at a lower slot fill the same definition.
  const show::Show one = quill::ReadShowText("CONSOLE\t QUILL\n$DEVICEDEF\t 02  03<01 \n$DEVICEDEF\t 02  01<07 \n");
  ASSERT_EQ(one.devices.size(), 1u);
  EXPECT_EQ(one.devices[0].slots, (std::vector<show::NumberPair>{{3, 1}, {1, 7}}));
  const show::Show r8_one = r8::ReadShowText("CONSOLE        HALCYONR8\n$DEVICEDEF     002  03<01 \n$DEVICEDEF     002  01<07 \n");
  EXPECT_EQ(r8_one.devices.size(), 1u);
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

// A Quill show for the R8 import: what would end or mislead that import is
// left out and named.
TEST(DialectText, QuillShowWrittenForR8LeavesOutWhatTheImportCannotTakeAndNamesIt) {
  const show::Show quill_show = quill::ReadShowText(
      "CONSOLE\t QUILL\n"
      "SET $SPOTS     3\n"
      "$INP2CHAN      1<1 2<2 \n"
      "$DEVICEDEF\t 32  01<01 18<09 \n"
      "$PATCHSPOT\t1=32<1/1 2=255<17/1 3=7<33/1 \n"
      "CUE   \t1.0\n"
      "$$SPOT 01  01@100 09@50 \n"
      "$$SPOT 01  07@20 POS<02  \n"
      "$$SPOT 02  01@100 \n"
      "$$SPOT 02  POS<03  \n"
      "$$SPOT 03  01@10 \n"
      "$LIB_P  1.0\n"
      "TEXT    Front\n"
      "$$SPOT 01  00@10 09@50 \n"
      "ENDDATA\n");
  const show::dialect::WrittenText written = r8::WriteShowText(quill_show);
  // Attribute 7 is not in device 32's definition: it would land on the
  // presence byte. In the library entry 00 is slot 0, the presence count.
  EXPECT_EQ(written.not_carried, (std::vector<std::string>{"the input patch ($INP2CHAN)", "library entry labels",
                                                           "the values of spots 2, 3 (device none or undefined)",
                                                           "attribute 7 of spot 1 (not in its device definition)"}));
  const show::Show r8_show = r8::ReadShowText(written.text);
  EXPECT_EQ(r8_show.console, "QUILL");  // the R8 import then reads the Quill slot numbers
  ASSERT_EQ(r8_show.cue_lists.size(), 1u);
  const show::Cue& cue = r8_show.cue_lists[0].cues.at(0);
  ASSERT_EQ(cue.spots.size(), 1u);
  EXPECT_EQ(cue.spots[0].attributes, (std::vector<NumberedLevel>{{1, Percent(100)}, {9, Percent(50)}}));
  EXPECT_EQ(cue.spots[0].palettes, (show::PaletteReferences{2, 0, 0}));
  ASSERT_EQ(r8_show.libraries.size(), 1u);
  EXPECT_EQ(r8_show.libraries[0].spots.at(0).attributes, (std::vector<NumberedLevel>{{9, Percent(50)}}));
  EXPECT_TRUE(r8_show.input_to_channel.empty());
  // What the R8 export will show: the library label and 16-bit slot 18 as
  // section 21.
  EXPECT_TRUE(written.expected.libraries[0].label.empty());
  EXPECT_EQ(written.expected.devices.at(0).slots, (std::vector<show::NumberPair>{{1, 1}, {21, 9}}));
}

// An R8 show for the Quill import: a QUILL show within a Quill show's
// limits, with the device sections that have a Quill attribute slot.
TEST(DialectText, R8ShowWrittenForQuillFitsAQuillShow) {
  const show::Show r8_show = r8::ReadShowText(
      "CONSOLE\tHALCYONR8\n"
      "SET CHANNELS   1024\n"
      "SET $SPOTS     2\n"
      "SET $SPOTS_S   1\n"
      "SET $SPOTS_L   1\n"
      "SET $SCROLLERS 4\n"
      "PATCH 1        0001<0001@100 1022<0002@100\n"
      "$PATCHSCRLR 1  0001<0003 0002<0004\n"
      "$DEVICEDEF     012  01<01 20<07 21<05 \n"
      "$PATCHSPOT    001=012<101/1 002=005<102/1 \n"
      "\n"
      "$QLIST   10\n"
      "CUE        1.0\n"
      "  UP         123.4 , 0.5\n"
      "  LINK       2.0\n"
      "  CHAN       0001@100 1021@050\n"
      "  $$SPOT  01 01@100  07@050  05@200  09@010  \n"
      "  $$SPOT  01  POS<03  \n"
      "  $$SPOT  02 01@100  \n"
      "\n"
      "ENDDATA");
  const show::dialect::WrittenText written = quill::WriteShowText(r8_show);
  EXPECT_EQ(written.not_carried,
            (std::vector<std::string>{"parameter 7 of device 12 (no Quill attribute slot)", "cue links (LINK)",
                                      "channels 1021, 1022 (above 1020)", "values above 100 % of spot 1 (kept at 100 %)",
                                      "the values of spot 2 (device undefined)",
                                      "parameter 9 of spot 1 (not in its device definition)"}));
  // The import reads the list number in hexadecimal.
  EXPECT_NE(written.text.find("\n$QLIST\t0A\nCUE   \t1.0\n"), std::string::npos) << written.text;
  EXPECT_NE(written.text.find("\nUP      2:3.4 , 0.5\n"), std::string::npos) << written.text;
  EXPECT_NE(written.text.find("\nPATCH          1  1<1@100 0<2@100 \n"), std::string::npos) << written.text;
  EXPECT_NE(written.text.find("\n$PATCHSCRL     1  1<3@100 2<4@100 \n"), std::string::npos) << written.text;
  const show::Show quill_show = quill::ReadShowText(written.text);
  EXPECT_EQ(quill_show.console, "QUILL");
  EXPECT_EQ(quill_show.disk_version, 51u);
  EXPECT_EQ(quill_show.channels, 1020u);
  ASSERT_EQ(quill_show.devices.size(), 1u);
  EXPECT_EQ(quill_show.devices[0].slots, (std::vector<show::NumberPair>{{1, 1}, {18, 5}}));
  const show::Cue& cue = quill_show.cue_lists.at(0).cues.at(0);
  EXPECT_EQ(cue.channels, (std::vector<NumberedLevel>{{1, Percent(100)}}));
  // A Quill spot value holds at most 100 %: the R8 word section's 200 % is written as 100 %.
  EXPECT_EQ(cue.spots.at(0).attributes, (std::vector<NumberedLevel>{{1, Percent(100)}, {5, Percent(100)}}));
  // Links are not read.
  const show::Cue& expected = written.expected.cue_lists.at(0).cues.at(0);
  EXPECT_EQ(expected.spots.at(0).attributes, (std::vector<NumberedLevel>{{1, Percent(100)}, {5, Percent(100)}}));
  EXPECT_EQ(expected.link, "0.0");
}

TEST(DialectText, DeviceFilesOfTheWrittenShowHoldItsDevicesAndSpotPatch) {
  const show::Show show = quill::ReadShowText(
      "CONSOLE\t QUILL\n"
      "SET $SPOTS     3\n"
      "SET $SPOTS_L   3\n"
      "$DEVICEDEF\t 33  01<01 09<11 18<09 \n"
      "$DEVICEDEF\t 05  05<05 \n"
      "$PATCHSPOT\t1=33<101/1 2=5<17/2 3=9<33/1 \n");
  const std::vector<std::uint8_t> quill_bytes = quill::WriteShowText(show).device_file;
  const quill::DeviceFile quill_file = quill::ReadDeviceFile(quill_bytes).value();  // whole
  EXPECT_EQ(quill_file.DeviceType(quill_file.spot_device[0]), 33);  // back at record 1, as 0x21 needs
  EXPECT_EQ(quill_file.spot_device[0], 1);
  EXPECT_EQ(quill_file.DeviceType(quill_file.spot_device[1]), 5);
  EXPECT_EQ(quill_file.DeviceType(quill_file.spot_device[2]), quill::kNoDevice);
  EXPECT_EQ(quill_file.SpotAttributeNumber(0, 1), 1);
  EXPECT_EQ(quill_file.SpotAttributeNumber(0, 9), 11);
  EXPECT_EQ(quill_file.SpotAttributeNumber(0, 18), 9);
  EXPECT_EQ(quill_file.SpotAttributeNumber(0, 2), quill::kNoAttribute);
  EXPECT_EQ(quill_file.SpotAttributeNumber(1, 5), 5);
  EXPECT_EQ(quill_file.spot_patch[0], 101);
  EXPECT_EQ(quill_file.spot_patch[1], 0x1000 | 17);

  // The R8 import keeps slots 18 and 19 of a Quill text in its 16-bit sections.
  const std::vector<std::uint8_t> mix_bytes = r8::WriteShowText(show).device_file;
  const r8::MixTables mix = r8::ReadMixTables(mix_bytes).value();  // whole
  EXPECT_EQ(mix.spot_count, 3);
  EXPECT_EQ(mix.DeviceType(mix.DeviceRecordOf(0)), 33);
  EXPECT_EQ(mix.Parameter(mix.DeviceRecordOf(0), 9), 11);
  EXPECT_EQ(mix.Parameter(mix.DeviceRecordOf(0), 21), 9);
  EXPECT_EQ(mix.Parameter(mix.DeviceRecordOf(0), 18), r8::kNoParameter);
  EXPECT_EQ(mix.DeviceType(mix.DeviceRecordOf(1)), 5);
  EXPECT_EQ(mix.DeviceType(mix.DeviceRecordOf(2)), r8::kNoDevice);
  EXPECT_EQ(mix.spot_patch[1], 0x1000 | 17);
}

}  // namespace
}  // namespace ustconv

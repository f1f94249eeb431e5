// Makes the example R8 show examples/v0021 (.cue, .pat, .txt, .lib, .MIX):
//   make_example_show DIRECTORY
// A small rig: 24 channels, 4 scrollers, and six moving spots of every class
// (two small, one medium, two large, one extended) with their pan and tilt
// in the 16-bit sections.
#include <cstdio>
#include <string>

#include "r8_fixture_writer.h"

namespace fixture = ustconv::r8::fixture;

namespace {

// Sections 21 and 22 are 16-bit, so a value set through kPan or kTilt may run to 0xFFFF, while the
// byte sections end at 255.
constexpr int kPan = 21;
constexpr int kTilt = 22;

// Each cue is filled through its reference before the next AddCue or AddLibraryEntry call, so
// nothing here depends on a reference outliving a later addition.
fixture::FixtureShow ExampleShow() {
  fixture::ShowCounts counts;
  counts.channels = 24;
  counts.scrollers = 4;
  counts.small_spots = 2;
  counts.medium_spots = 1;
  counts.large_spots = 2;
  counts.extended_spots = 1;
  fixture::FixtureShow show(counts);
  show.dimmers = 28;
  show.frames = 12;

  // Dimmers 1 to 24 drive their channel, 25 to 28 the four scrollers.
  for (std::uint16_t d = 1; d <= 24; ++d) show.patch.dimmer_patch.push_back(static_cast<std::uint16_t>(0x1000 + d));
  // Scrollers are numbered on after the channels: with 24 channels, scroller 1 is 0x9000 + 25 =
  // 0x9019. A change to the channel count has to reach this 24 too.
  for (std::uint16_t s = 1; s <= 4; ++s) show.patch.dimmer_patch.push_back(static_cast<std::uint16_t>(0x9000 + 24 + s));
  show.patch.dimmer_levels.assign(28, 0xFF);
  show.patch.dimmer_levels[23] = 0xCC;              // dimmer 24 runs at 80 %
  show.patch.scroller_channels = {20, 21, 22, 23};  // scrollers on channels 21 to 24
  // One entry per spot, 2 + 1 + 2 + 1 = 6. With a table of another length the export leaves the XY
  // division out.
  show.patch.xy = fixture::Bytes{0, 0, 1, 1, 2, 3};

  // Device types and the parameter number each section is shown under.
  show.mix.devices = {
      {1, {{1, 1}, {2, 2}, {kPan, 10}, {kTilt, 11}}},
      {5, {{1, 1}, {2, 2}, {3, 3}, {5, 20}, {6, 21}, {kPan, 10}, {kTilt, 11}}},
      {12, {{1, 1}, {2, 2}, {3, 3}, {5, 20}, {6, 21}, {11, 30}, {12, 31}, {13, 0}, {kPan, 10}, {kTilt, 11}}},
      {20, {{1, 1}, {5, 20}, {11, 30}, {24, 32}, {25, 33}, {26, 34}, {kPan, 10}, {kTilt, 11}}},
  };
  // Spots count through the classes in order, so spots 1 and 2 are small, 3 is medium, 4 and 5
  // large and 6 extended. The first value has to match a device type listed above.
  show.mix.spots = {{1, 101, 1}, {1, 102, 1}, {5, 103, 1}, {12, 104, 2}, {12, 105, 2}, {20, 106, 3}};

  // Cue numbers and times keep one decimal digit per hex digit, the last being tenths: 0x0010 is
  // cue 1.0, and the up time 0x0120 further down is 12.0.
  auto& house = show.AddCue(0x0010);
  house.text = "House to half";
  house.fields.up_time = 0x0050;
  for (int c = 1; c <= 10; ++c) house.levels.Channel(c, 128);

  auto& scene = show.AddCue(0x0020);
  scene.text = "Scene one - morning";
  scene.fields.up_time = 0x0120;
  scene.fields.down_time = 0x0080;
  scene.fields.up_delay = 0x0015;
  // Runs from 69 at channel 1 to 240 at channel 20, so the cast loses nothing; from channel 22 on
  // the sum would pass 255.
  for (int c = 1; c <= 20; ++c) scene.levels.Channel(c, static_cast<std::uint8_t>(60 + 9 * c));
  scene.levels.Channel(21, 255).Channel(22, 255);
  scene.levels.Scroller(1, 64).Scroller(2, 191);
  // Section 0 marks the spot as present in the cue; without it the export lists none of the spot's
  // values.
  scene.levels.Spot(0, 1, 0x80).Spot(1, 1, 255).Spot(kPan, 1, 0x4000).Spot(kTilt, 1, 0x2000);
  scene.levels.Spot(0, 3, 0x80).Spot(1, 3, 200).Spot(5, 3, 90).Spot(kPan, 3, 0x7F80);
  scene.levels.Spot(0, 6, 0x80).Spot(1, 6, 255).Spot(25, 6, 30).Spot(kTilt, 6, 0xFFFF);
  scene.positions = {2, 0, 7, 0, 0, 0};
  scene.colours = {0, 0, 3, 0, 0, 4};

  auto& parts = show.AddCue(0x0030);
  parts.text = "Split fade";
  parts.has_part_record = true;
  // The index is the part number, which the last argument of the level calls refers to. Channels 6
  // to 8 name no part and stay outside the split.
  parts.part_times[1] = {0x0050, 0x0000};
  parts.part_times[2] = {0x0125, 0x0030};
  for (int c = 1; c <= 5; ++c) parts.levels.Channel(c, 255, 1);
  for (int c = 6; c <= 8; ++c) parts.levels.Channel(c, 100);
  parts.levels.Scroller(3, 128, 2);
  parts.levels.Spot(0, 4, 0x80).Spot(1, 4, 255, 2).Spot(11, 4, 77, 2).Spot(kPan, 4, 0x6000, 2);
  parts.levels.Spot(0, 5, 0x80).Spot(2, 5, 40);
  parts.gobos = {0, 0, 0, 5, 0, 0};

  auto& follow = show.AddCue(0x0045);
  follow.fields.link_cue = 0x0010;
  follow.fields.loop_cue = 0x0020;
  follow.fields.loop_count = 12;
  follow.fields.cue_delay = 0x0900;
  follow.levels.Channel(24, 255);

  auto& second_list = show.AddCue(0x0010);
  second_list.fields.cue_list = 2;
  second_list.text = "Cue list two";
  second_list.levels.Channel(12, 230);

  // The first argument picks the kind of palette: 0xF8 comes out as $LIB_P, 0xF9 as $LIB_G and
  // 0xFA as $LIB_C.
  auto& centre = show.AddLibraryEntry(0xF8, 0x0010, "Centre");
  centre.levels.Spot(kPan, 1, 0x4000).Spot(kTilt, 1, 0x4000).Spot(kPan, 2, 0x4000).Spot(kTilt, 2, 0x4000);
  auto& breakup = show.AddLibraryEntry(0xF9, 0x0020, "Breakup");
  breakup.levels.Spot(6, 3, 45).Spot(6, 4, 45);
  auto& blue = show.AddLibraryEntry(0xFA, 0x0030, "Deep blue");
  blue.levels.Spot(5, 4, 180).Spot(5, 5, 180).Spot(5, 6, 180);
  return show;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_example_show DIRECTORY\n");
    return 2;
  }
  const fixture::FixtureShow show = ExampleShow();
  const std::string base = std::string(argv[1]) + "/v0021";
  fixture::WriteShowFiles(base, fixture::BuildShowFiles(show));
  fixture::WriteBytes(base + ".txt", fixture::PlayTextFileBytes(show, "Example show 002.1"));
  return 0;
}

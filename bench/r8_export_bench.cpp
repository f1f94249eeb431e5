// Export of generated R8 shows of 1 000 and 10 000 cues: the time per cue
// must stay flat as the show grows.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "r8/r8_export.h"
#include "r8_fixture_writer.h"

namespace {

namespace fixture = ustconv::r8::fixture;

class IgnoredMessages final : public ustconv::MessageSink {
 public:
  void Show(ustconv::MessageKind, std::string_view) override {}
};

// Packs four decimal digits, the lowest first, into four bits each: 125 becomes 0x0125. Digits
// above the fourth are lost, so values must stay below 10000.
std::uint16_t Bcd(int tenths) {
  std::uint16_t bcd = 0;
  for (int shift = 0; shift < 16; shift += 4, tenths /= 10)
    bcd = static_cast<std::uint16_t>(bcd | (tenths % 10) << shift);
  return bcd;
}

// A show of `cue_count` cues on a rig of 512 channels, 16 scrollers and 18
// spots: every cue sets 60 channels and some spots; every fifth has a text,
// every tenth parts, every third palette references.
class GeneratedShow {
 public:
  explicit GeneratedShow(int cue_count) {
    // mkdtemp replaces the X's in place, so the string holds the real directory name only after
    // the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "ustconv-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    directory_ = pattern;

    fixture::ShowCounts counts;
    counts.channels = 512;
    counts.scrollers = 16;
    counts.small_spots = 8;
    counts.medium_spots = 4;
    counts.large_spots = 4;
    counts.extended_spots = 2;
    fixture::FixtureShow show(counts);
    // 512 channels and 16 scrollers; the dimmer patch and the dimmer levels below must have this
    // many entries too.
    show.dimmers = 528;
    for (std::uint16_t d = 1; d <= 512; ++d) show.patch.dimmer_patch.push_back(static_cast<std::uint16_t>(0x1000 + d));
    for (std::uint16_t s = 1; s <= 16; ++s)
      show.patch.dimmer_patch.push_back(static_cast<std::uint16_t>(0x9000 + 512 + s));
    show.patch.dimmer_levels.assign(528, 0xFF);
    show.patch.scroller_channels.assign(16, 0xFFFF);
    std::vector<std::pair<int, int>> parameters;
    for (int a = 1; a <= 31; ++a) {
      if (a != 23) parameters.emplace_back(a, a);
    }
    show.mix.devices = {{1, parameters}};
    // One entry for each of the 8 + 4 + 4 + 2 spots counted above.
    show.mix.spots.assign(18, {1, 1, 1});

    for (int i = 0; i < cue_count; ++i) {
      // Numbers run from 10 to 9009 tenths and then start over in the next cue list, so the pair
      // stays unique: cue 9000 is 1.0 of list 2.
      auto& cue = show.AddCue(Bcd(10 + i % 9000));
      cue.fields.cue_list = static_cast<std::uint8_t>(1 + i / 9000);
      // The steps of 8 reach 472 at most, below 512, so the 60 channels are distinct. Levels lie
      // between 2 and 255, never 0.
      for (int c = 0; c < 60; ++c)
        cue.levels.Channel(1 + (i * 7 + c * 8) % 512, static_cast<std::uint8_t>(2 + (c * 37 + i) % 254));
      cue.levels.Scroller(1 + i % 16, 200);
      // Six of the 18 spots in each cue, shifted by one from cue to cue.
      for (int s = 1 + i % 3; s <= 18; s += 3) {
        cue.levels.Spot(0, s, 0x80).Spot(1, s, 255).Spot(2, s, static_cast<std::uint8_t>(1 + i % 255));
        // The largest value is 0x100 * 200 = 51200, which still fits 16 bits.
        cue.levels.Spot(21, s, 0x4000).Spot(22, s, static_cast<std::uint16_t>(0x100 * (1 + i % 200)));
      }
      if (i % 5 == 0) cue.text = "Cue " + std::to_string(i);
      if (i % 10 == 0) {
        cue.has_part_record = true;
        for (int c = 1; c <= 20; ++c) cue.levels.Channel(c, 255, static_cast<std::uint8_t>(1 + c % 8));
      }
      if (i % 3 == 0) cue.positions.assign(18, static_cast<std::uint8_t>(1 + i % 40));
    }
    for (int e = 0; e < 100; ++e) {
      auto& entry = show.AddLibraryEntry(static_cast<std::uint8_t>(0xF8 + e % 3), Bcd(10 + e), "Entry");
      entry.levels.Spot(21, 1 + e % 18, 0x2000);
    }
    // The base name must match source() and destination().
    fixture::WriteShowFiles(directory_ + "/v0011", fixture::BuildShowFiles(show));
  }
  ~GeneratedShow() {
    std::error_code ignored;
    // The error code form does not throw on a failed removal, as a destructor must not.
    std::filesystem::remove_all(directory_, ignored);
  }
  std::string source() const { return directory_ + "/v0011.cue"; }
  std::string destination() const { return directory_ + "/v0011.ust"; }

 private:
  std::string directory_;
};

const GeneratedShow& ShowOf(int cue_count) {
  // The library may call the benchmark several times while it settles the iteration count; each
  // size is built once and its files stay until the program ends.
  static std::map<int, std::unique_ptr<GeneratedShow>> shows;
  auto& show = shows[cue_count];
  if (!show) show = std::make_unique<GeneratedShow>(cue_count);
  return *show;
}

void BM_ExportR8Show(benchmark::State& state) {
  const int cue_count = static_cast<int>(state.range(0));
  const GeneratedShow& show = ShowOf(cue_count);
  IgnoredMessages messages;
  ustconv::NoProgress progress;
  for (auto _ : state) {
    if (ustconv::r8::Export(show.source(), show.destination(), messages, progress) != 0) {
      state.SkipWithError("export failed");
      // SkipWithError does not leave the loop by itself.
      break;
    }
  }
  // Items are cues, so the rates of the two sizes can be compared directly.
  state.SetItemsProcessed(state.iterations() * cue_count);
  state.counters["bytes_of_text"] = static_cast<double>(std::filesystem::file_size(show.destination()));
}
BENCHMARK(BM_ExportR8Show)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

// Test-side writer of R8 show files, written from the layout tables of the
// show files and the packed levels, independently of the library under test:
// cue, patch, library and mix files, byte by byte.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ustconv::r8::fixture {

using Bytes = std::vector<std::uint8_t>;

struct ShowCounts {
  std::uint16_t channels = 0;
  std::uint16_t scrollers = 0;
  std::uint16_t small_spots = 0;
  std::uint8_t medium_spots = 0;
  std::uint16_t large_spots = 0;
  std::uint16_t extended_spots = 0;
  std::uint32_t spots() const { return std::uint32_t{small_spots} + medium_spots + large_spots + extended_spots; }
};

// Every field of a sheader.
struct HeaderValues {
  std::int16_t head_size = 128;
  std::uint16_t file_word = 0;
  std::uint8_t table_set_code = 8;
  std::uint16_t level_buffer_size = 0;
  ShowCounts counts;
  std::uint8_t frames = 0;
  std::uint16_t dimmers = 0;
  std::uint16_t inputs = 0;
  std::uint16_t spots = 0;  // offset 22
};
Bytes ShowHeaderBytes(const HeaderValues& values);

// Where each spot section, channel and scroller lies in the level buffer, from
// the fixed section ranges: 0-4 all spots, 5-10 medium and up, 11-20 large
// and up, 21-22 16-bit for all, 24-31 extended.
class FixtureLayout {
 public:
  explicit FixtureLayout(const ShowCounts& counts);

  bool Exists(int section) const { return entries_[section] > 0; }
  std::uint32_t entries(int section) const { return entries_[section]; }
  std::uint32_t first_spot(int section) const { return first_[section]; }
  std::uint32_t threshold(int section) const { return threshold_[section]; }
  std::uint32_t start(int section) const { return start_[section]; }
  // Spot numbers count from 1, as in the show text.
  bool SpotHas(int section, int spot) const;
  std::size_t ByteIndex(int section, int spot) const { return start_[section] + (spot - 1) - first_[section]; }
  std::size_t WordIndex(int section, int spot) const { return start_[section] + 2 * std::size_t(spot - 1); }
  std::size_t WordPartIndex(int section, int spot) const;
  std::size_t ChannelIndex(int channel) const { return spot_data_size_ + (channel - 1); }
  std::size_t ScrollerIndex(int scroller) const { return spot_data_size_ + counts_.channels + (scroller - 1); }
  std::size_t ChannelPartIndex(int channel) const { return part_table_size() - items() + (channel - 1); }
  std::size_t ScrollerPartIndex(int scroller) const { return part_table_size() - counts_.scrollers + (scroller - 1); }

  std::size_t level_buffer_size() const { return spot_data_size_ + items(); }
  std::size_t part_table_size() const { return level_buffer_size() - 2 * std::size_t{counts_.spots()}; }
  std::uint32_t items() const { return std::uint32_t{counts_.channels} + counts_.scrollers; }
  const ShowCounts& counts() const { return counts_; }

 private:
  ShowCounts counts_;
  std::array<std::uint32_t, 32> entries_{};
  std::array<std::uint32_t, 32> first_{};
  std::array<std::uint32_t, 32> threshold_{};
  std::array<std::uint32_t, 32> start_{};
  std::size_t spot_data_size_ = 0;
};

// One record's unpacked levels and the part of each item.
class LevelImage {
 public:
  explicit LevelImage(const FixtureLayout& layout);

  LevelImage& Channel(int channel, std::uint8_t level, std::uint8_t part = 0);
  LevelImage& Scroller(int scroller, std::uint8_t level, std::uint8_t part = 0);
  // An 8-bit section (0 is the presence byte) or a 16-bit one (21, 22).
  LevelImage& Spot(int section, int spot, std::uint16_t value, std::uint8_t part = 0);

  const Bytes& levels() const { return levels_; }
  const Bytes& parts() const { return parts_; }

 private:
  const FixtureLayout* layout_;
  Bytes levels_;
  Bytes parts_;
};

enum class PackForm {
  kSmallest,  // dense from the threshold on, sparse below: what the console writes
  kDense,     // every section dense, whatever it holds
};

struct RecordFields {
  std::uint8_t type = 0x00;
  std::uint16_t number = 0;  // BCD
  std::uint8_t cue_list = 1;
  std::uint16_t up_time = 0x0040;
  std::uint16_t down_time = 0;
  std::uint16_t up_delay = 0;
  std::uint16_t down_delay = 0;
  std::uint8_t loop_count = 0;
  std::uint16_t loop_cue = 0;
  std::uint16_t link_cue = 0;
  std::uint16_t flags = 0;
  std::uint16_t cue_delay = 0;
  std::string library_text;  // at record offset 20, library records
};

// A cue or library record: head, cue body, packed data, extension descriptors.
Bytes LevelRecordBytes(const FixtureLayout& layout, const LevelImage& image, const RecordFields& fields,
                       bool library_record, PackForm form);

struct FixtureCue {
  explicit FixtureCue(const FixtureLayout& layout) : levels(layout) {}
  RecordFields fields;
  LevelImage levels;
  PackForm form = PackForm::kSmallest;
  std::optional<std::string> text;
  // A part record; its table is the level image's parts.
  bool has_part_record = false;
  std::array<std::pair<std::uint16_t, std::uint16_t>, 9> part_times = [] {
    std::array<std::pair<std::uint16_t, std::uint16_t>, 9> times{};
    times.fill({0x0040, 0});
    return times;
  }();
  std::optional<std::uint16_t> part_data_len;  // default: the table's size
  // Palette numbers per spot (empty: no spot-data record of that kind).
  Bytes positions, gobos, colours;
  // Flags are set from the records above unless given.
  std::optional<std::uint16_t> flags;
};

struct FixtureLibraryEntry {
  explicit FixtureLibraryEntry(const FixtureLayout& layout) : levels(layout) {}
  RecordFields fields;  // type 0xF8, 0xF9 or 0xFA
  LevelImage levels;
  PackForm form = PackForm::kSmallest;
};

struct PatchValues {
  std::optional<std::uint16_t> flags;       // default: from the counts
  std::vector<std::uint16_t> dimmer_patch;  // one word per dimmer
  Bytes dimmer_levels;                      // one byte per dimmer
  std::optional<Bytes> xy;                  // default: N bytes of 0
  std::vector<std::uint16_t> scroller_channels;
};

// Mix-file values in show text terms: device definitions ($DEVICEDEF: a
// type and its section-to-parameter pairs) and the spot patch ($PATCHSPOT:
// device type, dimmer, line).
struct MixDevice {
  std::uint8_t type = 0;
  std::vector<std::pair<int, int>> parameters;  // section 1-31, parameter number
};
struct MixSpot {
  std::uint8_t device_type = 0;
  std::uint16_t dimmer = 0;
  std::uint8_t line = 1;
};
struct MixFileValues {
  std::uint8_t table_set_code = 13;
  std::vector<MixDevice> devices;  // at most 16, in record order
  std::vector<MixSpot> spots;
  // Leaves the mix sheader's spot count at this instead of spots.size().
  std::optional<std::uint16_t> spot_count;
};
// The mix file: sheader, device block (50-byte lead, 16 records of 255
// bytes, unused records of type 0xFF and parameters 0xFF when not given),
// spot-to-device table (record index of each spot's device type), the
// blocks to skip (16 for table-set code 21, else 1), spot patch table.
Bytes MixFileBytes(const MixFileValues& values);

struct FixtureShow {
  explicit FixtureShow(const ShowCounts& show_counts) : counts(show_counts), layout(show_counts) {}
  ShowCounts counts;
  FixtureLayout layout;
  std::uint16_t dimmers = 0;
  std::uint16_t inputs = 0;
  std::uint8_t frames = 0;
  std::optional<std::uint16_t> header_spots;       // sheader offset 22, default N
  std::optional<std::uint16_t> level_buffer_size;  // cue file sheader, default the layout's
  std::int16_t patch_head_size = 128;
  std::int16_t cue_head_size = 128;
  PatchValues patch;
  MixFileValues mix;
  std::vector<FixtureCue> cues;
  std::vector<FixtureLibraryEntry> library;
  Bytes cue_file_tail;  // raw bytes after the records

  FixtureCue& AddCue(std::uint16_t number);
  FixtureLibraryEntry& AddLibraryEntry(std::uint8_t type, std::uint16_t number, std::string text = {});
};

struct ShowFiles {
  Bytes cue, patch, library, mix;
};
ShowFiles BuildShowFiles(const FixtureShow& show);

// A play-text file: sheader (file word 41), u16 41, the text in 41 bytes.
Bytes PlayTextFileBytes(const FixtureShow& show, const std::string& play_text);

// Writes base + ".cue", ".pat", ".lib" and ".MIX".
void WriteShowFiles(const std::string& base, const ShowFiles& files);
void WriteBytes(const std::string& path, const Bytes& bytes);

}  // namespace ustconv::r8::fixture

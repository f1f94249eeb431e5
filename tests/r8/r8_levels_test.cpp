/*
 * Checks how show levels are laid out in one flat buffer, packed into a record and unpacked again.
 * Counts of channels, scrollers and spots go through ComputeR8Layout, and the resulting layout
 * sizes the level buffer and steers both PackR8Levels and UnpackR8Record, so packing and unpacking
 * must be given the same one. The first tests pin offsets, thresholds and packed bytes worked out
 * by hand. The random tests at the end compare the packer with a plain size count and a round
 * trip, and the unpacker with a slow reference reader, also on damaged records and short buffers.
 */
#include "r8/r8_levels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "binary/zero_bytes.h"

namespace ustconv::r8 {
namespace {

// The arguments are channels, scrollers, then small, medium, large and extended spots, which is
// also the order in which the spots are numbered. All six share one type, so the compiler does not
// notice two that are swapped.
R8Counts Counts(std::uint16_t c, std::uint16_t r, std::uint16_t s, std::uint16_t m, std::uint16_t l, std::uint16_t e) {
  R8Counts counts;
  counts.channels = c;
  counts.scrollers = r;
  counts.small_spots = s;
  counts.medium_spots = m;
  counts.large_spots = l;
  counts.extended_spots = e;
  return counts;
}

// Spots run small 0 to 9, medium 10 to 15, large 16 to 19, extended 20 and 21. A group of sections
// covers the spots from one class to the end, which gives 22, 12, 6 and 2 entries with first spots
// 0, 10, 16 and 20.
TEST(ComputeR8LayoutTest, WorkedExampleWithEveryClass) {
  const R8Layout layout = ComputeR8Layout(Counts(48, 4, 10, 6, 4, 2));
  EXPECT_EQ(layout.spot_count, 22u);
  for (int a = 0; a <= 4; ++a) {
    EXPECT_EQ(layout.entries[a], 22u);
    EXPECT_EQ(layout.threshold[a], 11u);
    EXPECT_EQ(layout.start[a], 22u * a);
    EXPECT_EQ(layout.first_spot[a], 0u);
  }
  // The five sections before take 5 x 22 = 110 bytes, so section 5 starts there. Six sections of
  // 12 bring section 11 to 182, and ten of 6 bring section 24 to 242.
  for (int a = 5; a <= 10; ++a) {
    EXPECT_EQ(layout.entries[a], 12u);
    EXPECT_EQ(layout.threshold[a], 6u);
    EXPECT_EQ(layout.start[a], 110u + 12u * (a - 5));
    EXPECT_EQ(layout.first_spot[a], 10u);
  }
  for (int a = 11; a <= 20; ++a) {
    EXPECT_EQ(layout.entries[a], 6u);
    EXPECT_EQ(layout.threshold[a], 3u);
    EXPECT_EQ(layout.start[a], 182u + 6u * (a - 11));
    EXPECT_EQ(layout.first_spot[a], 16u);
  }
  // The markers keep these entries from being 0. A loop over the byte sections stops at the first
  // section without entries and would otherwise miss 24 to 31.
  for (int a = 21; a <= 23; ++a) EXPECT_EQ(layout.entries[a], kMarkerEntries);
  for (int a = 24; a <= 31; ++a) {
    EXPECT_EQ(layout.entries[a], 2u);
    EXPECT_EQ(layout.threshold[a], 1u);
    EXPECT_EQ(layout.start[a], 242u + 2u * (a - 24));
    EXPECT_EQ(layout.first_spot[a], 20u);
  }
  EXPECT_EQ(layout.byte_sections_size, 258u);
  // The word sections follow the byte sections, with 22 words or 44 bytes each: 258, 302 and the
  // end at 346. The 48 channels and 4 scrollers add 52 bytes, making 398. The part table size is
  // 44 lower, the size of one word section.
  EXPECT_EQ(layout.start[21], 258u);
  EXPECT_EQ(layout.start[22], 302u);
  EXPECT_EQ(layout.spot_data_size, 346u);
  EXPECT_EQ(layout.level_buffer_size, 398u);
  EXPECT_EQ(layout.part_table_size, 354u);
  // A sparse word entry takes 3 bytes, value and 8-bit index, so 44 / 3 rounded down gives 14. The
  // levels likewise give 52 / 3 = 17, while a byte section has 2-byte entries and so gets 22 / 2 =
  // 11.
  EXPECT_EQ(layout.threshold[21], 14u);
  EXPECT_EQ(layout.threshold[22], 14u);
  EXPECT_EQ(layout.level_threshold, 17u);
  EXPECT_EQ(layout.extension_count, 8u);
  EXPECT_LE(layout.level_buffer_size, 0xFFFFu);
}

// Without large and extended spots the numbering of sections ends after 10, so entries 11 and 21
// are 0 and no markers are set. Sizes follow as 5 x 6 + 6 x 2 = 42, two word sections of 12 bytes
// up to 66, and 512 channels up to 578.
TEST(ComputeR8LayoutTest, SmallAndMediumSpotsOnly) {
  const R8Layout layout = ComputeR8Layout(Counts(512, 0, 4, 2, 0, 0));
  for (int a = 0; a <= 4; ++a) {
    EXPECT_EQ(layout.entries[a], 6u);
    EXPECT_EQ(layout.threshold[a], 3u);
    EXPECT_EQ(layout.start[a], 6u * a);
  }
  for (int a = 5; a <= 10; ++a) {
    EXPECT_EQ(layout.entries[a], 2u);
    EXPECT_EQ(layout.threshold[a], 1u);
    EXPECT_EQ(layout.start[a], 30u + 2u * (a - 5));
    EXPECT_EQ(layout.first_spot[a], 4u);
  }
  EXPECT_EQ(layout.entries[11], 0u);
  EXPECT_EQ(layout.entries[21], 0u);
  EXPECT_EQ(layout.byte_sections_size, 42u);
  EXPECT_EQ(layout.start[22], 54u);
  EXPECT_EQ(layout.spot_data_size, 66u);
  EXPECT_EQ(layout.level_buffer_size, 578u);
  EXPECT_EQ(layout.part_table_size, 566u);
  EXPECT_EQ(layout.extension_count, 0u);
}

TEST(ComputeR8LayoutTest, AbsentClassesHandTheirNumbersOn) {
  // Only large spots: they take sections 5 to 20 with first spot 0.
  const R8Layout large_only = ComputeR8Layout(Counts(10, 0, 0, 0, 3, 0));
  for (int a = 0; a <= 20; ++a) {
    EXPECT_EQ(large_only.entries[a], 3u) << a;
    EXPECT_EQ(large_only.first_spot[a], 0u) << a;
  }
  EXPECT_EQ(large_only.entries[21], 0u);
  // Only extended spots: sections 0 to 20 and 24 to 31, 21 to 23 markers.
  const R8Layout extended_only = ComputeR8Layout(Counts(10, 0, 0, 0, 0, 2));
  for (int a = 0; a < 32; ++a) {
    EXPECT_EQ(extended_only.entries[a], a >= 21 && a <= 23 ? kMarkerEntries : 2u) << a;
  }
  // Sections 0 to 20 and 24 to 31 are 29 sections of 2 bytes; the markers take no room.
  EXPECT_EQ(extended_only.byte_sections_size, 58u);
}

TEST(ComputeR8LayoutTest, ThresholdsAndSizes) {
  // From 256 spots on an index no longer fits one byte, and bit 15 of the threshold says that it
  // is 16 bits wide. A byte entry then takes 3 bytes, 300 / 3 = 100 = 0x64, and a word entry 4
  // bytes, 600 / 4 = 150 = 0x96.
  const R8Layout many = ComputeR8Layout(Counts(0, 0, 300, 0, 0, 0));
  EXPECT_EQ(many.threshold[0], 0x8064u);
  EXPECT_EQ(many.threshold[4], 0x8064u);
  EXPECT_EQ(many.threshold[21], 0x8096u);
  EXPECT_EQ(many.threshold[22], 0x8096u);

  const R8Layout no_spots = ComputeR8Layout(Counts(100, 8, 0, 0, 0, 0));
  EXPECT_EQ(no_spots.spot_data_size, 0u);
  EXPECT_EQ(no_spots.level_buffer_size, 108u);
  EXPECT_EQ(no_spots.part_table_size, 108u);
  EXPECT_EQ(no_spots.entries[0], 0u);

  // With one spot, 1 / 2 and 2 / 3 both round down to 0. A count of 0 already reaches that
  // threshold, so such a section is stored whole even when its value is 0.
  const R8Layout single = ComputeR8Layout(Counts(1, 0, 1, 0, 0, 0));
  EXPECT_EQ(single.threshold[0], 0u);
  EXPECT_EQ(single.threshold[21], 0u);

  // 2000 spots take 5 x 2000 bytes and two word sections of 4000, and with 60000 channels the
  // buffer comes to 78000. The size must therefore be held in more than 16 bits.
  const R8Layout huge = ComputeR8Layout(Counts(60000, 0, 2000, 0, 0, 0));
  EXPECT_GT(huge.level_buffer_size, 0xFFFFu);
  EXPECT_GT(huge.level_buffer_size, 0xFFFFu);
}

// A record image as it lies in the file, for the unpacking side.
std::vector<std::uint8_t> RecordBytes(const LevelRecord& record) {
  std::vector<std::uint8_t> bytes;
  ByteWriter writer(bytes);
  WriteLevelRecord(writer, record);
  return bytes;
}

// Packs, writes the record out as file bytes and unpacks those bytes, so a round trip also covers
// the written form. The target starts at zero, which means that whatever the record leaves out
// comes back as 0.
std::vector<std::uint8_t> PackAndUnpack(const R8Layout& layout, const std::vector<std::uint8_t>& levels,
                                        R8RecordKind kind, std::vector<std::uint8_t>* record_out = nullptr) {
  LevelRecord record;
  PackR8Levels(layout, levels, record, kind);
  std::vector<std::uint8_t> bytes = RecordBytes(record);
  std::vector<std::uint8_t> unpacked(layout.level_buffer_size, 0);
  UnpackR8Record(layout, bytes, unpacked);
  if (record_out != nullptr) *record_out = bytes;
  return unpacked;
}

TEST(PackR8LevelsTest, SmallRecordBytesByHand) {
  // C = 6, R = 0, S = 2: sections 0 to 4 of 2 entries (threshold 1), words
  // threshold 1, levels threshold 2.
  const R8Layout layout = ComputeR8Layout(Counts(6, 0, 2, 0, 0, 0));
  // Five byte sections of 2, two word sections of 4 and six channels.
  ASSERT_EQ(layout.level_buffer_size, 10u + 8u + 6u);
  std::vector<std::uint8_t> levels(layout.level_buffer_size, 0);
  levels[0] = 0x80;                    // presence byte of spot 0
  levels[layout.start[1] + 1] = 0x40;  // section 1 of spot 1
  StoreLevelWord(levels, layout.WordLevelIndex(21, 1), 0x7F80);
  levels[layout.ChannelLevelIndex(4)] = 0xFF;  // channel 5
  LevelRecord record;
  PackR8Levels(layout, levels, record, R8RecordKind::kCue);
  // Section 0 dense (1 >= 1): 80 00; section 1 dense: 00 40; sections 2 to 4
  // and 22 empty; section 21 dense: 00 00 80 7F; one level of six below
  // threshold 2, sparse: FF 04 00.
  const std::vector<std::uint8_t> expected_packed = {0x80, 0x00, 0x00, 0x40, 0x00, 0x00, 0x80, 0x7F, 0xFF, 0x04, 0x00};
  EXPECT_EQ(record.packed_data, expected_packed);
  // Offsets count from the start of the packed data: 2 + 2 bytes for sections 0 and 1, 4 for
  // section 21, then 3 for the levels. A dense section has its number of entries as count, a
  // sparse one the number of set values, which is how the unpacker tells the two forms apart.
  EXPECT_EQ(record.fixed.data_size, 11);
  EXPECT_EQ(record.head.body_length, 135 + 11);
  EXPECT_EQ(record.fixed.extension_offset, 0);
  EXPECT_FALSE(record.has_extension);
  EXPECT_EQ(record.fixed.descriptors[0].count, 2);
  EXPECT_EQ(record.fixed.descriptors[0].offset, 0);
  EXPECT_EQ(record.fixed.descriptors[1].count, 2);
  EXPECT_EQ(record.fixed.descriptors[1].offset, 2);
  EXPECT_EQ(record.fixed.descriptors[2].count, 0);
  EXPECT_EQ(record.fixed.descriptors[21].count, 2);
  EXPECT_EQ(record.fixed.descriptors[21].offset, 4);
  EXPECT_EQ(record.fixed.descriptors[22].count, 0);
  EXPECT_EQ(record.fixed.descriptors[23].count, 1);
  EXPECT_EQ(record.fixed.descriptors[23].offset, 8);
  const std::vector<std::uint8_t> bytes = RecordBytes(record);
  EXPECT_EQ(bytes.size(), 16u + record.head.body_length);
  // Descriptors take 4 bytes each, and slot 23, which holds the levels, is the last one before the
  // packed data at 151.
  EXPECT_EQ(FindSectionDescriptor(std::span<const std::uint8_t>(bytes), 23), 147u);
}

TEST(PackR8LevelsTest, LevelThresholdAndChannelLevelOne) {
  const R8Layout layout = ComputeR8Layout(Counts(20, 10, 0, 0, 0, 0));  // threshold 10
  std::vector<std::uint8_t> levels(layout.level_buffer_size, 0);
  // Nine set levels stay below 30 / 3 = 10 and are stored as nine entries of 3 bytes. The tenth
  // reaches the threshold and all 30 levels are stored whole, which happens to take the same 30
  // bytes as ten entries would.
  for (int i = 0; i < 9; ++i) levels[layout.ChannelLevelIndex(i)] = 200;
  LevelRecord record;
  PackR8Levels(layout, levels, record, R8RecordKind::kCue);
  EXPECT_EQ(record.packed_data.size(), 27u);
  levels[layout.ChannelLevelIndex(9)] = 200;
  // The record is used again without being cleared, so the expected size also shows that packing
  // replaces the earlier data instead of adding to it.
  PackR8Levels(layout, levels, record, R8RecordKind::kCue);
  EXPECT_EQ(record.packed_data.size(), 30u);
  EXPECT_EQ(record.fixed.descriptors[23].count, 30);

  // Channel 5 at level 1 is not stored, scroller 1 at level 1 is.
  std::vector<std::uint8_t> ones(layout.level_buffer_size, 0);
  ones[layout.ChannelLevelIndex(4)] = 1;
  ones[layout.ScrollerLevelIndex(0)] = 1;
  PackR8Levels(layout, ones, record, R8RecordKind::kCue);
  // Scrollers lie behind the channels in one row of items, so the first scroller has index 20
  // here. The index is 16 bits wide, low byte first, even though 30 items would fit a byte.
  EXPECT_EQ(record.packed_data, (std::vector<std::uint8_t>{0x01, 20, 0}));
}

TEST(PackR8LevelsTest, ScrollersWithoutChannelsAreNotStored) {
  const R8Layout layout = ComputeR8Layout(Counts(0, 4, 0, 0, 0, 0));
  // The buffer is filled with 9 so that an empty record can only come from the missing channels
  // and not from empty levels.
  std::vector<std::uint8_t> levels(layout.level_buffer_size, 9);
  LevelRecord record;
  PackR8Levels(layout, levels, record, R8RecordKind::kCue);
  EXPECT_TRUE(record.packed_data.empty());
  EXPECT_EQ(record.fixed.descriptors[23].count, 0);
  EXPECT_EQ(record.fixed.descriptors[23].offset, 0);
}

TEST(PackR8LevelsTest, LibraryRecordsLeaveOutPresenceBytes) {
  const R8Layout layout = ComputeR8Layout(Counts(3, 0, 4, 0, 0, 0));
  std::vector<std::uint8_t> levels(layout.level_buffer_size, 0);
  // Section 0 starts at 0, so these are the presence bytes of the four spots. Four set values
  // reach the threshold of 2 and take 4 bytes in the cue record, exactly the difference in size
  // tested below.
  for (int s = 0; s < 4; ++s) levels[s] = 0x80;
  levels[layout.start[2] + 3] = 77;
  LevelRecord cue;
  PackR8Levels(layout, levels, cue, R8RecordKind::kCue);
  LevelRecord library;
  PackR8Levels(layout, levels, library, R8RecordKind::kLibrary);
  EXPECT_EQ(cue.fixed.descriptors[0].count, 4);
  EXPECT_EQ(library.fixed.descriptors[0].count, 0);
  EXPECT_EQ(library.fixed.descriptors[0].offset, 0);
  EXPECT_EQ(cue.packed_data.size(), library.packed_data.size() + 4);
  EXPECT_EQ(library.fixed.descriptors[2].offset, 0);  // the first stored section starts the data
}

TEST(PackR8LevelsTest, ExtendedSpotsAppendExtensionDescriptors) {
  const R8Layout layout = ComputeR8Layout(Counts(8, 0, 1, 0, 0, 2));
  std::vector<std::uint8_t> levels(layout.level_buffer_size, 0);
  // Spot 2 is the second of the two extended spots and so lands at entry 1 of section 27. One set
  // value reaches the threshold of 1, both entries are stored, and the packed data is 2 bytes
  // long.
  levels[layout.ByteSectionIndex(27, 2)] = 99;
  std::vector<std::uint8_t> bytes;
  const auto unpacked = PackAndUnpack(layout, levels, R8RecordKind::kCue, &bytes);
  EXPECT_EQ(unpacked, levels);
  const std::uint16_t packed_size = ByteReader(bytes).U16LittleEndianAt(kDataSizeOffset);
  // The extension descriptors follow the packed data directly. There are eight of 4 bytes for
  // sections 24 to 31, hence the 32 bytes in the lengths and (27 - 24) x 4 = 12 for the slot of
  // section 27.
  EXPECT_EQ(ByteReader(bytes).U16LittleEndianAt(kExtensionOffsetOffset), packed_size);
  EXPECT_EQ(ByteReader(bytes).U16LittleEndianAt(4), 135 + packed_size + 32);
  EXPECT_EQ(bytes.size(), 151u + packed_size + 32u);
  const std::size_t slot27 = FindSectionDescriptor(std::span<const std::uint8_t>(bytes), 27);
  EXPECT_EQ(slot27, 151u + packed_size + 12u);
  EXPECT_EQ(ByteReader(bytes).U16LittleEndianAt(slot27), 2);  // dense: both extended spots
}

TEST(PackR8LevelsTest, WideIndexesForManySpots) {
  const R8Layout layout = ComputeR8Layout(Counts(4, 0, 300, 0, 0, 0));
  std::vector<std::uint8_t> levels(layout.level_buffer_size, 0);
  // Index 299 is 0x012B and index 280 is 0x0118, both beyond a byte and written low byte first.
  levels[layout.start[3] + 299] = 5;
  StoreLevelWord(levels, layout.WordLevelIndex(22, 280), 0x1234);
  LevelRecord record;
  PackR8Levels(layout, levels, record, R8RecordKind::kCue);
  // Section 3: value, u16 index; section 22: u16 value, u16 index.
  EXPECT_EQ(record.packed_data, (std::vector<std::uint8_t>{5, 0x2B, 0x01, 0x34, 0x12, 0x18, 0x01}));
  EXPECT_EQ(PackAndUnpack(layout, levels, R8RecordKind::kCue), levels);
}

TEST(PackR8LevelsTest, SectionsBeyondTheNarrowIndexGoDense) {
  // 300 large spots: sections 5 to 20 have 300 entries and an 8-bit index.
  const R8Layout layout = ComputeR8Layout(Counts(4, 0, 0, 0, 300, 0));
  ASSERT_EQ(layout.threshold[7], 150u);
  std::vector<std::uint8_t> levels(layout.level_buffer_size, 0);
  // Entry 290 cannot be named by an 8-bit index, so the section is stored whole although one set
  // value is far below 150. The count of 300 then lies above the threshold, and the unpacker reads
  // it as whole without a further flag.
  levels[layout.start[7] + 290] = 42;
  LevelRecord record;
  PackR8Levels(layout, levels, record, R8RecordKind::kCue);
  EXPECT_EQ(record.fixed.descriptors[7].count, 300);
  EXPECT_EQ(PackAndUnpack(layout, levels, R8RecordKind::kCue), levels);
}

// Expected result of pack then unpack: channel levels of 1 are lost, and so
// are the presence bytes of library records.
std::vector<std::uint8_t> ExpectedAfterRoundTrip(const R8Layout& layout, std::vector<std::uint8_t> levels,
                                                 R8RecordKind kind) {
  for (std::uint32_t c = 0; c < layout.counts.channels; ++c) {
    if (levels[layout.ChannelLevelIndex(c)] == 1) levels[layout.ChannelLevelIndex(c)] = 0;
  }
  // Without channels the record holds no levels at all, so the scrollers come back as 0 as well.
  if (layout.counts.channels == 0) {
    for (std::uint32_t r = 0; r < layout.counts.scrollers; ++r) levels[layout.ScrollerLevelIndex(r)] = 0;
  }
  if (kind == R8RecordKind::kLibrary && layout.spot_count > 0) {
    for (std::uint32_t s = 0; s < layout.entries[0]; ++s) levels[layout.start[0] + s] = 0;
  }
  return levels;
}

// The packed size the storage rules give for `levels`, counted the plain
// way, section by section: a section is stored whole from its threshold
// (bits 0 to 14) on, or when an 8-bit index cannot reach one of its set
// entries; else as entries of value and index (16-bit with bit 15).
std::size_t ExpectedPackedSize(const R8Layout& layout, const std::vector<std::uint8_t>& levels, R8RecordKind kind) {
  std::size_t size = 0;
  // Adds one section. For 22 byte entries with threshold 11, 10 set values add 10 x 2 = 20 bytes
  // and 11 add the whole 22. A threshold of 0 is reached by an empty section too, which then adds
  // its whole size.
  auto add = [&size](std::size_t set, std::uint32_t threshold, bool reachable, std::size_t whole, std::size_t entry) {
    size += set >= (threshold & 0x7FFF) || !reachable ? whole : entry * set;
  };
  const bool wide_index = layout.spot_count >= 256;
  for (int a = 0; layout.spot_count > 0 && a < kSectionCount && layout.entries[a] != 0; ++a) {
    if (!layout.HasByteSection(a) || (a == 0 && kind == R8RecordKind::kLibrary)) continue;
    const bool wide = (layout.threshold[a] & kWideIndex) != 0;
    std::size_t set = 0;
    std::size_t highest = 0;
    for (std::size_t i = 0; i < layout.entries[a]; ++i) {
      if (levels[layout.start[a] + i] == 0) continue;
      ++set;
      highest = i;
    }
    // In an empty section the highest index stays 0 and counts as reachable, so nothing is added
    // unless the threshold is 0.
    add(set, layout.threshold[a], wide || highest <= 0xFF, layout.entries[a], wide ? 3 : 2);
  }
  for (int a : {kFirstWordSection, kSecondWordSection}) {
    if (layout.spot_count == 0) break;
    std::size_t set = 0;
    for (std::uint32_t spot = 0; spot < layout.spot_count; ++spot) {
      set += LoadLevelWord(levels, layout.WordLevelIndex(a, spot)) != 0 ? 1 : 0;
    }
    add(set, layout.threshold[a], true, 2 * std::size_t{layout.spot_count}, wide_index ? 4 : 3);
  }
  if (layout.counts.channels > 0) {
    const std::size_t items = std::size_t{layout.counts.channels} + layout.counts.scrollers;
    std::size_t set = 0;
    for (std::size_t i = 0; i < items; ++i) {
      // A channel must be above 1 to count and a scroller above 0, matching what the packer leaves
      // out.
      set += levels[layout.ChannelLevelIndex(0) + i] > (i < layout.counts.channels ? 1 : 0) ? 1 : 0;
    }
    add(set, layout.level_threshold, true, items, 3);
  }
  return size;
}

TEST(PackR8LevelsTest, UnpackInvertsPackOverRandomLayoutsAndBuffers) {
  // The fixed seed gives the same sequence of numbers in each run, so a failing round can be
  // repeated.
  std::mt19937 random(20261218);
  auto below = [&](unsigned limit) { return static_cast<std::uint16_t>(random() % limit); };
  for (int round = 0; round < 400; ++round) {
    // Every tenth round draws enough spots to pass 255 at times, which brings in 16-bit indexes
    // and sections too long for an 8-bit one.
    const bool many = round % 10 == 0;
    const R8Counts counts =
        Counts(below(80), below(12), many ? below(400) : below(20), below(8), many ? below(300) : below(8), below(4));
    const R8Layout layout = ComputeR8Layout(counts);
    ASSERT_LE(layout.level_buffer_size, 0xFFFFu);
    // Densities from empty to full, so that both forms of every section occur.
    const unsigned density = random() % 101;
    std::vector<std::uint8_t> levels(layout.level_buffer_size, 0);
    for (auto& byte : levels) {
      // About a third of the filled bytes are exactly 1, because that value is dropped for
      // channels but kept everywhere else.
      if (random() % 100 < density) byte = static_cast<std::uint8_t>(random() % 3 == 0 ? 1 : random());
    }
    for (auto kind : {R8RecordKind::kCue, R8RecordKind::kLibrary}) {
      std::vector<std::uint8_t> bytes;
      const auto unpacked = PackAndUnpack(layout, levels, kind, &bytes);
      ASSERT_EQ(unpacked, ExpectedAfterRoundTrip(layout, levels, kind)) << "round " << round;
      const std::size_t packed_size = ExpectedPackedSize(layout, levels, kind);
      EXPECT_EQ(ByteReader(bytes).U16LittleEndianAt(kDataSizeOffset), packed_size) << "round " << round;
      EXPECT_EQ(bytes.size(), 16u + ByteReader(bytes).U16LittleEndianAt(4));
      // Sparse entries are used only while they are no longer than the whole section, so packing
      // cannot exceed the buffer it came from.
      EXPECT_LE(packed_size, layout.level_buffer_size);

      // Marks on every level item that is set, and on some that are not,
      // give the same record byte for byte.
      const std::size_t items = std::size_t{counts.channels} + counts.scrollers;
      // One bit per item in words of 64, and one word more. Even 64 items thus get two words, and
      // the last bit, 127, lies past the items and must be ignored by the packer.
      std::vector<std::uint64_t> marks((items + 63) / 64 + 1, 0);
      for (std::size_t i = 0; i < items; ++i) {
        if (levels[layout.ChannelLevelIndex(0) + i] != 0 || random() % 4 == 0) MarkIndex(marks, i);
      }
      MarkIndex(marks, marks.size() * 64 - 1);  // past the items
      LevelRecord marked;
      PackR8Levels(layout, levels, marked, kind, marks);
      EXPECT_EQ(RecordBytes(marked), bytes) << "round " << round;

      // Likewise marks on every spot with a value in any of its sections.
      std::vector<std::uint64_t> spot_marks((layout.spot_count + 63) / 64 + 1, 0);
      for (std::uint32_t spot = 0; spot < layout.spot_count; ++spot) {
        bool any = random() % 5 == 0;
        for (int a = 0; a < kSectionCount && layout.entries[a] != 0; ++a) {
          // The check comes before the index because a spot has no place in the sections of a
          // later class: a small spot lies before the first spot of section 5.
          if (layout.SpotHasByteSection(a, spot)) any |= levels[layout.ByteSectionIndex(a, spot)] != 0;
        }
        for (int a : {kFirstWordSection, kSecondWordSection}) any |= LoadLevelWord(levels, layout.WordLevelIndex(a, spot)) != 0;
        if (any) MarkIndex(spot_marks, spot);
      }
      MarkIndex(spot_marks, spot_marks.size() * 64 - 1);  // past the spots
      LevelRecord spots_marked;
      PackR8Levels(layout, levels, spots_marked, kind, marks, spot_marks);
      EXPECT_EQ(RecordBytes(spots_marked), bytes) << "round " << round;
    }
  }
}

TEST(UnpackR8RecordTest, BrokenRecordsStayInsideTheirSections) {
  // Only the counts are filled in below and the descriptor offsets stay 0. Section 2 is still
  // expected to be read behind the two bytes of section 1, so the data is taken in sequence and
  // not by offset.
  const R8Layout layout = ComputeR8Layout(Counts(5, 1, 6, 0, 0, 0));  // 6 entries, threshold 3
  std::vector<std::uint8_t> record(kPackedDataOffset, 0);
  auto set_descriptor = [&](int slot, std::uint16_t count) {
    record[kDescriptorsOffset + 4 * slot] = static_cast<std::uint8_t>(count);
    record[kDescriptorsOffset + 4 * slot + 1] = static_cast<std::uint8_t>(count >> 8);
  };
  // Section 1 sparse with an index beyond its 6 entries, then a dense
  // section 2 claiming 40 bytes, of which only 10 exist.
  set_descriptor(1, 1);
  set_descriptor(2, 40);
  record.insert(record.end(), {0x33, 0x07});
  for (std::uint8_t b = 1; b <= 10; ++b) record.push_back(b);
  std::vector<std::uint8_t> levels(layout.level_buffer_size, 0);
  UnpackR8Record(layout, record, levels);
  std::vector<std::uint8_t> expected(layout.level_buffer_size, 0);
  // Index 7 of section 1 is dropped, and of the ten bytes for section 2 the first six land in its
  // entries. The other four must not run on into section 3.
  for (std::uint8_t i = 0; i < 6; ++i) expected[layout.start[2] + i] = static_cast<std::uint8_t>(i + 1);
  EXPECT_EQ(levels, expected);

  // A record cut short in its head, and a huge extension offset.
  std::vector<std::uint8_t> tiny = {0x00, 0x01};
  UnpackR8Record(layout, tiny, levels);
  const R8Layout extended = ComputeR8Layout(Counts(5, 1, 0, 0, 0, 3));
  // With every byte 0xFF the counts read as -1 and the extension offset as 65535. The extended
  // spots make the layout use sections 24 to 31, whose descriptors lie in the extension. The test
  // asks only that the call returns.
  std::vector<std::uint8_t> odd(kPackedDataOffset, 0xFF);
  std::vector<std::uint8_t> extended_levels(extended.level_buffer_size, 0);
  UnpackR8Record(extended, odd, extended_levels);
  SUCCEED();
}

// The unpacking as the layout reads, one value at a time through the
// bounded reader: the reference the unpacking must match on any record,
// broken ones included.
void UnpackOneReadAtATime(const R8Layout& layout, std::span<const std::uint8_t> record,
                          std::span<std::uint8_t> levels) {
  // The start is limited to the record's size because a span may not begin past its end; a record
  // cut inside its head leaves an empty reader.
  ByteReader src(record.subspan(std::min(record.size(), kPackedDataOffset)));
  auto stored_count = [&](int slot) {
    // Counts are signed, so 0xFFFF is -1 and stores nothing instead of 65535 values.
    return static_cast<std::int16_t>(ByteReader(record).U16LittleEndianAt(FindSectionDescriptor(record, slot)));
  };
  auto set = [&](std::size_t index, std::uint8_t value) {
    if (index < levels.size()) levels[index] = value;
  };
  // A word is stored whole or not at all.
  auto set_word = [&](int a, std::uint32_t spot, std::uint16_t value) {
    const std::size_t at = layout.WordLevelIndex(a, spot);
    // The first test must come first: with an index past the end, the unsigned subtraction would
    // wrap to a huge number and let the write through.
    if (at >= levels.size() || levels.size() - at < 2) return;
    levels[at] = static_cast<std::uint8_t>(value);
    levels[at + 1] = static_cast<std::uint8_t>(value >> 8);
  };
  const std::uint32_t spots = layout.spot_count;
  if (spots > 0) {
    for (int a = 0; a < kSectionCount && layout.entries[a] != 0; ++a) {
      if (layout.entries[a] == kMarkerEntries) continue;
      const int n = stored_count(a);
      const bool dense = n >= static_cast<int>(layout.threshold[a] & 0x7FFF);
      // Both forms read as many values as the count says, even past the section. A count of 40 for
      // 6 entries uses up 40 bytes, and the next section begins after them.
      for (int i = 0; i < n; ++i) {
        const std::uint8_t value = src.ReadU8();
        const std::uint32_t index = dense                                ? static_cast<std::uint32_t>(i)
                                    : (layout.threshold[a] & kWideIndex) ? src.ReadU16LittleEndian()
                                                                         : src.ReadU8();
        // Checked after value and index are both read, so an entry cut in half stores nothing. The
        // end of the data also ends the whole unpacking, and sections read before it stay as they
        // are.
        if (!src.ok()) return;
        // A zero in a dense section leaves the buffer's old value in place, while a zero in a
        // sparse entry is written. The difference shows only over a buffer that is not empty.
        if (index < layout.entries[a] && (value != 0 || !dense)) set(layout.start[a] + index, value);
      }
    }
    for (int a : {kFirstWordSection, kSecondWordSection}) {
      const int n = stored_count(a);
      // With one spot the threshold is 0, and a count of 0 would pass as dense and read a word
      // that was not stored.
      if (n <= 0) continue;
      const bool dense = n >= static_cast<int>(layout.threshold[a] & 0x7FFF);
      // Unlike the byte sections, a dense word section is read for all spots whatever its count:
      // with 6 spots and threshold 4, a count of 5 still reads 6 words.
      const int reads = dense ? static_cast<int>(spots) : n;
      for (int i = 0; i < reads; ++i) {
        const std::uint16_t value = src.ReadU16LittleEndian();
        const std::uint32_t index = dense                                ? static_cast<std::uint32_t>(i)
                                    : (layout.threshold[a] & kWideIndex) ? src.ReadU16LittleEndian()
                                                                         : src.ReadU8();
        if (!src.ok()) return;
        if (index < spots && (value != 0 || !dense)) set_word(a, index, value);
      }
    }
  }
  if (layout.counts.channels == 0) return;
  const int n = stored_count(kLevelSlot);
  // One or two items give a threshold of 0, so an empty count has to leave here before it is taken
  // for dense.
  if (n <= 0) return;
  const std::uint32_t items = std::uint32_t{layout.counts.channels} + layout.counts.scrollers;
  const bool dense = n >= static_cast<int>(layout.level_threshold);
  const int reads = dense ? static_cast<int>(items) : n;
  for (int i = 0; i < reads; ++i) {
    const std::uint8_t value = src.ReadU8();
    const std::uint32_t index = dense ? static_cast<std::uint32_t>(i) : src.ReadU16LittleEndian();
    if (!src.ok()) return;
    if (index < items && (value != 0 || !dense)) set(layout.ChannelLevelIndex(index), value);
  }
}

// Records packed from random levels, then broken every way a file can break
// them: cut at every length, stored counts replaced (negative, past the
// data, past the section), data bytes and the extension offset scrambled;
// unpacked over buffers that are not empty and that are too short. The
// slots it reports stored are those whose descriptor counts above 0.
TEST(UnpackR8RecordTest, ReadsEveryRecordAsOneReadAtATime) {
  std::mt19937 random(20261219);
  auto below = [&](unsigned limit) { return static_cast<std::uint16_t>(random() % limit); };
  for (int round = 0; round < 300; ++round) {
    const bool many = round % 10 == 0;
    const R8Layout layout = ComputeR8Layout(
        Counts(below(60), below(10), many ? below(400) : below(20), below(8), many ? below(300) : below(8), below(4)));
    std::vector<std::uint8_t> levels(layout.level_buffer_size, 0);
    const unsigned density = random() % 101;
    for (auto& byte : levels) {
      if (random() % 100 < density) byte = static_cast<std::uint8_t>(random());
    }
    LevelRecord packed;
    PackR8Levels(layout, levels, packed, round % 2 == 0 ? R8RecordKind::kCue : R8RecordKind::kLibrary);
    const std::vector<std::uint8_t> whole = RecordBytes(packed);
    // The remainder by 3 picks the damage: none, counts or bytes. The remainder by 4 picks a short
    // buffer. Variants 0 to 11 go through each pairing once, and 12 to 23 repeat them on a record
    // that is also cut.
    for (int variant = 0; variant < 24; ++variant) {
      std::vector<std::uint8_t> record = whole;
      if (variant % 3 == 1) {
        // A stored count of any value in a few slots.
        for (int k = 0; k < 3; ++k) {
          const std::size_t at = FindSectionDescriptor(record, below(kSectionCount));
          // After the extension offset or the record is damaged, a descriptor may lie past the
          // end, so its place is checked before writing.
          if (at + 2 <= record.size()) {
            record[at] = static_cast<std::uint8_t>(random());
            // The high byte is mostly 0 or 1, which keeps counts below 512 and near real section
            // sizes. One time in four it is arbitrary and can make the count negative.
            record[at + 1] = static_cast<std::uint8_t>(random() % 4 == 0 ? random() : random() % 2);
          }
        }
      } else if (variant % 3 == 2) {
        for (int k = 0; k < 8 && record.size() > kExtensionOffsetOffset; ++k) {
          record[kExtensionOffsetOffset + below(static_cast<unsigned>(record.size() - kExtensionOffsetOffset))] =
              static_cast<std::uint8_t>(random());
        }
      }
      // The extra 1 lets the new length be anything from 0 up to the full size.
      if (variant >= 12) record.resize(below(static_cast<unsigned>(record.size() + 1)));
      const std::size_t size = variant % 4 == 3 ? below(layout.level_buffer_size + 1) : layout.level_buffer_size;
      std::vector<std::uint8_t> expected(size);
      // Old values in about half the bytes reveal any write that should not happen and any dense
      // zero that wrongly clears a value.
      for (auto& byte : expected) byte = random() % 2 == 0 ? 0 : static_cast<std::uint8_t>(random());
      std::vector<std::uint8_t> unpacked = expected;
      UnpackOneReadAtATime(layout, record, expected);
      std::uint32_t stored = 0;
      for (int slot = 0; slot < kSectionCount; ++slot) {
        const auto count = static_cast<std::int16_t>(ByteReader(record).U16LittleEndianAt(FindSectionDescriptor(record, slot)));
        // One bit per slot, taken from the descriptors alone: counts above 0 in slots 1 and 2 give
        // 6. A slot is reported even when its data is cut off or the layout does not use it.
        if (count > 0) stored |= std::uint32_t{1} << slot;
      }
      ASSERT_EQ(UnpackR8Record(layout, record, unpacked), stored) << "round " << round << " variant " << variant;
      ASSERT_EQ(unpacked, expected) << "round " << round << " variant " << variant;
    }
  }
}

}  // namespace
}  // namespace ustconv::r8

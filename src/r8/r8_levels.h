// The packed levels of R8 cue and library records.
//
// Six counts of a show (channels C, scrollers R, small S, medium M, large L
// and extended E spots) fix its layout: which spot sections exist, where each
// lies in the unpacked level buffer, and from how many set entries a section
// is stored dense rather than sparse. Both directions compute the same layout;
// the import packs a level buffer into a record, the export unpacks it.
//
// Level buffer (layout.level_buffer_size bytes), in this order:
//   8-bit sections 0..20 and 24..31, entries[a] bytes each at start[a];
//   section 21 and section 22, N little-endian u16 each;
//   C channel levels, then R scroller levels.
// Part table (layout.part_table_size bytes): the same order, one part number
// per item, but one byte (not two) per spot for sections 21 and 22.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "r8/r8_files.h"

namespace ustconv::r8 {

// entries[a] of the 16-bit sections and of slot 23 when extended spots exist:
// a marker that the walks over 8-bit sections skip.
inline constexpr std::uint32_t kMarkerEntries = 0xFFFF;
// Bit 15 of a threshold: the sparse form uses a 16-bit index.
inline constexpr std::uint32_t kWideIndex = 0x8000;
inline constexpr int kFirstWordSection = 21;
inline constexpr int kSecondWordSection = 22;
inline constexpr int kLevelSlot = 23;
inline constexpr int kFirstExtendedSection = 24;

struct R8Counts {
  std::uint16_t channels = 0;
  std::uint16_t scrollers = 0;
  std::uint16_t small_spots = 0;
  std::uint16_t medium_spots = 0;
  std::uint16_t large_spots = 0;
  std::uint16_t extended_spots = 0;
};

// The layout counts of a show file's sheader (offsets 13, 15, 26, 9, 24, 29).
R8Counts CountsOf(const R8FileHeader& header);

struct R8Layout {
  R8Counts counts;
  std::uint32_t spot_count = 0;  // N = S + M + L + E

  // Per section number 0 to 31; entries[a] == 0 ends the 8-bit sections.
  std::array<std::uint32_t, kSectionCount> entries{};
  std::array<std::uint32_t, kSectionCount> threshold{};
  std::array<std::uint32_t, kSectionCount> start{};
  std::array<std::uint32_t, kSectionCount> first_spot{};

  std::uint32_t byte_sections_size = 0;
  std::uint32_t spot_data_size = 0;
  // Computed without wrapping: a layout whose level buffer exceeds 65535
  // bytes cannot be stored in the show files, which hold it in 16 bits.
  std::uint32_t level_buffer_size = 0;
  std::uint32_t part_table_size = 0;
  std::uint32_t level_threshold = 0;
  std::uint32_t extension_count = 0;

  // The sheader and the records hold these sizes in 16 bits.
  bool FitsShowFiles() const { return level_buffer_size <= 0xFFFF; }

  // True when 8-bit section a exists (markers excluded).
  bool HasByteSection(int a) const { return entries[a] != 0 && entries[a] != kMarkerEntries; }
  // True when spot s (0-based) has 8-bit section a.
  bool SpotHasByteSection(int a, std::uint32_t spot) const {
    return HasByteSection(a) && spot >= first_spot[a] && spot - first_spot[a] < entries[a];
  }
  // Index of 8-bit section a of spot s, in the level buffer and the part table alike.
  std::size_t ByteSectionIndex(int a, std::uint32_t spot) const { return start[a] + spot - first_spot[a]; }
  // Level-buffer offset of the u16 of 16-bit section 21 or 22 of spot s.
  std::size_t WordLevelIndex(int a, std::uint32_t spot) const { return start[a] + 2 * std::size_t{spot}; }
  // Part-table index of 16-bit section 21 or 22 of spot s.
  std::size_t WordPartIndex(int a, std::uint32_t spot) const {
    return start[kFirstWordSection] + (a == kSecondWordSection ? spot_count : 0) + spot;
  }
  std::size_t ChannelLevelIndex(std::uint32_t channel) const { return spot_data_size + channel; }
  std::size_t ScrollerLevelIndex(std::uint32_t scroller) const { return spot_data_size + counts.channels + scroller; }
  std::size_t ChannelPartIndex(std::uint32_t channel) const {
    return part_table_size - counts.channels - counts.scrollers + channel;
  }
  std::size_t ScrollerPartIndex(std::uint32_t scroller) const { return part_table_size - counts.scrollers + scroller; }
};

R8Layout ComputeR8Layout(const R8Counts& counts);

// Little-endian u16 of a level buffer; 0 (or nothing stored) out of bounds.
std::uint16_t LoadLevelWord(std::span<const std::uint8_t> levels, std::size_t offset);
void StoreLevelWord(std::span<std::uint8_t> levels, std::size_t offset, std::uint16_t value);

// Section 0 (the presence bytes) is stored in cue records, not in library records.
enum class R8RecordKind { kCue, kLibrary };

// Fills the record's length, data size, extension offset, descriptors,
// packed data and extension descriptors from the level buffer. Channel
// levels of 1 are stored as 0; section 0 of a library record is not stored.
// A sparse section whose 8-bit index cannot reach one of its set entries
// (more than 256 medium, large and extended spots) is stored dense, which
// every reader reads back alike.
// `marked_items`, when not empty, marks (as MarkIndex in binary/zero_bytes.h)
// every level item, channels then scrollers, whose level is not 0; others
// may be marked too. The levels are then counted and listed over the marks
// alone, as a cue sets few of a rig's channels. `marked_spots` likewise
// marks every spot (0-based) with a value not 0 in any of its sections, and
// the spot sections are then walked over the marked spots alone.
void PackR8Levels(const R8Layout& layout, std::span<const std::uint8_t> levels, LevelRecord& record, R8RecordKind kind,
                  std::span<const std::uint64_t> marked_items = {}, std::span<const std::uint64_t> marked_spots = {});

// The descriptor of `slot` (0 to 31) in a record in memory.
SectionDescriptor& FindSectionDescriptor(LevelRecord& record, int slot);
// Its record offset in a raw record (head included): 55 + 4 slot below 24,
// else 151 + the extension offset (u16 at record offset 53) + 4 (slot - 24).
std::size_t FindSectionDescriptor(std::span<const std::uint8_t> record, int slot);

// Unpacks a raw record (head, cue body, packed data: the bytes read of it)
// into `levels`, which the caller has cleared. Bytes beyond `record` read as
// absent; sparse entries whose index lies outside their section and dense
// bytes beyond it are ignored, so no input writes outside its section.
// Returns the slots, bit s for slot s, whose stored count (signed) is above
// 0: no other slot sets anything.
std::uint32_t UnpackR8Record(const R8Layout& layout, std::span<const std::uint8_t> record,
                             std::span<std::uint8_t> levels);

}  // namespace ustconv::r8

#include "r8/r8_levels.h"

#include <algorithm>
#include <array>
#include <vector>

#include "binary/zero_bytes.h"

namespace ustconv::r8 {

namespace {

constexpr std::uint32_t kThresholdMask = 0x7FFF;
constexpr std::uint32_t kNarrowIndexLimit = 0xFF;
// The bytes of the widest sparse entry (a 16-bit value and a 16-bit index).
constexpr std::size_t kSparseEntryRoom = 4;

bool IsWide(std::uint32_t threshold) { return (threshold & kWideIndex) != 0; }

// Every section lies inside a level buffer of the layout's size; a shorter
// buffer is read as if it went on with zeros.
std::span<const std::uint8_t> WholeLevels(const R8Layout& layout, std::span<const std::uint8_t> levels,
                                          std::vector<std::uint8_t>& padded) {
  if (levels.size() >= layout.level_buffer_size) return levels;
  padded.assign(layout.level_buffer_size, 0);
  std::copy(levels.begin(), levels.end(), padded.begin());
  return padded;
}

// Channel levels of 1 count as unset; scroller levels count from 1.
bool LevelItemIsSet(const R8Layout& layout, std::uint32_t item, std::uint8_t value) {
  // One comparison against 0 or 1, which compiles without a branch.
  return value > static_cast<std::uint8_t>(item < layout.counts.channels ? 1 : 0);
}

// The marks set in `marks`. Counted in plain arithmetic: the baseline
// target has no popcount instruction, and std::popcount becomes a library
// call per word.
std::size_t CountMarks(std::span<const std::uint64_t> marks) {
  std::size_t count = 0;
  for (std::uint64_t word : marks) {
    word -= (word >> 1) & 0x5555555555555555ULL;
    word = (word & 0x3333333333333333ULL) + ((word >> 2) & 0x3333333333333333ULL);
    word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    count += static_cast<std::size_t>((word * 0x0101010101010101ULL) >> 56);
  }
  return count;
}

std::uint32_t LevelItemCount(const R8Layout& layout) {
  return std::uint32_t{layout.counts.channels} + layout.counts.scrollers;
}

// The spots to look at, in rising order: the marked ones, or every spot
// when there are no marks. A cue sets a few of the rig's spots: they are
// listed once per record, and every section is walked over the list.
class SpotList {
 public:
  SpotList(const R8Layout& layout, std::span<const std::uint64_t> marked_spots) {
    std::size_t most = layout.spot_count;
    if (!marked_spots.empty()) {
      most = std::min(most, CountMarks(marked_spots));
    }
    std::uint32_t* const begin = most <= few_.size() ? few_.data() : (many_.resize(most), many_.data());
    std::uint32_t* out = begin;
    if (!marked_spots.empty()) {
      ForEachMarkedIndex(marked_spots, layout.spot_count,
                         [&](std::size_t spot) { *out++ = static_cast<std::uint32_t>(spot); });
    } else {
      for (std::uint32_t spot = 0; spot < layout.spot_count; ++spot) *out++ = spot;
    }
    spots_ = std::span<const std::uint32_t>(begin, static_cast<std::size_t>(out - begin));
  }
  SpotList(const SpotList&) = delete;
  SpotList& operator=(const SpotList&) = delete;

  std::span<const std::uint32_t> all() const { return spots_; }
  // Those from spot `first` on. `start` is where the previous call's began:
  // the sections are walked in an order whose first spots never fall, so
  // each call moves on from there.
  std::span<const std::uint32_t> From(std::uint32_t first, std::size_t& start) const {
    if (start > spots_.size() || (start > 0 && spots_[start - 1] >= first)) start = 0;
    while (start < spots_.size() && spots_[start] < first) ++start;
    return spots_.subspan(start);
  }

 private:
  std::array<std::uint32_t, 256> few_;
  std::vector<std::uint32_t> many_;
  std::span<const std::uint32_t> spots_;
};

// The 8-bit sections a record stores, in the order stored. Each reaches
// from its first spot to the last one.
struct ByteSections {
  int count = 0;
  std::array<int, kSectionCount> slot{};
  std::array<std::uint32_t, kSectionCount> first_spot{};
  // The level-buffer index of spot s in the section is base + s.
  std::array<std::uint32_t, kSectionCount> base{};
};

ByteSections ListByteSections(const R8Layout& layout, R8RecordKind kind) {
  ByteSections list;
  if (layout.spot_count == 0) return list;
  for (int a = 0; a < kSectionCount && layout.entries[a] != 0; ++a) {
    if (layout.entries[a] == kMarkerEntries) continue;
    if (a == 0 && kind == R8RecordKind::kLibrary) continue;
    list.slot[list.count] = a;
    list.first_spot[list.count] = layout.first_spot[a];
    list.base[list.count] = layout.start[a] - layout.first_spot[a];
    ++list.count;
  }
  return list;
}

bool WordIsSet(const std::uint8_t* words, std::uint32_t spot) { return (words[2 * spot] | words[2 * spot + 1]) != 0; }

}  // namespace

R8Counts CountsOf(const R8FileHeader& header) {
  R8Counts counts;
  counts.channels = header.channels;
  counts.scrollers = header.scrollers;
  counts.small_spots = header.small_spots;
  counts.medium_spots = header.medium_spots;
  counts.large_spots = header.large_spots;
  counts.extended_spots = header.extended_spots;
  return counts;
}

R8Layout ComputeR8Layout(const R8Counts& counts) {
  R8Layout layout;
  layout.counts = counts;
  const std::uint32_t small = counts.small_spots;
  const std::uint32_t medium = counts.medium_spots;
  const std::uint32_t large = counts.large_spots;
  const std::uint32_t extended = counts.extended_spots;
  const std::uint32_t spots = small + medium + large + extended;
  layout.spot_count = spots;

  if (spots > 0) {
    const std::uint32_t all_spots_threshold = spots < 256 ? spots / 2 : (spots / 3) | kWideIndex;
    const std::uint32_t word_threshold = spots < 256 ? (2 * spots) / 3 : (spots / 2) | kWideIndex;

    int k = 0;
    std::uint32_t offset = 0;
    std::uint32_t n = spots;
    std::uint32_t first_spot = 0;
    auto add_section = [&](std::uint32_t threshold) {
      layout.entries[k] = n;
      layout.threshold[k] = threshold;
      layout.start[k] = offset;
      layout.first_spot[k] = first_spot;
      offset += n;
      ++k;
    };

    while (k <= 4) add_section(all_spots_threshold);
    n -= small;
    first_spot = small;
    if (medium > 0) {
      while (k <= 10) add_section(n / 2);
    }
    n -= medium;
    first_spot += medium;
    if (large > 0) {
      while (k <= 20) add_section(n / 2);
    }
    n -= large;
    first_spot += large;
    if (extended > 0) {
      while (k < kSectionCount) {
        if (k >= kFirstWordSection && k <= kLevelSlot) {
          layout.entries[k++] = kMarkerEntries;
        } else {
          add_section(n / 2);
        }
      }
      layout.extension_count = kExtensionDescriptorCount;
    }

    layout.byte_sections_size = offset;
    layout.start[kFirstWordSection] = offset;
    layout.start[kSecondWordSection] = offset + 2 * spots;
    layout.threshold[kFirstWordSection] = word_threshold;
    layout.threshold[kSecondWordSection] = word_threshold;
    layout.spot_data_size = offset + 4 * spots;
  }

  layout.level_buffer_size = layout.spot_data_size + counts.channels + counts.scrollers;
  layout.part_table_size = layout.level_buffer_size - 2 * spots;
  layout.level_threshold = (std::uint32_t{counts.channels} + counts.scrollers) / 3;
  return layout;
}

std::uint16_t LoadLevelWord(std::span<const std::uint8_t> levels, std::size_t offset) {
  return ByteReader(levels).U16LittleEndianAt(offset);
}

void StoreLevelWord(std::span<std::uint8_t> levels, std::size_t offset, std::uint16_t value) {
  if (offset > levels.size() || levels.size() - offset < 2) return;
  levels[offset] = static_cast<std::uint8_t>(value & 0xFF);
  levels[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

SectionDescriptor& FindSectionDescriptor(LevelRecord& record, int slot) {
  if (slot < kFixedDescriptorCount) return record.fixed.descriptors[static_cast<std::size_t>(slot)];
  return record.extension_descriptors[static_cast<std::size_t>(slot - kFixedDescriptorCount)];
}

std::size_t FindSectionDescriptor(std::span<const std::uint8_t> record, int slot) {
  const auto index = static_cast<std::size_t>(slot);
  if (slot < kFixedDescriptorCount) return kDescriptorsOffset + 4 * index;
  return kPackedDataOffset + ByteReader(record).U16LittleEndianAt(kExtensionOffsetOffset) + 4 * (index - kFixedDescriptorCount);
}

namespace {

// Packs one record's levels: each section is listed sparse while it is
// counted, and written again whole where the count calls for it. The packed
// data starts with room for every section sparse and for every level item
// that may be set as a sparse entry, or for all of them; a section written
// whole makes room for itself. The room is cleared when it is made: it is
// kept small. The write position is copied into a local around each loop:
// a store of a byte could otherwise change it as far as the compiler knows.
class LevelPacker {
 public:
  LevelPacker(const R8Layout& layout, const std::uint8_t* levels, LevelRecord& record, std::size_t sparse_room,
              std::size_t level_room)
      : layout_(layout), buffer_(levels), record_(record), data_(record.packed_data), reserve_(sparse_room + level_room) {
    data_.resize(reserve_ + kSparseEntryRoom);
    begin_ = data_.data();
    out_ = begin_;
  }

  // A sparse list stores every listed spot's entry and moves on past those
  // that are 0: no branch per entry. What it stores past its end is written
  // over by what follows; the packed data has room for the last one.
  void PackByteSections(const ByteSections& sections, const SpotList& spot_list) {
    std::size_t start = 0;
    for (int j = 0; j < sections.count; ++j) {
      const int a = sections.slot[j];
      const std::uint8_t* values = buffer_ + sections.base[j];  // indexed by spot
      const std::uint32_t first = sections.first_spot[j];
      const std::uint32_t threshold = layout_.threshold[a];
      const bool wide = IsWide(threshold);
      std::uint8_t* out = out_;
      std::uint8_t* section = out;
      std::uint32_t set = 0;
      std::uint32_t highest = 0;
      for (std::uint32_t spot : spot_list.From(first, start)) {
        const std::uint8_t value = values[spot];
        const std::uint32_t index = spot - first;
        out[0] = value;
        out[1] = static_cast<std::uint8_t>(index & 0xFF);
        out[2] = static_cast<std::uint8_t>(index >> 8 & 0xFF);
        out += value != 0 ? (wide ? 3 : 2) : 0;
        set += value != 0 ? 1 : 0;
        highest = value != 0 ? index : highest;
      }
      out_ = out;
      // A set entry beyond an 8-bit index's reach makes the section dense.
      const bool unreachable = !wide && set > 0 && highest > kNarrowIndexLimit;
      if (set >= (threshold & kThresholdMask) || unreachable) {
        MakeRoom(section, layout_.entries[a]);
        out_ = std::copy_n(buffer_ + layout_.start[a], layout_.entries[a], section);
        set = layout_.entries[a];
      }
      EndSection(a, section, set);
    }
  }

  void PackWordSections(const SpotList& spot_list) {
    const std::uint32_t spots = layout_.spot_count;
    for (int a : {kFirstWordSection, kSecondWordSection}) {
      const std::uint8_t* words = buffer_ + layout_.start[a];
      const std::uint32_t threshold = layout_.threshold[a];
      const bool wide = IsWide(threshold);
      std::uint8_t* out = out_;
      std::uint8_t* section = out;
      std::uint32_t set = 0;
      for (std::uint32_t spot : spot_list.all()) {
        out[0] = words[2 * spot];
        out[1] = words[2 * spot + 1];
        out[2] = static_cast<std::uint8_t>(spot & 0xFF);
        out[3] = static_cast<std::uint8_t>(spot >> 8 & 0xFF);
        const bool word_set = WordIsSet(words, spot);
        out += word_set ? (wide ? 4 : 3) : 0;
        set += word_set ? 1 : 0;
      }
      out_ = out;
      if (set >= (threshold & kThresholdMask)) {
        MakeRoom(section, 2 * std::size_t{spots});
        out_ = std::copy_n(words, 2 * std::size_t{spots}, section);
        set = spots;
      }
      EndSection(a, section, set);
    }
  }

  // Listed sparse while counted, every entry stored and passed over when it
  // is not set; written again whole when the count calls for it.
  void PackLevelItems(std::uint32_t items, std::span<const std::uint64_t> marked_items) {
    std::uint8_t* const section = out_;
    std::uint8_t* out = out_;
    const std::uint8_t* level = buffer_ + layout_.ChannelLevelIndex(0);
    std::uint32_t set = 0;
    auto list = [&](std::size_t i, std::uint8_t value) {
      const bool listed = LevelItemIsSet(layout_, static_cast<std::uint32_t>(i), value);
      out[0] = value;
      out[1] = static_cast<std::uint8_t>(i & 0xFF);
      out[2] = static_cast<std::uint8_t>(i >> 8 & 0xFF);
      out += listed ? 3 : 0;
      set += listed ? 1 : 0;
    };
    if (!marked_items.empty()) {
      ForEachMarkedIndex(marked_items, items, [&](std::size_t i) { list(i, level[i]); });
    } else {
      ForEachNonZeroByte(std::span(level, items), list);
    }
    std::uint16_t stored = static_cast<std::uint16_t>(set);
    if (set >= layout_.level_threshold) {
      out = section;
      for (std::uint32_t i = 0; i < items; ++i) *out++ = LevelItemIsSet(layout_, i, level[i]) ? level[i] : 0;
      stored = static_cast<std::uint16_t>(items);
    }
    out_ = out;
    if (stored != 0) FindSectionDescriptor(record_, kLevelSlot) = {stored, static_cast<std::uint16_t>(section - begin_)};
  }

  std::size_t packed_size() const { return static_cast<std::size_t>(out_ - begin_); }

 private:
  // Room for `size` bytes from `section` on and for all that may follow
  // them; `section` and the write position follow the data when it moves.
  void MakeRoom(std::uint8_t*& section, std::size_t size) {
    const auto offset = static_cast<std::size_t>(section - begin_);
    const std::size_t needed = offset + size + reserve_ + kSparseEntryRoom;
    if (data_.size() >= needed) return;
    const auto out_offset = static_cast<std::size_t>(out_ - begin_);
    data_.resize(needed);
    begin_ = data_.data();
    section = begin_ + offset;
    out_ = begin_ + out_offset;
  }
  void EndSection(int slot, const std::uint8_t* section, std::uint32_t stored) {
    if (stored == 0) return;
    FindSectionDescriptor(record_, slot) = {static_cast<std::uint16_t>(stored),
                                            static_cast<std::uint16_t>(section - begin_)};
  }

  const R8Layout& layout_;
  const std::uint8_t* const buffer_;
  LevelRecord& record_;
  std::vector<std::uint8_t>& data_;
  const std::size_t reserve_;
  std::uint8_t* begin_ = nullptr;
  std::uint8_t* out_ = nullptr;
};

}  // namespace

void PackR8Levels(const R8Layout& layout, std::span<const std::uint8_t> given, LevelRecord& record, R8RecordKind kind,
                  std::span<const std::uint64_t> marked_items, std::span<const std::uint64_t> marked_spots) {
  std::vector<std::uint8_t> padded;
  const std::span<const std::uint8_t> levels = WholeLevels(layout, given, padded);
  const ByteSections sections = ListByteSections(layout, kind);
  const SpotList spot_list(layout, marked_spots);
  record.fixed.descriptors = {};
  record.extension_descriptors = {};

  const std::uint32_t spots = layout.spot_count;
  const std::size_t listed_spots = spots > 0 ? spot_list.all().size() : 0;
  const std::uint32_t items = layout.counts.channels > 0 ? LevelItemCount(layout) : 0;
  std::size_t level_room = 3 * std::size_t{items};
  if (!marked_items.empty()) level_room = std::min(level_room, 3 * CountMarks(marked_items));
  level_room = std::max<std::size_t>(level_room, items);
  // 3 bytes per listed spot in each 8-bit section, 4 in each 16-bit one.
  const std::size_t sparse_room =
      (3 * static_cast<std::size_t>(std::max(sections.count, 0)) + 8) * listed_spots;
  LevelPacker packer(layout, levels.data(), record, sparse_room, level_room);
  if (spots > 0) {
    packer.PackByteSections(sections, spot_list);
    packer.PackWordSections(spot_list);
  }
  if (items > 0) packer.PackLevelItems(items, marked_items);

  const std::size_t packed_size = packer.packed_size();
  record.fixed.data_size = static_cast<std::uint16_t>(packed_size);
  record.fixed.extension_offset = layout.extension_count > 0 ? record.fixed.data_size : 0;
  record.head.body_length = static_cast<std::uint16_t>(kBodySize + packed_size + 4 * layout.extension_count);
  record.has_extension = layout.extension_count > 0;
  record.packed_data.resize(packed_size);
}

namespace {

// The stored count (signed) of every slot of a raw record, 0 where the
// record does not hold its descriptor.
std::array<std::int16_t, kSectionCount> StoredCounts(std::span<const std::uint8_t> record) {
  std::array<std::int16_t, kSectionCount> counts{};
  for (int slot = 0; slot < kSectionCount; ++slot) {
    // A descriptor the record does not hold counts 0; the next ones are read all the same.
    ByteReader descriptor(record);
    counts[static_cast<std::size_t>(slot)] =
        static_cast<std::int16_t>(descriptor.U16LittleEndianAt(FindSectionDescriptor(record, slot)));
  }
  return counts;
}

// Unpacks the packed data of one record, read entry by entry from `packed`:
// an entry that the data does not hold whole ends the unpacking (the reader
// fails), and what was read before it stays. Every write lands inside its
// section and inside `levels`.
class LevelUnpacker {
 public:
  LevelUnpacker(const R8Layout& layout, const std::array<std::int16_t, kSectionCount>& counts,
                std::span<std::uint8_t> levels)
      : layout_(layout), counts_(counts), levels_(levels) {}

  // False when the data ended inside a section.
  bool UnpackByteSections(ByteReader& packed) const {
    for (int a = 0; a < kSectionCount && layout_.entries[a] != 0; ++a) {
      if (layout_.entries[a] == kMarkerEntries) continue;
      const int n = StoredCount(a);
      if (n <= 0) continue;
      const std::uint32_t entries = layout_.entries[a];
      const std::uint32_t threshold = layout_.threshold[a];
      const std::size_t start = layout_.start[a];
      const auto count = static_cast<std::size_t>(n);
      bool whole = true;
      if (n >= static_cast<int>(threshold & kThresholdMask)) {
        whole = packed.ReadEntries<1>(count, [&](std::size_t i, ByteEntry<1> entry) {
          if (entry.U8<0>() != 0 && i < entries) SetByte(start + i, entry.U8<0>());
        });
      } else if (IsWide(threshold)) {
        whole = packed.ReadEntries<3>(count, [&](std::size_t, ByteEntry<3> entry) {
          if (const std::uint32_t index = entry.U16LittleEndian<1>(); index < entries) {
            SetByte(start + index, entry.U8<0>());
          }
        });
      } else {
        whole = packed.ReadEntries<2>(count, [&](std::size_t, ByteEntry<2> entry) {
          if (entry.U8<1>() < entries) SetByte(start + entry.U8<1>(), entry.U8<0>());
        });
      }
      if (!whole) return false;
    }
    return true;
  }

  bool UnpackWordSections(ByteReader& packed) const {
    const std::uint32_t spots = layout_.spot_count;
    for (int a : {kFirstWordSection, kSecondWordSection}) {
      const int n = StoredCount(a);
      if (n <= 0) continue;
      const std::uint32_t threshold = layout_.threshold[a];
      auto store = [&](std::uint32_t spot, std::uint16_t value) {
        StoreLevelWord(levels_, layout_.WordLevelIndex(a, spot), value);
      };
      const auto count = static_cast<std::size_t>(n);
      bool whole = true;
      if (n >= static_cast<int>(threshold & kThresholdMask)) {
        whole = packed.ReadEntries<2>(spots, [&](std::size_t i, ByteEntry<2> entry) {
          if (const std::uint16_t value = entry.U16LittleEndian<0>(); value != 0) {
            store(static_cast<std::uint32_t>(i), value);
          }
        });
      } else if (IsWide(threshold)) {
        whole = packed.ReadEntries<4>(count, [&](std::size_t, ByteEntry<4> entry) {
          if (const std::uint32_t index = entry.U16LittleEndian<2>(); index < spots) {
            store(index, entry.U16LittleEndian<0>());
          }
        });
      } else {
        whole = packed.ReadEntries<3>(count, [&](std::size_t, ByteEntry<3> entry) {
          if (entry.U8<2>() < spots) store(entry.U8<2>(), entry.U16LittleEndian<0>());
        });
      }
      if (!whole) return false;
    }
    return true;
  }

  void UnpackLevelItems(ByteReader& packed) const {
    if (layout_.counts.channels == 0) return;
    const int n = StoredCount(kLevelSlot);
    if (n <= 0) return;
    const std::uint32_t items = LevelItemCount(layout_);
    const std::size_t first = layout_.ChannelLevelIndex(0);
    if (n < static_cast<int>(layout_.level_threshold)) {
      packed.ReadEntries<3>(static_cast<std::size_t>(n), [&](std::size_t, ByteEntry<3> entry) {
        if (const std::uint32_t index = entry.U16LittleEndian<1>(); index < items) {
          SetByte(first + index, entry.U8<0>());
        }
      });
      return;
    }
    packed.ReadEntries<1>(items, [&](std::size_t i, ByteEntry<1> entry) {
      if (entry.U8<0>() != 0) SetByte(first + i, entry.U8<0>());
    });
  }

 private:
  int StoredCount(int slot) const { return counts_[static_cast<std::size_t>(slot)]; }
  // `levels` is the converter's own buffer: a write outside it is dropped.
  void SetByte(std::size_t index, std::uint8_t value) const {
    if (index < levels_.size()) levels_[index] = value;
  }

  const R8Layout& layout_;
  const std::array<std::int16_t, kSectionCount>& counts_;
  const std::span<std::uint8_t> levels_;
};

}  // namespace

std::uint32_t UnpackR8Record(const R8Layout& layout, std::span<const std::uint8_t> record,
                             std::span<std::uint8_t> levels) {
  const std::array<std::int16_t, kSectionCount> counts = StoredCounts(record);
  std::uint32_t stored_slots = 0;
  for (int slot = 0; slot < kSectionCount; ++slot) {
    if (counts[static_cast<std::size_t>(slot)] > 0) stored_slots |= std::uint32_t{1} << slot;
  }
  ByteReader packed(record);
  packed.Skip(std::min(record.size(), kPackedDataOffset));
  const LevelUnpacker unpacker(layout, counts, levels);
  if (layout.spot_count > 0 && !(unpacker.UnpackByteSections(packed) && unpacker.UnpackWordSections(packed))) {
    return stored_slots;
  }
  unpacker.UnpackLevelItems(packed);
  return stored_slots;
}

}  // namespace ustconv::r8

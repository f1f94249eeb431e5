#include "r8/r8_levels.h"

#include <algorithm>
#include <vector>

#include "binary/zero_bytes.h"

namespace ustconv::r8 {

namespace {

constexpr std::uint32_t kThresholdMask = 0x7FFF;
constexpr std::uint32_t kNarrowIndexLimit = 0xFF;

bool IsWide(std::uint32_t threshold) { return (threshold & kWideIndex) != 0; }

// Set entries of 8-bit section a, and the highest index among them (left 0
// when the section has no index beyond an 8-bit index's reach).
struct SetEntries {
  std::uint32_t count = 0;
  std::uint32_t highest_index = 0;
};

// Every section lies inside a level buffer of the layout's size; a shorter
// buffer is read as if it went on with zeros.
std::span<const std::uint8_t> WholeLevels(const R8Layout& layout, std::span<const std::uint8_t> levels,
                                          std::vector<std::uint8_t>& padded) {
  if (levels.size() >= layout.level_buffer_size) return levels;
  padded.assign(layout.level_buffer_size, 0);
  std::copy(levels.begin(), levels.end(), padded.begin());
  return padded;
}

SetEntries CountSetBytes(const R8Layout& layout, std::span<const std::uint8_t> levels, int a) {
  SetEntries set;
  const std::uint8_t* section = levels.data() + layout.start[a];
  const std::uint32_t entries = layout.entries[a];
  set.count = static_cast<std::uint32_t>(CountNonZeroBytes(std::span(section, entries)));
  // Only an index beyond the narrow index's reach matters.
  if (entries <= kNarrowIndexLimit + 1) return set;
  for (std::uint32_t i = entries; set.count > 0 && i > 0; --i) {
    if (section[i - 1] != 0) {
      set.highest_index = i - 1;
      break;
    }
  }
  return set;
}

std::uint32_t CountSetWords(const R8Layout& layout, std::span<const std::uint8_t> levels, int a) {
  std::uint32_t count = 0;
  const std::uint8_t* words = levels.data() + layout.start[a];
  for (std::uint32_t i = 0; i < layout.spot_count; ++i) count += (words[2 * i] | words[2 * i + 1]) != 0 ? 1 : 0;
  return count;
}

// Channel levels of 1 count as unset; scroller levels count from 1.
bool LevelItemIsSet(const R8Layout& layout, std::uint32_t item, std::uint8_t value) {
  return item < layout.counts.channels ? value > 1 : value > 0;
}

std::uint32_t LevelItemCount(const R8Layout& layout) {
  return std::uint32_t{layout.counts.channels} + layout.counts.scrollers;
}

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
  return LoadU16LittleEndian(levels, offset);
}

void StoreLevelWord(std::span<std::uint8_t> levels, std::size_t offset, std::uint16_t value) {
  if (offset > levels.size() || levels.size() - offset < 2) return;
  levels[offset] = static_cast<std::uint8_t>(value & 0xFF);
  levels[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

R8SectionCounts CountR8Sections(const R8Layout& layout, std::span<const std::uint8_t> given, R8RecordKind kind,
                                std::span<const std::uint64_t> marked_items) {
  std::vector<std::uint8_t> padded;
  const std::span<const std::uint8_t> levels = WholeLevels(layout, given, padded);
  R8SectionCounts result;
  const std::uint32_t spots = layout.spot_count;
  if (spots > 0) {
    for (int a = 0; a < kSectionCount && layout.entries[a] != 0; ++a) {
      if (layout.entries[a] == kMarkerEntries) continue;
      if (a == 0 && kind == R8RecordKind::kLibrary) continue;
      const SetEntries set = CountSetBytes(layout, levels, a);
      const std::uint32_t threshold = layout.threshold[a];
      const bool wide = IsWide(threshold);
      const bool unreachable = !wide && set.count > 0 && set.highest_index > kNarrowIndexLimit;
      if (set.count >= (threshold & kThresholdMask) || unreachable) {
        result.dense[a] = true;
        result.stored[a] = static_cast<std::uint16_t>(layout.entries[a]);
        result.packed_size += layout.entries[a];
      } else {
        result.stored[a] = static_cast<std::uint16_t>(set.count);
        result.packed_size += (wide ? 3 : 2) * set.count;
      }
    }
    for (int a : {kFirstWordSection, kSecondWordSection}) {
      const std::uint32_t set = CountSetWords(layout, levels, a);
      const std::uint32_t threshold = layout.threshold[a];
      if (set >= (threshold & kThresholdMask)) {
        result.dense[a] = true;
        result.stored[a] = static_cast<std::uint16_t>(spots);
        result.packed_size += 2 * spots;
      } else {
        result.stored[a] = static_cast<std::uint16_t>(set);
        result.packed_size += (IsWide(threshold) ? 4 : 3) * set;
      }
    }
  }
  if (layout.counts.channels > 0) {
    const std::uint32_t items = LevelItemCount(layout);
    std::uint32_t set = 0;
    const std::uint8_t* level = levels.data() + layout.ChannelLevelIndex(0);
    if (!marked_items.empty()) {
      ForEachMarkedIndex(marked_items, items, [&](std::size_t i) {
        set += LevelItemIsSet(layout, static_cast<std::uint32_t>(i), level[i]) ? 1 : 0;
      });
    } else {
      // Channel levels of 1 do not count: all set levels less those of 1.
      set = static_cast<std::uint32_t>(CountNonZeroBytes(std::span(level, items)));
      set -= static_cast<std::uint32_t>(CountBytesEqualTo(std::span(level, layout.counts.channels), 1));
    }
    if (set >= layout.level_threshold) {
      result.dense[kLevelSlot] = true;
      result.stored[kLevelSlot] = static_cast<std::uint16_t>(items);
      result.packed_size += items;
    } else {
      result.stored[kLevelSlot] = static_cast<std::uint16_t>(set);
      result.packed_size += 3 * set;
    }
  }
  return result;
}

SectionDescriptor& FindSectionDescriptor(LevelRecord& record, int slot) {
  if (slot < kFixedDescriptorCount) return record.fixed.descriptors[static_cast<std::size_t>(slot)];
  return record.extension_descriptors[static_cast<std::size_t>(slot - kFixedDescriptorCount)];
}

std::size_t FindSectionDescriptor(std::span<const std::uint8_t> record, int slot) {
  const auto index = static_cast<std::size_t>(slot);
  if (slot < kFixedDescriptorCount) return kDescriptorsOffset + 4 * index;
  return kPackedDataOffset + LoadU16LittleEndian(record, kExtensionOffsetOffset) + 4 * (index - kFixedDescriptorCount);
}

void PackR8Levels(const R8Layout& layout, std::span<const std::uint8_t> given, LevelRecord& record, R8RecordKind kind,
                  std::span<const std::uint64_t> marked_items) {
  std::vector<std::uint8_t> padded;
  const std::span<const std::uint8_t> levels = WholeLevels(layout, given, padded);
  const R8SectionCounts counts = CountR8Sections(layout, levels, kind, marked_items);
  const auto packed_size = static_cast<std::uint16_t>(counts.packed_size);
  record.fixed.packed_size = packed_size;
  record.fixed.extension_offset = layout.extension_count > 0 ? packed_size : 0;
  record.head.body_length = static_cast<std::uint16_t>(kBodySize + packed_size + 4 * layout.extension_count);
  record.has_extension = layout.extension_count > 0;
  record.fixed.descriptors = {};
  record.extension_descriptors = {};
  // The counts give the packed size exactly: the data is written in place.
  record.packed_data.resize(counts.packed_size);
  std::uint8_t* const begin = record.packed_data.data();
  std::uint8_t* out = begin;
  auto put_u8 = [&](std::uint32_t value) { *out++ = static_cast<std::uint8_t>(value); };
  auto put_u16 = [&](std::uint32_t value) {
    *out++ = static_cast<std::uint8_t>(value & 0xFF);
    *out++ = static_cast<std::uint8_t>(value >> 8 & 0xFF);
  };
  auto begin_section = [&](int slot) {
    if (counts.stored[slot] == 0) return false;
    FindSectionDescriptor(record, slot) = {counts.stored[slot], static_cast<std::uint16_t>(out - begin)};
    return true;
  };

  const std::uint32_t spots = layout.spot_count;
  if (spots > 0) {
    for (int a = 0; a < kSectionCount && layout.entries[a] != 0; ++a) {
      if (layout.entries[a] == kMarkerEntries || !begin_section(a)) continue;
      const bool wide = IsWide(layout.threshold[a]);
      const std::uint8_t* section = levels.data() + layout.start[a];
      const std::uint32_t entries = layout.entries[a];
      if (counts.dense[a]) {
        out = std::copy(section, section + entries, out);
        continue;
      }
      ForEachNonZeroByte(std::span(section, entries), [&](std::size_t i, std::uint8_t value) {
        put_u8(value);
        if (wide) {
          put_u16(static_cast<std::uint32_t>(i));
        } else {
          put_u8(static_cast<std::uint32_t>(i));
        }
      });
    }
    for (int a : {kFirstWordSection, kSecondWordSection}) {
      if (!begin_section(a)) continue;
      const bool wide = IsWide(layout.threshold[a]);
      const std::uint8_t* words = levels.data() + layout.start[a];
      if (counts.dense[a]) {
        out = std::copy(words, words + 2 * spots, out);
        continue;
      }
      for (std::uint32_t i = 0; i < spots; ++i) {
        const std::uint32_t value = words[2 * i] | words[2 * i + 1] << 8;
        if (value == 0) continue;
        put_u16(value);
        if (wide) {
          put_u16(i);
        } else {
          put_u8(i);
        }
      }
    }
  }
  if (layout.counts.channels > 0 && begin_section(kLevelSlot)) {
    const std::uint32_t items = LevelItemCount(layout);
    const std::uint8_t* level = levels.data() + layout.ChannelLevelIndex(0);
    if (counts.dense[kLevelSlot]) {
      for (std::uint32_t i = 0; i < items; ++i) put_u8(LevelItemIsSet(layout, i, level[i]) ? level[i] : 0);
    } else {
      auto put_item = [&](std::size_t i, std::uint8_t value) {
        if (!LevelItemIsSet(layout, static_cast<std::uint32_t>(i), value)) return;
        put_u8(value);
        put_u16(static_cast<std::uint32_t>(i));
      };
      if (!marked_items.empty()) {
        ForEachMarkedIndex(marked_items, items, [&](std::size_t i) { put_item(i, level[i]); });
      } else {
        ForEachNonZeroByte(std::span(level, items), put_item);
      }
    }
  }
}

namespace {

// The packed data of a record, read entry by entry: an entry that the data
// does not hold whole ends the unpacking, and what was read before it stays.
// Each run takes the entries that are there at once, so that no entry pays
// for its own bounds checks.
class PackedEntries {
 public:
  explicit PackedEntries(std::span<const std::uint8_t> data) : next_(data.data()), left_(data.size()) {}

  // Calls take(entry) for each of up to `count` entries of `size` bytes that
  // the data holds; false when it held fewer.
  template <typename Take>
  bool Run(std::size_t count, std::size_t size, Take take) {
    const std::size_t whole = std::min(count, left_ / size);
    for (std::size_t i = 0; i < whole; ++i, next_ += size) take(i, next_);
    left_ -= whole * size;
    return whole == count;
  }

 private:
  const std::uint8_t* next_;
  std::size_t left_;
};

std::uint32_t Word(const std::uint8_t* bytes) { return bytes[0] | std::uint32_t{bytes[1]} << 8; }

}  // namespace

void UnpackR8Record(const R8Layout& layout, std::span<const std::uint8_t> record, std::span<std::uint8_t> levels) {
  PackedEntries src(record.subspan(std::min(record.size(), kPackedDataOffset)));
  auto stored_count = [&](int slot) {
    return static_cast<std::int16_t>(LoadU16LittleEndian(record, FindSectionDescriptor(record, slot)));
  };
  // Every write lands inside its section and inside `levels`.
  auto set_byte = [&levels](std::size_t index, std::uint8_t value) {
    if (index < levels.size()) levels[index] = value;
  };
  const std::uint32_t spots = layout.spot_count;

  if (spots > 0) {
    for (int a = 0; a < kSectionCount && layout.entries[a] != 0; ++a) {
      if (layout.entries[a] == kMarkerEntries) continue;
      const int n = stored_count(a);
      if (n <= 0) continue;
      const std::uint32_t entries = layout.entries[a];
      const std::uint32_t threshold = layout.threshold[a];
      const std::size_t start = layout.start[a];
      bool whole = true;
      if (n >= static_cast<int>(threshold & kThresholdMask)) {
        whole = src.Run(static_cast<std::size_t>(n), 1, [&](std::size_t i, const std::uint8_t* entry) {
          if (entry[0] != 0 && i < entries) set_byte(start + i, entry[0]);
        });
      } else if (IsWide(threshold)) {
        whole = src.Run(static_cast<std::size_t>(n), 3, [&](std::size_t, const std::uint8_t* entry) {
          if (const std::uint32_t index = Word(entry + 1); index < entries) set_byte(start + index, entry[0]);
        });
      } else {
        whole = src.Run(static_cast<std::size_t>(n), 2, [&](std::size_t, const std::uint8_t* entry) {
          if (entry[1] < entries) set_byte(start + entry[1], entry[0]);
        });
      }
      if (!whole) return;
    }
    for (int a : {kFirstWordSection, kSecondWordSection}) {
      const int n = stored_count(a);
      if (n <= 0) continue;
      const std::uint32_t threshold = layout.threshold[a];
      auto store = [&](std::uint32_t spot, std::uint32_t value) {
        StoreLevelWord(levels, layout.WordLevelIndex(a, spot), static_cast<std::uint16_t>(value));
      };
      bool whole = true;
      if (n >= static_cast<int>(threshold & kThresholdMask)) {
        whole = src.Run(spots, 2, [&](std::size_t i, const std::uint8_t* entry) {
          if (const std::uint32_t value = Word(entry); value != 0) store(static_cast<std::uint32_t>(i), value);
        });
      } else if (IsWide(threshold)) {
        whole = src.Run(static_cast<std::size_t>(n), 4, [&](std::size_t, const std::uint8_t* entry) {
          if (const std::uint32_t index = Word(entry + 2); index < spots) store(index, Word(entry));
        });
      } else {
        whole = src.Run(static_cast<std::size_t>(n), 3, [&](std::size_t, const std::uint8_t* entry) {
          if (entry[2] < spots) store(entry[2], Word(entry));
        });
      }
      if (!whole) return;
    }
  }

  if (layout.counts.channels == 0) return;
  const int n = stored_count(kLevelSlot);
  if (n <= 0) return;
  const std::uint32_t items = LevelItemCount(layout);
  const std::size_t first = layout.ChannelLevelIndex(0);
  if (n < static_cast<int>(layout.level_threshold)) {
    src.Run(static_cast<std::size_t>(n), 3, [&](std::size_t, const std::uint8_t* entry) {
      if (const std::uint32_t index = Word(entry + 1); index < items) set_byte(first + index, entry[0]);
    });
    return;
  }
  src.Run(items, 1, [&](std::size_t i, const std::uint8_t* entry) {
    if (entry[0] != 0) set_byte(first + i, entry[0]);
  });
}

}  // namespace ustconv::r8

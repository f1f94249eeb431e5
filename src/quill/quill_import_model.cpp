#include "quill/quill_import_model.h"

#include <algorithm>

#include "binary/zero_bytes.h"

namespace ustconv::quill {

void ClearRecordValues(OpenRecord& record) {
  // A cue sets a hundred of the channel levels or so: clearing the kilobyte
  // whole costs less than walking their marks.
  record.channel_levels.fill(0);
  record.marked_channels.fill(0);
  TakeMarkedIndices(record.marked_spots, [&](std::size_t spot) {
    if (spot >= kMaxSpots) return;
    std::fill_n(record.eight_bit.begin() + static_cast<std::ptrdiff_t>(spot * kEightBitSlots), kEightBitSlots, 0);
    std::fill_n(record.sixteen_bit.begin() + static_cast<std::ptrdiff_t>(spot * kSixteenBitSlots), kSixteenBitSlots,
                0);
  });
  // References are not marked: three small tables, seldom set.
  for (auto& table : record.references) {
    if (AnyNonZeroByte(table)) table.fill(0);
  }
}

ImportModel::ImportModel() {
  header.disk_version = kDefaultDiskVersion;
  for (std::size_t k = 0; k < input_to_channel.size(); ++k) input_to_channel[k] = static_cast<std::uint16_t>(k);
}

std::uint8_t ConsistentDiskVersion(const ImportModel& model) {
  std::uint8_t entries = model.extension_entries != 0 ? model.extension_entries : model.console_extension_entries;
  std::uint8_t version = model.header.disk_version;
  if (entries == 0 || ExtensionEntriesFor(version) == entries) return version;
  return entries == kQuillExtensionEntries ? kFirstQuillDiskVersion : kDefaultDiskVersion;
}

}  // namespace ustconv::quill

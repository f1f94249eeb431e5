#include "r8/r8_files.h"

#include <algorithm>

namespace ustconv::r8 {

namespace {
// Bytes of the sheader after the extended-spot count, always 0.
constexpr std::size_t kShowHeaderFieldsSize = 31;
constexpr std::uint8_t kRecordHeadByte14 = 0xA8;
constexpr std::size_t kPartHeadFieldsSize = 43;
constexpr std::array<std::uint8_t, 4> kCueTextLead = {0x00, 0x00, 0x0B, 0x00};
}  // namespace

ShowHeader ReadShowHeader(ByteReader& reader) {
  ByteReader fields = reader.ReadSubReader(kShowHeaderSize);
  ShowHeader header;
  header.head_size = fields.ReadI16LittleEndian();
  header.file_word = fields.ReadU16LittleEndian();
  header.record_head_and_fixed_size = fields.ReadU16LittleEndian();
  header.fixed_part_size = fields.ReadU16LittleEndian();
  header.table_set_code = fields.ReadU8();
  header.medium_spots = fields.ReadU8();
  header.level_buffer_size = fields.ReadU16LittleEndian();
  header.part_count = fields.ReadU8();
  header.channels = fields.ReadU16LittleEndian();
  header.scrollers = fields.ReadU16LittleEndian();
  header.frames_per_scroller = fields.ReadU8();
  header.dimmers = fields.ReadU16LittleEndian();
  header.inputs = fields.ReadU16LittleEndian();
  header.spots = fields.ReadU16LittleEndian();
  header.large_spots = fields.ReadU16LittleEndian();
  header.small_spots = fields.ReadU16LittleEndian();
  header.byte_28 = fields.ReadU8();
  header.extended_spots = fields.ReadU16LittleEndian();
  return header;
}

void WriteShowHeader(ByteWriter& writer, const ShowHeader& header) {
  writer.WriteU16LittleEndian(static_cast<std::uint16_t>(header.head_size));
  writer.WriteU16LittleEndian(header.file_word);
  writer.WriteU16LittleEndian(header.record_head_and_fixed_size);
  writer.WriteU16LittleEndian(header.fixed_part_size);
  writer.WriteU8(header.table_set_code);
  writer.WriteU8(header.medium_spots);
  writer.WriteU16LittleEndian(header.level_buffer_size);
  writer.WriteU8(header.part_count);
  writer.WriteU16LittleEndian(header.channels);
  writer.WriteU16LittleEndian(header.scrollers);
  writer.WriteU8(header.frames_per_scroller);
  writer.WriteU16LittleEndian(header.dimmers);
  writer.WriteU16LittleEndian(header.inputs);
  writer.WriteU16LittleEndian(header.spots);
  writer.WriteU16LittleEndian(header.large_spots);
  writer.WriteU16LittleEndian(header.small_spots);
  writer.WriteU8(header.byte_28);
  writer.WriteU16LittleEndian(header.extended_spots);
  writer.WriteZeros(kShowHeaderSize - kShowHeaderFieldsSize);
}

std::uint16_t PatchContentFlags(const ShowHeader& header) {
  std::uint16_t flags = kPatchHasLeadBlock;
  if (header.spots != 0) flags |= kPatchHasXyTable;
  if (header.channels != 0) flags |= kPatchHasDimmerTables;
  if (header.scrollers != 0) flags |= kPatchHasScrollerTable;
  return flags;
}

RecordHead ReadRecordHead(ByteReader& reader) {
  ByteReader fields = reader.ReadSubReader(kRecordHeadSize);
  RecordHead head;
  head.type = fields.ReadU8();
  head.number = fields.ReadU16LittleEndian();
  head.cue_list = fields.ReadU8();
  head.length = fields.ReadU16LittleEndian();
  return head;
}

void WriteRecordHead(ByteWriter& writer, const RecordHead& head) {
  writer.WriteU8(head.type);
  writer.WriteU16LittleEndian(head.number);
  writer.WriteU8(head.cue_list);
  writer.WriteU16LittleEndian(head.length);
  writer.WriteU32LittleEndian(0xFFFFFFFF);
  writer.WriteU32LittleEndian(0xFFFFFFFF);
  writer.WriteU8(kRecordHeadByte14);
  writer.WriteU8(0);
}

namespace {

SectionDescriptor ReadDescriptor(ByteReader& reader) {
  SectionDescriptor descriptor;
  descriptor.count = reader.ReadU16LittleEndian();
  descriptor.offset = reader.ReadU16LittleEndian();
  return descriptor;
}

void WriteDescriptor(ByteWriter& writer, const SectionDescriptor& descriptor) {
  writer.WriteU16LittleEndian(descriptor.count);
  writer.WriteU16LittleEndian(descriptor.offset);
}

}  // namespace

FixedPart ReadFixedPart(ByteReader& reader) {
  ByteReader fields = reader.ReadSubReader(kFixedPartSize);
  FixedPart fixed;
  fixed.packed_size = fields.ReadU16LittleEndian();
  fields.ReadInto(fixed.reserved);
  fixed.up_time = fields.ReadU16LittleEndian();
  fixed.down_time = fields.ReadU16LittleEndian();
  fixed.up_delay = fields.ReadU16LittleEndian();
  fixed.down_delay = fields.ReadU16LittleEndian();
  fixed.loop_count = fields.ReadU8();
  fixed.loop_cue = fields.ReadU16LittleEndian();
  fixed.link_cue = fields.ReadU16LittleEndian();
  fixed.unused_47 = fields.ReadU16LittleEndian();
  fixed.flags = fields.ReadU16LittleEndian();
  fixed.cue_delay = fields.ReadU16LittleEndian();
  fixed.extension_offset = fields.ReadU16LittleEndian();
  for (auto& descriptor : fixed.descriptors) descriptor = ReadDescriptor(fields);
  return fixed;
}

void WriteFixedPart(ByteWriter& writer, const FixedPart& fixed) {
  writer.WriteU16LittleEndian(fixed.packed_size);
  writer.WriteBytes(fixed.reserved);
  writer.WriteU16LittleEndian(fixed.up_time);
  writer.WriteU16LittleEndian(fixed.down_time);
  writer.WriteU16LittleEndian(fixed.up_delay);
  writer.WriteU16LittleEndian(fixed.down_delay);
  writer.WriteU8(fixed.loop_count);
  writer.WriteU16LittleEndian(fixed.loop_cue);
  writer.WriteU16LittleEndian(fixed.link_cue);
  writer.WriteU16LittleEndian(fixed.unused_47);
  writer.WriteU16LittleEndian(fixed.flags);
  writer.WriteU16LittleEndian(fixed.cue_delay);
  writer.WriteU16LittleEndian(fixed.extension_offset);
  for (const auto& descriptor : fixed.descriptors) WriteDescriptor(writer, descriptor);
}

void WriteLevelRecord(ByteWriter& writer, const LevelRecord& record) {
  WriteRecordHead(writer, record.head);
  WriteFixedPart(writer, record.fixed);
  writer.WriteBytes(record.packed_data);
  if (record.has_extension) {
    for (const auto& descriptor : record.extension_descriptors) WriteDescriptor(writer, descriptor);
  }
}

std::string LibraryEntryText(std::span<const std::uint8_t> record, std::size_t limit) {
  std::string text;
  for (std::size_t i = kLibraryTextOffset; i < record.size() && text.size() < limit && record[i] != 0; ++i) {
    text.push_back(static_cast<char>(record[i]));
  }
  return text;
}

PartHead ReadPartHead(ByteReader& reader) {
  ByteReader fields = reader.ReadSubReader(kFixedPartSize);
  PartHead part;
  part.part_data_len = fields.ReadU16LittleEndian();
  part.part_mask = fields.ReadU32LittleEndian();
  part.byte_6 = fields.ReadU8();
  for (auto& pair : part.times) {
    pair[0] = fields.ReadU16LittleEndian();
    pair[1] = fields.ReadU16LittleEndian();
  }
  return part;
}

void WritePartRecord(ByteWriter& writer, const RecordHead& cue_head, const PartHead& part,
                     std::span<const std::uint8_t> part_table) {
  RecordHead head = cue_head;
  head.type = kPartRecord;
  head.length = static_cast<std::uint16_t>(kFixedPartSize + part_table.size());
  WriteRecordHead(writer, head);
  writer.WriteU16LittleEndian(part.part_data_len);
  writer.WriteU32LittleEndian(part.part_mask);
  writer.WriteU8(part.byte_6);
  for (const auto& pair : part.times) {
    writer.WriteU16LittleEndian(pair[0]);
    writer.WriteU16LittleEndian(pair[1]);
  }
  writer.WriteZeros(kFixedPartSize - kPartHeadFieldsSize);
  writer.WriteBytes(part_table);
}

void WriteCueTextRecord(ByteWriter& writer, const RecordHead& cue_head, std::string_view text) {
  RecordHead head = cue_head;
  head.type = kCueTextRecord;
  head.length = static_cast<std::uint16_t>(kFixedPartSize);
  WriteRecordHead(writer, head);
  writer.WriteBytes(kCueTextLead);
  writer.WriteFixedText(text.substr(0, kCueTextLimit), kCueTextFieldSize);
}

std::string CueTextOf(std::span<const std::uint8_t> data) {
  std::string text;
  const std::size_t end = std::min(data.size(), kCueTextLead.size() + kCueTextFieldSize);
  for (std::size_t i = kCueTextLead.size(); i < end && data[i] != 0; ++i) text.push_back(static_cast<char>(data[i]));
  return text;
}

namespace {

std::size_t CountSetPalettes(std::span<const std::uint8_t> palettes) {
  return static_cast<std::size_t>(
      std::count_if(palettes.begin(), palettes.end(), [](std::uint8_t p) { return p != 0; }));
}

bool SpotDataIsDense(std::size_t set_count, std::size_t spot_count) { return set_count > spot_count / 3; }

}  // namespace

std::size_t SpotDataSize(std::span<const std::uint8_t> palettes) {
  const std::size_t set = CountSetPalettes(palettes);
  return 2 + (SpotDataIsDense(set, palettes.size()) ? palettes.size() : 3 * set);
}

void WriteSpotDataRecord(ByteWriter& writer, const RecordHead& cue_head, std::uint8_t type,
                         std::span<const std::uint8_t> palettes) {
  const std::size_t set = CountSetPalettes(palettes);
  RecordHead head = cue_head;
  head.type = type;
  head.length = static_cast<std::uint16_t>(SpotDataSize(palettes));
  WriteRecordHead(writer, head);
  writer.WriteU16LittleEndian(static_cast<std::uint16_t>(set));
  if (SpotDataIsDense(set, palettes.size())) {
    writer.WriteBytes(palettes);
    return;
  }
  for (std::size_t spot = 0; spot < palettes.size(); ++spot) {
    if (palettes[spot] == 0) continue;
    writer.WriteU16LittleEndian(static_cast<std::uint16_t>(spot));
    writer.WriteU8(palettes[spot]);
  }
}

void ReadSpotData(std::span<const std::uint8_t> data, std::uint16_t spot_count, std::span<std::uint8_t> table) {
  ByteReader reader(data);
  const std::uint16_t count = reader.ReadU16LittleEndian();
  if (count > spot_count / 3) {
    for (std::size_t spot = 0; spot < spot_count; ++spot) {
      const std::uint8_t palette = reader.ReadU8();
      if (!reader.ok()) return;
      if (spot < table.size()) table[spot] = palette;
    }
    return;
  }
  for (std::uint16_t entry = 0; entry < count; ++entry) {
    const std::int16_t spot = reader.ReadI16LittleEndian();
    const std::uint8_t palette = reader.ReadU8();
    if (!reader.ok()) return;
    if (spot >= 0 && static_cast<std::size_t>(spot) < table.size()) table[static_cast<std::size_t>(spot)] = palette;
  }
}

std::array<std::uint8_t, kScrollerRecordSize> ScrollerFrameRecord(std::uint8_t frames) {
  std::array<std::uint8_t, kScrollerRecordSize> record{};
  record[0] = static_cast<std::uint8_t>(kScrollerRecordMark & 0xFF);
  record[1] = static_cast<std::uint8_t>(kScrollerRecordMark >> 8);
  const unsigned step = frames > 1 ? 255u / (frames - 1u) : 0u;
  const std::size_t values = std::min<std::size_t>(frames, kMaxFrameValues);
  for (std::size_t k = 0; k < values; ++k) record[2 + k] = static_cast<std::uint8_t>(1 + k * step);
  return record;
}

void WritePatchFile(ByteWriter& writer, const ShowHeader& header, const PatchTables& tables) {
  ShowHeader patch_header = header;
  patch_header.file_word = PatchContentFlags(header);
  WriteShowHeader(writer, patch_header);

  writer.WriteU16LittleEndian(kLeadBlockLength);
  for (std::size_t copy = 0; copy < kLeadBlockLength / kLeadBlockPattern.size(); ++copy) {
    writer.WriteBytes(kLeadBlockPattern);
  }

  if (!tables.xy.empty()) {
    writer.WriteU16LittleEndian(static_cast<std::uint16_t>(tables.xy.size()));
    writer.WriteBytes(tables.xy);
  }

  const std::uint16_t dimmers = header.dimmers;
  writer.WriteU16LittleEndian(dimmers);
  for (std::size_t d = 0; d < dimmers; ++d) {
    writer.WriteU16LittleEndian(d < tables.dimmer_patch.size() ? tables.dimmer_patch[d]
                                                               : static_cast<std::uint16_t>(kPatchKindChannel + d + 1));
  }
  writer.WriteU16LittleEndian(dimmers);
  for (std::size_t d = 0; d < dimmers; ++d) writer.WriteU8(0xFF);

  const std::uint16_t scrollers = header.scrollers;
  if (scrollers == 0) return;
  writer.WriteU16LittleEndian(static_cast<std::uint16_t>(2u * scrollers));
  for (std::size_t s = 0; s < scrollers; ++s) {
    writer.WriteU16LittleEndian(s < tables.scroller_channels.size() ? tables.scroller_channels[s] : kNoScrollerChannel);
  }
  writer.WriteU16LittleEndian(static_cast<std::uint16_t>(kScrollerRecordSize * scrollers));
  const auto frame_record = ScrollerFrameRecord(header.frames_per_scroller);
  for (std::size_t s = 0; s < scrollers; ++s) writer.WriteBytes(frame_record);
}

void WritePlayTextFile(ByteWriter& writer, const ShowHeader& header, std::string_view play_text) {
  ShowHeader text_header = header;
  text_header.file_word = kPlayTextLength;
  WriteShowHeader(writer, text_header);
  writer.WriteU16LittleEndian(kPlayTextLength);
  writer.WriteFixedText(play_text.substr(0, kPlayTextLength - 1), kPlayTextLength);
}

}  // namespace ustconv::r8

#include "quill/quill_inspect.h"

#include <algorithm>
#include <string>
#include <vector>

#include "quill/quill_files.h"

namespace ustconv::quill {

namespace {

std::vector<InspectedField> HeaderFields(const QuillFileHeader& header) {
  return {{"header_size", header.header_size},
          {"file_word", header.file_word},
          {"constant", header.constant},
          {"body_size", header.body_size},
          {"disk_version", header.disk_version},
          {"spots", header.spots},
          {"slots_per_spot", header.slots_per_spot},
          {"eight_bit_slots", header.eight_bit_slots},
          {"level_image_size", header.level_image_size},
          {"parts", header.parts},
          {"channels", header.channels},
          {"scrollers", header.scrollers},
          {"frames_per_scroller", header.frames_per_scroller},
          {"dimmers", header.dimmers},
          {"inputs", header.inputs},
          {"declared_spots", header.declared_spots}};
}

// The bytes a library entry takes after its header, as the export reads it:
// the CueBody, block size + extension table, and the word block of a
// position entry. Nothing when the file ends before the sizes can be read.
std::optional<std::size_t> LibraryEntrySize(std::span<const std::uint8_t> rest, std::uint8_t type,
                                            std::uint8_t extension_entries) {
  if (rest.size() < kBodySize) return std::nullopt;
  ByteReader reader(rest);
  const CueBody body = ReadCueBody(reader);
  std::size_t size = kBodySize + body.block_size + kDescriptorSize * extension_entries;
  if (type != kPositionLibraryRecord) return size;
  if (rest.size() < size + 2) return std::nullopt;
  return size + 4 + LoadU16LittleEndian(rest, size);
}

// Decodes the data area of a cue record or library entry as the export does.
bool DecodeLevels(const QuillFileHeader& header, const RecordHeader& record, std::span<const std::uint8_t> body,
                  InspectedRecord& out) {
  ByteReader reader(body);
  const CueBody cue_body = ReadCueBody(reader);
  std::vector<std::uint8_t> area(body.begin() + kBodySize, body.end());
  const std::uint8_t entries = ExtensionEntriesFor(header.disk_version);
  if (cue_body.block_size > area.size()) return false;
  ByteReader extension_reader(std::span<const std::uint8_t>(area).subspan(cue_body.block_size));
  const ExtensionTable extension = ReadExtensionTable(extension_reader, entries);
  if (!extension_reader.ok()) return false;
  const bool cue = record.type == kCueRecord;
  if ((cue || record.type == kPositionLibraryRecord) && extension.HasSixteenBitValues()) {
    const std::size_t word_block = (cue ? cue_body.data_size : cue_body.block_size) + extension.byte_size();
    if (!ApplyWordBlock(area, word_block)) return false;
  }
  SpotValueTable spot_values;
  for (std::size_t slot = 0; slot < header.slots_per_spot; ++slot) {
    const BlockDescriptor* descriptor;
    if (slot < kCueBodyDescriptors) {
      descriptor = &cue_body.descriptors[slot];
    } else if (slot < header.eight_bit_slots) {
      descriptor = &extension.entry(slot - kCueBodyDescriptors);
    } else {
      descriptor = &extension.sixteen_bit_slot(slot - header.eight_bit_slots);
    }
    if (!DecodeSlotBlock(*descriptor, area, header.spots, slot, spot_values)) return false;
  }
  for (std::size_t spot = 0; spot < header.spots; ++spot) {
    for (std::size_t slot = 0; slot < header.slots_per_spot; ++slot) {
      if (const std::uint8_t value = spot_values.at(spot, slot); value != 0) {
        out.spot_values.push_back({static_cast<int>(spot + 1), static_cast<int>(slot), value});
      }
    }
  }
  std::vector<ChannelEntry> channel_entries;
  if (!DecodeChannelEntries(extension.channels(), area, std::size_t{header.channels} + header.scrollers,
                            channel_entries)) {
    return false;
  }
  for (const ChannelEntry& entry : channel_entries) {
    if (entry.level == 0) continue;
    if (entry.index < header.channels) {
      out.channels.push_back({entry.index + 1, entry.level});
    } else {
      out.scrollers.push_back({entry.index - header.channels + 1, entry.level});
    }
  }
  out.levels_decoded = true;
  return true;
}

}  // namespace

ShowFileInspection InspectQuillFile(std::span<const std::uint8_t> file, InspectedFileKind kind, bool levels) {
  ShowFileInspection result = StartInspection("Quill", kind);
  if (file.size() < kFileHeaderSize) {
    result.damage = HeaderDamage(file.size(), 0, kFileHeaderSize, "a Quill");
    return result;
  }
  ByteReader reader(file);
  const QuillFileHeader header = ReadFileHeader(reader);
  result.header = HeaderFields(header);
  if (header.header_size != kFileHeaderSize) {
    result.damage = HeaderDamage(file.size(), header.header_size, kFileHeaderSize, "a Quill");
    return result;
  }
  if (kind == InspectedFileKind::kOtherFile) return result;
  if (levels && (header.spots > kMaxSpots || header.slots_per_spot > SpotValueTable::kSlots ||
                 header.eight_bit_slots > header.slots_per_spot ||
                 std::size_t{header.channels} + header.scrollers > kMaxChannelIndices)) {
    result.damage = Damage{0, "the header's counts lie beyond what a Quill show holds"};
    return result;
  }
  const std::uint8_t extension_entries = ExtensionEntriesFor(header.disk_version);

  std::size_t end_of_records = reader.offset();
  for (; !reader.AtEnd(); end_of_records = reader.offset()) {
    const std::size_t offset = reader.offset();
    const auto rest = file.subspan(offset);
    if (rest.size() < kRecordHeaderSize) {
      result.damage = TailDamage(offset, rest);
      break;
    }
    const RecordHeader record_header = ReadRecordHeader(reader);
    InspectedRecord record = RecordFromHeader(offset, record_header);

    std::optional<std::size_t> body_size = record_header.body_length;
    if (kind == InspectedFileKind::kLibraryFile) {
      body_size = LibraryEntrySize(rest.subspan(kRecordHeaderSize), record_header.type, extension_entries);
    }
    if (!body_size || *body_size > reader.remaining()) {
      result.damage = RecordPastEndDamage(offset, record_header.type, reader.remaining());
      break;
    }
    const auto body = reader.ReadBytes(*body_size);
    if (IsLevelRecord(record.type)) {
      if (body.size() < kBodySize) {
        result.damage = Damage{offset, "the record is shorter than its " + std::to_string(kBodySize) + "-byte body"};
        break;
      }
      ByteReader body_reader(body);
      const CueBody cue_body = ReadCueBody(body_reader);
      record.companion_flags = cue_body.companion_flags;
      record.has_companion_flags = true;
      if (record.type != kCueRecord) record.text = cue_body.LabelText();
      if (levels && !DecodeLevels(header, record_header, body, record)) {
        result.damage = Damage{offset, "a block of the record lies outside its data area"};
        break;
      }
    } else if (record.type == kCueTextRecord) {
      auto text = body.subspan(std::min<std::size_t>(kCueTextLead.size(), body.size()));
      text = text.first(std::min(text.size(), kCueTextFieldSize));
      record.text = std::string(text.begin(), std::find(text.begin(), text.end(), 0));
    }
    result.records.push_back(std::move(record));
  }
  // The file word of a cue or library file counts its records (a console
  // may leave it 0): a file cut at a record's end is short of some.
  CheckRecordCount(result, end_of_records, header.file_word);
  return result;
}

}  // namespace ustconv::quill

#include "quill/quill_inspect.h"

#include <string>
#include <vector>

#include "quill/quill_export_records.h"
#include "quill/quill_files.h"

namespace ustconv::quill {

namespace {

constexpr InspectedFamily kQuill = {"Quill", "a Quill", kFileHeaderSize, kCueTextFieldSize};
constexpr std::string_view kCountsBeyondLimits = "the header's counts lie beyond what a Quill show holds";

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
// the CueBody, the blocks up to its extension offset, the extension table
// and the word block of a position entry. Nothing when the file ends before
// the sizes can be read.
std::optional<std::size_t> LibraryEntrySize(std::span<const std::uint8_t> rest, std::uint8_t type,
                                            std::uint8_t extension_entries) {
  if (rest.size() < kBodySize) return std::nullopt;
  ByteReader reader(rest);
  const CueBody body = ReadCueBody(reader);
  std::size_t size = kBodySize + body.extension_offset + kDescriptorSize * extension_entries;
  if (type != kPositionLibraryRecord) return size;
  if (rest.size() < size + 2) return std::nullopt;
  return size + 4 + ByteReader(rest).U16LittleEndianAt(size);
}

// Decodes the data area of a cue record or library entry as the export does.
bool DecodeLevels(const QuillFileHeader& header, const RecordHeader& record, std::span<const std::uint8_t> body,
                  InspectedRecord& out) {
  ByteReader reader(body);
  const CueBody cue_body = ReadCueBody(reader);
  // A copy: the word block is restored in place.
  const std::span<const std::uint8_t> data_area = reader.ReadBytes(reader.remaining());
  std::vector<std::uint8_t> area(data_area.begin(), data_area.end());
  const std::uint8_t entries = ExtensionEntriesFor(header.disk_version);
  ByteReader extension_reader(area);
  extension_reader.Skip(cue_body.extension_offset);
  const ExtensionTable extension = ReadExtensionTable(extension_reader, entries);
  if (!extension_reader.ok()) return false;
  const bool cue = record.type == kCueRecord;
  if ((cue || record.type == kPositionLibraryRecord) && extension.HasSixteenBitValues()) {
    const std::size_t word_block = (cue ? cue_body.data_size : cue_body.extension_offset) + extension.byte_size();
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

// What the export makes of `file` read as this kind of file of a show:
// nothing when it reads the file whole, else where it stops. A companion is
// read with its own header in place of the cue file's.
std::optional<Damage> ExportRefusal(std::span<const std::uint8_t> file, InspectedFileKind kind) {
  ByteReader reader(file);
  const QuillFileHeader header = ReadFileHeader(reader);
  const Damage cut_header = HeaderDamage(file.size(), 0, kFileHeaderSize, kQuill.named);
  DiscardedOutput discarded;
  ShowTextWriter text(discarded);
  const DeviceFile devices = DeviceFile::WithoutDevices();
  RecordExporter records(header, devices, text);
  auto refused_record = [&file, &records] { return RefusedRecordDamage(file, records.record_offset()); };
  switch (kind) {
    case InspectedFileKind::kCueFile: {
      if (!reader.ok() || header.header_size != kFileHeaderSize) {
        return HeaderDamage(file.size(), ByteReader(file).U16LittleEndianAt(0), kFileHeaderSize, kQuill.named);
      }
      if (!HeaderWithinLimits(header)) return Damage{0, std::string(kCountsBeyondLimits)};
      const CompanionIndex companions(file, header.file_word);
      if (!companions.whole()) return Damage{file.size(), "the file's records are not whole"};
      UnseenProgress progress;
      if (!records.WriteCueBlocks(file, companions, progress)) return refused_record();
      return std::nullopt;
    }
    case InspectedFileKind::kLibraryFile:
      if (!reader.ok()) return cut_header;
      if (!HeaderWithinLimits(header)) return Damage{0, std::string(kCountsBeyondLimits)};
      if (!records.WriteLibraryBlocks(file)) return refused_record();
      return std::nullopt;
    case InspectedFileKind::kPatchFile:
      if (!reader.ok()) return cut_header;
      if (!ReadPatchFile(file, header)) return CutTableDamage(file.size(), "patch tables");
      return std::nullopt;
    case InspectedFileKind::kPlayTextFile:
      if (!reader.ok()) return cut_header;
      if (!ReadPlayText(file)) return CutTableDamage(file.size(), "play text");
      return std::nullopt;
    case InspectedFileKind::kDeviceFile:
      if (!reader.ok()) return cut_header;
      if (!ReadDeviceFile(file, kFileHeaderSize)) return CutTableDamage(file.size(), "device tables");
      return std::nullopt;
    case InspectedFileKind::kOtherFile:
      return std::nullopt;
  }
  return std::nullopt;
}

// The checks of the header and, for a cue or library file, the records as
// far as they can be walked.
void WalkQuillFile(const QuillFileHeader& header, ByteReader& reader, std::span<const std::uint8_t> file,
                   InspectedFileKind kind, bool levels, ShowFileInspection& result) {
  if (kind != InspectedFileKind::kCueFile && kind != InspectedFileKind::kLibraryFile) return;
  // Only the cue file's header size is the export's concern; a library
  // file's counts are, as for the cue file's, those its tables can hold.
  if (kind == InspectedFileKind::kCueFile && header.header_size != kFileHeaderSize) {
    result.damage = HeaderDamage(file.size(), header.header_size, kFileHeaderSize, kQuill.named);
    return;
  }
  if (!HeaderWithinLimits(header)) {
    result.damage = Damage{0, std::string(kCountsBeyondLimits)};
    return;
  }
  const std::uint8_t extension_entries = ExtensionEntriesFor(header.disk_version);
  const bool library = kind == InspectedFileKind::kLibraryFile;

  auto body_size = [&](const RecordHeader& record_header, std::span<const std::uint8_t> rest) {
    if (!library) return std::optional<std::size_t>(record_header.body_length);
    return LibraryEntrySize(rest.subspan(kRecordHeaderSize), record_header.type, extension_entries);
  };
  auto describe = [&](InspectedRecord& record, const RecordHeader& record_header, std::span<const std::uint8_t> body,
                      std::span<const std::uint8_t>) -> std::optional<Damage> {
    // The export reads every entry of a library file, and the cue records
    // of a cue file, as a body and a data area; it passes over the others.
    const bool data_record = library || record.type == kCueRecord;
    if (data_record && body.size() < kBodySize) {
      return Damage{record.offset, "the record is shorter than its " + std::to_string(kBodySize) + "-byte body", true};
    }
    if (IsLevelRecord(record.type) && body.size() >= kBodySize) {
      ByteReader body_reader(body);
      const CueBody cue_body = ReadCueBody(body_reader);
      NoteCompanions(record, cue_body);
      if (record.type != kCueRecord) record.text = cue_body.LabelText();
      if (levels && data_record) DecodeLevels(header, record_header, body, record);
    }
    return std::nullopt;
  };
  WalkInspectedRecords(file, reader, header.file_word, kQuill, result, ReadRecordHeader, body_size, describe);
}

}  // namespace

ShowFileInspection InspectQuillFile(std::span<const std::uint8_t> file, InspectedFileKind kind, bool levels) {
  return InspectShowFile(file, kind, levels, kQuill, ReadFileHeader, HeaderFields, WalkQuillFile, ExportRefusal);
}

}  // namespace ustconv::quill

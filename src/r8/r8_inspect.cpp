#include "r8/r8_inspect.h"

#include <algorithm>
#include <string>
#include <vector>

#include "r8/r8_export_cues.h"
#include "r8/r8_export_show.h"
#include "r8/r8_files.h"
#include "r8/r8_levels.h"
#include "showfile/record_chain.h"

namespace ustconv::r8 {

namespace {

constexpr InspectedFamily kR8 = {"R8", "an R8", kFileHeaderSize, kCueTextFieldSize};

std::vector<InspectedField> HeaderFields(const R8FileHeader& header) {
  return {{"head_size", header.head_size},
          {"file_word", header.file_word},
          {"record_head_and_fixed_size", header.record_head_and_fixed_size},
          {"fixed_part_size", header.fixed_part_size},
          {"table_set_code", header.table_set_code},
          {"medium_spots", header.medium_spots},
          {"level_buffer_size", header.level_buffer_size},
          {"part_count", header.parts},
          {"channels", header.channels},
          {"scrollers", header.scrollers},
          {"frames_per_scroller", header.frames_per_scroller},
          {"dimmers", header.dimmers},
          {"inputs", header.inputs},
          {"spots", header.spots},
          {"large_spots", header.large_spots},
          {"small_spots", header.small_spots},
          {"byte_28", header.byte_28},
          {"extended_spots", header.extended_spots}};
}

void DecodeLevels(const R8Layout& layout, std::span<const std::uint8_t> record, InspectedRecord& out) {
  std::vector<std::uint8_t> levels(layout.level_buffer_size, 0);
  // Unpacking sets values only in the slots the record stores, bit s for
  // slot s: the others stay 0 however large the rig.
  const std::uint32_t stored = UnpackR8Record(layout, record, levels);
  auto slot_stored = [stored](int slot) { return ((stored >> slot) & 1) != 0; };
  const std::uint32_t channels = slot_stored(kLevelSlot) ? layout.counts.channels : 0;
  const std::uint32_t scrollers = slot_stored(kLevelSlot) ? layout.counts.scrollers : 0;
  for (std::uint32_t channel = 0; channel < channels; ++channel) {
    if (const std::uint8_t level = levels[layout.ChannelLevelIndex(channel)]; level != 0) {
      out.channels.push_back({static_cast<int>(channel + 1), level});
    }
  }
  for (std::uint32_t scroller = 0; scroller < scrollers; ++scroller) {
    if (const std::uint8_t level = levels[layout.ScrollerLevelIndex(scroller)]; level != 0) {
      out.scrollers.push_back({static_cast<int>(scroller + 1), level});
    }
  }
  // Section by section over the spots each holds (most sections hold few
  // of a large rig's spots), then in spot order.
  auto add = [&out](std::uint32_t spot, int section, int value) {
    if (value != 0) out.spot_values.push_back({static_cast<int>(spot + 1), section, value});
  };
  for (int section = 0; section < kSectionCount; ++section) {
    if (!slot_stored(section)) continue;
    if (section == kFirstWordSection || section == kSecondWordSection) {
      for (std::uint32_t spot = 0; spot < layout.spot_count; ++spot) {
        add(spot, section, LoadLevelWord(levels, layout.WordLevelIndex(section, spot)));
      }
    } else if (layout.HasByteSection(section)) {
      const std::uint32_t first = layout.first_spot[section];
      const std::uint32_t end = std::min<std::uint64_t>(layout.spot_count, std::uint64_t{first} + layout.entries[section]);
      for (std::uint32_t spot = first; spot < end; ++spot) add(spot, section, levels[layout.ByteSectionIndex(section, spot)]);
    }
  }
  std::sort(out.spot_values.begin(), out.spot_values.end(), [](const InspectedSpotValue& a, const InspectedSpotValue& b) {
    return a.spot != b.spot ? a.spot < b.spot : a.slot < b.slot;
  });
  out.levels_decoded = true;
}

// The check of a cue or patch file's sheader, the only files whose
// sheader the export checks.
std::optional<Damage> SheaderDamage(std::span<const std::uint8_t> file) {
  const std::uint16_t head_size = ByteReader(file).U16LittleEndianAt(0);
  if (file.size() < kFileHeaderSize || head_size != kFileHeaderSize) {
    return HeaderDamage(file.size(), head_size, kFileHeaderSize, kR8.named);
  }
  return std::nullopt;
}

constexpr std::string_view kLevelBufferMismatch = "the sheader's level buffer size does not match its counts";

// What the export makes of `file` read as this kind of file of a show:
// nothing when it reads the file whole, else where it stops. A library file
// is read with its own sheader in place of the cue file's. The export does
// not read the play-text file.
std::optional<Damage> ExportRefusal(std::span<const std::uint8_t> file, InspectedFileKind kind) {
  ByteReader reader(file);
  const R8FileHeader header = ReadFileHeader(reader);
  switch (kind) {
    case InspectedFileKind::kCueFile:
    case InspectedFileKind::kLibraryFile: {
      if (kind == InspectedFileKind::kCueFile) {
        if (auto damage = SheaderDamage(file)) return damage;
      }
      if (!RecordsAreWhole(file, kFileHeaderSize, header.file_word)) {
        return Damage{file.size(), "the file's records are not whole"};
      }
      // The library walk refuses nothing: its records are unpacked with the
      // cue file's layout.
      if (kind == InspectedFileKind::kLibraryFile) return std::nullopt;
      CueFileShape shape;
      shape.layout = ComputeR8Layout(CountsOf(header));
      shape.spot_count = header.spots;
      if (file.size() > kFileHeaderSize && !LevelBufferMatchesLayout(header, shape.layout)) {
        return Damage{0, std::string(kLevelBufferMismatch)};
      }
      shape.part_data_len = header.level_buffer_size - std::min<std::size_t>(header.level_buffer_size, 2u * header.spots);
      DiscardedOutput discarded;
      ShowTextWriter text(discarded);
      UnheardMessages messages;
      const MixTables mix = MixTables::WithoutDevices();
      RecordExporter records(text, messages, shape, mix, file, file.first(kFileHeaderSize));
      // Memory that cannot be had says nothing of the file.
      if (!records.AllocateBuffers()) return std::nullopt;
      if (records.WriteCueBlocks() != kStatusSuccess) return RefusedRecordDamage(file, records.record_offset());
      return std::nullopt;
    }
    case InspectedFileKind::kPatchFile:
      if (auto damage = SheaderDamage(file)) return damage;
      if (!PatchFileIsWhole(file)) return CutTableDamage(file.size(), "patch tables");
      return std::nullopt;
    case InspectedFileKind::kDeviceFile:
      if (!ReadMixTables(file)) {
        if (file.size() < kFileHeaderSize) return HeaderDamage(file.size(), 0, kFileHeaderSize, kR8.named);
        return CutTableDamage(file.size(), "device tables");
      }
      return std::nullopt;
    case InspectedFileKind::kPlayTextFile:
    case InspectedFileKind::kOtherFile:
      return std::nullopt;
  }
  return std::nullopt;
}

// The checks of the sheader and, for a cue or library file, the records as
// far as they can be walked.
void WalkR8File(const R8FileHeader& header, ByteReader& reader, std::span<const std::uint8_t> file,
                InspectedFileKind kind, bool levels, ShowFileInspection& result) {
  if (kind == InspectedFileKind::kCueFile || kind == InspectedFileKind::kPatchFile) {
    if (auto damage = SheaderDamage(file)) {
      result.damage = damage;
      return;
    }
  }
  if (kind != InspectedFileKind::kCueFile && kind != InspectedFileKind::kLibraryFile) return;
  const R8Layout layout = ComputeR8Layout(CountsOf(header));
  if (kind == InspectedFileKind::kCueFile && file.size() > kFileHeaderSize &&
      !LevelBufferMatchesLayout(header, layout)) {
    result.damage = Damage{0, std::string(kLevelBufferMismatch)};
    return;
  }

  auto body_size = [](const RecordHeader& head, std::span<const std::uint8_t>) {
    return std::optional<std::size_t>(head.body_length);
  };
  auto describe = [&](InspectedRecord& record, const RecordHeader& head, std::span<const std::uint8_t> data,
                      std::span<const std::uint8_t> rest) -> std::optional<Damage> {
    const auto whole_record = ByteReader(rest).ReadBytes(kRecordHeaderSize + head.body_length);
    // The export reads what a short record holds and takes the rest as 0.
    if (IsLevelRecord(head.type) && data.size() >= kBodySize) {
      ByteReader fixed_reader(data);
      NoteCompanions(record, ReadCueBody(fixed_reader));
      if (head.type != kCueRecord) record.text = std::string(LibraryEntryText(whole_record));
      if (levels) DecodeLevels(layout, whole_record, record);
    }
    return std::nullopt;
  };
  WalkInspectedRecords(file, reader, header.file_word, kR8, result, ReadRecordHeader, body_size, describe);
}

}  // namespace

ShowFileInspection InspectR8File(std::span<const std::uint8_t> file, InspectedFileKind kind, bool levels) {
  return InspectShowFile(file, kind, levels, kR8, ReadFileHeader, HeaderFields, WalkR8File, ExportRefusal);
}

}  // namespace ustconv::r8

#include "r8/r8_inspect.h"

#include <algorithm>
#include <string>
#include <vector>

#include "r8/r8_files.h"
#include "r8/r8_levels.h"

namespace ustconv::r8 {

namespace {

// As many characters of a library record's entry text as the export reads.
constexpr std::size_t kLibraryTextLimit = 99;

std::vector<InspectedField> HeaderFields(const R8FileHeader& header) {
  return {{"head_size", header.head_size},
          {"file_word", header.file_word},
          {"record_head_and_fixed_size", header.record_head_and_fixed_size},
          {"fixed_part_size", header.fixed_part_size},
          {"table_set_code", header.table_set_code},
          {"medium_spots", header.medium_spots},
          {"level_buffer_size", header.level_buffer_size},
          {"part_count", header.part_count},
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
  UnpackR8Record(layout, record, levels);
  for (std::uint32_t channel = 0; channel < layout.counts.channels; ++channel) {
    if (const std::uint8_t level = levels[layout.ChannelLevelIndex(channel)]; level != 0) {
      out.channels.push_back({static_cast<int>(channel + 1), level});
    }
  }
  for (std::uint32_t scroller = 0; scroller < layout.counts.scrollers; ++scroller) {
    if (const std::uint8_t level = levels[layout.ScrollerLevelIndex(scroller)]; level != 0) {
      out.scrollers.push_back({static_cast<int>(scroller + 1), level});
    }
  }
  for (std::uint32_t spot = 0; spot < layout.spot_count; ++spot) {
    for (int section = 0; section < kSectionCount; ++section) {
      int value = 0;
      if (section == kFirstWordSection || section == kSecondWordSection) {
        value = LoadLevelWord(levels, layout.WordLevelIndex(section, spot));
      } else if (layout.SpotHasByteSection(section, spot)) {
        value = levels[layout.ByteSectionIndex(section, spot)];
      }
      if (value != 0) out.spot_values.push_back({static_cast<int>(spot + 1), section, value});
    }
  }
  out.levels_decoded = true;
}

}  // namespace

ShowFileInspection InspectR8File(std::span<const std::uint8_t> file, InspectedFileKind kind, bool levels) {
  ShowFileInspection result = StartInspection("R8", kind);
  if (file.size() < kFileHeaderSize) {
    result.damage = HeaderDamage(file.size(), 0, kFileHeaderSize, "an R8");
    return result;
  }
  ByteReader reader(file);
  const R8FileHeader header = ReadFileHeader(reader);
  result.header = HeaderFields(header);
  if (header.head_size != static_cast<std::int16_t>(kFileHeaderSize)) {
    result.damage = HeaderDamage(file.size(), static_cast<std::uint16_t>(header.head_size), kFileHeaderSize, "an R8");
    return result;
  }
  if (kind == InspectedFileKind::kOtherFile) return result;
  const R8Layout layout = ComputeR8Layout(CountsOf(header));
  if (levels && !layout.FitsShowFiles()) {
    result.damage = Damage{0, "the sheader's counts give a level buffer larger than a record holds"};
    return result;
  }

  std::size_t end_of_records = reader.offset();
  for (; !reader.AtEnd(); end_of_records = reader.offset()) {
    const std::size_t offset = reader.offset();
    const auto rest = file.subspan(offset);
    if (rest.size() < kRecordHeaderSize) {
      result.damage = TailDamage(offset, rest);
      break;
    }
    const RecordHeader head = ReadRecordHeader(reader);
    InspectedRecord record = RecordFromHeader(offset, head);
    if (head.body_length > reader.remaining()) {
      result.damage = RecordPastEndDamage(offset, head.type, reader.remaining());
      break;
    }
    const auto data = reader.ReadBytes(head.body_length);
    const auto whole_record = rest.first(kRecordHeaderSize + head.body_length);
    if (IsLevelRecord(head.type)) {
      if (data.size() < kBodySize) {
        result.damage = Damage{offset, "the record is shorter than its " + std::to_string(kBodySize) + "-byte cue body"};
        break;
      }
      ByteReader fixed_reader(data);
      const CueBody fixed = ReadCueBody(fixed_reader);
      record.companion_flags = fixed.companion_flags;
      record.has_companion_flags = true;
      if (head.type != kCueRecord) record.text = LibraryEntryText(whole_record, kLibraryTextLimit);
      if (levels) DecodeLevels(layout, whole_record, record);
    } else if (head.type == kCueTextRecord) {
      record.text = CueTextOf(data);
    }
    result.records.push_back(std::move(record));
  }
  // The file word of a cue or library file counts its records (a console
  // may leave it 0): a file cut at a record's end is short of some.
  CheckRecordCount(result, end_of_records, header.file_word);
  return result;
}

}  // namespace ustconv::r8

#include "r8/r8_record_writer.h"

#include <algorithm>
#include <cstring>

#include "binary/byte_writer.h"
#include "binary/zero_bytes.h"

namespace ustconv::r8 {

namespace {

bool KeywordWritesRecord(ShowTextKeyword keyword) {
  switch (keyword) {
    case ShowTextKeyword::kCue:
    case ShowTextKeyword::kEndData:
    case ShowTextKeyword::kPositionLibrary:
    case ShowTextKeyword::kColourLibrary:
    case ShowTextKeyword::kGoboLibrary:
      return true;
    default:
      return false;
  }
}

struct SpotDataKind {
  std::uint8_t type;
  std::uint16_t flag;
  std::vector<std::uint8_t> R8ShowModel::*palettes;
};

constexpr std::array<SpotDataKind, 3> kSpotDataKinds = {{
    {kPositionPaletteRecord, kHasPositionPalettes, &R8ShowModel::positions},
    {kGoboPaletteRecord, kHasGoboPalettes, &R8ShowModel::gobos},
    {kColourPaletteRecord, kHasColourPalettes, &R8ShowModel::colours},
}};

// A value a line gives a spot sets its presence byte (section 0) too: the
// spots whose presence byte is set are the ones with values.
void MarkSpotsWithValues(R8ShowModel& model) {
  const R8Layout& layout = model.layout;
  model.marked_spots.assign((std::size_t{layout.spot_count} + 63) / 64, 0);
  if (layout.spot_count == 0) return;
  const auto presence = std::span<const std::uint8_t>(model.levels).subspan(layout.start[0], layout.entries[0]);
  ForEachNonZeroByte(presence, [&](std::size_t spot, std::uint8_t) { MarkIndex(model.marked_spots, spot); });
}

// Encodes one record into the model's scratch buffer and appends it.
template <typename Encode>
void AppendRecord(R8ShowModel& model, RecordOutput& output, WorkFile file, Encode encode) {
  model.scratch.clear();
  ByteWriter writer(model.scratch);
  encode(writer);
  output.Append(file, model.scratch);
}

}  // namespace

void BeginR8Record(R8ShowModel& model, std::uint8_t type, std::uint16_t number) {
  LevelRecord& record = model.open_record;
  record.head = RecordHeader{};
  record.head.type = type;
  record.head.number = number;
  record.head.cue_list = model.cue_list;
  record.fixed = CueBody{};  // all 0 but the up time of 4.0 s
  record.packed_data.clear();
  record.has_extension = false;
  record.extension_descriptors = {};
  model.record_open = true;

  model.pending_up_time = 0x0040;
  model.pending_down_time = 0;
  model.pending_up_delay = 0;
  model.pending_down_delay = 0;
  model.current_part = 0;
  model.current_part_timed = false;
  model.part_record_started = false;
}

void WriteOpenR8Record(R8ShowModel& model, RecordOutput& output) {
  if (!model.record_open || !KeywordWritesRecord(model.last_section_keyword)) return;
  LevelRecord& record = model.open_record;
  const bool is_cue = record.head.type == kCueRecord;

  MarkSpotsWithValues(model);
  PackR8Levels(model.layout, model.levels, record, is_cue ? R8RecordKind::kCue : R8RecordKind::kLibrary,
               model.marked_items, model.marked_spots);
  record.fixed.up_time = model.pending_up_time;
  record.fixed.down_time = model.pending_down_time;
  record.fixed.up_delay = model.pending_up_delay;
  record.fixed.down_delay = model.pending_down_delay;

  // They set their flags in the record, so they go first.
  for (const SpotDataKind& kind : kSpotDataKinds) {
    if (AnyNonZeroByte(model.*kind.palettes)) WriteR8PaletteRecord(model, output, kind.type);
  }

  AppendRecord(model, output, WorkFileOf(record.head.type),
               [&](ByteWriter& writer) { WriteLevelRecord(writer, record); });
  ++(is_cue ? model.cue_file_record_count : model.library_record_count);

  if (model.part_record_started) {
    AppendRecord(model, output, WorkFile::kPart,
                 [&](ByteWriter& writer) { WritePartRecord(writer, record.head, model.part_body, model.part_table); });
    ++model.cue_file_record_count;
  }

  ClearR8Levels(model);
  model.record_open = false;
}

void WriteR8TextRecord(R8ShowModel& model, RecordOutput& output, std::string_view text) {
  LevelRecord& record = model.open_record;
  AppendRecord(model, output, WorkFile::kText,
               [&](ByteWriter& writer) { WriteCueTextRecord(writer, record.head, text); });
  ++model.cue_file_record_count;
  record.fixed.companion_flags |= kHasCueText;
}

void StartR8PartRecord(R8ShowModel& model) {
  model.part_body = PartBody{};
  model.part_body.data_size = static_cast<std::uint16_t>(model.layout.part_table_size);
  std::fill(model.part_table.begin(), model.part_table.end(), 0);
  model.open_record.fixed.companion_flags |= kHasPart;
  model.part_record_started = true;
}

void WriteR8PaletteRecord(R8ShowModel& model, RecordOutput& output, std::uint8_t type) {
  const auto kind = std::find_if(kSpotDataKinds.begin(), kSpotDataKinds.end(),
                                 [type](const SpotDataKind& candidate) { return candidate.type == type; });
  if (kind == kSpotDataKinds.end()) return;
  LevelRecord& record = model.open_record;
  AppendRecord(model, output, WorkFileOf(type),
               [&](ByteWriter& writer) { WritePaletteRecord(writer, record.head, type, model.*kind->palettes); });
  ++model.cue_file_record_count;
  record.fixed.companion_flags |= kind->flag;
}

void ClearR8Levels(R8ShowModel& model) {
  // Up to 64 KB per table after every record: one memset each, even in
  // instrumented builds. The part table is only written once a PART line
  // began the part record, which clears it.
  for (std::vector<std::uint8_t>* table : {&model.levels, &model.positions, &model.gobos, &model.colours}) {
    if (!table->empty()) std::memset(table->data(), 0, table->size());
  }
  if (model.part_record_started && !model.part_table.empty()) {
    std::memset(model.part_table.data(), 0, model.part_table.size());
  }
  std::fill(model.marked_items.begin(), model.marked_items.end(), 0);
}

}  // namespace ustconv::r8

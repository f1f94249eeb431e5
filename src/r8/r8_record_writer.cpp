/*
 * Turns the open record of the import model into encoded records and appends each to its work
 * file. The level buffer is packed first, then the palette, level and part records go out in that
 * order, all through one shared byte buffer. Counters in the model rise with each append. A cue
 * text record is written separately and leaves its flag in the still open record, so it has to
 * come before that record is written.
 */
#include "r8/r8_record_writer.h"

#include <span>
#include <vector>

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

// Ties a palette record type to its companion flag and, through a member pointer, to the model's
// bytes, so one loop serves all three kinds.
struct SpotDataKind {
  std::uint8_t type;
  std::uint16_t flag;
  std::vector<std::uint8_t> ImportModel::*palettes;
};

constexpr std::array<SpotDataKind, 3> kSpotDataKinds = {{
    {kPositionPaletteRecord, kHasPositionPalettes, &ImportModel::positions},
    {kGoboPaletteRecord, kHasGoboPalettes, &ImportModel::gobos},
    {kColourPaletteRecord, kHasColourPalettes, &ImportModel::colours},
}};

// A value a line gives a spot sets its presence byte (section 0) too: the
// spots whose presence byte is set are the ones with values.
void MarkSpotsWithValues(ImportModel& model) {
  const R8Layout& layout = model.layout;
  // One bit per spot, rounded up to whole 64-bit words: 65 spots give (65 + 63) / 64 = 2 words.
  model.marked_spots.assign((std::size_t{layout.spot_count} + 63) / 64, 0);
  if (layout.spot_count == 0) return;
  const auto presence = std::span<const std::uint8_t>(model.levels).subspan(layout.start[0], layout.entries[0]);
  ForEachNonZeroByte(presence, [&](std::size_t spot, std::uint8_t) { MarkIndex(model.marked_spots, spot); });
}

}  // namespace

template <typename Encode>
void RecordWriter::Append(WorkFile file, Encode encode) {
  record_.clear();
  ByteWriter writer(record_);
  encode(writer);
  output_.Append(file, record_);
}

void RecordWriter::WriteOpenRecord(ImportModel& model) {
  // Returning here leaves the record open with its values intact, so a later call can still write
  // it.
  if (!model.record_open || !KeywordWritesRecord(model.last_section_keyword)) return;
  LevelRecord& record = model.open_record;
  const bool is_cue = record.head.type == kCueRecord;

  // Packing visits the marked spots alone, so a mark missing here would lose that spot's values.
  MarkSpotsWithValues(model);
  PackR8Levels(model.layout, model.levels, record, is_cue ? R8RecordKind::kCue : R8RecordKind::kLibrary,
               model.marked_items, model.marked_spots);
  record.fixed.up_time = model.pending_up_time;
  record.fixed.down_time = model.pending_down_time;
  record.fixed.up_delay = model.pending_up_delay;
  record.fixed.down_delay = model.pending_down_delay;

  // They set their flags in the record, so they go first.
  for (const SpotDataKind& kind : kSpotDataKinds) {
    const std::vector<std::uint8_t>& palettes = model.*kind.palettes;
    if (!AnyNonZeroByte(palettes)) continue;
    Append(WorkFileOf(kind.type),
           [&](ByteWriter& writer) { WritePaletteRecord(writer, record.head, kind.type, palettes); });
    ++model.cue_file_record_count;
    record.fixed.companion_flags |= kind.flag;
  }

  Append(WorkFileOf(record.head.type), [&](ByteWriter& writer) { WriteLevelRecord(writer, record); });
  // A library record with two palette kinds and a part record adds 3 to the cue file count and 1
  // to the library count; a cue adds 4 to the former.
  ++(is_cue ? model.cue_file_record_count : model.library_record_count);

  if (model.part_record_started) {
    Append(WorkFile::kPart,
           [&](ByteWriter& writer) { WritePartRecord(writer, record.head, model.part_body, model.part_table); });
    ++model.cue_file_record_count;
  }

  ClearRecordValues(model);
  // A repeated call now returns at the first check instead of writing the record twice.
  model.record_open = false;
}

void RecordWriter::WriteTextRecord(ImportModel& model, std::string_view text) {
  LevelRecord& record = model.open_record;
  Append(WorkFile::kText, [&](ByteWriter& writer) { WriteCueTextRecord(writer, record.head, text); });
  ++model.cue_file_record_count;
  record.fixed.companion_flags |= kHasCueText;
}

}  // namespace ustconv::r8

/*
 * Encodes the model's open record and appends the resulting bytes to the work files.
 * WriteOpenRecord sets the order: presence counts and data area, then palette references, then the
 * cue record or library entry, and last the part record. Each record is built in the shared
 * record_ buffer and leaves through Flush, which must empty it before the next one starts. The
 * model's record counts rise along with the writes.
 */
#include "quill/quill_record_writer.h"

#include <algorithm>
#include <span>

#include "binary/byte_writer.h"
#include "binary/zero_bytes.h"

namespace ustconv::quill {

// The 22 bytes per spot are 18 eight-bit slots plus two 16-bit slots of two bytes each.
RecordWriter::RecordWriter(RecordOutput& output) : output_(output) {
  // The largest record: header, body, 22 bytes per spot, every channel
  // index, the extension table and the word block.
  record_.reserve(kRecordHeaderSize + kBodySize + 22 * kMaxSpots + kMaxChannelIndices + 4 * kQuillExtensionEntries + 4 +
                  4 * kMaxSpots);
}

void RecordWriter::Flush(WorkFile file) {
  output_.Append(file, record_);
  // Clearing keeps the reserved capacity, so later records reuse the same memory.
  record_.clear();
}

void RecordWriter::WriteOpenRecord(ImportModel& model) {
  OpenRecord& record = model.record;
  if (!record.pending) return;
  // Cleared at once, so a repeated call writes nothing until another record is pending.
  record.pending = false;

  const std::size_t spots = model.record_spots;
  const std::size_t channel_indices =
      std::min<std::size_t>(model.header.channels + model.header.scrollers, kMaxChannelIndices);
  std::span<std::uint8_t> eight_bit = std::span(record.eight_bit).first(spots * kEightBitSlots);
  std::span<std::uint16_t> sixteen_bit = std::span(record.sixteen_bit).first(spots * kSixteenBitSlots);
  // Must run before the encoding, because a spot's presence count is itself a value, in slot 0.
  SetPresenceCounts(spots, eight_bit, sixteen_bit, &record.marked_spots);
  EncodeDataArea(
      RecordValueTables{spots, eight_bit, sixteen_bit, std::span(record.channel_levels).first(channel_indices),
                        &record.marked_channels, &record.marked_spots},
      model.extension_entries, area_);

  // The references first: their flags go into the body written after them.
  for (ReferenceKind kind : {kPosition, kGobo, kColour}) WritePaletteReferences(model, kind);

  ByteWriter writer(record_);
  AppendDataRecord(writer, record.header, record.body, area_);
  Flush(WorkFileOf(record.header.type));
  model.records_written = true;
  if (record.header.type == kCueRecord) {
    ++model.cue_file_records;
  } else {
    ++model.library_entries;
  }

  if (record.has_part_record) WritePartRecord(model);
}

void RecordWriter::WritePaletteReferences(ImportModel& model, ReferenceKind kind) {
  OpenRecord& record = model.record;
  std::span<const std::uint8_t> references = std::span(record.references[kind]).first(model.record_spots);
  if (!AnyNonZeroByte(references)) return;
  // The kind serves as shift, record type offset and array index, so flags and record types must
  // follow the order of ReferenceKind.
  record.body.companion_flags |= static_cast<std::uint16_t>(kHasPositionPalettes << kind);
  ByteWriter writer(record_);
  const auto type = static_cast<std::uint8_t>(kPositionPaletteRecord + kind);
  AppendPaletteRecord(writer, record.header, type, references);
  Flush(WorkFileOf(type));
  ++model.cue_file_records;
}

// Written whenever the record had a PART line, so that the companion flag
// and the cue file's record count always find it.
void RecordWriter::WritePartRecord(ImportModel& model) {
  OpenRecord& record = model.record;
  std::size_t size = model.record_spots * kSlotsPerSpot +
                     std::min<std::size_t>(model.header.channels + model.header.scrollers, kMaxChannelIndices);
  record.part_body.data_size = static_cast<std::uint16_t>(size);
  ByteWriter writer(record_);
  AppendPartRecord(writer, record.header, record.part_body, std::span(record.part_data).first(size));
  Flush(WorkFile::kPart);
  ++model.cue_file_records;
}

void RecordWriter::WriteTextRecord(ImportModel& model, std::string_view text) {
  OpenRecord& record = model.record;
  // WriteOpenRecord writes this body, so the text record has to come first for the flag to reach
  // the file.
  record.body.companion_flags |= kHasCueText;
  ByteWriter writer(record_);
  AppendCueTextRecord(writer, record.header, text.substr(0, kCueTextFieldSize));
  Flush(WorkFile::kText);
  ++model.cue_file_records;
}

}  // namespace ustconv::quill

/*
 * Reads and writes the R8 show files field by field. For each structure a Fields template lists
 * the members in file order, and the readers and writers both run through it, so one list defines
 * the layout in both directions. On top of these, the record writers copy the owning cue's header
 * and change only its type and length, while the patch and play-text writers put a sheader with
 * their own file word in front of their blocks. Lengths are written before the data they describe,
 * so each must be computed from the same input as that data.
 */
#include "r8/r8_files.h"

#include <algorithm>

#include "binary/fields.h"

namespace ustconv::r8 {

namespace {
// Bytes of the sheader after the extended-spot count, always 0.
constexpr std::size_t kFileHeaderFieldsSize = 31;
constexpr std::uint8_t kRecordHeadByte14 = 0xA8;
constexpr std::uint32_t kRecordHeadFiller = 0xFFFFFFFF;
constexpr std::size_t kPartHeadFieldsSize = 43;
}  // namespace

// The order of the calls and the width of each member are the file layout: 12 bytes, 10 of rig
// counts, then 9 more make 31, and 97 zeros fill up the 128. The cast picks the overload for
// RigCounts; without it the function would call itself.
template <typename Io>
void Fields(Io& io, R8FileHeader& header) {
  io(header.head_size);
  io(header.file_word);
  io(header.record_head_and_fixed_size);
  io(header.fixed_part_size);
  io(header.table_set_code);
  io(header.medium_spots);
  io(header.level_buffer_size);
  Fields(io, static_cast<RigCounts&>(header));
  io(header.spots);
  io(header.large_spots);
  io(header.small_spots);
  io(header.byte_28);
  io(header.extended_spots);
  io.Zeros(kFileHeaderSize - kFileHeaderFieldsSize);
}

R8FileHeader ReadFileHeader(ByteReader& reader) { return ReadFields<R8FileHeader>(reader, kFileHeaderSize); }

void WriteFileHeader(ByteWriter& writer, const R8FileHeader& header) { WriteFields(writer, header); }

const std::initializer_list<const char*> kCountedCompanions = {".pat", ".lib"};

bool CountsDisagree(std::span<const std::uint8_t> cue_file, std::span<const std::uint8_t> companion) {
  return HeaderCountsDisagree(cue_file, companion, ReadFileHeader);
}

// The flags follow the counts in the sheader, not the tables. With 1024 channels and no spots or
// scrollers they are 0x04 | 0x02 = 0x06.
std::uint16_t PatchContentFlags(const R8FileHeader& header) {
  std::uint16_t flags = kPatchHasLeadBlock;
  if (header.spots != 0) flags |= kPatchHasXyTable;
  if (header.channels != 0) flags |= kPatchHasDimmerTables;
  if (header.scrollers != 0) flags |= kPatchHasScrollerTable;
  return flags;
}

// The four fields take 1 + 2 + 1 + 2 = 6 bytes and the constants the other 10 of the 16.
template <typename Io>
void Fields(Io& io, RecordHeader& head) {
  io(head.type);
  io(head.number);
  io(head.cue_list);
  io(head.body_length);
  io.Constant32(kRecordHeadFiller);
  io.Constant32(kRecordHeadFiller);
  io.Constant(kRecordHeadByte14);
  io.Constant(0);
}

RecordHeader ReadRecordHeader(ByteReader& reader) { return ReadFields<RecordHeader>(reader, kRecordHeaderSize); }

template <typename Io>
void Fields(Io& io, SectionDescriptor& descriptor) {
  io(descriptor.count);
  io(descriptor.offset);
}

CueBody ReadCueBody(ByteReader& reader) { return ReadFields<CueBody>(reader, kBodySize); }

// Nothing is computed here, so the head must already hold the right length. With 100 packed bytes
// that is 135 + 100 = 235, and with the eight 4-byte extension descriptors 267.
void WriteLevelRecord(ByteWriter& writer, const LevelRecord& record) {
  WriteFields(writer, record.head);
  WriteFields(writer, record.fixed);
  writer.WriteBytes(record.packed_data);
  if (record.has_extension) {
    for (const SectionDescriptor& descriptor : record.extension_descriptors) WriteFields(writer, descriptor);
  }
}

template <typename Io>
void Fields(Io& io, PartBody& part) {
  Fields(io, static_cast<PartFields<kPartTimeCount>&>(part));
  io.Zeros(kBodySize - kPartHeadFieldsSize);
}

PartBody ReadPartBody(ByteReader& reader) { return ReadFields<PartBody>(reader, kBodySize); }

// Number and cue list stay those of the owning cue, which ties the part to it. The length is a
// 16-bit word, so the table may have at most 65400 bytes.
void WritePartRecord(ByteWriter& writer, const RecordHeader& cue_head, const PartBody& part,
                     std::span<const std::uint8_t> part_table) {
  RecordHeader head = cue_head;
  head.type = kPartRecord;
  head.body_length = static_cast<std::uint16_t>(kBodySize + part_table.size());
  WriteFields(writer, head);
  WriteFields(writer, part);
  writer.WriteBytes(part_table);
}

void WriteCueTextRecord(ByteWriter& writer, const RecordHeader& cue_head, std::string_view text) {
  RecordHeader head = cue_head;
  head.type = kCueTextRecord;
  head.body_length = static_cast<std::uint16_t>(kBodySize);
  WriteFields(writer, head);
  writer.WriteBytes(kCueTextLead);
  // The cut at 130 characters leaves room for the closing NUL.
  writer.WriteFixedText(text.substr(0, kCueTextLimit), kCueTextFieldSize);
}

// Each indexed entry takes three bytes, which is why a dense table pays off once more than a third
// of the spots are set.
void WritePaletteRecord(ByteWriter& writer, const RecordHeader& cue_head, std::uint8_t type,
                        std::span<const std::uint8_t> palettes) {
  RecordHeader head = cue_head;
  head.type = type;
  head.body_length = static_cast<std::uint16_t>(PaletteReferencesSize(palettes));
  WriteFields(writer, head);
  WritePaletteReferences(writer, palettes);
}

void ReadPaletteReferences(std::span<const std::uint8_t> data, std::uint16_t spot_count,
                           std::span<std::uint8_t> table) {
  // The export takes a stored spot index as a signed word: one above 0x7FFF names no spot.
  const bool indexed = ByteReader(data).U16LittleEndianAt(0) <= spot_count / 3;
  ForEachPaletteReference(data, spot_count, [&](std::size_t spot, std::uint8_t palette) {
    // In a dense table the spot is only the entry's position, so the signed-word limit does not
    // apply to it. The size test keeps a damaged index from writing outside the table. Spots
    // without an entry keep what the table held before.
    if ((!indexed || spot <= 0x7FFF) && spot < table.size()) table[spot] = palette;
  });
}

// The flags come from the header but the XY block from the tables, so `tables.xy` must be filled
// exactly when header.spots is not 0. The blocks must stay in the order in which PatchFileIsWhole
// skips them.
void WritePatchFile(ByteWriter& writer, const R8FileHeader& header, const PatchTables& tables) {
  R8FileHeader patch_header = header;
  patch_header.file_word = PatchContentFlags(header);
  WriteFileHeader(writer, patch_header);

  writer.WriteU16LittleEndian(kLeadBlockLength);
  // The 10-byte pattern is written 40 / 10 = 4 times, which matches the length word before it.
  for (std::size_t copy = 0; copy < kLeadBlockLength / kLeadBlockPattern.size(); ++copy) {
    writer.WriteBytes(kLeadBlockPattern);
  }

  if (!tables.xy.empty()) {
    writer.WriteU16LittleEndian(static_cast<std::uint16_t>(tables.xy.size()));
    writer.WriteBytes(tables.xy);
  }

  const std::uint16_t dimmers = header.dimmers;
  // This length word counts two-byte entries, not bytes: 1024 stands before 2048 bytes.
  writer.WriteU16LittleEndian(dimmers);
  for (std::size_t d = 0; d < dimmers; ++d) {
    // Dimmer 1 (d = 0) without a table entry gets 0x1000 + 1 = 0x1001, that is channel 1.
    writer.WriteU16LittleEndian(d < tables.dimmer_patch.size() ? tables.dimmer_patch[d]
                                                               : static_cast<std::uint16_t>(kPatchKindChannel + d + 1));
  }
  writer.WriteU16LittleEndian(dimmers);
  for (std::size_t d = 0; d < dimmers; ++d) writer.WriteU8(0xFF);

  const std::uint16_t scrollers = header.scrollers;
  if (scrollers == 0) return;
  // Unlike the dimmer patch, this block gives its length in bytes: 3 scrollers give 6.
  writer.WriteU16LittleEndian(static_cast<std::uint16_t>(2u * scrollers));
  for (std::size_t s = 0; s < scrollers; ++s) {
    writer.WriteU16LittleEndian(s < tables.scroller_channels.size() ? tables.scroller_channels[s] : kNoScrollerChannel);
  }
  writer.WriteU16LittleEndian(static_cast<std::uint16_t>(kScrollerFrameRecordSize * scrollers));
  const auto frame_record = ScrollerFrameRecord(header.frames_per_scroller);
  for (std::size_t s = 0; s < scrollers; ++s) writer.WriteBytes(frame_record);
}

// Walks the blocks by their length words without looking at their contents. The reader's failure
// is asked for once, at the end, and covers the sheader and every block. Bytes after the last
// announced block do not matter.
bool PatchFileIsWhole(std::span<const std::uint8_t> patch_file) {
  ByteReader reader(patch_file);
  const std::uint16_t flags = ReadFileHeader(reader).file_word;
  auto skip_block = [&reader](std::size_t entry_size) { reader.Skip(entry_size * reader.ReadU16LittleEndian()); };
  if (flags & kPatchHasLeadBlock) skip_block(1);
  if (flags & kPatchHasXyTable) skip_block(1);
  if (flags & kPatchHasDimmerTables) {
    skip_block(2);  // its length word counts dimmers
    skip_block(1);
  }
  if (flags & kPatchHasScrollerTable) {
    skip_block(1);
    skip_block(1);
  }
  return reader.ok();
}

void WritePlayTextFile(ByteWriter& writer, const R8FileHeader& header, std::string_view play_text) {
  R8FileHeader text_header = header;
  text_header.file_word = kPlayTextLength;
  WriteFileHeader(writer, text_header);
  writer.WriteU16LittleEndian(kPlayTextLength);
  writer.WriteFixedText(play_text.substr(0, kPlayTextLength - 1), kPlayTextLength);
}

std::optional<std::string> ReadPlayText(std::span<const std::uint8_t> file) {
  ByteReader reader(file);
  reader.Skip(kFileHeaderSize);
  const std::uint16_t length = reader.ReadU16LittleEndian();
  if (!reader.ok()) return std::nullopt;
  // The limit holds whatever the length word says: 41 and 60 both read at most 40 characters, 10
  // at most 10.
  return std::string(reader.ReadNulEndedText(std::min<std::size_t>(length, kPlayTextLength - 1u)));
}

}  // namespace ustconv::r8

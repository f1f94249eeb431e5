/*
 * Reads and writes the binary parts of a Quill show: file headers, chained records and the patch,
 * play-text and device files. The layouts listed in a Fields template serve reading and writing
 * alike, so the two directions stay in step. To write a cue, EncodeDataArea packs the value tables
 * into an EncodedDataArea, and AppendDataRecord puts header, body, blocks and descriptors into the
 * file. To read, the Decode functions follow a descriptor back into the block area, and
 * ApplyWordBlock returns words stored apart to their place in it. Their results report damage and
 * must be checked before the data is used.
 */
#include "quill/quill_files.h"

#include <algorithm>
#include <memory>

#include "binary/fields.h"
#include "binary/zero_bytes.h"
#include "showfile/record_chain.h"

namespace ustconv::quill {

namespace {

// The u16 words of `block` one after another, as many as it holds whole.
template <typename Word>
std::vector<Word> WordsOf(std::span<const std::uint8_t> block) {
  ByteReader reader(block);
  std::vector<Word> words(block.size() / 2);
  for (Word& word : words) word = static_cast<Word>(reader.ReadU16LittleEndian());
  return words;
}

}  // namespace

// ---------------------------------------------------------------------------
// File header

template <typename Io>
void Fields(Io& io, QuillFileHeader& header) {
  io(header.header_size);
  io(header.file_word);
  io(header.constant);
  io(header.body_size);
  io(header.disk_version);
  io(header.spots);
  io(header.slots_per_spot);
  io(header.eight_bit_slots);
  io(header.level_image_size);
  io(header.slot_table);
  io(header.attribute_table);
  // The cast picks the overload for the RigCounts base; passing header itself would call this same
  // function again without end.
  Fields(io, static_cast<RigCounts&>(header));
  io(header.reserved_72);
  io(header.declared_spots);
  io(header.reserved_76);
}

QuillFileHeader ReadFileHeader(ByteReader& reader) { return ReadFields<QuillFileHeader>(reader, kFileHeaderSize); }

void WriteFileHeader(ByteWriter& writer, const QuillFileHeader& header) { WriteFields(writer, header); }

const std::initializer_list<const char*> kCountedCompanions = {".lib", ".txt", ".pat"};

bool CountsDisagree(std::span<const std::uint8_t> cue_file, std::span<const std::uint8_t> companion) {
  return HeaderCountsDisagree(cue_file, companion, ReadFileHeader);
}

std::uint16_t LevelImageSize(const QuillFileHeader& header) {
  // Each slot of a spot counts two bytes here and one in PartDataSize. With 100 channels, 10 spots
  // of 20 slots and 5 scrollers this gives 100 + 400 + 5 = 505, where PartDataSize gives 305. The
  // sum must stay below 65536, since the cast keeps the low 16 bits.
  return static_cast<std::uint16_t>(header.channels + 2u * header.slots_per_spot * header.spots + header.scrollers);
}

std::uint16_t PatchContentFlags(const QuillFileHeader& header) {
  // The scroller and input bits follow the same counts that make WritePatchFile add those tables.
  // Channels and scrollers without inputs give 0x01 + 0x02 + 0x08 = 0x0B.
  std::uint16_t flags = 0x01;
  if (header.channels != 0) flags |= 0x02;
  if (header.scrollers != 0) flags |= 0x08;
  if (header.inputs != 0) flags |= 0x30;
  return flags;
}

bool IsQuillDiskVersion(std::uint8_t disk_version) { return disk_version >= kFirstQuillDiskVersion; }

std::uint8_t ExtensionEntriesFor(std::uint8_t disk_version) {
  return IsQuillDiskVersion(disk_version) ? kQuillExtensionEntries : kMeridianExtensionEntries;
}

// ---------------------------------------------------------------------------
// Record header

template <typename Io>
void Fields(Io& io, RecordHeader& header) {
  // CompanionIndex reads the type at byte 0 and the number at byte 1 straight from the file,
  // without this list, so a change to these first fields must be made there too.
  io(header.type);
  io(header.number);
  io(header.constant_e5);
  io(header.body_length);
  io(header.reserved);
  io(header.constant_a8);
  io(header.cue_list);
}

RecordHeader ReadRecordHeader(ByteReader& reader) { return ReadFields<RecordHeader>(reader, kRecordHeaderSize); }

// ---------------------------------------------------------------------------
// Descriptors

template <typename Io>
void Fields(Io& io, BlockDescriptor& descriptor) {
  io(descriptor.kind);
  io(descriptor.count);
  io(descriptor.offset);
}

BlockDescriptor ReadBlockDescriptor(ByteReader& reader) { return ReadFields<BlockDescriptor>(reader, kDescriptorSize); }


// The entry count is held between the Meridian and the Quill size whatever the caller passes, so
// size() may differ from the argument and loops over the table must go by size().
ExtensionTable::ExtensionTable(std::uint8_t entries)
    : size_(std::clamp<std::uint8_t>(entries, kMeridianExtensionEntries, kQuillExtensionEntries)) {
  // Each entry gets a kind before it is known to be used, so an unused descriptor is written with
  // its proper kind too. The loop must come first, because the three lines after it replace the
  // kind of the 16-bit and channel entries.
  for (std::size_t i = 0; i < size_; ++i) entries_[i].kind = kSparseEightBitBlock;
  sixteen_bit_slot(0).kind = kSparseSixteenBitBlock;
  sixteen_bit_slot(1).kind = kSparseSixteenBitBlock;
  channels().kind = kSparseChannelBlock;
}

bool ExtensionTable::HasSixteenBitValues() const {
  return sixteen_bit_slot(0).count != 0 || sixteen_bit_slot(1).count != 0;
}

ExtensionTable ReadExtensionTable(ByteReader& reader, std::uint8_t entries) {
  ExtensionTable table(entries);
  for (std::size_t i = 0; i < table.size(); ++i) table.entry(i) = ReadBlockDescriptor(reader);
  return table;
}

void WriteExtensionTable(ByteWriter& writer, const ExtensionTable& table) {
  FieldWriter io(writer);
  for (std::size_t i = 0; i < table.size(); ++i) {
    BlockDescriptor descriptor = table.entry(i);
    Fields(io, descriptor);
  }
}

// ---------------------------------------------------------------------------
// Cue body and part body

std::string CueBody::LabelText() const {
  const auto label = std::span(text_area).subspan<kLibraryTextInTextArea>();
  auto end = std::find(label.begin(), label.end(), 0);
  return std::string(label.begin(), end);
}

void CueBody::SetLabel(std::string_view text) {
  const auto label = std::span(text_area).subspan<kLibraryTextInTextArea>();
  std::fill(label.begin(), label.end(), 0);
  std::size_t length = std::min(text.size(), kMaxLabelLength);
  std::copy_n(text.begin(), length, label.begin());
}

CueBody ReadCueBody(ByteReader& reader) { return ReadFields<CueBody>(reader, kBodySize); }

PartBody ReadPartBody(ByteReader& reader) { return ReadFields<PartBody>(reader, kBodySize); }

std::size_t PartDataSize(const QuillFileHeader& header) {
  return std::size_t{header.spots} * header.slots_per_spot + header.channels + header.scrollers;
}

// ---------------------------------------------------------------------------
// Encoding

namespace {

// Calls visit(index) for each index below `count`, or for the marked ones
// alone when there are marks.
template <std::size_t Words, typename Visit>
void ForEachIndex(const std::array<std::uint64_t, Words>* marks, std::size_t count, Visit visit) {
  if (marks != nullptr) {
    ForEachMarkedIndex(*marks, count, visit);
  } else {
    for (std::size_t index = 0; index < count; ++index) visit(index);
  }
}

void StoreU16(std::uint8_t* out, std::uint16_t value) {
  out[0] = static_cast<std::uint8_t>(value & 0xFF);
  out[1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

// Puts into slot 0 of a spot the number of its other values that are not 0, plus one. A spot with
// two 8-bit values and one 16-bit value gets 3 + 1 = 4; a spot with none keeps what slot 0 held.
// The old content of slot 0 is not counted, so a second call gives the same result.
void SetPresenceCounts(std::size_t spots, std::span<std::uint8_t> eight_bit, std::span<const std::uint16_t> sixteen_bit,
                       const SpotMarks* marks) {
  const bool whole = eight_bit.size() >= spots * kEightBitSlots && sixteen_bit.size() >= spots * kSixteenBitSlots;
  ForEachIndex(marks, spots, [&](std::size_t spot) {
    // A spot without any value, the usual case in a cue, keeps its 0.
    if (whole && CountNonZeroBytes(eight_bit.subspan(spot * kEightBitSlots + 1, kEightBitSlots - 1)) == 0 &&
        sixteen_bit[spot * kSixteenBitSlots] == 0 && sixteen_bit[spot * kSixteenBitSlots + 1] == 0) {
      return;
    }
    std::size_t set = 0;
    for (std::size_t slot = 1; slot < kEightBitSlots; ++slot) {
      std::size_t index = spot * kEightBitSlots + slot;
      if (index < eight_bit.size() && eight_bit[index] != 0) ++set;
    }
    for (std::size_t w = 0; w < kSixteenBitSlots; ++w) {
      std::size_t index = spot * kSixteenBitSlots + w;
      if (index < sixteen_bit.size() && sixteen_bit[index] != 0) ++set;
    }
    std::size_t slot0 = spot * kEightBitSlots;
    if (set != 0 && slot0 < eight_bit.size()) eight_bit[slot0] = static_cast<std::uint8_t>(set + 1);
  });
}

std::uint16_t EncodedDataArea::block_size() const {
  return static_cast<std::uint16_t>(spot_block_size + channel_block_size);
}

void EncodedDataArea::WriteWordBlock(ByteWriter& writer) const {
  // The 16-bit blocks are the tail of the spot blocks, from sixteen_bit_start up to
  // spot_block_size. They go out behind their length and that start, the two numbers
  // ApplyWordBlock uses to copy them back. Without 16-bit values the length is 0 and nothing
  // follows the four lead bytes.
  const std::span<const std::uint8_t> sixteen_bit_blocks =
      std::span(data).subspan(sixteen_bit_start, spot_block_size - sixteen_bit_start);
  writer.WriteU16LittleEndian(static_cast<std::uint16_t>(sixteen_bit_blocks.size()));
  writer.WriteU16LittleEndian(static_cast<std::uint16_t>(sixteen_bit_start));
  writer.WriteBytes(sixteen_bit_blocks);
}

namespace {

// The tables of a record whole: `spots` spots of 18 and 2 values. Tables
// shorter than that are read as if they went on with zeros.
struct WholeTables {
  WholeTables(const RecordValueTables& values, std::size_t spots) {
    if (values.eight_bit.size() >= spots * kEightBitSlots && values.sixteen_bit.size() >= spots * kSixteenBitSlots) {
      eight_bit = values.eight_bit.data();
      sixteen_bit = values.sixteen_bit.data();
      return;
    }
    // make_unique sets the arrays to zero, which supplies the missing values. They have room for
    // kMaxSpots, so `spots` must not be above that; EncodeDataArea limits it first.
    padded_eight_bit = std::make_unique<std::array<std::uint8_t, kMaxSpots * kEightBitSlots>>();
    padded_sixteen_bit = std::make_unique<std::array<std::uint16_t, kMaxSpots * kSixteenBitSlots>>();
    std::copy_n(values.eight_bit.begin(), std::min(values.eight_bit.size(), padded_eight_bit->size()),
                padded_eight_bit->begin());
    std::copy_n(values.sixteen_bit.begin(), std::min(values.sixteen_bit.size(), padded_sixteen_bit->size()),
                padded_sixteen_bit->begin());
    eight_bit = padded_eight_bit->data();
    sixteen_bit = padded_sixteen_bit->data();
  }
  const std::uint8_t* eight_bit;
  const std::uint16_t* sixteen_bit;
  std::unique_ptr<std::array<std::uint8_t, kMaxSpots * kEightBitSlots>> padded_eight_bit;
  std::unique_ptr<std::array<std::uint16_t, kMaxSpots * kSixteenBitSlots>> padded_sixteen_bit;
};

}  // namespace

namespace {

// The spots of a cue that hold any value, and per slot how many of them
// hold one that is not 0 (at most 192).
struct UsedSpots {
  std::array<std::uint8_t, kMaxSpots> spots;
  std::size_t count = 0;
  std::array<std::uint8_t, kEightBitSlots> eight_bit_set{};
  std::array<std::uint8_t, kSixteenBitSlots> sixteen_bit_set{};

  std::span<const std::uint8_t> list() const { return std::span<const std::uint8_t>(spots).first(count); }
};

// A cue sets few of the rig's spots: the slots are counted and listed over
// the spots that hold any value, and only a full block walks every spot.
void CountUsedSpots(const RecordValueTables& values, const WholeTables& tables, std::size_t spots, UsedSpots& used) {
  // With marks, the other spots are not looked at, so a spot that holds a value but has no mark is
  // missing from both the list and the counts.
  ForEachIndex(values.marked_spots, spots, [&](std::size_t spot) {
    const std::uint8_t* eight_bit = tables.eight_bit + spot * kEightBitSlots;
    const std::uint16_t* sixteen_bit = tables.sixteen_bit + spot * kSixteenBitSlots;
    if (CountNonZeroBytes(std::span(eight_bit, kEightBitSlots)) == 0 && sixteen_bit[0] == 0 && sixteen_bit[1] == 0) {
      return;
    }
    used.spots[used.count++] = static_cast<std::uint8_t>(spot);
    for (std::size_t slot = 0; slot < kEightBitSlots; ++slot) used.eight_bit_set[slot] += eight_bit[slot] != 0 ? 1 : 0;
    for (std::size_t w = 0; w < kSixteenBitSlots; ++w) used.sixteen_bit_set[w] += sixteen_bit[w] != 0 ? 1 : 0;
  });
}

// The blocks go down one after the other from `at`; a sparse list is
// written without a branch per entry: every entry is stored, and the write
// position moves on past those that are not 0. Returns where they end.
std::uint8_t* EncodeEightBitBlocks(const WholeTables& tables, std::size_t spots, const UsedSpots& used,
                                   std::uint8_t* const begin, std::uint8_t* at, EncodedDataArea& out) {
  for (std::size_t slot = 0; slot < kEightBitSlots; ++slot) {
    const std::size_t set = used.eight_bit_set[slot];
    if (set == 0) continue;
    BlockDescriptor descriptor{kSparseEightBitBlock, static_cast<std::uint8_t>(set),
                               static_cast<std::uint16_t>(at - begin)};
    // A list entry takes two bytes, a full block one byte per spot, so the shorter form wins. With
    // 100 spots, 50 values are listed in 100 bytes; 51 would need 102 and are stored full in 100.
    if (set > spots / 2) {
      descriptor.kind = kFullEightBitBlock;
      for (std::size_t spot = 0; spot < spots; ++spot) *at++ = tables.eight_bit[spot * kEightBitSlots + slot];
    } else {
      for (std::uint8_t spot : used.list()) {
        const std::uint8_t value = tables.eight_bit[spot * kEightBitSlots + slot];
        // A zero is overwritten by the next entry, since `at` stays where it is. If spots 3 and 7
        // are in use and only spot 7 holds 200 here, 0 3 is stored first and then replaced by 200
        // 7. A zero at the end leaves stray bytes past `at`, so the buffer needs room for one
        // entry more than the list keeps.
        at[0] = value;
        at[1] = spot;
        at += value != 0 ? 2 : 0;
      }
    }
    // The first slots have their descriptors in the cue body, later ones in the extension table.
    // Three entries of that table belong to the two 16-bit slots and the channels, so they are not
    // open to 8-bit slots.
    if (slot < kCueBodyDescriptors) {
      out.body_descriptors[slot] = descriptor;
    } else if (slot - kCueBodyDescriptors < out.extension.size() - 3u) {
      out.extension.entry(slot - kCueBodyDescriptors) = descriptor;
    }
  }
  return at;
}

std::uint8_t* EncodeSixteenBitBlocks(const WholeTables& tables, std::size_t spots, const UsedSpots& used,
                                     std::uint8_t* const begin, std::uint8_t* at, EncodedDataArea& out) {
  for (std::size_t w = 0; w < kSixteenBitSlots; ++w) {
    const std::size_t set = used.sixteen_bit_set[w];
    if (set == 0) continue;
    BlockDescriptor descriptor{kSparseSixteenBitBlock, static_cast<std::uint8_t>(set),
                               static_cast<std::uint16_t>(at - begin)};
    if (set > spots / 3) {
      descriptor.kind = kFullSixteenBitBlock;
      for (std::size_t spot = 0; spot < spots; ++spot, at += 2) {
        StoreU16(at, tables.sixteen_bit[spot * kSixteenBitSlots + w]);
      }
    } else {
      for (std::uint8_t spot : used.list()) {
        const std::uint16_t value = tables.sixteen_bit[spot * kSixteenBitSlots + w];
        StoreU16(at, value);
        at[2] = spot;
        at += value != 0 ? 3 : 0;
      }
    }
    out.extension.sixteen_bit_slot(w) = descriptor;
  }
  return at;
}

// The channel block after the spot blocks: listed sparse while counting,
// over the marks when there are any; stored full instead when the count
// says so.
void EncodeChannelBlock(const RecordValueTables& values, std::uint8_t* const begin, EncodedDataArea& out) {
  std::uint8_t* at = begin + out.spot_block_size;
  const auto levels = values.levels.first(std::min(values.levels.size(), kMaxChannelIndices));
  std::size_t set = 0;
  // Stores the level, then the index low byte first: level 255 at index 300 becomes 255 44 1.
  // `set` rises together with `at`, so the list is 3 * set bytes long.
  auto list = [&](std::size_t index, std::uint8_t level) {
    at[0] = level;
    at[1] = static_cast<std::uint8_t>(index & 0xFF);
    at[2] = static_cast<std::uint8_t>(index >> 8);
    const bool listed = level != 0;
    at += listed ? 3 : 0;
    set += listed ? 1 : 0;
  };
  if (values.marked_levels != nullptr) {
    ForEachMarkedIndex(*values.marked_levels, levels.size(), [&](std::size_t index) { list(index, levels[index]); });
  } else {
    ForEachNonZeroByte(levels, list);
  }
  out.channel_block_size = 3 * set;
  if (set == 0) return;
  BlockDescriptor channels{kSparseChannelBlock, static_cast<std::uint8_t>(std::min(set, kMaxChannelDescriptorCount)),
                           static_cast<std::uint16_t>(out.spot_block_size)};
  // Full is chosen when the list would be longer than the levels themselves, or has more entries
  // than the descriptor's count may name. By the first test, 100 set levels out of 300 may stay a
  // list of 300 bytes, while 101 would need 303.
  if (set > levels.size() / 3 || set > kMaxChannelDescriptorCount) {
    channels.kind = kFullChannelBlock;
    // Overwrites the list written while counting. The buffer must therefore have room for three
    // bytes per set level, even when the shorter full block is what remains.
    std::copy(levels.begin(), levels.end(), begin + out.spot_block_size);
    out.channel_block_size = levels.size();
  }
  out.extension.channels() = channels;
}

}  // namespace

// Fills `out` in a fixed order: 8-bit blocks, 16-bit blocks, channel block, each starting where
// the one before ended. Descriptors are reset first, so one EncodedDataArea can serve record after
// record. The data bytes are not cleared; only the first block_size() of them belong to the
// result.
void EncodeDataArea(const RecordValueTables& values, std::uint8_t extension_entries, EncodedDataArea& out) {
  out.extension = ExtensionTable(extension_entries);
  out.body_descriptors.fill(BlockDescriptor{});

  const std::size_t spots = std::min(values.spots, kMaxSpots);
  const WholeTables tables(values, spots);
  UsedSpots used;
  CountUsedSpots(values, tables, spots, used);

  std::uint8_t* const begin = out.data.data();
  std::uint8_t* at = EncodeEightBitBlocks(tables, spots, used, begin, begin, out);
  out.sixteen_bit_start = static_cast<std::size_t>(at - begin);
  at = EncodeSixteenBitBlocks(tables, spots, used, begin, at, out);
  out.spot_block_size = static_cast<std::size_t>(at - begin);
  EncodeChannelBlock(values, begin, out);
}

// ---------------------------------------------------------------------------
// Records

void AppendDataRecord(ByteWriter& writer, RecordHeader header, CueBody body, const EncodedDataArea& area) {
  const bool position_entry = header.type == kPositionLibraryRecord;
  // A position entry carries a word block even when it is empty, a cue only when a 16-bit value is
  // set, and other types have none.
  const bool word_block = position_entry || (header.type == kCueRecord && area.extension.HasSixteenBitValues());
  body.descriptors = area.body_descriptors;
  body.extension_offset = area.block_size();
  // The word block is counted in different places: a position entry adds it to data_size, a cue to
  // body_length. For 40 bytes of blocks and a word block of 10, data_size is 50 in a position
  // entry and 40 in a cue, whose body_length grows by the 10 instead.
  body.data_size = static_cast<std::uint16_t>(body.extension_offset + (position_entry ? area.word_block_size() : 0));
  std::size_t body_length = kBodySize + body.extension_offset + area.extension.byte_size();
  if (word_block && !position_entry) body_length += area.word_block_size();
  header.body_length = static_cast<std::uint16_t>(body_length);

  WriteFields(writer, header);
  WriteFields(writer, body);
  writer.WriteBytes(std::span(area.data).first(body.extension_offset));
  WriteExtensionTable(writer, area.extension);
  if (word_block) area.WriteWordBlock(writer);
}

void AppendPartRecord(ByteWriter& writer, RecordHeader header, PartBody body, std::span<const std::uint8_t> part_data) {
  header.type = kPartRecord;
  header.body_length = static_cast<std::uint16_t>(kBodySize + part_data.size());
  body.data_size = static_cast<std::uint16_t>(part_data.size());
  WriteFields(writer, header);
  WriteFields(writer, body);
  writer.WriteBytes(part_data);
}

void AppendCueTextRecord(ByteWriter& writer, RecordHeader header, std::string_view text) {
  header.type = kCueTextRecord;
  // The header promises kBodySize bytes, so kCueTextLead and the fixed text field must add up to
  // exactly that, or a walk over the records loses its place.
  header.body_length = kBodySize;
  WriteFields(writer, header);
  writer.WriteBytes(kCueTextLead);
  writer.WriteFixedText(text, kCueTextFieldSize);
}

void AppendPaletteRecord(ByteWriter& writer, RecordHeader header, std::uint8_t type,
                         std::span<const std::uint8_t> reference_per_spot) {
  header.type = type;
  // The length goes out ahead of the block, so it is worked out from the same table that
  // WritePaletteReferences then writes.
  header.body_length = static_cast<std::uint16_t>(PaletteReferencesSize(reference_per_spot));
  WriteFields(writer, header);
  WritePaletteReferences(writer, reference_per_spot);
}

// ---------------------------------------------------------------------------
// Decoding

std::uint8_t SixteenBitToSpotValue(std::uint16_t value) {
  // Values from 1 to 127 would shift down to 0 and look unset, so they become 1. Further up, 256
  // gives 2 and 0x7FFF gives 255.
  if (value == 0) return 0;
  if (value <= 128) return 1;
  return static_cast<std::uint8_t>((value >> 7) & 0xFF);
}

// Adds the block of one slot to `values`. False means that the block does not fit the area or the
// table; what a sparse block set before a bad entry stays in `values`. A count of 0 and an unknown
// kind both count as success with nothing read.
bool DecodeSlotBlock(const BlockDescriptor& descriptor, std::span<const std::uint8_t> area, std::size_t spots,
                     std::size_t slot, SpotValueTable& values) {
  if (descriptor.count == 0) return true;
  if (slot >= SpotValueTable::kSlots || spots > SpotValueTable::kSpots) return false;
  const std::size_t o = descriptor.offset;
  const std::size_t count = descriptor.count;
  // A sparse entry naming a spot beyond the table stops the block.
  auto set = [&](std::size_t spot, std::uint8_t value) {
    if (spot >= SpotValueTable::kSpots) return false;
    values.set(spot, slot, value);
    return true;
  };
  // Each block lies inside the area whole, or nothing of it is read.
  ByteReader blocks(area);
  switch (descriptor.kind) {
    case kFullEightBitBlock:
      // A full block has one entry for each of the `spots` spots, so beyond the test for 0 the
      // descriptor's count plays no part.
      return blocks.EntriesAt<1>(
          o, spots, [&](std::size_t spot, ByteEntry<1> entry) { values.set(spot, slot, entry.U8<0>()); });
    case kSparseEightBitBlock:
      return blocks.EntriesAt<2>(
          o, count, [&](std::size_t, ByteEntry<2> entry) { return set(entry.U8<1>(), entry.U8<0>()); });
    case kFullSixteenBitBlock:
      return blocks.EntriesAt<2>(o, spots, [&](std::size_t spot, ByteEntry<2> entry) {
        values.set(spot, slot, SixteenBitToSpotValue(entry.U16LittleEndian<0>()));
      });
    case kSparseSixteenBitBlock:
      return blocks.EntriesAt<3>(o, count, [&](std::size_t, ByteEntry<3> entry) {
        return set(entry.U8<2>(), SixteenBitToSpotValue(entry.U16LittleEndian<0>()));
      });
    default:
      return true;
  }
}

bool DecodeChannelEntries(const BlockDescriptor& descriptor, std::span<const std::uint8_t> area,
                          std::size_t channel_indices, std::vector<ChannelEntry>& out) {
  out.clear();
  const std::size_t o = descriptor.offset;
  ByteReader blocks(area);
  switch (descriptor.kind) {
    case kFullChannelBlock: {  // every index, whatever the count says
      // The range is checked before the resize, so a size that the area cannot hold costs no
      // memory and leaves `out` empty. The sparse case does the same.
      if (!blocks.SubReaderAt(o, channel_indices).ok()) return false;
      out.resize(channel_indices);
      return blocks.EntriesAt<1>(o, channel_indices, [&](std::size_t index, ByteEntry<1> entry) {
        out[index] = {static_cast<std::uint16_t>(index), entry.U8<0>()};
      });
    }
    case kSparseChannelBlock: {
      const std::size_t count = descriptor.count;
      if (!blocks.SubReaderAt(o, 3 * count).ok()) return false;
      out.resize(count);
      // The channel indices of a sparse list are handed on as read, without a comparison with
      // channel_indices; a caller that uses one as an index must check it.
      return blocks.EntriesAt<3>(
          o, count, [&](std::size_t i, ByteEntry<3> entry) { out[i] = {entry.U16LittleEndian<1>(), entry.U8<0>()}; });
    }
    default:
      return true;
  }
}

// Puts the words that WriteWordBlock stored apart back to their place in the area. With the block
// at 100, length 6 and start 20, bytes 104 to 109 go to 20 to 25.
bool ApplyWordBlock(std::span<std::uint8_t> area, std::size_t word_block_offset) {
  ByteReader block(area);
  const std::size_t length = block.U16LittleEndianAt(word_block_offset);
  const std::size_t target = block.U16LittleEndianAt(word_block_offset + 2);
  const std::span<const std::uint8_t> words = block.SubReaderAt(word_block_offset + 4, length).data();
  block.SubReaderAt(target, length);  // where they go lies inside the area too
  // One check covers the reads above, and the area is changed only after it.
  if (!block.ok()) return false;
  // memmove, since source and target lie in the same area and may overlap. An empty block is
  // skipped, as its span may hold a null pointer.
  if (length != 0) std::memmove(area.data() + target, words.data(), length);
  return true;
}

bool DecodePaletteReferences(std::span<const std::uint8_t> block, std::size_t spots,
                             std::span<std::uint8_t> reference_per_spot) {
  if (spots > reference_per_spot.size()) return false;
  bool inside = true;
  const bool whole = ForEachPaletteReference(block, spots, [&](std::size_t spot, std::uint8_t palette) {
    // A reference outside the table does not end the walk: those inside are still stored, but the
    // result is false.
    if (spot < reference_per_spot.size()) {
      reference_per_spot[spot] = palette;
    } else {
      inside = false;
    }
  });
  return whole && inside;
}

// ---------------------------------------------------------------------------
// Companion search

CompanionIndex::CompanionIndex(std::span<const std::uint8_t> file, std::size_t announced) : file_(file) {
  // A record is looked at only for its type and number.
  std::array<std::vector<Entry>*, 256> list_of_type{};
  // The type byte of a record picks its list directly. Types outside kTypes keep a null pointer,
  // and the walk passes over their records.
  for (std::size_t kind = 0; kind < std::size(kTypes); ++kind) list_of_type[kTypes[kind]] = &records_[kind];
  ByteReader reader(file);  // a record the walk visits has its whole header
  whole_ = WalkRecords(file, kFileHeaderSize, announced, [&](std::size_t at) {
    if (std::vector<Entry>* list = list_of_type[reader.U8At(at)]) {
      // Entries are added in the order of the walk, and CompanionCursor depends on that order.
      // Only the offset and number are stored, so the bytes of the file must outlive the index.
      list->push_back({static_cast<std::uint32_t>(at), reader.U16LittleEndianAt(at + 1)});
    }
  });
}

std::span<const CompanionIndex::Entry> CompanionIndex::Records(std::uint8_t type) const {
  for (std::size_t kind = 0; kind < std::size(kTypes); ++kind) {
    if (kTypes[kind] == type) return records_[kind];
  }
  return {};
}

FoundRecord CompanionIndex::RecordAt(std::uint32_t offset) const {
  ByteReader reader(file_);
  reader.Skip(offset);
  FoundRecord found{ReadRecordHeader(reader), {}};
  // A record cut off by the end of the file gives the bytes that are there, so body can be shorter
  // than header.body_length says.
  found.body = reader.ReadBytes(std::min<std::size_t>(found.header.body_length, reader.remaining()));
  return found;
}

// Searches forward from the last hit and drops what it has passed, so numbers must be asked for in
// file order. With records 1, 2, 2, 5, Find(2) gives the first 2 and a second Find(2) the other.
// Find(1) after that fails and uses up the rest, so Find(5) then fails too.
std::optional<FoundRecord> CompanionCursor::Find(std::uint16_t number) {
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (records_[i].number != number) continue;
    const std::uint32_t offset = records_[i].offset;
    records_ = records_.subspan(i + 1);
    return index_->RecordAt(offset);
  }
  records_ = {};  // every later search fails at once
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Patch file

std::uint16_t PatchWordChannel(std::uint16_t patch_word) {
  // A word with its top four bits all set has no channel and gives 0. Otherwise those bits are
  // dropped: 0x1023 gives 0x023, channel 35.
  if ((patch_word & 0xF000) == 0xF000) return 0;
  return patch_word & 0x0FFF;
}

namespace {

// Writes exactly `entries` values: a shorter table is filled up with zeros, a longer one is cut.
// The length words come from the header counts, so a table of another size cannot shift what
// follows it.
template <typename Value>
void WriteTable(ByteWriter& writer, std::span<const Value> table, std::size_t entries) {
  for (std::size_t i = 0; i < entries; ++i) {
    Value value = i < table.size() ? table[i] : Value{0};
    if constexpr (sizeof(Value) == 1) {
      writer.WriteU8(value);
    } else {
      writer.WriteU16LittleEndian(value);
    }
  }
}

}  // namespace

void WritePatchFile(ByteWriter& writer, QuillFileHeader header, const PatchTables& tables) {
  const std::size_t spots = header.spots;
  const std::size_t channels = header.channels;
  const std::size_t dimmers = header.dimmers;
  const std::size_t scrollers = header.scrollers;
  const std::size_t inputs = header.inputs;
  header.file_word = PatchContentFlags(header);
  WriteFileHeader(writer, header);

  // One length serves two tables: ReadPatchFile takes this many bytes for the spot numbers and
  // again for the XY settings.
  writer.WriteU16LittleEndian(static_cast<std::uint16_t>(spots));
  WriteTable(writer, tables.spot_numbers, spots);
  WriteTable(writer, tables.xy_settings, spots);
  writer.WriteU16LittleEndian(static_cast<std::uint16_t>(4 * spots));
  WriteTable(writer, tables.spot_patch, 4 * spots);
  // This length counts words, while those around it count bytes: 10 dimmers are written as 10 with
  // 20 bytes behind, but the scroller patch of 10 channels as 20.
  writer.WriteU16LittleEndian(static_cast<std::uint16_t>(dimmers));
  WriteTable(writer, tables.dimmer_patch, dimmers);
  if (scrollers != 0) {
    writer.WriteU16LittleEndian(static_cast<std::uint16_t>(2 * channels));
    WriteTable(writer, tables.scroller_patch, channels);
    writer.WriteU16LittleEndian(static_cast<std::uint16_t>(2 * scrollers));
    WriteTable(writer, tables.scroller_to_channel, scrollers);
    writer.WriteU16LittleEndian(static_cast<std::uint16_t>(kScrollerFrameRecordSize * scrollers));
    const auto frame_record = ScrollerFrameRecord(header.frames_per_scroller);
    for (std::size_t s = 0; s < scrollers; ++s) writer.WriteBytes(frame_record);
  }
  if (inputs != 0) {
    writer.WriteU16LittleEndian(static_cast<std::uint16_t>(2 * channels));
    WriteTable(writer, tables.input_to_channel, channels);
    for (int copy = 0; copy < 2; ++copy) {
      writer.WriteU16LittleEndian(static_cast<std::uint16_t>(4 * inputs));
      writer.WriteZeros(4 * inputs);
    }
  }
}

namespace {

// A length-prefixed block: u16 length, then that many bytes.
std::span<const std::uint8_t> ReadBlock(ByteReader& reader) { return reader.ReadBytes(reader.ReadU16LittleEndian()); }

std::vector<std::int16_t> SixteenBitEntries(std::span<const std::uint8_t> block) { return WordsOf<std::int16_t>(block); }

}  // namespace

// The sections follow each other without marks, so each one must be read or skipped in the order
// WritePatchFile uses. Whether the scroller and input sections exist is taken from `header`; a
// wrong count there would misread what follows.
std::optional<PatchFileContents> ReadPatchFile(std::span<const std::uint8_t> file, const QuillFileHeader& header) {
  PatchFileContents contents;
  ByteReader reader(file);
  reader.Skip(kFileHeaderSize);

  // 1: spot numbers, then as many XY settings.
  const std::size_t spot_length = reader.ReadU16LittleEndian();
  auto numbers = reader.ReadBytes(spot_length);
  contents.spot_numbers.assign(numbers.begin(), numbers.end());
  auto xy = reader.ReadBytes(spot_length);
  contents.xy_settings.assign(xy.begin(), xy.end());
  // 2: spot patch, not used.
  ReadBlock(reader);
  // 3: dimmer patch, its length word a count of words.
  contents.dimmer_count = reader.ReadU16LittleEndian();
  auto dimmers = reader.ReadBytes(2 * std::size_t{contents.dimmer_count});
  contents.dimmer_patch = WordsOf<std::uint16_t>(dimmers);

  if (header.scrollers != 0) {
    ReadBlock(reader);  // scroller patch
    contents.scroller_to_channel = SixteenBitEntries(ReadBlock(reader));
    ReadBlock(reader);  // frame records
  }
  if (header.inputs != 0) {
    contents.input_to_channel = SixteenBitEntries(ReadBlock(reader));
    ReadBlock(reader);  // two tables of zeros
    ReadBlock(reader);
  }
  // The reads above are not checked one by one; a failure in one of them gives up the whole
  // result, so no half-read tables get out.
  if (!reader.ok()) return std::nullopt;
  return contents;
}

// ---------------------------------------------------------------------------
// Play-text file

void WritePlayTextFile(ByteWriter& writer, QuillFileHeader header, std::string_view play_text) {
  header.file_word = kPlayTextFieldSize;
  WriteFileHeader(writer, header);
  writer.WriteU16LittleEndian(kPlayTextFieldSize);
  writer.WriteFixedText(play_text.substr(0, kMaxPlayTextLength), kPlayTextFieldSize);
}

std::optional<std::string> ReadPlayText(std::span<const std::uint8_t> file) {
  static constexpr std::size_t kMaxReadLength = 99;
  ByteReader reader(file);
  reader.Skip(kFileHeaderSize);
  // A second reader over the block alone, so that a text without a 0 at its end cannot run on into
  // later bytes; kMaxReadLength limits it as well.
  ByteReader text(ReadBlock(reader));
  if (!reader.ok()) return std::nullopt;
  return std::string(text.ReadNulEndedText(kMaxReadLength));
}

// ---------------------------------------------------------------------------
// Device file

namespace {
constexpr std::size_t kDeviceTypeOffset = 20;
// The number of function f lies at 25 + 6 * f within its record, so function 3 has it at 43.
constexpr std::size_t kAttributeNumbersOffset = 25;
constexpr std::size_t kAttributeEntrySize = 6;
constexpr std::size_t kDeviceFunctions = 32;
constexpr std::size_t kSkippedSectionBase = 30;  // bytes after its length word with no entries
}  // namespace

std::uint8_t DeviceFile::DeviceType(std::size_t record) const {
  if (record >= kDeviceRecords) return kNoDevice;
  const std::uint8_t type = ByteReader(library).U8At(record * kDeviceRecordSize + kDeviceTypeOffset);
  // Types below 0x20 are returned as stored. From 0x20 on, the low four bits give way to the
  // record number: a stored 0x35 in record 2 becomes 0x32. kNoDevice is tested first so that it
  // comes back unchanged.
  if (type == kNoDevice || type < 0x20) return type;
  return static_cast<std::uint8_t>((type & 0xF0) | record);
}

std::uint8_t DeviceFile::AttributeNumber(std::size_t record, std::size_t function) const {
  if (record >= kDeviceRecords || function >= kDeviceFunctions) return kNoAttribute;
  const std::size_t offset = record * kDeviceRecordSize + kAttributeNumbersOffset + kAttributeEntrySize * function;
  return ByteReader(library).U8At(offset);
}

std::uint8_t DeviceFile::SpotAttributeNumber(std::size_t spot, std::size_t slot) const {
  if (spot >= kMaxSpots || slot >= kFunctionTable.size()) return kNoAttribute;
  // The spot names its device record and the slot its function. A record number out of range is
  // answered by AttributeNumber with kNoAttribute.
  return AttributeNumber(spot_device[spot], kFunctionTable[slot]);
}

std::optional<DeviceFile> ReadDeviceFile(std::span<const std::uint8_t> file, std::size_t header_size) {
  DeviceFile device;
  ByteReader reader(file);
  reader.Skip(header_size);

  auto library = ReadBlock(reader);
  // A longer block is cut to the array, and a shorter one leaves the rest of it as created. The
  // reader has passed the whole block either way.
  std::copy_n(library.begin(), std::min(library.size(), device.library.size()), device.library.begin());
  auto spot_device = ReadBlock(reader);
  std::copy_n(spot_device.begin(), std::min(spot_device.size(), device.spot_device.size()), device.spot_device.begin());
  const std::size_t skipped = reader.ReadU16LittleEndian();
  // The section has 30 bytes plus 16 per entry: a length word of 2 means 62 bytes to pass over.
  // WriteDeviceFile writes the empty form, a 0 and 30 zeros.
  reader.Skip(16 * skipped + 30);
  auto patch = ReadBlock(reader);
  const std::vector<std::uint16_t> words = WordsOf<std::uint16_t>(patch);
  std::copy_n(words.begin(), std::min(words.size(), device.spot_patch.size()), device.spot_patch.begin());
  if (!reader.ok()) return std::nullopt;
  return device;
}

DeviceFile DeviceFile::WithoutDevices() {
  DeviceFile device;
  for (std::size_t record = 0; record < kDeviceRecords; ++record) {
    device.library[record * kDeviceRecordSize + kDeviceTypeOffset] = kNoDevice;
    for (std::size_t function = 0; function < kDeviceFunctions; ++function) {
      device.SetAttributeNumber(record, function, kNoAttribute);
    }
  }
  return device;
}

void DeviceFile::SetDevice(std::size_t record, std::uint8_t type_byte) {
  // A record out of range is ignored without a sign to the caller; SetAttributeNumber does the
  // same.
  if (record < kDeviceRecords) library[record * kDeviceRecordSize + kDeviceTypeOffset] = type_byte;
}

void DeviceFile::SetAttributeNumber(std::size_t record, std::size_t function, std::uint8_t number) {
  if (record >= kDeviceRecords || function >= kDeviceFunctions) return;
  library[record * kDeviceRecordSize + kAttributeNumbersOffset + kAttributeEntrySize * function] = number;
}

void WriteDeviceFile(ByteWriter& writer, const QuillFileHeader& header, const DeviceFile& device, std::size_t spots) {
  // Keeps first() and the loop below inside the arrays of the device, which hold kMaxSpots spots.
  spots = std::min(spots, kMaxSpots);
  WriteFileHeader(writer, header);
  writer.WriteU16LittleEndian(static_cast<std::uint16_t>(kDeviceLibrarySize));
  writer.WriteBytes(device.library);
  // One byte per spot, so the count is also the length in bytes that ReadDeviceFile expects; the
  // patch below has two bytes per spot and doubles it.
  writer.WriteU16LittleEndian(static_cast<std::uint16_t>(spots));
  writer.WriteBytes(std::span<const std::uint8_t>(device.spot_device).first(spots));
  writer.WriteU16LittleEndian(0);
  writer.WriteZeros(kSkippedSectionBase);
  writer.WriteU16LittleEndian(static_cast<std::uint16_t>(2 * spots));
  for (std::size_t spot = 0; spot < spots; ++spot) writer.WriteU16LittleEndian(device.spot_patch[spot]);
}

}  // namespace ustconv::quill

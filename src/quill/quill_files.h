// The Quill show files: cXXXY.cue (cue records and their companions),
// .lib (library entries), .pat (patch tables), .txt (play text) and the
// console's device file .MIX.
//
// Everything is packed little-endian and read and written field by field.
// Readers take a ByteReader (bounds-checked, sticky failure) and leave the
// test of ok() to the caller; writers append to a ByteWriter.
//
// Both directions use this library: the importer encodes value tables into
// blocks and appends records, the exporter reads records back and decodes
// blocks through their descriptors.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "binary/byte_reader.h"
#include "binary/byte_writer.h"
#include "binary/zero_bytes.h"
#include "showfile/show_records.h"

namespace ustconv::quill {

// ---------------------------------------------------------------------------
// Sizes and constants

inline constexpr std::uint16_t kFileHeaderSize = 84;
inline constexpr std::uint16_t kBodySize = 103;  // CueBody and PartBody
inline constexpr std::size_t kDescriptorSize = 4;
inline constexpr std::size_t kCueBodyDescriptors = 16;
inline constexpr std::uint8_t kQuillExtensionEntries = 23;
inline constexpr std::uint8_t kMeridianExtensionEntries = 5;
inline constexpr std::uint8_t kFirstQuillDiskVersion = 51;  // below: MERIDIAN
inline constexpr std::size_t kMaxSpots = 192;
inline constexpr std::size_t kMaxChannelIndices = 1024;  // channels + scrollers
inline constexpr std::size_t kMaxChannelDescriptorCount = 255;
inline constexpr std::size_t kPartTimingEntries = 24;        // entry 0 unused
inline constexpr std::size_t kMaxLabelLength = 13;
inline constexpr std::size_t kCueTextFieldSize = 99;
inline constexpr std::uint16_t kPlayTextFieldSize = 41;
inline constexpr std::size_t kMaxPlayTextLength = 40;
inline constexpr std::size_t kDeviceRecordSize = 213;
inline constexpr std::size_t kDeviceRecords = 16;
inline constexpr std::size_t kDeviceLibrarySize = kDeviceRecordSize * kDeviceRecords;  // 3408
inline constexpr std::uint8_t kNoDevice = 0xFF;
inline constexpr std::uint8_t kNoAttribute = 0xFF;

// Block kinds (BlockDescriptor byte 0).
inline constexpr std::uint8_t kFullEightBitBlock = 0x80;
inline constexpr std::uint8_t kSparseEightBitBlock = 0x40;
inline constexpr std::uint8_t kFullSixteenBitBlock = 0x20;
inline constexpr std::uint8_t kSparseSixteenBitBlock = 0x10;
inline constexpr std::uint8_t kFullChannelBlock = 0x08;
inline constexpr std::uint8_t kSparseChannelBlock = 0x04;

// Attribute slots of a spot as the importer lays them out: 18 8-bit slots
// (slot 0 is the presence count) followed by two 16-bit slots.
inline constexpr std::size_t kEightBitSlots = 18;
inline constexpr std::size_t kSixteenBitSlots = 2;
inline constexpr std::size_t kSlotsPerSpot = kEightBitSlots + kSixteenBitSlots;

// Slot table of the file header: the device attribute number of slots 0 to 15.
inline constexpr std::array<std::uint8_t, 16> kSlotTable = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                                            0x08, 0x0B, 0x12, 0x18, 0x19, 0x1A, 0x1B, 0x1C};
// Attribute table of the file header: the slot of device attributes 0 to 31.
inline constexpr std::array<std::uint8_t, 32> kAttributeTable = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x12, 0x13, 0x09, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0x0A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0xFF, 0x11};
// Device function of attribute slots 0 to 19 (its first 16 entries are the slot table).
inline constexpr std::array<std::uint8_t, 20> kFunctionTable = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
                                                                0x07, 0x08, 0x0B, 0x12, 0x18, 0x19, 0x1A,
                                                                0x1B, 0x1C, 0x1D, 0x1F, 0x09, 0x0A};

// ---------------------------------------------------------------------------
// File header: 84 bytes at offset 0 of every Quill show file.

// Its rig counts lie at offset 62.
struct QuillFileHeader : RigCounts {
  QuillFileHeader() {
    channels = 512;
    dimmers = 512;
  }

  std::uint16_t header_size = kFileHeaderSize;
  std::uint16_t file_word = 0;  // records, library entries, patch content flags or 41
  std::uint16_t constant = 119;
  std::uint16_t body_size = kBodySize;
  std::uint8_t disk_version = 13;
  std::uint8_t spots = 16;
  std::uint8_t slots_per_spot = kSlotsPerSpot;
  std::uint8_t eight_bit_slots = kEightBitSlots;
  std::uint16_t level_image_size = 1152;
  std::array<std::uint8_t, 16> slot_table = kSlotTable;
  std::array<std::uint8_t, 32> attribute_table = kAttributeTable;
  std::array<std::uint8_t, 3> reserved_72{};
  std::uint8_t declared_spots = 0;  // SET $SPOTS, 0 if none
  std::array<std::uint8_t, 8> reserved_76{};

  // The spots and their slots, which SameCounts compares beside the rig counts.
  auto SpotCounts() const { return std::tie(spots, slots_per_spot, eight_bit_slots, level_image_size, declared_spots); }

  friend bool operator==(const QuillFileHeader&, const QuillFileHeader&) = default;
};

QuillFileHeader ReadFileHeader(ByteReader& reader);
void WriteFileHeader(ByteWriter& writer, const QuillFileHeader& header);
// The companions whose headers the export compares with the cue file's
// (extensions as in the show's own name): the library, play-text and patch
// file. HeaderCountsDisagree over Quill headers.
extern const std::initializer_list<const char*> kCountedCompanions;
bool CountsDisagree(std::span<const std::uint8_t> cue_file, std::span<const std::uint8_t> companion);

// channels + 2 x slots per spot x spots + scrollers.
std::uint16_t LevelImageSize(const QuillFileHeader& header);
// File word of the patch file: bit 0; 0x02 channels; 0x08 scrollers; 0x30 inputs.
std::uint16_t PatchContentFlags(const QuillFileHeader& header);

// MERIDIAN below disk version 51, QUILL from it.
bool IsQuillDiskVersion(std::uint8_t disk_version);
// 23 entries for QUILL, 5 for MERIDIAN.
std::uint8_t ExtensionEntriesFor(std::uint8_t disk_version);

// ---------------------------------------------------------------------------
// Record header: 16 bytes at the start of every record.

struct RecordHeader {
  std::uint8_t type = kCueRecord;
  std::uint16_t number = 0;  // cue or library entry number, packed BCD
  std::uint8_t constant_e5 = 0xE5;
  std::uint16_t body_length = 0;
  std::array<std::uint8_t, 8> reserved{};
  std::uint8_t constant_a8 = 0xA8;
  std::uint8_t cue_list = 1;

  friend bool operator==(const RecordHeader&, const RecordHeader&) = default;
};

RecordHeader ReadRecordHeader(ByteReader& reader);

// ---------------------------------------------------------------------------
// Block descriptors and the extension table.

struct BlockDescriptor {
  std::uint8_t kind = kSparseEightBitBlock;
  std::uint8_t count = 0;
  std::uint16_t offset = 0;  // from the start of the data area

  friend bool operator==(const BlockDescriptor&, const BlockDescriptor&) = default;
};

BlockDescriptor ReadBlockDescriptor(ByteReader& reader);

// The descriptors after the channel block: 8-bit slots from 16 onwards, the
// two 16-bit slots, then the channel block.
class ExtensionTable {
 public:
  // The empty table of `entries` descriptors (23 or 5): kinds 0x40, 0x10, 0x10, 0x04.
  explicit ExtensionTable(std::uint8_t entries = kQuillExtensionEntries);

  std::uint8_t size() const { return size_; }
  std::size_t byte_size() const { return kDescriptorSize * size_; }
  BlockDescriptor& entry(std::size_t index) { return entries_[index]; }
  const BlockDescriptor& entry(std::size_t index) const { return entries_[index]; }

  // Entry w (0 or 1) of the two 16-bit slots: entries n - 3 and n - 2.
  BlockDescriptor& sixteen_bit_slot(std::size_t w) { return entries_[size_ - 3 + w]; }
  const BlockDescriptor& sixteen_bit_slot(std::size_t w) const { return entries_[size_ - 3 + w]; }
  BlockDescriptor& channels() { return entries_[size_ - 1u]; }
  const BlockDescriptor& channels() const { return entries_[size_ - 1u]; }

  // Every entry {0, 0, 0}, the size kept.
  void ClearEntries() { entries_.fill(BlockDescriptor{0, 0, 0}); }

  // True when either 16-bit entry has a count: the record carries a word block.
  bool HasSixteenBitValues() const;

  friend bool operator==(const ExtensionTable&, const ExtensionTable&) = default;

 private:
  std::array<BlockDescriptor, kQuillExtensionEntries> entries_{};
  std::uint8_t size_;
};

ExtensionTable ReadExtensionTable(ByteReader& reader, std::uint8_t entries);
void WriteExtensionTable(ByteWriter& writer, const ExtensionTable& table);

// ---------------------------------------------------------------------------
// Cue body (103 bytes): body of cue records and library entries.

// The layout both families share; its fields from offset 18 (up time) to 36
// (the $$DELAY cue delay) are the CueFields. Its data size counts the spot
// and channel blocks, and with them a position library entry's word block;
// its extension offset is the bytes of the spot and channel blocks, which
// the extension table follows. A library entry's label is the 14 bytes of
// the text area after 2 reserved bytes.
struct CueBody : CueBodyFields<BlockDescriptor, kCueBodyDescriptors> {
  // The label up to its first NUL (at most the 14 bytes of the field).
  std::string LabelText() const;
  // Sets the label, cut to 13 characters and NUL-padded.
  void SetLabel(std::string_view text);

  friend bool operator==(const CueBody&, const CueBody&) = default;
};

CueBody ReadCueBody(ByteReader& reader);

// ---------------------------------------------------------------------------
// Part body (103 bytes) and part data.

// The whole body; its part data is spots x slots per spot + channels + scrollers bytes.
using PartBody = PartFields<kPartTimingEntries>;

PartBody ReadPartBody(ByteReader& reader);

// spots x slots per spot + channels + scrollers: the bytes of a part record's part data.
std::size_t PartDataSize(const QuillFileHeader& header);

// ---------------------------------------------------------------------------
// Encoding value tables into blocks (the importer's side).

// The value tables of one record. Spot-major: the 8-bit value of slot a of
// spot s is eight_bit[s * 18 + a], the 16-bit value of slot 18 + w is
// sixteen_bit[s * 2 + w]; levels holds one byte per channel index.
// One bit per index, as MarkIndex (binary/zero_bytes.h) sets them.
template <std::size_t Indices>
using IndexMarks = std::array<std::uint64_t, (Indices + 63) / 64>;
using ChannelMarks = IndexMarks<kMaxChannelIndices>;
using SpotMarks = IndexMarks<kMaxSpots>;

struct RecordValueTables {
  std::size_t spots = 0;
  std::span<const std::uint8_t> eight_bit;
  std::span<const std::uint16_t> sixteen_bit;
  std::span<const std::uint8_t> levels;
  // When given, every index whose level is not 0 is marked (others may be):
  // the channel block is then counted and listed over the marks alone, as a
  // cue sets few of the rig's channels.
  const ChannelMarks* marked_levels = nullptr;
  // Likewise every spot with a value not 0 in any slot, when given.
  const SpotMarks* marked_spots = nullptr;
};

// Slot 0 of every spot := 1 + its non-zero slots 1 to 17 and 18 to 19, when
// there is at least one (tables laid out as in RecordValueTables). `marks`,
// when given, as in RecordValueTables.
void SetPresenceCounts(std::size_t spots, std::span<std::uint8_t> eight_bit, std::span<const std::uint16_t> sixteen_bit,
                       const SpotMarks* marks = nullptr);

// The blocks of one data area with their descriptors, reused from record to
// record.
struct EncodedDataArea {
  std::array<BlockDescriptor, kCueBodyDescriptors> body_descriptors{};
  ExtensionTable extension;

  // The spot block (the 8-bit blocks, then the 16-bit blocks from
  // sixteen_bit_start), then the channel block (none when no level is set),
  // in their first block_size() bytes. Beyond them it holds what earlier
  // records left and is never cleared.
  std::array<std::uint8_t, kMaxSpots * (kEightBitSlots + 2 * kSixteenBitSlots) + 3 * kMaxChannelIndices> data;
  std::size_t spot_block_size = 0;
  std::size_t sixteen_bit_start = 0;
  std::size_t channel_block_size = 0;

  // Spot block plus channel block: the extension offset of the CueBody.
  std::uint16_t block_size() const;
  // u16 length, u16 offset, the 16-bit blocks again.
  std::size_t word_block_size() const { return 4 + spot_block_size - sixteen_bit_start; }
  void WriteWordBlock(ByteWriter& writer) const;
};

// Chooses full or sparse form for every slot and the channel levels and lays
// the blocks down in data-area order.
void EncodeDataArea(const RecordValueTables& values, std::uint8_t extension_entries, EncodedDataArea& out);

// ---------------------------------------------------------------------------
// Appending records. Each fills in the lengths and sizes itself.

// A cue record or library entry: RecordHeader, CueBody, spot block, channel
// block, ExtensionTable and, for a cue with 16-bit values or any position
// library entry, the word block. header.type selects the rules; the body's
// descriptors, extension offset and data size come from `area`.
void AppendDataRecord(ByteWriter& writer, RecordHeader header, CueBody body, const EncodedDataArea& area);

// A part record: RecordHeader (type 0x30), PartBody, part data.
void AppendPartRecord(ByteWriter& writer, RecordHeader header, PartBody body, std::span<const std::uint8_t> part_data);

// A text record: RecordHeader (type 0xF0), 00 00 0B 00, 99 bytes of text.
void AppendCueTextRecord(ByteWriter& writer, RecordHeader header, std::string_view text);

// A palette reference record of `type` (0xA8, 0xA9, 0xAA) for the
// references of spots 0 to spots - 1 (one byte per spot, 0 = none).
void AppendPaletteRecord(ByteWriter& writer, RecordHeader header, std::uint8_t type,
                         std::span<const std::uint8_t> reference_per_spot);

// ---------------------------------------------------------------------------
// Decoding blocks through their descriptors (the exporter's side). Every
// decoder returns false, and reads nothing outside `area`, when the block
// does not lie inside it or names a spot beyond the table.

// A 16-bit attribute value as a spot value byte: 0 stays 0, 1 to 128 give 1,
// above 128 the low 8 bits of value >> 7.
std::uint8_t SixteenBitToSpotValue(std::uint16_t value);

// Attribute values by spot (up to 192) and attribute slot (up to 32).
class SpotValueTable {
 public:
  static constexpr std::size_t kSpots = kMaxSpots;
  static constexpr std::size_t kSlots = 32;

  std::uint8_t at(std::size_t spot, std::size_t slot) const { return values_[spot * kSlots + slot]; }
  void set(std::size_t spot, std::size_t slot, std::uint8_t value) {
    values_[spot * kSlots + slot] = value;
    if (value != 0) MarkIndex(used_, spot);
  }
  // The values of one spot, slot 0 first.
  std::span<const std::uint8_t> spot(std::size_t spot) const {
    return std::span<const std::uint8_t>(values_).subspan(spot * kSlots, kSlots);
  }
  // Calls visit(spot) in order for the spots below `count` that have been
  // given a value not 0 since the last Clear (which may be 0 again): a cue
  // sets few of the rig's spots.
  template <typename Visit>
  void ForEachUsedSpot(std::size_t count, Visit visit) const {
    ForEachMarkedIndex(used_, count, visit);
  }
  // Clears the spots that have been given a value.
  void Clear() {
    TakeMarkedIndices(used_, [this](std::size_t spot) { std::memset(&values_[spot * kSlots], 0, kSlots); });
  }

 private:
  std::array<std::uint8_t, kSpots * kSlots> values_{};
  SpotMarks used_{};
};

// Decodes the block of attribute slot `slot` by its kind (0x80, 0x40, 0x20,
// 0x10; other kinds and a count of 0 leave the table alone). Full blocks take
// `spots` values whatever their count.
bool DecodeSlotBlock(const BlockDescriptor& descriptor, std::span<const std::uint8_t> area, std::size_t spots,
                     std::size_t slot, SpotValueTable& values);

struct ChannelEntry {
  std::uint16_t index;  // 0-based channel index; channels and up are scrollers
  std::uint8_t level;
};

// The entries of the channel block in block order: every index 0 to
// channel_indices - 1 for a full block (0x08) whatever its count, the
// stored triples for a sparse one (0x04), none for other kinds. Replaces
// the content of `out`.
bool DecodeChannelEntries(const BlockDescriptor& descriptor, std::span<const std::uint8_t> area,
                          std::size_t channel_indices, std::vector<ChannelEntry>& out);

// Copies the L bytes of the word block at `word_block_offset` of `area` to
// the offset it names (the ranges may overlap).
bool ApplyWordBlock(std::span<std::uint8_t> area, std::size_t word_block_offset);

// Fills reference_per_spot (one byte per spot, at least 192) from a
// reference block: full form when count > spots / 3, else count triples.
bool DecodePaletteReferences(std::span<const std::uint8_t> block, std::size_t spots,
                             std::span<std::uint8_t> reference_per_spot);

// ---------------------------------------------------------------------------
// Finding companion records.

struct FoundRecord {
  RecordHeader header;
  // Body length bytes after the header, fewer when the file ends inside the record.
  std::span<const std::uint8_t> body;
};

// The companion records of a cue file (texts, parts, palette references),
// each kind in file order, found in one walk over its records. A record
// whose body reaches past the end of the file is the last one the walk
// reads: kept with the bytes that are there.
class CompanionIndex {
 public:
  // `file` is the whole cue file; the walk starts after its header.
  // `announced` is the number of records its header counts.
  explicit CompanionIndex(std::span<const std::uint8_t> file, std::size_t announced = 0);

  // What RecordsAreWhole says of the file, found by the same walk.
  bool whole() const { return whole_; }

  struct Entry {
    std::uint32_t offset;  // of the record header
    std::uint16_t number;
  };
  // The records of one companion type, in file order.
  std::span<const Entry> Records(std::uint8_t type) const;
  // The record whose header starts at `offset`.
  FoundRecord RecordAt(std::uint32_t offset) const;

 private:
  static constexpr std::uint8_t kTypes[] = {kCueTextRecord, kPartRecord, kPositionPaletteRecord, kGoboPaletteRecord,
                                           kColourPaletteRecord};
  std::span<const std::uint8_t> file_;
  std::array<std::vector<Entry>, std::size(kTypes)> records_;
  bool whole_ = false;
};

// One forward-only read position over the records of one companion type. A
// search starts where the previous one ended: after the record found, or at
// the end of the file when nothing was found.
class CompanionCursor {
 public:
  CompanionCursor() = default;
  CompanionCursor(const CompanionIndex& index, std::uint8_t type) : index_(&index), records_(index.Records(type)) {}

  // The next record of the cursor's type with this number.
  std::optional<FoundRecord> Find(std::uint16_t number);

 private:
  const CompanionIndex* index_ = nullptr;
  std::span<const CompanionIndex::Entry> records_;
};

// ---------------------------------------------------------------------------
// Patch file (.pat).

// The tables of a patch file. Each is written with the length the file
// header gives it (missing entries as 0, surplus ignored).
struct PatchTables {
  std::span<const std::uint8_t> spot_numbers;          // S: 1, 2, ..., S
  std::span<const std::uint8_t> xy_settings;           // S: $PATCHXY value - 1
  std::span<const std::uint8_t> spot_patch;            // 4 S, zeros
  std::span<const std::uint16_t> dimmer_patch;         // D patch words
  std::span<const std::uint16_t> scroller_patch;       // C entries
  std::span<const std::uint16_t> scroller_to_channel;  // R: channel - 1
  std::span<const std::uint16_t> input_to_channel;     // C: channel - 1
};

// The channel index of a patch word: its low 12 bits, 0 when its top four bits are all set.
std::uint16_t PatchWordChannel(std::uint16_t patch_word);

// Header (file word := content flags), then the tables in file order.
void WritePatchFile(ByteWriter& writer, QuillFileHeader header, const PatchTables& tables);

// A patch file as read back: tables of values the exporter owns. Blocks 1
// to 3 are always present; 4 to 6 only with scrollers, 7 to 9 only with
// inputs.
struct PatchFileContents {
  std::vector<std::uint8_t> spot_numbers;
  std::vector<std::uint8_t> xy_settings;
  std::uint16_t dimmer_count = 0;           // the length word of block 3
  std::vector<std::uint16_t> dimmer_patch;  // up to dimmer_count words
  std::vector<std::int16_t> scroller_to_channel;
  std::vector<std::int16_t> input_to_channel;
};

// `file` is the whole patch file; the header's S, R and I say which blocks it
// holds. Nothing when the file ends inside one of them: it has been cut short.
std::optional<PatchFileContents> ReadPatchFile(std::span<const std::uint8_t> file, const QuillFileHeader& header);

// ---------------------------------------------------------------------------
// Play-text file (.txt).

// Header (file word 41), u16 41, 41 bytes of play text NUL-padded (at most 40 characters).
void WritePlayTextFile(ByteWriter& writer, QuillFileHeader header, std::string_view play_text);
// The play text: after the header, u16 L, then L bytes up to the first NUL,
// at most 99 characters. Nothing when the file ends before the L bytes.
std::optional<std::string> ReadPlayText(std::span<const std::uint8_t> file);

// ---------------------------------------------------------------------------
// Device file (.MIX), read only.

// The library holds the file's bytes, read through a ByteReader; the spot
// tables are values read from the file.
struct DeviceFile {
  std::array<std::uint8_t, kDeviceLibrarySize> library{};  // 16 device records of 213 bytes
  std::array<std::uint8_t, kMaxSpots> spot_device{};       // device record index per spot
  std::array<std::uint16_t, kMaxSpots> spot_patch{};       // spot patch word per spot

  // Device type of record d: its type byte when 0xFF or below 0x20, else
  // (byte & 0xF0) | d. A record index of 16 or more names no device.
  std::uint8_t DeviceType(std::size_t record) const;
  // Device attribute number of device function `function` (0 to 31) in record d.
  std::uint8_t AttributeNumber(std::size_t record, std::size_t function) const;
  // The attribute number for attribute slot `slot` (0 to 19) of a spot's
  // device, 0xFF for a spot without a device record.
  std::uint8_t SpotAttributeNumber(std::size_t spot, std::size_t slot) const;

  // A file without devices: every type byte and attribute number 0xFF.
  static DeviceFile WithoutDevices();
  // Record d holds a device with this type byte (see DeviceType), with no
  // attribute numbers yet.
  void SetDevice(std::size_t record, std::uint8_t type_byte);
  void SetAttributeNumber(std::size_t record, std::size_t function, std::uint8_t number);
};

// After `header_size` bytes: device library, spot device index, a skipped
// section (u16 K, 16 K + 30 bytes), spot patch words; each length-prefixed.
// Sections longer than their table fill it and are skipped past; a shorter
// one leaves the rest of its table 0. Nothing when the file ends inside a
// section.
std::optional<DeviceFile> ReadDeviceFile(std::span<const std::uint8_t> file, std::size_t header_size = kFileHeaderSize);
// The layout ReadDeviceFile reads: `header`, then the four sections, with
// the spot tables for `spots` spots (at most 192) and no skipped entries.
void WriteDeviceFile(ByteWriter& writer, const QuillFileHeader& header, const DeviceFile& device, std::size_t spots);

}  // namespace ustconv::quill

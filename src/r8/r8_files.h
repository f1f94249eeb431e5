// The R8 show files: the 128-byte sheader at the head of every file, the
// 16-byte record header, the cue, part, text and spot-data records, and the
// patch and play-text file layouts. Everything is packed little-endian and is
// read and written field by field.
//
// Files of one show (base name vXXXY): ".cue" (sheader, records), ".pat"
// (sheader, patch blocks), ".txt" (sheader, play text), ".lib" (sheader,
// library records) and ".MIX" (read only by the export, which owns its
// layout).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "binary/byte_reader.h"
#include "binary/byte_writer.h"
#include "showfile/show_records.h"

namespace ustconv::r8 {

inline constexpr std::string_view kCueExtension = ".cue";
inline constexpr std::string_view kPatchExtension = ".pat";
inline constexpr std::string_view kPlayTextExtension = ".txt";
inline constexpr std::string_view kLibraryExtension = ".lib";
inline constexpr std::string_view kMixExtension = ".MIX";

// ---------------------------------------------------------------------------
// sheader

inline constexpr std::size_t kFileHeaderSize = 128;

// Content flags of the patch file (its sheader file word).
inline constexpr std::uint16_t kPatchHasXyTable = 0x01;
inline constexpr std::uint16_t kPatchHasDimmerTables = 0x02;
inline constexpr std::uint16_t kPatchHasLeadBlock = 0x04;
inline constexpr std::uint16_t kPatchHasScrollerTable = 0x08;

inline constexpr std::uint16_t kPlayTextLength = 41;

// The sheader. Defaults are the values a freshly made show carries; offsets
// 31 to 127 are always 0 and not kept. Its rig counts lie at offset 12.
struct R8FileHeader : RigCounts {
  R8FileHeader() {
    channels = 1024;
    dimmers = 1024;
  }

  std::int16_t head_size = kFileHeaderSize;        // 0
  std::uint16_t file_word = 0;                     // 2: differs from file to file
  std::uint16_t record_head_and_fixed_size = 151;  // 4
  std::uint16_t fixed_part_size = 135;             // 6
  std::uint8_t table_set_code = 8;                 // 8 (13 or 21 in mix files)
  std::uint8_t medium_spots = 0;                   // 9: M, a single byte
  std::uint16_t level_buffer_size = 0;             // 10
  // 12 to 21: the rig counts (C at 13, R at 15)
  std::uint16_t spots = 0;                         // 22: all classes, N
  std::uint16_t large_spots = 0;                   // 24: L
  std::uint16_t small_spots = 0;                   // 26: S
  std::uint8_t byte_28 = 3;                        // 28
  std::uint16_t extended_spots = 0;                // 29: E

  // The spots of each class, which SameCounts compares beside the rig
  // counts. (The level buffer size follows from them; the cue file's own is
  // checked against its layout.)
  auto SpotCounts() const { return std::tie(medium_spots, spots, large_spots, small_spots, extended_spots); }
};

// Reads the 128 bytes of a sheader; the reader fails when fewer are left.
R8FileHeader ReadFileHeader(ByteReader& reader);
// Writes the 128 bytes of a sheader.
void WriteFileHeader(ByteWriter& writer, const R8FileHeader& header);
// The companions whose sheaders the export compares with the cue file's
// (extensions as in the show's own name): the patch and library file.
// HeaderCountsDisagree over R8 sheaders.
extern const std::initializer_list<const char*> kCountedCompanions;
bool CountsDisagree(std::span<const std::uint8_t> cue_file, std::span<const std::uint8_t> companion);

// Patch file content flags for a show with these counts.
std::uint16_t PatchContentFlags(const R8FileHeader& header);

// ---------------------------------------------------------------------------
// Records

inline constexpr std::size_t kBodySize = 135;
// Record offset of the packed data of a cue or library record.
inline constexpr std::size_t kPackedDataOffset = kRecordHeaderSize + kBodySize;  // 151

// Record offsets of the cue body fields, counted from the record header.
inline constexpr std::size_t kDataSizeOffset = 16;
inline constexpr std::size_t kCueFieldsOffset = 34;  // up time, the first of the CueFields
inline constexpr std::size_t kFlagsOffset = 49;
inline constexpr std::size_t kExtensionOffsetOffset = 53;
inline constexpr std::size_t kDescriptorsOffset = 55;

// The 16-byte head in front of every record. Offsets 6 to 15 are constants
// (0xFFFFFFFF, 0xFFFFFFFF, 0xA8, 0) that no reader uses.
struct RecordHeader {
  std::uint8_t type = kCueRecord;  // 0
  std::uint16_t number = 0;        // 1: cue or entry number, BCD
  std::uint8_t cue_list = 1;       // 3
  std::uint16_t body_length = 0;   // 4: bytes that follow the head
};

RecordHeader ReadRecordHeader(ByteReader& reader);

// Where a section's stored data lies: the stored count (0: nothing stored)
// and the offset from the start of the packed data.
struct SectionDescriptor {
  std::uint16_t count = 0;
  std::uint16_t offset = 0;
};

inline constexpr int kSectionCount = 32;
// Descriptor slots 0 to 23 lie in the cue body, 24 to 31 after the packed data.
inline constexpr int kFixedDescriptorCount = 24;
inline constexpr int kExtensionDescriptorCount = 8;

// Record offsets 16 to 150 of a cue or library record, the layout both
// families share. Offsets 34 (up time) to 52 (cue delay) are the CueFields;
// the companion flags lie at 49. Its data size is P, the bytes of the packed
// data; its extension offset is P when extended spots exist (the extension
// descriptors follow the packed data), else 0. A library entry's text starts
// 2 bytes into the text area.
using CueBody = CueBodyFields<SectionDescriptor, kFixedDescriptorCount>;

// Reads the 135 bytes of a cue body.
CueBody ReadCueBody(ByteReader& reader);

// A cue record (type 0x00) or library record (0xF8, 0xF9, 0xFA) in memory.
// PackR8Levels (r8_levels.h) fills the length, data size, extension
// offset, descriptors and packed data.
struct LevelRecord {
  RecordHeader head;
  CueBody fixed;
  std::vector<std::uint8_t> packed_data;
  bool has_extension = false;  // extended spots: eight descriptors follow the data
  std::array<SectionDescriptor, kExtensionDescriptorCount> extension_descriptors{};
};

// Writes head, cue body, packed data and (when present) the extension
// descriptors: 16 + head.body_length bytes for a record PackR8Levels filled.
void WriteLevelRecord(ByteWriter& writer, const LevelRecord& record);

// --- Part record (type 0x30) ---

inline constexpr int kPartTimeCount = 9;  // part 0 and parts numbered 1 to 8
inline constexpr int kHighestPart = 8;

// The 43 meaningful bytes of a part record's 135-byte data block.
struct PartBody : PartFields<kPartTimeCount> {};

// Reads a 135-byte part body (43 fields, 92 zero bytes skipped).
PartBody ReadPartBody(ByteReader& reader);
// Writes a part record: head (type 0x30, length 135 + table size), the part
// body and the part table. `cue_head` is the owning record's header.
void WritePartRecord(ByteWriter& writer, const RecordHeader& cue_head, const PartBody& part,
                     std::span<const std::uint8_t> part_table);

// --- Cue text record (type 0xF0) ---

inline constexpr std::size_t kCueTextFieldSize = 131;
inline constexpr std::size_t kCueTextLimit = kCueTextFieldSize - 1;

// Writes a cue text record: head (type 0xF0, length 135), 00 00 0B 00 and the
// 131-byte text field holding at most 130 characters and a NUL.
void WriteCueTextRecord(ByteWriter& writer, const RecordHeader& cue_head, std::string_view text);

// --- Spot-data record (types 0xA8, 0xA9, 0xAA) ---

// Writes a spot-data record of `type` from one palette number per spot (the
// table's size is N): dense when more than N / 3 are set, else entries of
// spot index (u16) and palette number (u8).
void WritePaletteRecord(ByteWriter& writer, const RecordHeader& cue_head, std::uint8_t type,
                        std::span<const std::uint8_t> palettes);
// Fills `table` from a spot-data record's data, `spot_count` being N. Entries
// outside the table and bytes beyond the data are ignored.
void ReadPaletteReferences(std::span<const std::uint8_t> data, std::uint16_t spot_count, std::span<std::uint8_t> table);

// ---------------------------------------------------------------------------
// Patch file

inline constexpr std::array<std::uint8_t, 10> kLeadBlockPattern = {0x00, 0x1C, 0x38, 0x54, 0x70,
                                                                   0x8C, 0xA8, 0xC4, 0xE0, 0xFF};
inline constexpr std::uint16_t kLeadBlockLength = 40;

// Dimmer patch word kinds (bits 12 to 15) and the patch value (bits 0 to 11).
inline constexpr std::uint16_t kPatchKindChannel = 0x1000;
inline constexpr std::uint16_t kPatchKindScroller = 0x9000;
inline constexpr std::uint16_t kPatchValueMask = 0x0FFF;
inline constexpr std::uint16_t kNoScrollerChannel = 0xFFFF;

// The tables of a patch file, as the import builds them.
struct PatchTables {
  // Per spot, the XY value minus 1. Written only when not empty.
  std::vector<std::uint8_t> xy;
  // Per dimmer, the patch word; dimmers beyond the vector are patched one to
  // one (0x1000 + dimmer number).
  std::vector<std::uint16_t> dimmer_patch;
  // Per scroller, the 0-based channel index; scrollers beyond: 0xFFFF.
  std::vector<std::uint16_t> scroller_channels;
};

// Writes a whole patch file: the sheader (file word = content flags), the
// lead block, the XY table (when `tables.xy` is not empty), the dimmer patch
// and dimmer levels (header.dimmers entries, levels 0xFF) and, when
// header.scrollers is not 0, the scroller table and scroller frames.
void WritePatchFile(ByteWriter& writer, const R8FileHeader& header, const PatchTables& tables);

// True when the blocks that the content flags of a patch file announce are
// all there, each as long as its length word says: the lead block (0x04),
// the XY table (0x01), the dimmer patch and levels (0x02), the scroller
// table and the scroller frames (0x08). False for a file cut short, or one
// too short for its sheader.
bool PatchFileIsWhole(std::span<const std::uint8_t> patch_file);

// ---------------------------------------------------------------------------
// Play-text file

// Writes a play-text file: sheader (file word 41), u16 41 and the 41-byte
// field holding at most 40 characters and a NUL.
void WritePlayTextFile(ByteWriter& writer, const R8FileHeader& header, std::string_view play_text);
// The play text of a play-text file: after the sheader, u16 L, then L bytes
// up to the first NUL, at most 40 characters. Nothing when the file is
// shorter than its sheader and length word.
std::optional<std::string> ReadPlayText(std::span<const std::uint8_t> file);

}  // namespace ustconv::r8

// The cue blocks and library blocks of a Quill show export: the walk over the
// records of the cue file with their companions, and the walk over the
// entries of the library file.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/conversion.h"
#include "quill/quill_files.h"
#include "showtext/entry_list.h"
#include "showtext/text_file.h"

namespace ustconv::quill {

// True when the header's counts fit the tables of the export: at most 192
// spots, at most 20 attribute slots per spot and no more than the 8-bit slots
// plus two, at most 23 parts.
bool HeaderWithinLimits(const QuillFileHeader& header);

class RecordExporter {
 public:
  // `header` is the cue file's; the show kind (extension entries) stays as it
  // gives it for the whole run.
  RecordExporter(const QuillFileHeader& header, const DeviceFile& devices, ShowTextWriter& out);

  // Division 4: one cue block per cue record, with the companions
  // `companions` lists (made of the same file); steps `progress` once per
  // record and once for the read that meets the end of the file.
  // Both walks return false when they meet a record they cannot read (the
  // show is damaged), true otherwise; a failed write is the writer's.
  bool WriteCueBlocks(std::span<const std::uint8_t> cue_file, const CompanionIndex& companions, ProgressSink& progress);
  // Division 5: one library block per entry. The library file's own header
  // takes over the counts.
  bool WriteLibraryBlocks(std::span<const std::uint8_t> library_file);
  // Where the last walk read its last record (or met the end of the file):
  // the record a refusal is about.
  std::size_t record_offset() const { return record_offset_; }

 private:
  enum class Mode { kCue, kLibrary };

  void ClearWorkTables();
  // Zeroes the work buffer from `from` to where the records before wrote.
  void ClearStaleWork(std::size_t from);
  void GrowWorkBuffer(std::size_t size);
  // The bytes [offset, offset + length) of the work buffer, for reading into.
  std::span<std::uint8_t> WorkArea(std::size_t offset, std::size_t length);
  // ApplyWordBlock on the work buffer.
  bool RestoreWordBlock(std::size_t word_block_offset);
  bool ReadCueBlock(ByteReader& main, const RecordHeader& header);
  bool ReadLibraryEntry(ByteReader& library, const RecordHeader& header);
  bool ReadCueText(std::uint16_t number);
  bool ReadPartRecord(std::uint16_t number);
  bool ReadPaletteReferences(std::size_t kind, std::uint16_t number);
  bool CopyExtensionTable();
  bool DecodeSpotValues();
  bool DecodeChannels();
  bool PartOccurs(std::size_t part) const { return parts_present_[part]; }
  std::uint8_t PartOf(std::size_t part_index) const;
  void WriteCueBlock(const RecordHeader& header);
  void WriteChannelLines(std::size_t part);
  void WriteSpotLines(std::size_t part, Mode mode);
  void WritePartTime(std::size_t part);

  QuillFileHeader header_;
  const std::uint8_t extension_entries_;
  const bool quill_show_;
  std::size_t record_offset_ = 0;
  const DeviceFile& devices_;
  ShowTextWriter& out_;

  // Work areas of the record being read.
  std::vector<std::uint8_t> work_;  // the data area, zero after what was read
  std::size_t work_used_ = 0;       // the bytes of work_ written since the last clear
  std::size_t stale_work_ = 0;      // the bytes of work_ earlier records may have written
  CueBody cue_body_;
  PartBody part_body_;
  ExtensionTable extension_;
  std::string text_;
  SpotValueTable spot_values_;
  std::vector<std::uint8_t> part_data_;
  std::size_t part_data_used_ = 0;
  std::array<bool, 256> parts_present_{};
  std::array<std::array<std::uint8_t, kMaxSpots>, 3> references_{};  // position, gobo, colour
  std::array<bool, 3> references_used_{};
  std::vector<ChannelEntry> channel_entries_;

  // The device attribute number of every spot's attribute slots.
  std::array<std::uint8_t, kMaxSpots * kFunctionTable.size()> spot_attributes_{};

  // Companion cursors: text, part, position, gobo, colour.
  CompanionCursor text_cursor_;
  CompanionCursor part_cursor_;
  std::array<CompanionCursor, 3> reference_cursors_;
};

}  // namespace ustconv::quill

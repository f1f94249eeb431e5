// The cue and library divisions of the R8 export: one cue block per cue
// record, one library block per library record.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/conversion.h"
#include "r8/r8_export_show.h"
#include "r8/r8_levels.h"
#include "r8/r8_text.h"

namespace ustconv::r8 {

struct CueFileShape {
  R8Layout layout;                // from the counts of the cue file's sheader
  std::uint16_t spot_count = 0;   // the cue file's sheader offset 22: spot-data records
  std::size_t part_data_len = 0;  // level-buffer size - 2 x that spot count
};

class R8ShowWalker {
 public:
  // `cue_file` and `library_file` are the whole files; the walks start just
  // after their sheader.
  R8ShowWalker(ShowTextWriter& out, MessageSink& messages, const CueFileShape& shape, const MixTables& mix,
               std::span<const std::uint8_t> cue_file, std::span<const std::uint8_t> library_file);

  // The part table and the level buffer; false (and the message shown) when
  // memory cannot be had.
  bool AllocateBuffers();

  // Division 5. 0, or -30 for a part record that does not match the show.
  ConversionStatus WriteR8Cues();
  // Division 6. Always 0.
  ConversionStatus WriteR8Libraries();

 private:
  static constexpr std::size_t kSpotDataTableSize = 384;
  static constexpr std::size_t kLibraryTextLimit = 99;

  struct PartLookup {
    bool found = false;
    bool length_matches = true;
    std::size_t table_bytes = 0;  // of the part table, read from the file
  };

  ConversionStatus WriteCueBlock(const RecordHeader& head, const CueBody& fixed, std::span<const std::uint8_t> record);
  // Sorts the channels and scrollers whose level is set by their part, in
  // one pass over the levels, for the lists of every part to draw on.
  void SortLevelsIntoParts();
  // Channel and scroller entries whose level is set and whose part is `part`.
  void WriteLevelLists(int part, const char* scroller_opener);
  void WriteR8SpotLines(int part, bool all_spots);

  // The cue text and the part record of the cue at the walk's position: the
  // first record of that type, number and cue list after it.
  bool FindCueText(const RecordHeader& cue, std::string& text) const;
  PartLookup FindPartRecord(const RecordHeader& cue);
  void LoadSpotData(ShowFileCursor& handle, std::uint16_t cue_number, std::uint8_t type, std::span<std::uint8_t> table);
  // Offset of the first record header at or after `from` with this key, or 0.
  std::size_t FindIndexedRecord(std::uint8_t type, const RecordHeader& cue, std::size_t from) const;
  void IndexLookupRecords();

  void ClearSpotTables();
  // The part of a part-table item; items beyond the table lie in part 0.
  std::uint8_t PartAt(std::size_t index) const;
  void UnpackIntoLevels(std::span<const std::uint8_t> record);

  ShowTextWriter& out_;
  MessageSink& messages_;
  const CueFileShape& shape_;
  const R8Layout& layout_;
  const MixTables& mix_;
  std::span<const std::uint8_t> cue_file_;
  std::span<const std::uint8_t> library_file_;

  ShowFileCursor cue_walk_;
  ShowFileCursor position_handle_;
  ShowFileCursor gobo_handle_;
  ShowFileCursor colour_handle_;

  // Text and part records by (type, number, cue list), then file offset: one
  // pass over the cue file serves every lookup.
  std::vector<std::pair<std::uint32_t, std::size_t>> lookup_index_;

  std::vector<std::uint8_t> levels_;
  std::vector<std::uint8_t> part_table_;
  std::array<std::uint8_t, kSpotDataTableSize> positions_{};
  std::array<std::uint8_t, kSpotDataTableSize> gobos_{};
  std::array<std::uint8_t, kSpotDataTableSize> colours_{};
  std::array<bool, kPartTimeCount> used_parts_{};
  // Channel and scroller indexes (0-based) of the set levels, by part.
  std::array<std::vector<std::uint32_t>, kPartTimeCount> channels_by_part_;
  std::array<std::vector<std::uint32_t>, kPartTimeCount> scrollers_by_part_;
  std::array<std::array<std::uint16_t, 2>, kPartTimeCount> part_times_{};
  std::uint16_t cue_flags_ = 0;
  // The record last unpacked stores channel or scroller levels, spot data.
  bool record_has_levels_ = false;
  bool record_has_spot_data_ = false;
  // Level percentages of every value an entry can show: bytes and 16-bit
  // values shifted right by 7 (at most 511).
  std::array<std::uint16_t, 512> percent_{};
};

}  // namespace ustconv::r8

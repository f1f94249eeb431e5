// The cue and library divisions of the R8 export: one cue block per cue
// record, one library block per library record.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/conversion.h"
#include "r8/r8_export_show.h"
#include "r8/r8_levels.h"
#include "showtext/text_file.h"

namespace ustconv::r8 {

struct CueFileShape {
  R8Layout layout;                // from the counts of the cue file's sheader
  std::uint16_t spot_count = 0;   // the cue file's sheader offset 22: spot-data records
  std::size_t part_data_len = 0;  // level-buffer size - 2 x that spot count
};

// True when records sized for the level buffer `header` gives fit the
// layout its counts give (and hold the spot words): else unpacking would
// run past the buffer, or the part table have a negative size.
bool LevelBufferMatchesLayout(const R8FileHeader& header, const R8Layout& layout);

class RecordExporter {
 public:
  // `cue_file` and `library_file` are the whole files; the walks start just
  // after their sheader.
  RecordExporter(ShowTextWriter& out, MessageSink& messages, const CueFileShape& shape, const MixTables& mix,
                 std::span<const std::uint8_t> cue_file, std::span<const std::uint8_t> library_file);

  // The part table and the level buffer; false (and the message shown) when
  // memory cannot be had.
  bool AllocateBuffers();

  // Division 5. 0, or -30 for a part record that does not match the show.
  ConversionStatus WriteCueBlocks();
  // Division 6. Always 0.
  ConversionStatus WriteLibraryBlocks();
  // Where the cue walk read its last record: the record a failure is about.
  std::size_t record_offset() const { return record_offset_; }

 private:
  static constexpr std::size_t kSpotDataTableSize = 384;
  // Sections 1 to 31 but the level slot: the most values one spot can list.
  static constexpr std::size_t kSpotValueLimit = kSectionCount - 2;

  struct PartLookup {
    bool found = false;
    bool length_matches = true;
    std::size_t table_bytes = 0;  // of the part table, read from the file
  };
  // A value of a spot that a spot line can list: a set section of a spot
  // whose device has a parameter for it.
  struct SpotValue {
    std::uint8_t parameter = 0;
    std::uint8_t part = 0;
    std::uint16_t value = 0;  // a byte, or a word shifted right by 7
  };
  // The spot-data records of one type, in file order, and the next one a
  // cue's search starts from: each search goes on where the last stopped.
  struct SpotDataRecords {
    std::vector<std::pair<std::uint16_t, std::size_t>> records;  // number, header offset
    std::size_t next = 0;
  };

  ConversionStatus WriteCueBlock(const RecordHeader& head, const CueFields& fixed,
                                 std::span<const std::uint8_t> record);
  void WriteCueHead(const RecordHeader& head, const CueFields& fixed);
  // Gathers, in one pass over the levels of the record last unpacked, the
  // set channels and scrollers with their parts and every spot's values, for
  // the lists of every part to draw on.
  void GatherSetValues();
  void GatherSpotValues();
  void GatherSpotBytes(std::span<const std::uint32_t> offsets, std::uint32_t spots);
  void GatherSpotWords(int a, std::uint32_t spots);
  void AddSpotValue(std::uint32_t spot, int a, std::uint16_t value, std::uint8_t part);
  // Sets back to 0 what the last gathering found set: the level buffer is
  // then all 0 again, without clearing it whole for every record.
  void ClearSetValues();
  // Channel and scroller entries whose level is set and whose part is `part`.
  void WriteLevelLists(int part, std::string_view scroller_opener);
  // `items` are offsets into the channel and scroller levels; `first` is
  // that of the list's first channel or scroller, `parts` its part-table index.
  void WriteLevelList(std::span<const std::uint32_t> items, std::size_t first, std::size_t parts, int part,
                      std::string_view opener);
  void WriteSpotLines(int part, bool all_spots);

  // The cue text and the part record of the cue at the walk's position: the
  // first record of that type, number and cue list after it.
  std::optional<std::string_view> FindCueText(const RecordHeader& cue) const;
  PartLookup FindPartRecord(const RecordHeader& cue);
  void LoadSpotData(SpotDataRecords& records, std::uint16_t cue_number, std::span<std::uint8_t> table);
  // Offset of the first record header at or after `from` with this key, or 0.
  std::size_t FindIndexedRecord(std::uint8_t type, const RecordHeader& cue, std::size_t from) const;
  void IndexLookupRecords();

  void ClearSpotTables();
  void ClearPartTable();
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
  std::size_t record_offset_ = 0;
  SpotDataRecords position_records_;
  SpotDataRecords gobo_records_;
  SpotDataRecords colour_records_;

  // Text and part records by (type, number, cue list), then file offset: one
  // pass over the cue file serves every lookup.
  std::vector<std::pair<std::uint32_t, std::size_t>> lookup_index_;

  // The level image unpacked from a record: the converter's own bytes, read
  // by index. The part table is the file's, read through a ByteReader.
  std::vector<std::uint8_t> levels_;
  std::vector<std::uint8_t> part_table_;
  bool part_table_loaded_ = false;  // else it is all 0
  bool spot_tables_loaded_ = false;
  std::array<std::uint8_t, kSpotDataTableSize> positions_{};
  std::array<std::uint8_t, kSpotDataTableSize> gobos_{};
  std::array<std::uint8_t, kSpotDataTableSize> colours_{};
  std::array<bool, kPartTimeCount> used_parts_{};
  // The offsets of the set bytes of the record last unpacked, in order: in
  // the channel and scroller levels (channels first), and in the 8-bit spot
  // sections. Each table holds its count first, with room for every byte.
  std::vector<std::uint32_t> set_items_;
  std::size_t set_item_count_ = 0;
  std::size_t set_channel_count_ = 0;
  std::vector<std::uint32_t> set_spot_bytes_;
  std::size_t set_spot_byte_count_ = 0;
  // The slots, bit s for slot s, that the record last unpacked stores: no
  // other holds a set value.
  std::uint32_t stored_slots_ = 0;
  bool SlotStored(int slot) const { return (stored_slots_ >> slot) & 1; }
  // The section of each byte of the 8-bit spot sections.
  std::vector<std::uint8_t> section_of_;
  // The values of each spot, in section order, and which spots have any.
  std::array<std::array<SpotValue, kSpotValueLimit>, kMixMaxSpots> spot_values_{};
  std::array<std::uint8_t, kMixMaxSpots> spot_value_counts_{};
  std::array<std::uint64_t, kMixMaxSpots / 64> spots_with_values_{};
  // The parameter of each spot's sections, from its device record.
  std::array<std::array<std::uint8_t, kSectionCount>, kMixMaxSpots> parameters_{};
  std::array<PartTiming, kPartTimeCount> part_timing_{};
  std::uint16_t cue_flags_ = 0;
  // The record last unpacked stores channel or scroller levels, spot data.
  bool record_has_levels_ = false;
  bool record_has_spot_data_ = false;
  // Level percentages of every value an entry can show: bytes and 16-bit
  // values shifted right by 7 (at most 511); and the same as "@%03d".
  std::array<std::uint16_t, 512> percent_{};
  std::array<std::array<char, 4>, 512> percent_text_{};
  // Channel and scroller numbers up to 9999 as "%04d", by 0-based index.
  static constexpr std::size_t kNumberTextLimit = 9999;
  std::vector<std::array<char, 4>> number_text_;
};

}  // namespace ustconv::r8

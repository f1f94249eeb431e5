// The in-memory show of one text-to-R8 conversion: what the show text has
// said so far (sheader values, patch tables, device definitions) and the
// record being assembled with its unpacked levels. One instance per
// conversion, owned by the import's TextImport from the first line to the
// last file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "r8/r8_files.h"
#include "r8/r8_levels.h"
#include "showfile/text_import.h"
#include "showtext/keywords.h"

namespace ustconv::r8 {

// Tables sized by the console: one entry per dimmer and per scroller.
inline constexpr std::size_t kR8PatchTableSize = 2100;
inline constexpr std::size_t kR8DeviceCount = 16;
inline constexpr std::size_t kSectionMapSize = 35;    // type, then sections 0 to 33
inline constexpr std::size_t kParameterMapSize = 36;  // type, then parameters 0 to 34
inline constexpr std::size_t kPlayTextLimit = kPlayTextLength - 1;

// One device definition: entry a + 1 of the section map holds the parameter
// number shown for section a, entry v + 1 of the parameter map the section
// of parameter v. Byte 0 of both is the device type.
struct R8DeviceDefinition {
  std::array<std::uint8_t, kSectionMapSize> section_to_parameter{};
  std::array<std::uint8_t, kParameterMapSize> parameter_to_section{};

  std::uint8_t type() const { return parameter_to_section[0]; }
};

// Why a show cannot be written: its counts do not fit the fields and tables
// of the R8 show files.
enum class CountProblem {
  kNone,
  kMediumSpots,   // the sheader holds M in one byte
  kIndexedSpots,  // M + L + E above 256: 8-bit sparse indexes
  kRecordSize,    // a record's length field cannot hold the level data
  kFramesPerScroller,
  kDimmers,
  kScrollers,
  kRecordCount,  // a file word cannot count the records
};

struct ImportModel : ShowTextReading {
  ImportModel();

  // --- show-wide values ---
  R8FileHeader header;             // file_word and level_buffer_size are set per file at the end
  R8Counts counts;                 // C, R, S, M, L, E as the layout input (M in full)
  std::uint16_t frames_given = 0;  // SET $FRAMES in full, before it is cut to a byte
  std::string play_text;

  std::vector<std::uint16_t> dimmer_patch;       // kR8PatchTableSize entries
  std::vector<std::uint16_t> scroller_channels;  // kR8PatchTableSize entries

  std::array<R8DeviceDefinition, kR8DeviceCount> devices{};
  std::size_t current_device = 0;
  bool device_line_read = false;
  // Created by SET $SPOTS, one entry per spot it names.
  bool spot_tables_created = false;
  std::size_t spots_line = 0;  // of the SET $SPOTS line that gave them
  std::vector<std::uint8_t> spot_device_types;
  std::vector<std::uint8_t> xy;

  // The section numbers that hold the two 16-bit attributes in device definitions.
  int first_word_section = kFirstWordSection;
  int second_word_section = kSecondWordSection;

  // --- parsing state, beside ShowTextReading's ---
  CountProblem count_problem = CountProblem::kNone;

  // Records in the work files, counted as they are written.
  std::uint32_t cue_file_record_count = 0;
  std::uint32_t library_record_count = 0;

  // --- record section: created at the first record-class line ---
  bool layout_computed = false;
  R8Layout layout;
  std::vector<std::uint8_t> levels;      // layout.level_buffer_size bytes
  // Every level item (channel, then scroller) a line gave a level, as
  // MarkIndex sets them: one bit per item.
  std::vector<std::uint64_t> marked_items;
  // Every spot the open record gives a value, marked by the record writer
  // from the spots' presence bytes.
  std::vector<std::uint64_t> marked_spots;
  std::vector<std::uint8_t> part_table;  // layout.part_table_size bytes
  std::vector<std::uint8_t> positions;   // one palette number per spot, N each
  std::vector<std::uint8_t> gobos;
  std::vector<std::uint8_t> colours;

  // The open record: begun by a record line, written at the next one.
  LevelRecord open_record;
  bool record_open = false;
  std::uint16_t pending_up_time = 0x0040;
  std::uint16_t pending_down_time = 0;
  std::uint16_t pending_up_delay = 0;
  std::uint16_t pending_down_delay = 0;
  std::uint8_t current_part = 0;
  // A $$PTIME line followed the current PART line.
  bool current_part_timed = false;
  bool part_record_started = false;
  PartBody part_body;
};

// The first problem of the layout's counts, or kNone.
CountProblem LayoutCountProblem(const R8Layout& layout);
// The first problem of the whole show as it stands, or kNone.
CountProblem ShowCountProblem(const ImportModel& model);

// Once records follow the layout, the sheader's spot count must be the
// layout's S + M + L + E: readers size the part table and the palette
// records by it. A SET $SPOTS that named another count gives way (the XY
// table with it), and the account notes its line; without one the count is
// simply the layout's.
void FitSpotCountToTheRecords(ImportModel& model);

// Begins the open record: head with the current cue list, cue body with
// its defaults (up time 4.0 s), pending times reset, no part.
void BeginRecord(ImportModel& model, std::uint8_t type, std::uint16_t number);
// Sets up the part block at the first PART line of a record.
void StartPartRecord(ImportModel& model);
// Clears the level buffer, the part table and the three palette tables.
void ClearRecordValues(ImportModel& model);

}  // namespace ustconv::r8

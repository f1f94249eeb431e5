// The in-memory show of one text-to-Quill conversion: header values, patch
// and spot tables, device definitions and the record being built. Every table
// has its fixed, largest size, so reading a line never allocates and no line,
// however broken, reaches outside a table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "quill/quill_files.h"
#include "showfile/text_import.h"
#include "showtext/keywords.h"

namespace ustconv::quill {

// Limits of the tables the show text fills.
inline constexpr std::size_t kMaxDimmers = 1024;
inline constexpr std::size_t kMaxInputs = 1024;
inline constexpr std::size_t kScrollerTableSize = 1024;
inline constexpr std::size_t kMaxScrollers = 255;
inline constexpr std::size_t kMaxFrames = 68;
inline constexpr std::size_t kMaxPartData = kMaxSpots * kSlotsPerSpot + kMaxChannelIndices;

inline constexpr std::size_t kDeviceDefinitions = 16;
inline constexpr std::size_t kDeviceDefinitionEntries = 34;  // entry 0: device type; entry y: slot of attribute y

inline constexpr std::uint8_t kDefaultDiskVersion = 13;

enum ReferenceKind : std::size_t { kPosition = 0, kGobo = 1, kColour = 2, kReferenceKinds = 3 };

// What a record starts from afresh at its record line.
struct OpenRecordFields {
  bool pending = false;  // opened and not yet written
  RecordHeader header;
  CueBody body;

  std::uint8_t current_part = 0;
  // A $$PTIME line followed the current PART line, as this dialect writes it.
  bool current_part_timed = false;
  bool has_part_record = false;  // from the record's first PART line on
  PartBody part_body;
};

// The record between its record line and the next one. Value tables are
// spot-major, as RecordValueTables lays them out. They are all 0 between
// records: what a record's lines set is marked, and only that is cleared
// again (ClearRecordValues), as a cue sets few of the rig's channels and
// spots and the tables are some ten kilobytes.
struct OpenRecord : OpenRecordFields {
  std::array<std::uint8_t, kMaxChannelIndices> channel_levels{};
  ChannelMarks marked_channels{};  // every index a line gave a level
  SpotMarks marked_spots{};        // every spot a line gave a slot value
  std::array<std::uint8_t, kMaxSpots * kEightBitSlots> eight_bit{};
  std::array<std::uint16_t, kMaxSpots * kSixteenBitSlots> sixteen_bit{};
  std::array<std::array<std::uint8_t, kMaxSpots>, kReferenceKinds> references{};
  // Valid from the record's first PART line on, which clears it.
  std::array<std::uint8_t, kMaxPartData> part_data{};
};

// Sets the levels and slot values of the marked channels and spots, and
// every palette reference, back to 0, and clears the marks.
void ClearRecordValues(OpenRecord& record);

// Gives the record a new record's values in place.
inline void ResetOpenRecord(OpenRecord& record) {
  ClearRecordValues(record);
  static_cast<OpenRecordFields&>(record) = OpenRecordFields{};
}

struct ImportModel : ShowTextReading {
  QuillFileHeader header;

  // Records actually written: the file words of the cue and library files,
  // counted past what a file word holds so that such a show can be refused.
  std::uint32_t cue_file_records = 0;
  std::uint32_t library_entries = 0;

  // 0 until a CONSOLE line names the family.
  std::uint8_t console_extension_entries = 0;
  // Of the records: fixed when the first record section begins, 0 before.
  std::uint8_t extension_entries = 0;

  std::string play_text;

  std::array<std::uint16_t, kMaxDimmers> patch_words{};
  std::array<std::uint16_t, kScrollerTableSize> scroller_patch{};
  std::array<std::uint16_t, kScrollerTableSize> scroller_to_channel{};
  std::array<std::uint16_t, kMaxInputs> input_to_channel{};  // identity unless given
  std::array<std::uint8_t, kMaxSpots> xy_settings{};

  // Created by SET $SPOTS for its count of spots.
  bool device_tables = false;
  std::size_t device_spots = 0;
  std::array<std::array<std::uint8_t, kDeviceDefinitionEntries>, kDeviceDefinitions> devices{};
  std::size_t current_device = 0;  // kDeviceDefinitions once all are taken
  bool any_device_definition = false;
  std::array<std::array<std::uint8_t, 3>, kMaxSpots> spot_device_info{};

  // Spot count of the record tables, taken when the record section begins.
  std::size_t record_spots = 0;
  // Set once a cue record or library entry is in the work files: its blocks
  // and part data are laid out for the channels, scrollers and spots that
  // the file headers must then keep.
  bool records_written = false;
  OpenRecord record;

  ImportModel();
};

// The disk version for the file headers: the one the text gave when it
// agrees with the extension tables of the records (or of the CONSOLE line
// when no record was opened), else the first disk version of that family.
std::uint8_t ConsistentDiskVersion(const ImportModel& model);

}  // namespace ustconv::quill

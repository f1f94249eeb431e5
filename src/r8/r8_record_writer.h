// The record writers of the text-to-R8 conversion: they begin the open
// record of the R8ShowModel, and encode it and the records that belong to it
// (part, cue text and spot-data records) into their work files. Records are
// counted as they are written, so the file words always match the files.
//
// Memory failures surface as std::bad_alloc; the parser turns them into its
// status.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "r8/r8_import_model.h"
#include "showfile/work_files.h"

namespace ustconv::r8 {

// Begins the open record: head with the current cue list, cue body with
// its defaults (up time 4.0 s), pending times reset, no part.
void BeginR8Record(R8ShowModel& model, std::uint8_t type, std::uint16_t number);

// Writes the open record when the last section keyword allows it (CUE,
// ENDDATA or a library keyword) and it has not been written yet: its
// spot-data records first, then the record, then its part record; then the
// levels are cleared.
void WriteOpenR8Record(R8ShowModel& model, RecordOutput& output);

// Writes a cue text record for the open cue (at most 130 characters) and
// marks the cue as having one.
void WriteR8TextRecord(R8ShowModel& model, RecordOutput& output, std::string_view text);

// Sets up the part block at the first PART line of a record.
void StartR8PartRecord(R8ShowModel& model);

// Writes one spot-data record of `type` (0xA8, 0xA9 or 0xAA) from its
// palette table and marks the open record as having one.
void WriteR8PaletteRecord(R8ShowModel& model, RecordOutput& output, std::uint8_t type);

// Clears the level buffer, the part table and the three palette tables.
void ClearR8Levels(R8ShowModel& model);

}  // namespace ustconv::r8

// The record writer of the text-to-R8 conversion: it encodes the open
// record of the ImportModel and the records that belong to it (part, cue
// text and spot-data records) into their work files. Records are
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
#include <vector>

#include "r8/r8_import_model.h"
#include "showfile/work_files.h"

namespace ustconv::r8 {

class RecordWriter {
 public:
  explicit RecordWriter(RecordOutput& output) : output_(output) {}

  // Writes the open record when the last section keyword allows it (CUE,
  // ENDDATA or a library keyword) and it has not been written yet: its
  // spot-data records first, then the record, then its part record; then
  // its values are cleared (ClearRecordValues).
  void WriteOpenRecord(ImportModel& model);
  // Writes a cue text record for the open cue (at most 130 characters) and
  // marks the cue as having one.
  void WriteTextRecord(ImportModel& model, std::string_view text);

 private:
  // Encodes one record into the record buffer and appends it to `file`.
  template <typename Encode>
  void Append(WorkFile file, Encode encode);

  RecordOutput& output_;
  // Reused for every record written, so that records cost no allocation.
  std::vector<std::uint8_t> record_;
};

}  // namespace ustconv::r8

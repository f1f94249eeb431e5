// Turns the open record of the import model into Quill show file records
// and appends them to the conversion's work files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "quill/quill_import_model.h"
#include "showfile/work_files.h"

namespace ustconv::quill {

class RecordWriter {
 public:
  explicit RecordWriter(RecordOutput& output);

  // Writes the open record (cue record or library entry) with its palette
  // reference records and its part record. Nothing when no record is
  // pending. Its values stay until the next record resets it
  // (ResetOpenRecord), which clears only what this one set.
  void WriteOpenRecord(ImportModel& model);
  // Writes a text record for the open cue; the text keeps 99 characters.
  void WriteTextRecord(ImportModel& model, std::string_view text);

 private:
  void WritePaletteReferences(ImportModel& model, ReferenceKind kind);
  void WritePartRecord(ImportModel& model);
  // Appends what the record buffer holds to a work file and empties it.
  void Flush(WorkFile file);

  RecordOutput& output_;
  // Reused from record to record: the area holds the largest data area,
  // the record buffer is reserved for the largest record.
  EncodedDataArea area_;
  std::vector<std::uint8_t> record_;
};

}  // namespace ustconv::quill

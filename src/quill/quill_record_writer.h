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

namespace ustconv::quill {

// One work file per kind of record, in the order they are created.
enum class WorkFile : std::size_t {
  kCue,                 // cue records
  kText,                // text records
  kPart,                // part records
  kPositionLibrary,     // position library entries
  kGoboLibrary,         // gobo library entries
  kColourLibrary,       // colour library entries
  kPositionReferences,  // position palette reference records
  kGoboReferences,      // gobo palette reference records
  kColourReferences,    // colour palette reference records
};
inline constexpr std::size_t kWorkFileCount = 9;
inline constexpr std::array<std::string_view, kWorkFileCount> kWorkFileExtensions = {
    ".cue", ".txt", ".PRT", ".POS", ".GOB", ".COL", ".NPO", ".NGO", ".NCO"};

// Where finished records go.
class RecordOutput {
 public:
  virtual void Append(WorkFile file, std::span<const std::uint8_t> bytes) = 0;

 protected:
  ~RecordOutput() = default;
};

class QuillRecordWriter {
 public:
  explicit QuillRecordWriter(RecordOutput& output);

  // Writes the open record (cue record or library entry) with its palette
  // reference records and its part record, then clears its values. Nothing
  // when no record is pending.
  void WriteOpenRecord(QuillShowModel& model);
  // Writes a text record for the open cue; the text keeps 99 characters.
  void WriteTextRecord(QuillShowModel& model, std::string_view text);

 private:
  void WritePaletteReferences(QuillShowModel& model, ReferenceKind kind);
  void WritePartRecord(QuillShowModel& model);
  // Appends what the record buffer holds to a work file and empties it.
  void Flush(WorkFile file);

  RecordOutput& output_;
  // Reused from record to record: they allocate only while growing.
  EncodedDataArea area_;
  std::vector<std::uint8_t> record_;
};

}  // namespace ustconv::quill

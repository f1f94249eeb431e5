// The import of a show text into a family's show files. Every family takes
// the same steps in the same order; ImportShowText runs them and asks the
// family's ShowTextImport only for what is its own: the show name's letters
// and its show files, its messages, its parser, its checks of what the text
// gave, and the bytes of its show files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "binary/disk_files.h"
#include "core/conversion.h"
#include "core/failure.h"
#include "showfile/work_files.h"
#include "showtext/import_account.h"
#include "showtext/keywords.h"

namespace ustconv {

class TextScanner;

enum class SectionState { kNone, kHeader, kRecord };

// What every family's parser keeps of the text as it reads it; each
// family's import model begins with it.
struct ShowTextReading {
  // What the text gave and what it left behind, line by line.
  ImportAccount account;
  SectionState section = SectionState::kNone;
  ShowTextKeyword last_section_keyword = ShowTextKeyword::kNone;
  bool stop = false;            // set by ENDDATA, or by a FinishShowText
  bool read_show_line = false;  // a line began with a show-text keyword
  std::uint8_t cue_list = 1;
  // A $QLIST or PART number beyond what the show holds: the cues of that
  // cue list, or the lines of that part, are left out until the next one.
  bool cue_list_left_out = false;
  bool part_left_out = false;

  // A line of a keyword the dialect does not store: `word`, token 0 of
  // `line`. The lines of a block it opens are skipped up to the next block
  // the dialect reads. True when it closes the open record, as a primary
  // keyword does in the record section, so that none of the skipped lines
  // reaches the record before it.
  bool ForeignLine(std::string_view word, std::size_t line_number, std::string_view line);
};

inline constexpr std::size_t kImportedShowFiles = 4;

// What a family's import names and says.
struct ImportDescription {
  // A show name's first letter, both cases ("cC").
  std::string_view show_letters;
  // The extensions of the show files, in the order they are written.
  std::array<std::string_view, kImportedShowFiles> extensions;
  // A work file that cannot be read while its show file is written is told
  // as "Error reading" of the work file, or else as "Error writing" of the
  // show file.
  bool tells_unread_work_file;
  // The family's failure table and its messages of the work files that
  // cannot be opened, by WorkFile number.
  ConversionStatus (*report)(MessageSink& messages, Direction direction, Failure failure, std::string_view detail);
  std::string_view (*cannot_open_work_file_message)(std::size_t work_file);
};

class ShowFileWriter;

// One family's part of an import, for one run.
class ShowTextImport {
 public:
  ShowTextImport(const ImportDescription& description, MessageSink& messages)
      : description_(description), messages_(messages) {}

  const ImportDescription& description() const { return description_; }
  // Shows the family's message of `failure`, with `detail` as its last line,
  // and returns its status.
  ConversionStatus Report(Failure failure, std::string_view detail = {}) {
    return description_.report(messages_, Direction::kImport, failure, detail);
  }

  // Makes the import model, first of all.
  virtual ShowTextReading& CreateModel() = 0;
  // Once the work files are open, before the first line: where the records go.
  virtual void StartRecords(RecordOutput& work) = 0;
  // Reads the scanner's next line into the model.
  virtual ConversionStatus ParseLine(TextScanner& scanner) = 0;
  // After the last line, when none failed.
  virtual ConversionStatus FinishShowText() = 0;
  // What a parse that returned `status` ends with; the work files are closed.
  virtual ConversionStatus ParseFailed(ConversionStatus status) { return status; }
  // Whether the show the whole text gave can be written.
  virtual ConversionStatus CheckShow() = 0;
  // Writes every show file through `writer`, in the order of the extensions.
  virtual ConversionStatus WriteShowFiles(ShowFileWriter& writer) = 0;

 protected:
  ~ShowTextImport() = default;

 private:
  const ImportDescription& description_;
  MessageSink& messages_;
};

// A ShowTextImport over a family's parser: its model, made first, and its
// record writer over the work files, both handed to its ParseLine and
// FinishShowText.
template <typename Model, typename Writer, ConversionStatus (*kParseLine)(TextScanner&, Model&, Writer&),
          ConversionStatus (*kFinishShowText)(Model&, Writer&)>
class ParsingTextImport : public ShowTextImport {
 public:
  using ShowTextImport::ShowTextImport;

  ShowTextReading& CreateModel() final {
    model_ = std::make_unique<Model>();
    return *model_;
  }
  void StartRecords(RecordOutput& work) final { writer_.emplace(work); }
  ConversionStatus ParseLine(TextScanner& scanner) final { return kParseLine(scanner, *model_, *writer_); }
  ConversionStatus FinishShowText() final { return kFinishShowText(*model_, *writer_); }

 protected:
  ~ParsingTextImport() = default;
  Model& model() { return *model_; }
  const Model& model() const { return *model_; }

 private:
  std::unique_ptr<Model> model_;
  std::optional<Writer> writer_;
};

// Stages the show files of an import beside its destination and reports
// their failures in the family's words.
class ShowFileWriter {
 public:
  ShowFileWriter(FileSystem& files, const WorkFiles& work, std::span<const std::string, kImportedShowFiles> paths,
                 ShowTextImport& family)
      : staged_(files), work_(work), paths_(paths), family_(family) {}

  // Show file `file` (its place in the family's extensions): `head`, then
  // the work files of `groups` joined.
  ConversionStatus WriteJoinedFile(std::size_t file, std::span<const std::uint8_t> head,
                                   std::span<const WorkFile> groups);
  ConversionStatus WriteWholeFile(std::size_t file, std::span<const std::uint8_t> bytes);
  ConversionStatus Commit();

 private:
  ConversionStatus Succeeded(const std::optional<ShowFileFailure>& failure, const std::string& show_path);

  StagedShowFiles staged_;
  const WorkFiles& work_;
  std::span<const std::string, kImportedShowFiles> paths_;
  ShowTextImport& family_;
};

// The file system an import works through: the caller's, or else the disk.
class ImportFileSystem {
 public:
  ImportFileSystem() : files_(disk_) {}
  ImportFileSystem(FileSystem& files) : files_(files) {}  // NOLINT: any FileSystem passes as one
  ImportFileSystem(const ImportFileSystem&) = delete;
  ImportFileSystem& operator=(const ImportFileSystem&) = delete;

  FileSystem& get() const { return files_; }

 private:
  DiskFiles disk_;
  FileSystem& files_;
};

// Reads the text `source` through `family` and writes its show files beside
// `destination`, leaving in `account` what the text gave and what it left
// behind, as far as it was read.
ConversionStatus ImportShowText(const std::string& source, const std::string& destination, FileSystem& files,
                                ShowTextImport& family, ImportAccount& account);

}  // namespace ustconv

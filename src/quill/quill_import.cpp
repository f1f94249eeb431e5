// Show text to Quill show. The parser appends every finished record to one
// of nine work files in a private directory inside TEMP; afterwards the cue
// and library files are assembled from them in group order, and the patch
// and play-text files are written from the model's tables.
#include "quill/quill_import.h"

#include <array>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "binary/byte_writer.h"
#include "binary/disk_files.h"
#include "binary/file_system.h"
#include "binary/work_directory.h"
#include "core/show_names.h"
#include "quill/quill_failures.h"
#include "quill/quill_family.h"
#include "quill/quill_files.h"
#include "quill/quill_import_model.h"
#include "quill/quill_import_parser.h"
#include "quill/quill_record_writer.h"
#include "showfile/work_files.h"
#include "showtext/scanner.h"
#include "showtext/text_file.h"

namespace ustconv {

namespace {

// What the 16-bit file word of the cue or library file can count.
constexpr std::uint32_t kMaxRecordsInOneFile = 0xFFFF;

// The four show files beside the destination, named from it whatever the
// case of the names already there.
struct ShowFilePaths {
  ShowFilePaths(FileSystem& files, const std::string& destination)
      : cue(CompanionOf(files, destination, ".cue")),
        library(CompanionOf(files, destination, ".lib")),
        patch(CompanionOf(files, destination, ".pat")),
        play_text(CompanionOf(files, destination, ".txt")) {}

  std::string cue;
  std::string library;
  std::string patch;
  std::string play_text;
};

// Writes the Quill show files next to the destination from the model and the
// closed work files: all four aside, then put in place. Reports its own
// failures.
class ShowFileAssembler {
 public:
  ShowFileAssembler(FileSystem& files, const quill::QuillShowModel& model, const WorkFiles& work,
                    const ShowFilePaths& paths, MessageSink& messages)
      : show_files_(files),
        model_(model),
        work_(work),
        paths_(paths),
        messages_(messages),
        header_(FinalHeader(model)) {}

  ConversionStatus WriteAll() {
    if (!JoinedFile(paths_.cue, model_.cue_file_records, kCueFileGroups)) return kStatusFailure;
    if (!JoinedFile(paths_.library, model_.library_entries, kLibraryFileGroups)) return kStatusFailure;
    if (!PatchFile()) return kStatusFailure;
    if (!PlayTextFile()) return kStatusFailure;
    if (!Succeeded(show_files_.Commit(), paths_.cue)) return kStatusFailure;
    return kStatusSuccess;
  }

 private:
  static quill::QuillFileHeader FinalHeader(const quill::QuillShowModel& model) {
    quill::QuillFileHeader header = model.header;
    header.disk_version = quill::ConsistentDiskVersion(model);
    header.level_image_size = quill::LevelImageSize(header);
    return header;
  }

  bool JoinedFile(const std::string& path, std::uint32_t file_word, std::span<const WorkFile> groups) {
    quill::QuillFileHeader header = header_;
    header.file_word = static_cast<std::uint16_t>(file_word);  // checked by the import
    std::vector<std::uint8_t> bytes;
    ByteWriter writer(bytes);
    quill::WriteFileHeader(writer, header);
    return Succeeded(show_files_.WriteJoinedFile(path, bytes, work_, groups), path);
  }

  bool PatchFile() {
    static constexpr std::array<std::uint8_t, quill::kMaxSpots> kSpotNumbers = [] {
      std::array<std::uint8_t, quill::kMaxSpots> numbers{};
      for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i] = static_cast<std::uint8_t>(i + 1);
      return numbers;
    }();
    static constexpr std::array<std::uint8_t, 4 * quill::kMaxSpots> kSpotPatch{};
    quill::PatchTables tables{kSpotNumbers,           model_.xy_settings,    kSpotPatch,
                              model_.patch_words,     model_.scroller_patch, model_.scroller_to_channel,
                              model_.input_to_channel};
    std::vector<std::uint8_t> bytes;
    ByteWriter writer(bytes);
    quill::WritePatchFile(writer, header_, tables);
    return WriteWhole(paths_.patch, bytes);
  }

  bool PlayTextFile() {
    std::vector<std::uint8_t> bytes;
    ByteWriter writer(bytes);
    quill::WritePlayTextFile(writer, header_, model_.play_text);
    return WriteWhole(paths_.play_text, bytes);
  }

  bool WriteWhole(const std::string& path, std::span<const std::uint8_t> bytes) {
    return Succeeded(show_files_.WriteWholeFile(path, bytes), path);
  }

  // A work file that cannot be read is reported as a failed write of the show file.
  bool Succeeded(const std::optional<ShowFileFailure>& failure, const std::string& show_path) {
    if (!failure) return true;
    using Step = ShowFileFailure::Step;
    const bool opening = failure->step == Step::kOpenShowFile || failure->step == Step::kOpenWorkFile;
    const std::string& path = failure->step == Step::kReadWorkFile ? show_path : failure->path;
    quill::Report(messages_, Direction::kImport, Failure::kCannotWriteShowFile,
                  FileMessage(opening ? "Error opening" : "Error writing", path));
    return false;
  }

  StagedShowFiles show_files_;
  const quill::QuillShowModel& model_;
  const WorkFiles& work_;
  const ShowFilePaths& paths_;
  MessageSink& messages_;
  const quill::QuillFileHeader header_;
};

ConversionStatus Fail(MessageSink& messages, Failure failure, std::string_view detail = {}) {
  return quill::Report(messages, Direction::kImport, failure, detail);
}

ConversionStatus RunImport(const std::string& source, const std::string& destination, MessageSink& messages,
                           FileSystem& files, std::unique_ptr<quill::QuillShowModel>& model) {
  model = std::make_unique<quill::QuillShowModel>();
  auto scanner = std::make_unique<TextScanner>();

  std::optional<std::string> temp = TempDirectoryFromEnvironment();
  if (!temp) return Fail(messages, Failure::kNoTemp);

  const std::string base_name = BaseNameOf(destination);
  if (!IsShowBaseName(quill::kShowLetters, base_name)) return Fail(messages, Failure::kBadDestinationName);

  // Before anything is written: no show file may take the place of the text.
  const ShowFilePaths paths(files, destination);
  for (const std::string* written : {&paths.cue, &paths.library, &paths.patch, &paths.play_text}) {
    if (files.SameFile(*written, source)) return Fail(messages, Failure::kDestinationIsRead, source);
  }

  InputFailure failure;
  std::unique_ptr<InputFile> input = files.OpenInput(source, kMaxShowTextSize, failure);
  if (!input) return Fail(messages, Failure::kCannotOpenSource, DescribeShowTextFailure(failure, source));
  ShowTextReader text(*input);

  // A private directory: no other conversion or user shares these names,
  // and none of them can be the destination itself. It goes when the
  // import ends, whichever way.
  std::optional<WorkDirectory> directory = WorkDirectory::Create(files, *temp);
  if (!directory) {
    return Fail(messages, Failure::kCannotOpenWorkFile,
                WithFileLine(quill::CannotOpenWorkFileMessage(0), "no work directory in " + *temp));
  }
  WorkFiles work(files, *directory, base_name);
  if (std::optional<std::size_t> failed = work.Create()) {
    return Fail(messages, Failure::kCannotOpenWorkFile,
                WithFileLine(quill::CannotOpenWorkFileMessage(*failed), work.path(static_cast<WorkFile>(*failed))));
  }

  quill::QuillRecordWriter writer(work);
  ConversionStatus status =
      scanner->Feed(text, model->stop, [&] { return quill::ParseLine(*scanner, *model, writer); },
                    [&](std::size_t count) { model->account.EmptyLines(count); });
  if (status != kStatusSuccess) return status;
  if (!model->stop) model->account.NoteCtrlZ(text, scanner->line_number());
  quill::FinishShowText(*model, writer);
  if (text.too_large() || text.failed()) {
    const InputFailure why = text.too_large() ? InputFailure::kTooLarge : InputFailure::kReadError;
    return Fail(messages, Failure::kCannotReadSource, DescribeShowTextFailure(why, source));
  }
  if (!model->read_show_line) return Fail(messages, Failure::kNoShowText, source);
  if (std::optional<std::string> failed = work.Close()) {
    return Fail(messages, Failure::kCannotWriteShowFile, FileMessage("Error writing", *failed));
  }
  if (model->cue_file_records > kMaxRecordsInOneFile || model->library_entries > kMaxRecordsInOneFile) {
    return Fail(messages, Failure::kTooManyRecords);
  }

  return ShowFileAssembler(files, *model, work, paths, messages).WriteAll();
}

}  // namespace

namespace quill {

ConversionStatus Import(const std::string& source, const std::string& destination, MessageSink& messages) {
  ImportAccount account;
  return Import(source, destination, messages, account);
}

ConversionStatus Import(const std::string& source, const std::string& destination, MessageSink& messages,
                        ImportAccount& account) {
  DiskFiles files;
  return Import(source, destination, messages, account, files);
}

ConversionStatus Import(const std::string& source, const std::string& destination, MessageSink& messages,
                        ImportAccount& account, FileSystem& files) {
  // Memory runs out only here: the model's tables and the record buffers.
  // The files opened so far are closed and the staged ones removed on the
  // way out.
  std::unique_ptr<quill::QuillShowModel> model;
  ConversionStatus status;
  try {
    status = RunImport(source, destination, messages, files, model);
  } catch (const std::bad_alloc&) {
    status = Fail(messages, Failure::kOutOfMemory);
  }
  account = model ? std::move(model->account) : ImportAccount{};
  return status;
}

}  // namespace quill

}  // namespace ustconv

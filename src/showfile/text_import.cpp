// The parser appends every finished record to one of nine work files in a
// private directory inside TEMP; once the whole text is read and the family
// has judged it, the family's show files are staged from the work files and
// its model, then committed together.
#include "showfile/text_import.h"

#include <memory>
#include <new>
#include <optional>

#include "binary/file_system.h"
#include "binary/work_directory.h"
#include "core/show_names.h"
#include "showtext/scanner.h"
#include "showtext/text_file.h"

namespace ustconv {

namespace {

using ShowFilePaths = std::array<std::string, kImportedShowFiles>;

ConversionStatus RunImport(const std::string& source, const std::string& destination, FileSystem& files,
                           ShowTextImport& family, ShowTextReading*& reading) {
  reading = &family.CreateModel();
  ShowTextReading& model = *reading;
  auto scanner = std::make_unique<TextScanner>();

  const std::optional<std::string> temp = TempDirectoryFromEnvironment();
  if (!temp) return family.Report(Failure::kNoTemp);

  const ImportDescription& description = family.description();
  const std::string base_name = BaseNameOf(destination);
  if (!IsShowBaseName(description.show_letters, base_name)) return family.Report(Failure::kBadDestinationName);

  // Before anything is written: no show file may take the place of the text.
  ShowFilePaths paths;
  for (std::size_t file = 0; file < kImportedShowFiles; ++file) {
    paths[file] = CompanionOf(files, destination, description.extensions[file]);
  }
  for (const std::string& written : paths) {
    if (files.SameFile(written, source)) return family.Report(Failure::kDestinationIsRead, source);
  }

  InputFailure failure;
  std::unique_ptr<InputFile> input = files.OpenInput(source, kMaxShowTextSize, failure);
  if (!input) return family.Report(Failure::kCannotOpenSource, DescribeShowTextFailure(failure, source));
  ShowTextReader text(*input);

  // A private directory: no other conversion or user shares these names,
  // and none of them can be the destination itself. Without it no work file
  // can be opened: reported as the first of them. It goes when the import
  // ends, whichever way.
  std::optional<WorkDirectory> directory = WorkDirectory::Create(files, *temp);
  if (!directory) {
    return family.Report(Failure::kCannotOpenWorkFile,
                         WithFileLine(description.cannot_open_work_file_message(0), "no work directory in " + *temp));
  }
  WorkFiles work(files, *directory, base_name);
  if (std::optional<std::size_t> failed = work.Create()) {
    return family.Report(Failure::kCannotOpenWorkFile, WithFileLine(description.cannot_open_work_file_message(*failed),
                                                                    work.path(static_cast<WorkFile>(*failed))));
  }

  family.StartRecords(work);
  ConversionStatus status = scanner->Feed(
      text, model.stop, [&] { return family.ParseLine(*scanner); },
      [&](std::size_t count) { model.account.EmptyLines(count); });
  if (status == kStatusSuccess && !model.stop) model.account.NoteCtrlZ(text, scanner->line_number());
  if (status == kStatusSuccess) status = family.FinishShowText();
  const std::optional<std::string> unwritten = work.Close();
  if (status != kStatusSuccess) return family.ParseFailed(status);
  if (text.too_large() || text.failed()) {
    const InputFailure why = text.too_large() ? InputFailure::kTooLarge : InputFailure::kReadError;
    return family.Report(Failure::kCannotReadSource, DescribeShowTextFailure(why, source));
  }
  if (!model.read_show_line) return family.Report(Failure::kNoShowText, source);
  if (unwritten) return family.Report(Failure::kCannotWriteShowFile, FileMessage("Error writing", *unwritten));
  if (status = family.CheckShow(); status != kStatusSuccess) return status;

  ShowFileWriter writer(files, work, paths, family);
  if (status = family.WriteShowFiles(writer); status != kStatusSuccess) return status;
  return writer.Commit();
}

}  // namespace

bool ShowTextReading::ForeignLine(std::string_view word, std::size_t line_number, std::string_view line) {
  const ForeignKeyword kind = ClassifyForeignKeyword(word);
  if (kind == ForeignKeyword::kInBlock) return false;
  if (kind == ForeignKeyword::kOpensBlock) {
    account.BlockSkipped(line_number, FirstWordOf(line));
  } else {
    account.BlockEnded();
  }
  return section == SectionState::kRecord;
}

ConversionStatus ShowFileWriter::WriteJoinedFile(std::size_t file, std::span<const std::uint8_t> head,
                                                 std::span<const WorkFile> groups) {
  return Succeeded(staged_.WriteJoinedFile(paths_[file], head, work_, groups), paths_[file]);
}

ConversionStatus ShowFileWriter::WriteWholeFile(std::size_t file, std::span<const std::uint8_t> bytes) {
  return Succeeded(staged_.WriteWholeFile(paths_[file], bytes), paths_[file]);
}

ConversionStatus ShowFileWriter::Commit() { return Succeeded(staged_.Commit(), {}); }

ConversionStatus ShowFileWriter::Succeeded(const std::optional<ShowFileFailure>& failure,
                                           const std::string& show_path) {
  if (!failure) return kStatusSuccess;
  using Step = ShowFileFailure::Step;
  const char* what = "Error writing";
  const std::string* path = &failure->path;
  if (failure->step == Step::kOpenShowFile || failure->step == Step::kOpenWorkFile) {
    what = "Error opening";
  } else if (failure->step == Step::kReadWorkFile) {
    if (family_.description().tells_unread_work_file) {
      what = "Error reading";
    } else {
      path = &show_path;
    }
  }
  return family_.Report(Failure::kCannotWriteShowFile, FileMessage(what, *path));
}

ConversionStatus ImportShowText(const std::string& source, const std::string& destination, FileSystem& files,
                                ShowTextImport& family, ImportAccount& account) {
  // Memory runs out only here: the model's tables and the record buffers.
  // The files opened so far are closed and the staged ones removed on the
  // way out.
  ShowTextReading* reading = nullptr;
  ConversionStatus status;
  try {
    status = RunImport(source, destination, files, family, reading);
  } catch (const std::bad_alloc&) {
    status = family.Report(Failure::kOutOfMemory);
  }
  account = reading ? std::move(reading->account) : ImportAccount{};
  return status;
}

}  // namespace ustconv

// Show text to R8 show. The parser stages each finished record in one of
// nine work files, kept in a private directory inside TEMP; at the end the
// cue and library files are a sheader followed by the joined work files, and
// the patch and play-text files come from the model's tables.
#include "r8/r8_import.h"

#include <array>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "binary/byte_writer.h"
#include "binary/disk_files.h"
#include "binary/file_system.h"
#include "binary/work_directory.h"
#include "core/show_names.h"
#include "r8/r8_failures.h"
#include "r8/r8_family.h"
#include "r8/r8_files.h"
#include "r8/r8_import_model.h"
#include "r8/r8_import_parser.h"
#include "r8/r8_record_writer.h"
#include "showfile/work_files.h"
#include "showtext/scanner.h"
#include "showtext/text_file.h"

namespace ustconv {

namespace {

std::string_view CountProblemMessage(r8::R8CountProblem problem) {
  using r8::R8CountProblem;
  switch (problem) {
    case R8CountProblem::kMediumSpots:
      return "\nERROR - more than 255 medium spots !!!\n";
    case R8CountProblem::kIndexedSpots:
      return "\nERROR - more than 256 medium, large and extended spots !!!\n";
    case R8CountProblem::kRecordSize:
      return "\nERROR - too many channels, scrollers and spots for one record !!!\n";
    case R8CountProblem::kFramesPerScroller:
      return "\nERROR - more than 68 frames per scroller !!!\n";
    case R8CountProblem::kDimmers:
      return "\nERROR - more than 2100 dimmers !!!\n";
    case R8CountProblem::kScrollers:
      return "\nERROR - more than 468 scrollers !!!\n";
    case R8CountProblem::kRecordCount:
      return "\nERROR - more than 65535 records in one file !!!\n";
    case R8CountProblem::kNone:
      break;
  }
  return {};
}


class R8Import {
 public:
  R8Import(const std::string& source, const std::string& destination, MessageSink& messages, FileSystem& files)
      : source_(source), destination_(destination), messages_(messages), files_(files), show_files_(files) {}

  ConversionStatus Run() {
    const std::optional<std::string> temp = TempDirectoryFromEnvironment();
    if (!temp) return Fail(Failure::kNoTemp);

    const std::string base_name = BaseNameOf(destination_);
    if (!IsShowBaseName(r8::kShowLetters, base_name)) return Fail(Failure::kBadDestinationName);

    // Before anything is written: no show file may take the place of the text.
    show_paths_ = {CompanionOf(files_, destination_, r8::kCueExtension),
                   CompanionOf(files_, destination_, r8::kPatchExtension),
                   CompanionOf(files_, destination_, r8::kPlayTextExtension),
                   CompanionOf(files_, destination_, r8::kLibraryExtension)};
    for (const std::string& written : show_paths_) {
      if (files_.SameFile(written, source_))
        return Fail(Failure::kDestinationIsRead, source_);
    }

    InputFailure failure;
    std::unique_ptr<InputFile> input = files_.OpenInput(source_, kMaxShowTextSize, failure);
    if (!input)
      return Fail(Failure::kCannotOpenSource, DescribeShowTextFailure(failure, source_));
    ShowTextReader reader(*input);

    // Without the private directory no work file can be opened: reported
    // as the first of them. It goes when the import ends, whichever way.
    std::optional<WorkDirectory> directory = WorkDirectory::Create(files_, *temp);
    if (!directory) {
      return Fail(Failure::kCannotOpenWorkFile,
                  WithFileLine(r8::CannotOpenWorkFileMessage(0), "no work directory in " + *temp));
    }
    WorkFiles work_files(files_, *directory, base_name);
    if (std::optional<std::size_t> failed = work_files.Create()) {
      return Fail(Failure::kCannotOpenWorkFile,
                  WithFileLine(r8::CannotOpenWorkFileMessage(*failed), work_files.path(static_cast<WorkFile>(*failed))));
    }

    ConversionStatus status =
        scanner_.Feed(reader, model_.stop, [&] { return r8::ParseLine(scanner_, model_, work_files); },
                      [&](std::size_t count) { model_.account.EmptyLines(count); });
    if (status == kStatusSuccess && !model_.stop) model_.account.NoteCtrlZ(reader, scanner_.line_number());
    if (status == kStatusSuccess) status = r8::FinishShowText(model_, work_files);
    const std::optional<std::string> unwritten = work_files.Close();
    if (status != kStatusSuccess) {
      if (model_.count_problem != r8::R8CountProblem::kNone) {
        // The parser's own status: the table's is the same.
        return Fail(Failure::kCountsBeyondLimits, CountProblemMessage(model_.count_problem));
      }
      return status;
    }
    if (reader.too_large() || reader.failed()) {
      const InputFailure why = reader.too_large() ? InputFailure::kTooLarge : InputFailure::kReadError;
      return Fail(Failure::kCannotReadSource, DescribeShowTextFailure(why, source_));
    }
    if (!model_.read_show_line) return Fail(Failure::kNoShowText, source_);
    if (unwritten) return Fail(Failure::kCannotWriteShowFile, FileMessage("Error writing", *unwritten));
    if (r8::R8CountProblem problem = r8::ShowCountProblem(model_); problem != r8::R8CountProblem::kNone) {
      return Fail(Failure::kCountsBeyondLimits, CountProblemMessage(problem));
    }
    r8::FitSpotCountToTheRecords(model_);

    if (ConversionStatus written = WriteShowFiles(work_files); written != kStatusSuccess) return written;
    return Succeeded(show_files_.Commit());
  }

  ImportAccount& account() { return model_.account; }

 private:
  // The show files, in the order they are written.
  enum ShowFile : std::size_t { kCueFile, kPatchFile, kPlayTextFile, kLibraryFile, kShowFileCount };

  ConversionStatus Fail(Failure failure, std::string_view detail = {}) {
    return r8::Report(messages_, Direction::kImport, failure, detail);
  }

  r8::R8FileHeader HeaderWithFileWord(std::uint32_t file_word) const {
    r8::R8FileHeader header = model_.header;
    header.file_word = static_cast<std::uint16_t>(file_word);
    header.level_buffer_size = static_cast<std::uint16_t>(model_.layout_computed ? model_.layout.level_buffer_size : 0);
    return header;
  }

  ConversionStatus WriteShowFiles(const WorkFiles& work_files) {
    if (ConversionStatus status =
            WriteJoinedFile(kCueFile, HeaderWithFileWord(model_.cue_file_record_count), kCueFileGroups, work_files);
        status != kStatusSuccess) {
      return status;
    }
    if (ConversionStatus status = WritePatchFile(); status != kStatusSuccess) return status;
    if (ConversionStatus status = WritePlayTextFile(); status != kStatusSuccess) return status;
    return WriteJoinedFile(kLibraryFile, HeaderWithFileWord(model_.library_record_count), kLibraryFileGroups,
                           work_files);
  }

  // The sheader, then the work files in `groups` order, each deleted once joined.
  ConversionStatus WriteJoinedFile(ShowFile file, const r8::R8FileHeader& header, std::span<const WorkFile> groups,
                                   const WorkFiles& work_files) {
    bytes_.clear();
    ByteWriter writer(bytes_);
    r8::WriteFileHeader(writer, header);
    return Succeeded(show_files_.WriteJoinedFile(show_paths_[file], bytes_, work_files, groups));
  }

  ConversionStatus WriteWholeFile(ShowFile file, const std::vector<std::uint8_t>& bytes) {
    return Succeeded(show_files_.WriteWholeFile(show_paths_[file], bytes));
  }

  ConversionStatus Succeeded(const std::optional<ShowFileFailure>& failure) {
    if (!failure) return kStatusSuccess;
    using Step = ShowFileFailure::Step;
    switch (failure->step) {
      case Step::kOpenShowFile:
      case Step::kOpenWorkFile:
        return Fail(Failure::kCannotWriteShowFile, FileMessage("Error opening", failure->path));
      case Step::kReadWorkFile:
        return Fail(Failure::kCannotWriteShowFile, FileMessage("Error reading", failure->path));
      case Step::kWriteShowFile:
        break;
    }
    return Fail(Failure::kCannotWriteShowFile, FileMessage("Error writing", failure->path));
  }

  ConversionStatus WritePatchFile() {
    r8::PatchTables tables;
    // One XY byte per spot that SET $SPOTS named, so that the XY block is
    // there exactly when the content flags say so.
    tables.xy = model_.xy;
    tables.dimmer_patch = model_.dimmer_patch;
    tables.scroller_channels = model_.scroller_channels;
    const r8::R8FileHeader header = HeaderWithFileWord(0);
    bytes_.clear();
    ByteWriter writer(bytes_);
    r8::WritePatchFile(writer, header, tables);
    // The dimmer patch and levels are always written, channels or not, and
    // the flags must say so or a reader takes them for the scroller table.
    writer.PatchU16LittleEndian(2, r8::PatchContentFlags(header) | r8::kPatchHasDimmerTables);
    return WriteWholeFile(kPatchFile, bytes_);
  }

  ConversionStatus WritePlayTextFile() {
    bytes_.clear();
    ByteWriter writer(bytes_);
    r8::WritePlayTextFile(writer, HeaderWithFileWord(0), model_.play_text);
    return WriteWholeFile(kPlayTextFile, bytes_);
  }

  const std::string& source_;
  const std::string& destination_;
  MessageSink& messages_;
  FileSystem& files_;
  std::array<std::string, kShowFileCount> show_paths_;
  StagedShowFiles show_files_;
  r8::R8ShowModel model_;
  TextScanner scanner_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

namespace r8 {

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
  std::unique_ptr<R8Import> conversion;
  ConversionStatus status;
  try {
    conversion = std::make_unique<R8Import>(source, destination, messages, files);
    status = conversion->Run();
  } catch (const std::bad_alloc&) {
    status = r8::Report(messages, Direction::kImport, Failure::kOutOfMemory);
  }
  account = conversion ? std::move(conversion->account()) : ImportAccount{};
  return status;
}

}  // namespace r8

}  // namespace ustconv

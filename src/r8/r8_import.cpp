// Show text to R8 show, through the import driver (showfile/text_import.h):
// the cue and library files are a sheader followed by the joined work
// files, the patch and play-text files come from the model's tables.
#include "r8/r8_import.h"

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "binary/byte_writer.h"
#include "binary/disk_files.h"
#include "r8/r8_failures.h"
#include "r8/r8_family.h"
#include "r8/r8_files.h"
#include "r8/r8_import_model.h"
#include "r8/r8_import_parser.h"
#include "r8/r8_record_writer.h"
#include "showfile/text_import.h"
#include "showfile/work_files.h"
#include "showtext/scanner.h"

namespace ustconv {

namespace {

// By CountProblem, kNone first.
constexpr std::array<std::string_view, 8> kCountProblemMessages = {
    "",
    "\nERROR - more than 255 medium spots !!!\n",
    "\nERROR - more than 256 medium, large and extended spots !!!\n",
    "\nERROR - too many channels, scrollers and spots for one record !!!\n",
    "\nERROR - more than 68 frames per scroller !!!\n",
    "\nERROR - more than 2100 dimmers !!!\n",
    "\nERROR - more than 468 scrollers !!!\n",
    "\nERROR - more than 65535 records in one file !!!\n",
};

// The show files, in the order they are written.
enum ShowFile : std::size_t { kCueFile, kPatchFile, kPlayTextFile, kLibraryFile };

constexpr ImportedShowFiles kShowFiles = {
    r8::kShowLetters,
    {r8::kCueExtension, r8::kPatchExtension, r8::kPlayTextExtension, r8::kLibraryExtension},
    true};

// The R8 part of the import: the model and its record writer, the checks
// of the counts against the R8 show files and the show files' bytes.
class TextImport final : public ShowTextImport {
 public:
  explicit TextImport(MessageSink& messages) : messages_(messages) {}

  const ImportedShowFiles& show_files() const override { return kShowFiles; }
  ConversionStatus Report(Failure failure, std::string_view detail) override {
    return r8::Report(messages_, Direction::kImport, failure, detail);
  }
  std::string_view CannotOpenWorkFileMessage(std::size_t work_file) const override {
    return r8::CannotOpenWorkFileMessage(work_file);
  }

  ShowTextReading& CreateModel() override {
    model_ = std::make_unique<r8::ImportModel>();
    return *model_;
  }
  void StartRecords(RecordOutput& work) override { writer_.emplace(work); }
  ConversionStatus ParseLine(TextScanner& scanner) override { return r8::ParseLine(scanner, *model_, *writer_); }
  ConversionStatus FinishShowText() override { return r8::FinishShowText(*model_, *writer_); }

  ConversionStatus ParseFailed(ConversionStatus status) override {
    // The parser's own status: the table's is the same.
    if (model_->count_problem != r8::CountProblem::kNone) return CountsBeyondLimits(model_->count_problem);
    return status;
  }

  ConversionStatus CheckShow() override {
    if (r8::CountProblem problem = r8::ShowCountProblem(*model_); problem != r8::CountProblem::kNone) {
      return CountsBeyondLimits(problem);
    }
    r8::FitSpotCountToTheRecords(*model_);
    return kStatusSuccess;
  }

  ConversionStatus WriteShowFiles(ShowFileWriter& writer) override {
    if (ConversionStatus status =
            JoinedFile(writer, kCueFile, model_->cue_file_record_count, kCueFileGroups);
        status != kStatusSuccess) {
      return status;
    }
    if (ConversionStatus status = PatchFile(writer); status != kStatusSuccess) return status;
    if (ConversionStatus status = PlayTextFile(writer); status != kStatusSuccess) return status;
    return JoinedFile(writer, kLibraryFile, model_->library_record_count, kLibraryFileGroups);
  }

 private:
  ConversionStatus CountsBeyondLimits(r8::CountProblem problem) {
    return Report(Failure::kCountsBeyondLimits, kCountProblemMessages[static_cast<std::size_t>(problem)]);
  }

  r8::R8FileHeader HeaderWithFileWord(std::uint32_t file_word) const {
    r8::R8FileHeader header = model_->header;
    header.file_word = static_cast<std::uint16_t>(file_word);
    header.level_buffer_size =
        static_cast<std::uint16_t>(model_->layout_computed ? model_->layout.level_buffer_size : 0);
    return header;
  }

  // The sheader, then the work files in `groups` order, each deleted once joined.
  ConversionStatus JoinedFile(ShowFileWriter& writer, ShowFile file, std::uint32_t file_word,
                              std::span<const WorkFile> groups) {
    bytes_.clear();
    ByteWriter bytes_writer(bytes_);
    r8::WriteFileHeader(bytes_writer, HeaderWithFileWord(file_word));
    return writer.WriteJoinedFile(file, bytes_, groups);
  }

  ConversionStatus PatchFile(ShowFileWriter& writer) {
    r8::PatchTables tables;
    // One XY byte per spot that SET $SPOTS named, so that the XY block is
    // there exactly when the content flags say so.
    tables.xy = model_->xy;
    tables.dimmer_patch = model_->dimmer_patch;
    tables.scroller_channels = model_->scroller_channels;
    const r8::R8FileHeader header = HeaderWithFileWord(0);
    bytes_.clear();
    ByteWriter bytes_writer(bytes_);
    r8::WritePatchFile(bytes_writer, header, tables);
    // The dimmer patch and levels are always written, channels or not, and
    // the flags must say so or a reader takes them for the scroller table.
    bytes_writer.PatchU16LittleEndian(2, r8::PatchContentFlags(header) | r8::kPatchHasDimmerTables);
    return writer.WriteWholeFile(kPatchFile, bytes_);
  }

  ConversionStatus PlayTextFile(ShowFileWriter& writer) {
    bytes_.clear();
    ByteWriter bytes_writer(bytes_);
    r8::WritePlayTextFile(bytes_writer, HeaderWithFileWord(0), model_->play_text);
    return writer.WriteWholeFile(kPlayTextFile, bytes_);
  }

  MessageSink& messages_;
  std::unique_ptr<r8::ImportModel> model_;
  std::optional<r8::RecordWriter> writer_;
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
  TextImport import(messages);
  return ImportShowText(source, destination, files, import, account);
}

}  // namespace r8

}  // namespace ustconv

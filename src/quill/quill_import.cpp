// Show text to Quill show, through the import driver (showfile/text_import.h):
// the cue and library files are a file header followed by the work files
// joined in group order, the patch and play-text files are written from the
// model's tables.
#include "quill/quill_import.h"

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "binary/byte_writer.h"
#include "binary/disk_files.h"
#include "quill/quill_failures.h"
#include "quill/quill_family.h"
#include "quill/quill_files.h"
#include "quill/quill_import_model.h"
#include "quill/quill_import_parser.h"
#include "quill/quill_record_writer.h"
#include "showfile/text_import.h"
#include "showfile/work_files.h"
#include "showtext/scanner.h"

namespace ustconv {

namespace {

// What the 16-bit file word of the cue or library file can count.
constexpr std::uint32_t kMaxRecordsInOneFile = 0xFFFF;

// The show files, in the order they are written.
enum ShowFile : std::size_t { kCueFile, kLibraryFile, kPatchFile, kPlayTextFile };

constexpr ImportedShowFiles kShowFiles = {quill::kShowLetters, {".cue", ".lib", ".pat", ".txt"}, false};

// The Quill part of the import: the model and its record writer, the
// checks of the counts and the show files' bytes.
class TextImport final : public ShowTextImport {
 public:
  explicit TextImport(MessageSink& messages) : messages_(messages) {}

  const ImportedShowFiles& show_files() const override { return kShowFiles; }
  ConversionStatus Report(Failure failure, std::string_view detail) override {
    return quill::Report(messages_, Direction::kImport, failure, detail);
  }
  std::string_view CannotOpenWorkFileMessage(std::size_t work_file) const override {
    return quill::CannotOpenWorkFileMessage(work_file);
  }

  ShowTextReading& CreateModel() override {
    model_ = std::make_unique<quill::ImportModel>();
    return *model_;
  }
  void StartRecords(RecordOutput& work) override { writer_.emplace(work); }
  ConversionStatus ParseLine(TextScanner& scanner) override { return quill::ParseLine(scanner, *model_, *writer_); }
  ConversionStatus FinishShowText() override { return quill::FinishShowText(*model_, *writer_); }

  ConversionStatus CheckShow() override {
    if (model_->cue_file_records > kMaxRecordsInOneFile || model_->library_entries > kMaxRecordsInOneFile) {
      return Report(Failure::kTooManyRecords, {});
    }
    return kStatusSuccess;
  }

  ConversionStatus WriteShowFiles(ShowFileWriter& writer) override {
    // The header of every show file: the model's, made consistent.
    header_ = model_->header;
    header_.disk_version = quill::ConsistentDiskVersion(*model_);
    header_.level_image_size = quill::LevelImageSize(header_);
    if (ConversionStatus status = JoinedFile(writer, kCueFile, model_->cue_file_records, kCueFileGroups);
        status != kStatusSuccess) {
      return status;
    }
    if (ConversionStatus status = JoinedFile(writer, kLibraryFile, model_->library_entries, kLibraryFileGroups);
        status != kStatusSuccess) {
      return status;
    }
    if (ConversionStatus status = PatchFile(writer); status != kStatusSuccess) return status;
    return PlayTextFile(writer);
  }

 private:
  ConversionStatus JoinedFile(ShowFileWriter& writer, ShowFile file, std::uint32_t file_word,
                              std::span<const WorkFile> groups) {
    quill::QuillFileHeader header = header_;
    header.file_word = static_cast<std::uint16_t>(file_word);  // checked by CheckShow
    std::vector<std::uint8_t> bytes;
    ByteWriter bytes_writer(bytes);
    quill::WriteFileHeader(bytes_writer, header);
    return writer.WriteJoinedFile(file, bytes, groups);
  }

  ConversionStatus PatchFile(ShowFileWriter& writer) {
    static constexpr std::array<std::uint8_t, quill::kMaxSpots> kSpotNumbers = [] {
      std::array<std::uint8_t, quill::kMaxSpots> numbers{};
      for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i] = static_cast<std::uint8_t>(i + 1);
      return numbers;
    }();
    static constexpr std::array<std::uint8_t, 4 * quill::kMaxSpots> kSpotPatch{};
    const quill::ImportModel& model = *model_;
    quill::PatchTables tables{kSpotNumbers,          model.xy_settings,    kSpotPatch,
                              model.patch_words,     model.scroller_patch, model.scroller_to_channel,
                              model.input_to_channel};
    std::vector<std::uint8_t> bytes;
    ByteWriter bytes_writer(bytes);
    quill::WritePatchFile(bytes_writer, header_, tables);
    return writer.WriteWholeFile(kPatchFile, bytes);
  }

  ConversionStatus PlayTextFile(ShowFileWriter& writer) {
    std::vector<std::uint8_t> bytes;
    ByteWriter bytes_writer(bytes);
    quill::WritePlayTextFile(bytes_writer, header_, model_->play_text);
    return writer.WriteWholeFile(kPlayTextFile, bytes);
  }

  MessageSink& messages_;
  std::unique_ptr<quill::ImportModel> model_;
  std::optional<quill::RecordWriter> writer_;
  quill::QuillFileHeader header_;
};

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
  TextImport import(messages);
  return ImportShowText(source, destination, files, import, account);
}

}  // namespace quill

}  // namespace ustconv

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
#include "quill/quill_failures.h"
#include "quill/quill_family.h"
#include "quill/quill_files.h"
#include "quill/quill_import_model.h"
#include "quill/quill_import_parser.h"
#include "quill/quill_record_writer.h"
#include "showfile/text_import.h"
#include "showfile/work_files.h"
#include "showtext/scanner.h"

namespace ustconv::quill {

namespace {

// What the 16-bit file word of the cue or library file can count.
constexpr std::uint32_t kMaxRecordsInOneFile = 0xFFFF;

// The show files, in the order they are written.
enum ShowFile : std::size_t { kCueFile, kLibraryFile, kPatchFile, kPlayTextFile };

constexpr ImportDescription kDescription = {
    kShowLetters, {".cue", ".lib", ".pat", ".txt"}, false, Report, CannotOpenWorkFileMessage};

// The Quill part of the import: the model and its record writer, the
// checks of the counts and the show files' bytes.
class TextImport final : public ParsingTextImport<ImportModel, RecordWriter, ParseLine, FinishShowText> {
 public:
  explicit TextImport(MessageSink& messages) : ParsingTextImport(kDescription, messages) {}

  ConversionStatus CheckShow() override {
    if (model().cue_file_records > kMaxRecordsInOneFile || model().library_entries > kMaxRecordsInOneFile) {
      return Report(Failure::kTooManyRecords);
    }
    return kStatusSuccess;
  }

  ConversionStatus WriteShowFiles(ShowFileWriter& writer) override {
    // The header of every show file: the model's, made consistent.
    header_ = model().header;
    header_.disk_version = ConsistentDiskVersion(model());
    header_.level_image_size = LevelImageSize(header_);
    if (ConversionStatus status = JoinedFile(writer, kCueFile, model().cue_file_records, kCueFileGroups);
        status != kStatusSuccess) {
      return status;
    }
    if (ConversionStatus status = JoinedFile(writer, kLibraryFile, model().library_entries, kLibraryFileGroups);
        status != kStatusSuccess) {
      return status;
    }
    if (ConversionStatus status = PatchFile(writer); status != kStatusSuccess) return status;
    return PlayTextFile(writer);
  }

 private:
  ConversionStatus JoinedFile(ShowFileWriter& writer, ShowFile file, std::uint32_t file_word,
                              std::span<const WorkFile> groups) {
    QuillFileHeader header = header_;
    header.file_word = static_cast<std::uint16_t>(file_word);  // checked by CheckShow
    std::vector<std::uint8_t> bytes;
    ByteWriter bytes_writer(bytes);
    WriteFileHeader(bytes_writer, header);
    return writer.WriteJoinedFile(file, bytes, groups);
  }

  ConversionStatus PatchFile(ShowFileWriter& writer) {
    static constexpr std::array<std::uint8_t, kMaxSpots> kSpotNumbers = [] {
      std::array<std::uint8_t, kMaxSpots> numbers{};
      for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i] = static_cast<std::uint8_t>(i + 1);
      return numbers;
    }();
    static constexpr std::array<std::uint8_t, 4 * kMaxSpots> kSpotPatch{};
    const ImportModel& show = model();
    PatchTables tables{kSpotNumbers,        show.xy_settings,         kSpotPatch,           show.patch_words,
                       show.scroller_patch, show.scroller_to_channel, show.input_to_channel};
    std::vector<std::uint8_t> bytes;
    ByteWriter bytes_writer(bytes);
    WritePatchFile(bytes_writer, header_, tables);
    return writer.WriteWholeFile(kPatchFile, bytes);
  }

  ConversionStatus PlayTextFile(ShowFileWriter& writer) {
    std::vector<std::uint8_t> bytes;
    ByteWriter bytes_writer(bytes);
    WritePlayTextFile(bytes_writer, header_, model().play_text);
    return writer.WriteWholeFile(kPlayTextFile, bytes);
  }

  QuillFileHeader header_;
};

}  // namespace

ConversionStatus Import(const std::string& source, const std::string& destination, MessageSink& messages,
                        ImportAccount& account, ImportFileSystem files) {
  TextImport import(messages);
  return ImportShowText(source, destination, files.get(), import, account);
}

}  // namespace ustconv::quill

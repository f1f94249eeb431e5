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
#include "r8/r8_failures.h"
#include "r8/r8_family.h"
#include "r8/r8_files.h"
#include "r8/r8_import_model.h"
#include "r8/r8_import_parser.h"
#include "r8/r8_record_writer.h"
#include "showfile/text_import.h"
#include "showfile/work_files.h"
#include "showtext/scanner.h"

namespace ustconv::r8 {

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

constexpr ImportDescription kDescription = {kShowLetters,
                                            {kCueExtension, kPatchExtension, kPlayTextExtension, kLibraryExtension},
                                            true,
                                            Report,
                                            CannotOpenWorkFileMessage};

// The R8 part of the import: the model and its record writer, the checks
// of the counts against the R8 show files and the show files' bytes.
class TextImport final : public ParsingTextImport<ImportModel, RecordWriter, ParseLine, FinishShowText> {
 public:
  explicit TextImport(MessageSink& messages) : ParsingTextImport(kDescription, messages) {}

  ConversionStatus ParseFailed(ConversionStatus status) override {
    // The parser's own status: the table's is the same.
    if (model().count_problem != CountProblem::kNone) return CountsBeyondLimits(model().count_problem);
    return status;
  }

  ConversionStatus CheckShow() override {
    if (CountProblem problem = ShowCountProblem(model()); problem != CountProblem::kNone) {
      return CountsBeyondLimits(problem);
    }
    FitSpotCountToTheRecords(model());
    return kStatusSuccess;
  }

  ConversionStatus WriteShowFiles(ShowFileWriter& writer) override {
    if (ConversionStatus status = JoinedFile(writer, kCueFile, model().cue_file_record_count, kCueFileGroups);
        status != kStatusSuccess) {
      return status;
    }
    if (ConversionStatus status = PatchFile(writer); status != kStatusSuccess) return status;
    if (ConversionStatus status = PlayTextFile(writer); status != kStatusSuccess) return status;
    return JoinedFile(writer, kLibraryFile, model().library_record_count, kLibraryFileGroups);
  }

 private:
  ConversionStatus CountsBeyondLimits(CountProblem problem) {
    return Report(Failure::kCountsBeyondLimits, kCountProblemMessages[static_cast<std::size_t>(problem)]);
  }

  R8FileHeader HeaderWithFileWord(std::uint32_t file_word) const {
    R8FileHeader header = model().header;
    header.file_word = static_cast<std::uint16_t>(file_word);
    header.level_buffer_size =
        static_cast<std::uint16_t>(model().layout_computed ? model().layout.level_buffer_size : 0);
    return header;
  }

  // The sheader, then the work files in `groups` order, each deleted once joined.
  ConversionStatus JoinedFile(ShowFileWriter& writer, ShowFile file, std::uint32_t file_word,
                              std::span<const WorkFile> groups) {
    bytes_.clear();
    ByteWriter bytes_writer(bytes_);
    WriteFileHeader(bytes_writer, HeaderWithFileWord(file_word));
    return writer.WriteJoinedFile(file, bytes_, groups);
  }

  ConversionStatus PatchFile(ShowFileWriter& writer) {
    PatchTables tables;
    // One XY byte per spot that SET $SPOTS named, so that the XY block is
    // there exactly when the content flags say so.
    tables.xy = model().xy;
    tables.dimmer_patch = model().dimmer_patch;
    tables.scroller_channels = model().scroller_channels;
    const R8FileHeader header = HeaderWithFileWord(0);
    bytes_.clear();
    ByteWriter bytes_writer(bytes_);
    WritePatchFile(bytes_writer, header, tables);
    // The dimmer patch and levels are always written, channels or not, and
    // the flags must say so or a reader takes them for the scroller table.
    bytes_writer.PatchU16LittleEndian(2, PatchContentFlags(header) | kPatchHasDimmerTables);
    return writer.WriteWholeFile(kPatchFile, bytes_);
  }

  ConversionStatus PlayTextFile(ShowFileWriter& writer) {
    bytes_.clear();
    ByteWriter bytes_writer(bytes_);
    WritePlayTextFile(bytes_writer, HeaderWithFileWord(0), model().play_text);
    return writer.WriteWholeFile(kPlayTextFile, bytes_);
  }

  std::vector<std::uint8_t> bytes_;
};

}  // namespace

ConversionStatus Import(const std::string& source, const std::string& destination, MessageSink& messages,
                        ImportAccount& account, ImportFileSystem files) {
  TextImport import(messages);
  return ImportShowText(source, destination, files.get(), import, account);
}

}  // namespace ustconv::r8

// Show text to Quill show. The parser appends every finished record to one
// of nine work files in a private directory inside TEMP; afterwards the cue
// and library files are assembled from them in group order, and the patch
// and play-text files are written from the model's tables.
#include "quill/quill_import.h"

#include <array>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "binary/binary_file.h"
#include "binary/byte_writer.h"
#include "binary/work_directory.h"
#include "core/show_names.h"
#include "quill/quill_files.h"
#include "quill/quill_import_model.h"
#include "quill/quill_import_parser.h"
#include "quill/quill_record_writer.h"
#include "showtext/scanner.h"
#include "showtext/text_file.h"

namespace ustconv {

namespace {

using quill::WorkFile;

constexpr std::array<std::string_view, quill::kWorkFileCount> kCannotOpenWorkFile = {
    "\nERROR - can't open *.CUE file !!!\n", "\nERROR - can't open *.txt file !!!\n",
    "\nERROR - can't open *.PRT file !!!\n", "\nERROR - can't open *.POS file !!!\n",
    "\nERROR - can't open *.GOB file !!!\n", "\nERROR - can't open *.COL file !!!\n",
    "\nERROR - can't open *.NPO file !!!\n", "\nERROR - can't open *.NGO file !!!\n",
    "\nERROR - can't open *.NCO file !!!\n"};

// The work files of the cue file and the library file, in the order they are joined.
constexpr std::array<WorkFile, 6> kCueFileGroups = {WorkFile::kCue,
                                                    WorkFile::kPart,
                                                    WorkFile::kPositionReferences,
                                                    WorkFile::kGoboReferences,
                                                    WorkFile::kColourReferences,
                                                    WorkFile::kText};
constexpr std::array<WorkFile, 3> kLibraryFileGroups = {WorkFile::kPositionLibrary, WorkFile::kGoboLibrary,
                                                        WorkFile::kColourLibrary};

constexpr std::size_t kCopyChunkSize = 4096;

std::string ErrorOpening(const std::string& path) { return "Error opening " + path + " file !!\n"; }
std::string ErrorWriting(const std::string& path) { return "Error writing " + path + " file !!\n"; }

// The nine work files, open for writing while the text is parsed.
class WorkFiles final : public quill::RecordOutput {
 public:
  WorkFiles(const WorkDirectory& directory, const std::string& base_name) {
    for (std::size_t i = 0; i < quill::kWorkFileCount; ++i) {
      paths_[i] = directory.FileFor(base_name + std::string(quill::kWorkFileExtensions[i]));
    }
  }

  // Creates them in order; the index of the first that cannot be created.
  std::optional<std::size_t> Create() {
    for (std::size_t i = 0; i < quill::kWorkFileCount; ++i) {
      if (!files_[i].Open(paths_[i])) return i;
    }
    return std::nullopt;
  }

  void Append(WorkFile file, std::span<const std::uint8_t> bytes) override {
    files_[static_cast<std::size_t>(file)].Write(bytes);
  }

  // Closes all of them; the path of the first whose writes failed.
  std::optional<std::string> Close() {
    std::optional<std::string> failed;
    for (std::size_t i = 0; i < quill::kWorkFileCount; ++i) {
      if (!files_[i].Close() && !failed) failed = paths_[i];
    }
    return failed;
  }

  const std::string& path(WorkFile file) const { return paths_[static_cast<std::size_t>(file)]; }

 private:
  std::array<std::string, quill::kWorkFileCount> paths_;
  std::array<BinaryFileWriter, quill::kWorkFileCount> files_;
};

// Writes the Quill show files next to the destination from the model and the
// closed work files. Reports its own failures.
class ShowFileAssembler {
 public:
  ShowFileAssembler(const quill::QuillShowModel& model, const WorkFiles& work, std::string stem, MessageSink& messages)
      : model_(model), work_(work), stem_(std::move(stem)), messages_(messages), header_(FinalHeader(model)) {}

  ConversionStatus WriteAll() {
    if (!JoinedFile(".cue", model_.cue_file_records, kCueFileGroups)) return kStatusFailure;
    if (!JoinedFile(".lib", model_.library_entries, kLibraryFileGroups)) return kStatusFailure;
    if (!PatchFile()) return kStatusFailure;
    if (!PlayTextFile()) return kStatusFailure;
    return kStatusSuccess;
  }

 private:
  static quill::QuillFileHeader FinalHeader(const quill::QuillShowModel& model) {
    quill::QuillFileHeader header = model.header;
    header.disk_version = quill::ConsistentDiskVersion(model);
    header.level_image_size = quill::LevelImageSize(header);
    return header;
  }

  template <std::size_t N>
  bool JoinedFile(std::string_view extension, std::uint16_t file_word, const std::array<WorkFile, N>& groups) {
    std::string path = stem_ + std::string(extension);
    BinaryFileWriter out;
    if (!out.Open(path)) return Fail(ErrorOpening(path));
    quill::QuillFileHeader header = header_;
    header.file_word = file_word;
    std::vector<std::uint8_t> bytes;
    ByteWriter writer(bytes);
    quill::WriteFileHeader(writer, header);
    out.Write(bytes);
    for (WorkFile group : groups) {
      const std::string& work_path = work_.path(group);
      std::FILE* in = std::fopen(work_path.c_str(), "rb");
      if (in == nullptr) return Fail(ErrorOpening(work_path));
      bool read_failed = !Copy(in, out);
      std::fclose(in);
      if (read_failed) return Fail(ErrorWriting(path));
      std::remove(work_path.c_str());
    }
    return Finish(out, path);
  }

  static bool Copy(std::FILE* in, BinaryFileWriter& out) {
    std::array<std::uint8_t, kCopyChunkSize> chunk;
    std::size_t got;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), in)) > 0) {
      out.Write(std::span(chunk).first(got));
    }
    return std::ferror(in) == 0;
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
    return WriteWhole(".pat", bytes);
  }

  bool PlayTextFile() {
    std::vector<std::uint8_t> bytes;
    ByteWriter writer(bytes);
    quill::WritePlayTextFile(writer, header_, model_.play_text);
    return WriteWhole(".txt", bytes);
  }

  bool WriteWhole(std::string_view extension, std::span<const std::uint8_t> bytes) {
    std::string path = stem_ + std::string(extension);
    BinaryFileWriter out;
    if (!out.Open(path)) return Fail(ErrorOpening(path));
    out.Write(bytes);
    return Finish(out, path);
  }

  bool Finish(BinaryFileWriter& out, const std::string& path) {
    if (!out.Close()) return Fail(ErrorWriting(path));
    return true;
  }

  bool Fail(const std::string& message) {
    messages_.Show(MessageKind::kError, message);
    return false;
  }

  const quill::QuillShowModel& model_;
  const WorkFiles& work_;
  const std::string stem_;  // the destination without its extension
  MessageSink& messages_;
  const quill::QuillFileHeader header_;
};

ConversionStatus RunImport(const std::string& source, const std::string& destination, MessageSink& messages) {
  auto model = std::make_unique<quill::QuillShowModel>();
  auto scanner = std::make_unique<TextScanner>();

  std::optional<std::string> temp = TempDirectoryFromEnvironment();
  if (!temp) {
    messages.Show(MessageKind::kError, "\n MUST HAVE 'TEMP' DIRECTORY !!!\n");
    return kStatusBadFile;
  }

  const std::string base_name = BaseNameOf(destination);
  if (!IsShowBaseName(kQuillShowLetters, base_name)) {
    messages.Show(MessageKind::kError, "\nERROR - Bad destination name !!!\n");
    return kStatusFailure;
  }

  ShowTextReader text;
  if (!text.Open(source)) {
    messages.Show(MessageKind::kError, "\nERROR - can't open source file !!!\n");
    return kStatusFailure;
  }

  // A private directory: no other conversion or user shares these names,
  // and none of them can be the destination itself.
  std::optional<WorkDirectory> directory = WorkDirectory::Create(*temp);
  if (!directory) {
    messages.Show(MessageKind::kError, kCannotOpenWorkFile[0]);
    return kStatusFailure;
  }
  WorkFiles work(*directory, base_name);
  if (std::optional<std::size_t> failed = work.Create()) {
    messages.Show(MessageKind::kError, kCannotOpenWorkFile[*failed]);
    return kStatusFailure;
  }

  quill::QuillRecordWriter writer(work);
  ConversionStatus status =
      scanner->Feed(text, model->stop, [&] { return quill::ParseLine(*scanner, *model, writer); });
  if (status != kStatusSuccess) return status;
  quill::FinishShowText(*model, writer);
  text.Close();
  if (std::optional<std::string> failed = work.Close()) {
    messages.Show(MessageKind::kError, ErrorWriting(*failed));
    return kStatusFailure;
  }

  std::string stem = destination.substr(0, ExtensionStart(destination));
  status = ShowFileAssembler(*model, work, std::move(stem), messages).WriteAll();
  if (status != kStatusSuccess) return status;
  directory->RemoveAll();
  return kStatusSuccess;
}

}  // namespace

ConversionStatus QuillImport(const std::string& source, const std::string& destination, MessageSink& messages) {
  // Memory runs out only here: the model's tables and the record buffers.
  // The files opened so far are closed on the way out.
  try {
    return RunImport(source, destination, messages);
  } catch (const std::bad_alloc&) {
    return kStatusOutOfMemory;
  }
}

}  // namespace ustconv

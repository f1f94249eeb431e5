// The importers' work files: each finished record is appended to the work
// file of its kind while the show text is parsed; afterwards the cue file
// and the library file are a header followed by their work files joined in
// a fixed order. All nine live in the conversion's private work directory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "binary/file_system.h"
#include "binary/work_directory.h"

namespace ustconv {

// One work file per kind of record, in the order they are created.
enum class WorkFile : std::size_t {
  kCue,               // cue records
  kText,              // cue text records
  kPart,              // part records
  kPositionLibrary,   // position library records
  kGoboLibrary,       // gobo library records
  kColourLibrary,     // colour library records
  kPositionPalettes,  // position palette reference records
  kGoboPalettes,      // gobo palette reference records
  kColourPalettes,    // colour palette reference records
};
inline constexpr std::size_t kWorkFileCount = 9;
inline constexpr std::array<std::string_view, kWorkFileCount> kWorkFileExtensions = {
    ".cue", ".txt", ".PRT", ".POS", ".GOB", ".COL", ".NPO", ".NGO", ".NCO"};

// The work files of the cue file and of the library file, in the order joined.
inline constexpr std::array<WorkFile, 6> kCueFileGroups = {
    WorkFile::kCue,          WorkFile::kPart,           WorkFile::kPositionPalettes,
    WorkFile::kGoboPalettes, WorkFile::kColourPalettes, WorkFile::kText};
inline constexpr std::array<WorkFile, 3> kLibraryFileGroups = {WorkFile::kPositionLibrary, WorkFile::kGoboLibrary,
                                                               WorkFile::kColourLibrary};

// The work file of a record of this kind (showfile/show_records.h); cue
// records and kinds without one of their own go to the cue work file.
WorkFile WorkFileOf(std::uint8_t record_kind);

// Where the record writers append their records.
class RecordOutput {
 public:
  virtual void Append(WorkFile file, std::span<const std::uint8_t> bytes) = 0;

 protected:
  ~RecordOutput() = default;
};

// The nine work files of one import, named after the destination's base name.
class WorkFiles final : public RecordOutput {
 public:
  WorkFiles(FileSystem& files, const WorkDirectory& directory, const std::string& base_name);

  // Creates them in order; the index of the first that cannot be created.
  std::optional<std::size_t> Create();
  void Append(WorkFile file, std::span<const std::uint8_t> bytes) override;
  // Closes them all; the path of the first whose writes or close failed.
  std::optional<std::string> Close();

  const std::string& path(WorkFile file) const { return paths_[static_cast<std::size_t>(file)]; }

 private:
  FileSystem& files_;
  std::array<std::string, kWorkFileCount> paths_;
  std::array<std::unique_ptr<OutputFile>, kWorkFileCount> outputs_;
};

// Why a show file could not be written, and the file that failed.
struct ShowFileFailure {
  enum class Step { kOpenShowFile, kOpenWorkFile, kReadWorkFile, kWriteShowFile };
  Step step;
  std::string path;  // the work file for kOpenWorkFile and kReadWorkFile, else the show file
};

// The show files of one import. Each is written whole beside its
// destination first; Commit then puts them all on the disk and in place one
// after the other with interruptions held off, so that an import that fails
// or is interrupted on the way leaves the show that was there as it was.
// Whatever is not committed is removed.
class StagedShowFiles {
 public:
  explicit StagedShowFiles(FileSystem& files) : files_(files) {}

  // Writes `head`, then the work files of `groups` in order, as the show
  // file at `path`. Each work file is deleted once joined.
  std::optional<ShowFileFailure> WriteJoinedFile(const std::string& path, std::span<const std::uint8_t> head,
                                                 const WorkFiles& work, std::span<const WorkFile> groups);
  // Writes `bytes` as the whole show file at `path`.
  std::optional<ShowFileFailure> WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);
  // Puts every show file written in place, in the order written.
  std::optional<ShowFileFailure> Commit();

 private:
  FileSystem& files_;
  std::vector<std::pair<std::string, std::unique_ptr<StagedOutput>>> staged_;
};

// "<what> <path> file !!\n", the form of the show-file messages of both imports.
std::string FileMessage(std::string_view what, const std::string& path);

}  // namespace ustconv

/*
 * Carries finished records from the parser to the show files in two stages. WorkFiles first
 * gathers the records by kind in nine files: Create opens them, Append fills them and Close tells
 * whether the writes held. StagedShowFiles then joins them behind a header, or takes a whole
 * file's bytes, and keeps each finished output in staged_ until Commit places them. Close has to
 * come before the joining, which reads the work files back by path. Failures travel up as a path
 * or a ShowFileFailure, with no message shown here.
 */
#include "showfile/work_files.h"

#include <vector>

#include "binary/interruption.h"
#include "showfile/show_records.h"

namespace ustconv {

WorkFile WorkFileOf(std::uint8_t record_kind) {
  switch (record_kind) {
    case kCueTextRecord:
      return WorkFile::kText;
    case kPartRecord:
      return WorkFile::kPart;
    case kPositionLibraryRecord:
      return WorkFile::kPositionLibrary;
    case kGoboLibraryRecord:
      return WorkFile::kGoboLibrary;
    case kColourLibraryRecord:
      return WorkFile::kColourLibrary;
    case kPositionPaletteRecord:
      return WorkFile::kPositionPalettes;
    case kGoboPaletteRecord:
      return WorkFile::kGoboPalettes;
    case kColourPaletteRecord:
      return WorkFile::kColourPalettes;
    default:
      return WorkFile::kCue;
  }
}

// Only works out the paths; nothing is created on the disk until Create.
WorkFiles::WorkFiles(FileSystem& files, const WorkDirectory& directory, const std::string& base_name) : files_(files) {
  for (std::size_t i = 0; i < kWorkFileCount; ++i) {
    paths_[i] = directory.FileFor(base_name + std::string(kWorkFileExtensions[i]));
  }
}

// Stops at the first failure, so the outputs after it stay null; Close passes over those.
std::optional<std::size_t> WorkFiles::Create() {
  for (std::size_t i = 0; i < kWorkFileCount; ++i) {
    outputs_[i] = files_.CreateWorkFile(paths_[i]);
    if (!outputs_[i]) return i;
  }
  return std::nullopt;
}

// Create must have succeeded and Close not yet run, since the output is used without a null check.
// A failed write is not told here but by Close.
void WorkFiles::Append(WorkFile file, std::span<const std::uint8_t> bytes) {
  outputs_[static_cast<std::size_t>(file)]->Write(bytes);
}

std::optional<std::string> WorkFiles::Close() {
  std::optional<std::string> failed;
  for (std::size_t i = 0; i < kWorkFileCount; ++i) {
    // Finish stands before the test of `failed`, so every open output is finished even after one
    // has failed, while only the first path is kept.
    if (outputs_[i] && !outputs_[i]->Finish() && !failed) failed = paths_[i];
    outputs_[i].reset();
  }
  return failed;
}

namespace {

using Step = ShowFileFailure::Step;

// Copies the work file whole to `out` and deletes it.
std::optional<ShowFileFailure> AppendWorkFile(FileSystem& files, OutputFile& out, const std::string& work_path) {
  InputFailure failure;
  // A work file is as large as the import made it.
  std::unique_ptr<InputFile> in = files.OpenInput(work_path, UINT64_MAX, failure);
  if (!in) return ShowFileFailure{Step::kOpenWorkFile, work_path};
  out.CopyFrom(*in);
  // Asked before the reset below destroys the input; the file is then closed by the time it is
  // removed.
  const bool read_failed = in->failed();
  in.reset();
  if (read_failed) return ShowFileFailure{Step::kReadWorkFile, work_path};
  files.RemoveFile(work_path);
  return std::nullopt;
}

}  // namespace

std::optional<ShowFileFailure> StagedShowFiles::WriteJoinedFile(const std::string& path,
                                                                std::span<const std::uint8_t> head,
                                                                const WorkFiles& work,
                                                                std::span<const WorkFile> groups) {
  std::unique_ptr<StagedOutput> out = files_.StageOutput(path);
  if (!out) return ShowFileFailure{Step::kOpenShowFile, path};
  out->Write(head);
  for (WorkFile group : groups) {
    // Returning here drops the unfinished output, which never reaches staged_. The work files
    // joined before the failure are already deleted, so the join cannot be repeated from them.
    if (std::optional<ShowFileFailure> failed = AppendWorkFile(files_, *out, work.path(group))) return failed;
  }
  // Only finished outputs are staged, so Commit never meets a partly written one.
  if (!out->Finish()) return ShowFileFailure{Step::kWriteShowFile, path};
  staged_.emplace_back(path, std::move(out));
  return std::nullopt;
}

std::optional<ShowFileFailure> StagedShowFiles::WriteWholeFile(const std::string& path,
                                                               std::span<const std::uint8_t> bytes) {
  std::unique_ptr<StagedOutput> out = files_.StageOutput(path);
  if (!out) return ShowFileFailure{Step::kOpenShowFile, path};
  out->Write(bytes);
  if (!out->Finish()) return ShowFileFailure{Step::kWriteShowFile, path};
  staged_.emplace_back(path, std::move(out));
  return std::nullopt;
}

std::optional<ShowFileFailure> StagedShowFiles::Commit() {
  // Every file on the disk first; then all of them placed with no
  // interruption between them, so that an interrupted import leaves the old
  // show or the new one, never a mix of both.
  for (auto& [path, output] : staged_) {
    if (!output->Prepare()) return ShowFileFailure{Step::kWriteShowFile, path};
  }
  InterruptionsHeldOff held;
  for (auto& [path, output] : staged_) {
    if (!output->Commit()) return ShowFileFailure{Step::kWriteShowFile, path};
  }
  return std::nullopt;
}

std::string FileMessage(std::string_view what, const std::string& path) {
  return std::string(what) + " " + path + " file !!\n";
}

}  // namespace ustconv

#include "showfile/work_files.h"

#include <cstdio>

#include "showfile/show_records.h"

namespace ustconv {

namespace {
constexpr std::size_t kCopyBlockSize = 4096;
}  // namespace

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

WorkFiles::WorkFiles(const WorkDirectory& directory, const std::string& base_name) {
  for (std::size_t i = 0; i < kWorkFileCount; ++i) {
    paths_[i] = directory.FileFor(base_name + std::string(kWorkFileExtensions[i]));
  }
}

std::optional<std::size_t> WorkFiles::Create() {
  for (std::size_t i = 0; i < kWorkFileCount; ++i) {
    if (!files_[i].Open(paths_[i])) return i;
  }
  return std::nullopt;
}

void WorkFiles::Append(WorkFile file, std::span<const std::uint8_t> bytes) {
  files_[static_cast<std::size_t>(file)].Write(bytes);
}

std::optional<std::string> WorkFiles::Close() {
  std::optional<std::string> failed;
  for (std::size_t i = 0; i < kWorkFileCount; ++i) {
    if (!files_[i].Close() && !failed) failed = paths_[i];
  }
  return failed;
}

namespace {

using Step = ShowFileFailure::Step;

// Copies the work file whole to `out` and deletes it.
std::optional<ShowFileFailure> AppendWorkFile(BinaryFileWriter& out, const std::string& work_path) {
  std::FILE* in = std::fopen(work_path.c_str(), "rb");
  if (in == nullptr) return ShowFileFailure{Step::kOpenWorkFile, work_path};
  std::array<std::uint8_t, kCopyBlockSize> block;
  std::size_t got;
  while ((got = std::fread(block.data(), 1, block.size(), in)) > 0) out.Write(std::span(block.data(), got));
  const bool read_failed = std::ferror(in) != 0;
  std::fclose(in);
  if (read_failed) return ShowFileFailure{Step::kReadWorkFile, work_path};
  std::remove(work_path.c_str());
  return std::nullopt;
}

}  // namespace

std::optional<ShowFileFailure> WriteJoinedFile(const std::string& path, std::span<const std::uint8_t> head,
                                               const WorkFiles& work, std::span<const WorkFile> groups) {
  BinaryFileWriter out;
  if (!out.Open(path)) return ShowFileFailure{Step::kOpenShowFile, path};
  out.Write(head);
  for (WorkFile group : groups) {
    if (std::optional<ShowFileFailure> failed = AppendWorkFile(out, work.path(group))) return failed;
  }
  if (!out.Close()) return ShowFileFailure{Step::kWriteShowFile, path};
  return std::nullopt;
}

std::optional<ShowFileFailure> WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  BinaryFileWriter out;
  if (!out.Open(path)) return ShowFileFailure{Step::kOpenShowFile, path};
  out.Write(bytes);
  if (!out.Close()) return ShowFileFailure{Step::kWriteShowFile, path};
  return std::nullopt;
}

std::string FileMessage(std::string_view what, const std::string& path) {
  return std::string(what) + " " + path + " file !!\n";
}

}  // namespace ustconv

#include "commands/inspect.h"

#include <cctype>
#include <filesystem>

#include "binary/byte_reader.h"
#include "binary/disk_files.h"
#include "binary/file_system.h"
#include "core/show_names.h"
#include "quill/quill_files.h"
#include "quill/quill_inspect.h"
#include "r8/r8_files.h"
#include "r8/r8_inspect.h"

namespace ustconv {

namespace {

// Larger than any show file the layouts describe sensibly; a bigger file is
// no show file (or an endless device).

enum class Family { kQuill, kR8 };

std::string LowerExtension(const std::string& path) {
  std::string file_name = FileNameOf(path);
  std::string extension = file_name.substr(ExtensionStart(file_name));
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

}  // namespace

std::optional<ShowFileInspection> InspectShowFile(const std::string& path, bool levels, std::string& error) {
  DiskFiles files;
  InputFailure failure;
  std::optional<FileBytes> bytes = ReadWholeFile(files, path, kMaxShowFileSize, failure);
  if (!bytes) {
    // With the system's reason: no such file, permission denied, name too long.
    const bool cannot_open = failure == InputFailure::kCannotOpen || failure == InputFailure::kNoPermission ||
                             failure == InputFailure::kNameTooLong;
    error = (cannot_open ? "can't open " : "") + DescribeInputFailure(failure, path);
    return std::nullopt;
  }

  std::optional<Family> family;
  const std::string file_name = FileNameOf(path);
  if (IsShowFileName(kQuillShowLetters, file_name)) family = Family::kQuill;
  if (IsShowFileName(kR8ShowLetters, file_name)) family = Family::kR8;
  if (!family) {
    const std::uint16_t first_word = LoadU16LittleEndian(*bytes, 0);
    if (first_word == quill::kFileHeaderSize) family = Family::kQuill;
    if (first_word == r8::kFileHeaderSize) family = Family::kR8;
  }
  if (!family) {
    error = path + " is neither a Quill nor an R8 show file";
    return std::nullopt;
  }
  const std::string extension = LowerExtension(path);
  const InspectedFileKind kind = extension == ".cue"   ? InspectedFileKind::kCueFile
                                 : extension == ".lib" ? InspectedFileKind::kLibraryFile
                                                       : InspectedFileKind::kOtherFile;
  if (*family == Family::kQuill) return quill::InspectQuillFile(*bytes, kind, levels);
  return r8::InspectR8File(*bytes, kind, levels);
}

}  // namespace ustconv

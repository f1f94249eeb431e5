// ustconv inspect: a Quill or R8 show file read by its family's layout code.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "showfile/show_inspection.h"

namespace ustconv {

// The file's family from its name (cXXXY Quill, vXXXY R8, either case), else
// from its first word (84 Quill, 128 R8); its kind from the extension (.cue,
// .lib; any other file shows its header only). Nothing when the file cannot
// be read or belongs to no family; `error` then says why.
std::optional<ShowFileInspection> InspectShowFile(const std::string& path, bool levels, std::string& error);
// The same through `files`. A cue file whose companions beside it count
// otherwise (or a companion of a cue file that does) is damaged, as the
// export refuses such a show.
class FileSystem;
std::optional<ShowFileInspection> InspectShowFile(FileSystem& files, const std::string& path, bool levels,
                                                  std::string& error);
// The same for a file already read: `bytes` are the file named `path`.
std::optional<ShowFileInspection> InspectShowBytes(const std::string& path, std::span<const std::uint8_t> bytes,
                                                   bool levels, std::string& error);

// What ustconv inspect prints: the listing, the same as one JSON object, and
// the JSON object of a file that could not be inspected ("file", "failure").
void PrintInspectionText(std::FILE* out, const std::string& path, const ShowFileInspection& inspection);
void PrintInspectionJson(std::FILE* out, const std::string& path, const ShowFileInspection& inspection);
void PrintInspectionFailureJson(std::FILE* out, const std::string& path, const std::string& error);

}  // namespace ustconv

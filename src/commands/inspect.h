// ustconv inspect: a Quill or R8 show file read by its family's layout code.
#pragma once

#include <optional>
#include <string>

#include "showfile/show_inspection.h"

namespace ustconv {

// The file's family from its name (cXXXY Quill, vXXXY R8, either case), else
// from its first word (84 Quill, 128 R8); its kind from the extension (.cue,
// .lib; any other file shows its header only). Nothing when the file cannot
// be read or belongs to no family; `error` then says why.
std::optional<ShowFileInspection> InspectShowFile(const std::string& path, bool levels, std::string& error);

}  // namespace ustconv

// Any show file or show text read into the show model: a Quill or R8 show
// through its own export into memory (one decoder of each binary layout),
// either family's dialect text by its CONSOLE line, plain USITT ASCII and
// other desks' texts by the USITT reader. Read-only: nothing is written
// anywhere the user sees.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "binary/file_system.h"
#include "commands/families.h"
#include "show/show.h"
#include "show/show_diff.h"

namespace ustconv {

// The form a file's name gives: a show of a family (cXXXY.cue Quill,
// vXXXY.cue R8), or show text by its name (IsShowTextFile: .ust, .asc, .txt,
// letters in either case; a show's own cXXXY.txt play-text file is none).
std::optional<ShowForm> ReadFormOf(std::string_view path);

// The family whose dialect a show text is in: it names its console on its
// CONSOLE line (QUILL or MERIDIAN; HALCYONR8); nothing for a text that
// starts with IDENT, or names another console or none: plain USITT or
// another desk's.
const ShowFamily* DialectOfText(std::string_view text);

// A show text (text mode: line ends LF) read by the reader of its dialect.
show::Show ReadTextIntoModel(std::string_view text);

// What the form a show was read from can hold, for the comparison: a show
// text holds everything; an R8 show has no input patch, no library labels and
// no 1 % channel level; a Quill show keeps no link or loop of its import, and
// no spot above 192.
show::FormLimits FormLimitsOf(const show::Show& show);

struct ShowReading {
  std::optional<show::Show> show;
  // Why the file could not be read, naming it (empty on success).
  std::string error;
  // What the export said on the way (warnings of a missing companion).
  std::string messages;
};

// Reads `path` through `files`: input caps and companions as the converters
// have them.
ShowReading ReadShowFile(FileSystem& files, const std::string& path);

}  // namespace ustconv

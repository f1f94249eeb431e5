// How far a show text is from plain USITT ASCII 3.0: what a desk that keeps
// to the standard would misread or skip, line by line, with a short fix.
// Makers' `$` blocks and `$$` lines are no fault; they are listed as notes,
// since another desk skips them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ustconv {

class FileSystem;

struct LintFinding {
  std::size_t line = 0;  // 1 and up
  std::string kind;      // a short fixed name: "long-line", "channel-zero", ...
  std::string what;      // what is wrong, naming the value
  std::string fix;       // what to write instead (empty for a note)
};

struct LintReport {
  std::vector<LintFinding> findings;  // in line order
  std::vector<LintFinding> notes;     // the makers' keywords, by first line
  std::size_t lines = 0;              // lines read, up to ENDDATA
};

// `text` as read in text mode (a line ends at LF or at a lone CR).
LintReport LintShowText(std::string_view text);

struct LintFileResult {
  bool read = false;
  std::string failure;  // why the file could not be read, naming it
  LintReport report;
};

// Reads `path` as show text (text mode, the show text size cap) and lints it.
LintFileResult LintShowTextFile(FileSystem& files, const std::string& path);

}  // namespace ustconv

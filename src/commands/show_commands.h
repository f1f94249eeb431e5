// `show` and `diff`: what a show holds, and whether two shows play the same,
// whatever forms they came in. Both only read, through the caller's files.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "binary/file_system.h"

namespace ustconv {

// What a command prints and the exit status it ends with.
struct CommandOutput {
  int status = 0;
  std::string out;  // data, for standard output
  std::vector<std::string> more_out;  // data that follows `out`, in pieces
  std::string err;  // messages, for standard error
};

struct ShowOptions {
  std::optional<unsigned> list;    // only this cue list
  std::optional<std::string> cue;  // the full state of this cue
  bool json = false;               // the whole model as JSON
};

// Status 0, or 1 when the file cannot be read or has no such cue or list.
CommandOutput ShowCommand(FileSystem& files, const std::string& path, const ShowOptions& options);

// The exit statuses of `diff`, as diff(1) has them; shows that differ only
// in what a form cannot hold play the same.
inline constexpr int kDiffSame = 0;
inline constexpr int kDiffDiffer = 1;
inline constexpr int kDiffUnreadable = 2;

// Reads both at once: `files` is used from two threads.
CommandOutput DiffCommand(FileSystem& files, const std::string& a, const std::string& b, bool json);

}  // namespace ustconv

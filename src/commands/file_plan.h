// The one place that decides which files a command run reads and writes,
// named as the converters will name them (companions found whatever their
// case), and whether the run may go ahead: no file written may be a file
// read (by any name, link or case), nor a folder, device or pipe, nor
// write-protected unless the user said to replace it. Staging, the
// all-or-nothing placing and the cleanup after a failure or an interruption
// are the file system's (binary/file_system.h, binary/interruption.h).
//
// Every command that touches users' files takes its plan from here before
// it writes anything; a read-only command has a plan without writes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/commands.h"

namespace ustconv {

class FileSystem;

struct FilePlan {
  std::vector<std::string> reads;
  std::vector<std::string> writes;
  // The destination is show text: it must not be, or be named as, a show file.
  bool writes_show_text = false;
};

// What a run of one of the conversion commands reads and writes.
FilePlan PlanConversion(const CommandInfo& command, FileSystem& files, const std::string& source,
                        const std::string& destination);
// The device file (.MIX) a show-to-show conversion writes beside `destination`.
std::string DeviceFileBeside(FileSystem& files, const std::string& destination);

struct PlanRules {
  bool replace_read_only = false;  // --force
};

// Why the run must not go ahead, as one message for the user; nothing when
// it may.
std::optional<std::string> RefusePlan(FileSystem& files, const FilePlan& plan, PlanRules rules = {});

// True when `file_name` is the name of a show file of any family
// (cXXXY, vXXXY, ... with the extension of a cue file or a companion, in
// either case).
bool IsShowFileOfAnyFamily(std::string_view file_name);

}  // namespace ustconv

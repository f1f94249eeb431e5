/*
 * Runs one conversion in which "-" stands for a standard stream. Combinations that make no sense
 * are refused first with a usage status; then the file system is wrapped so that "-" reaches the
 * streams, and the ordinary command flow runs with a terminal interface in place of dialogs.
 */
#include "cli/standard_streams.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "cli/exit_status.h"
#include "cli/terminal_user_interface.h"
#include "core/show_names.h"

namespace ustconv {

// The name must be exactly "-"; a path such as "./-" is an ordinary file.
bool UsesStandardStream(const CommandInfo&, const ConversionOptions& options) {
  return std::find(options.paths.begin(), options.paths.end(), kStandardStream) != options.paths.end();
}

int RunWithStandardStream(const CommandInfo& command, const ConversionOptions& options, FileSystem& files) {
  if (!options.output_directory.empty()) {
    std::fputs("ustconv: '-' names no file of a batch (-o)\n", stderr);
    return kExitUsage;
  }
  const bool export_flow = command.flow == CommandFlow::kExport;
  // The size test comes first, as the name test reads the second path. Only the file name is
  // matched, so the destination may lie in any directory.
  if (!export_flow && (options.paths.size() < 2 || !IsShowFileName(command.show_letters, FileNameOf(options.paths[1])))) {
    std::fprintf(stderr, "ustconv: a show text from the standard input needs a show name as its destination (%s)\n",
                 std::string(command.destination_pattern).c_str());
    return kExitUsage;
  }
  if (options.paths[0] == kStandardStream && export_flow) {
    std::fputs("ustconv: an export reads a show file, not the standard input\n", stderr);
    return kExitUsage;
  }
  StandardStreamFiles streams(files, stdin, stdout);
  // Every message goes to the standard error, as the show text may be on
  // the standard output.
  TerminalUserInterface ui(options.paths[0], options.paths[1], options.verbose ? stderr : nullptr, stderr,
                           isatty(fileno(stderr)) != 0);
  // The flow asks the interface for its paths and opens them through the wrapped file system, so
  // both must be given the same "-".
  std::optional<ConversionStatus> status = RunCommand(command, ui, ConvertersFor(options, streams),
                                                       options.quiet ? LeftBehindReport::kQuiet : LeftBehindReport::kShow);
  if (status && *status != kStatusSuccess) {
    std::fprintf(stderr, "ustconv: conversion failed (status %d)\n", *status);
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace ustconv

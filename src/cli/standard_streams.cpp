#include "cli/standard_streams.h"

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <vector>

#include "binary/disk_files.h"
#include "binary/work_directory.h"
#include "cli/exit_status.h"
#include "cli/terminal_user_interface.h"
#include "core/show_names.h"

namespace ustconv {

namespace {

// Larger than any show text a console writes: a bigger input is no show text.
constexpr std::size_t kLargestStandardInput = 512u * 1024 * 1024;

// Copies one stream to another; false on a read or write error or when
// more than `limit` bytes come.
bool CopyStream(std::FILE* from, std::FILE* to, std::size_t limit) {
  std::vector<char> buffer(65536);
  std::size_t total = 0;
  for (;;) {
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), from);
    total += got;
    if (total > limit) return false;
    if (got > 0 && std::fwrite(buffer.data(), 1, got, to) != got) return false;
    if (got < buffer.size()) return std::ferror(from) == 0;
  }
}

// Removed, whatever is left in it, when it goes out of scope.
std::optional<WorkDirectory> MakeWorkDirectory(FileSystem& files) {
  std::optional<std::string> temp = TempDirectoryFromEnvironment();
  std::optional<WorkDirectory> work = temp ? WorkDirectory::Create(files, *temp) : std::nullopt;
  if (!work) std::fputs("ustconv: can't create a work directory in TEMP\n", stderr);
  return work;
}

int Failed(ConversionStatus status) {
  std::fprintf(stderr, "ustconv: conversion failed (status %d)\n", status);
  return kExitFailure;
}

// The export writes into the work directory; the text then goes to the
// standard output whole, and only after a successful conversion.
int ExportToStandardOutput(const CommandInfo& command, const std::string& source) {
  DiskFiles files;
  std::optional<WorkDirectory> work = MakeWorkDirectory(files);
  if (!work) return kExitFailure;
  const std::string staged = work->FileFor(BaseNameOf(source) + ".ust");
  TerminalUserInterface ui(source, staged, stderr, stderr, isatty(fileno(stderr)) != 0);
  ProgressSink& progress = ui.OpenProgressWindow();
  ImportAccount account;
  const ConversionStatus status = RunConverter(command, ShowConverters(), source, staged, ui, progress, account);
  ui.CloseProgressWindow();
  int exit_status = kExitSuccess;
  if (status != kStatusSuccess) {
    exit_status = Failed(status);
  } else if (std::FILE* text = std::fopen(staged.c_str(), "rb")) {
    const bool copied = CopyStream(text, stdout, SIZE_MAX) && std::fflush(stdout) == 0;
    std::fclose(text);
    if (!copied) {
      std::fputs("ustconv: can't write the show text to the standard output\n", stderr);
      exit_status = kExitFailure;
    }
  } else {
    std::fputs("ustconv: can't read the converted show text\n", stderr);
    exit_status = kExitFailure;
  }
  return exit_status;
}

// The standard input is kept in the work directory, then imported from there.
int ImportFromStandardInput(const CommandInfo& command, const std::string& destination, bool quiet) {
  DiskFiles files;
  std::optional<WorkDirectory> work = MakeWorkDirectory(files);
  if (!work) return kExitFailure;
  const std::string staged = work->FileFor("standard-input.ust");
  int exit_status = kExitSuccess;
  std::FILE* text = std::fopen(staged.c_str(), "wb");
  const bool kept = text != nullptr && CopyStream(stdin, text, kLargestStandardInput);
  if (text != nullptr && std::fclose(text) != 0) exit_status = kExitFailure;
  if (!kept || exit_status != kExitSuccess) {
    std::fputs("ustconv: can't read the show text from the standard input\n", stderr);
    return kExitFailure;
  }
  TerminalUserInterface ui(staged, destination, stdout, stderr, false);
  ProgressSink& progress = ui.OpenProgressWindow();
  ImportAccount account;
  const ConversionStatus status = RunConverter(command, ShowConverters(), staged, destination, ui, progress, account);
  ui.CloseProgressWindow();
  if (status != kStatusSuccess) {
    exit_status = Failed(status);
  } else {
    ui.Show(MessageKind::kInformation, CompletionMessage(command, kStandardStream, destination));
    if (!quiet && account.LeftSomethingBehind()) ui.Show(MessageKind::kPlain, account.Summary());
  }
  return exit_status;
}

}  // namespace

bool UsesStandardStream(CommandId id, const ConversionOptions& options) {
  const CommandInfo& command = CommandInfoFor(id);
  if (command.flow == CommandFlow::kExport) return options.paths.size() > 1 && options.paths[1] == kStandardStream;
  return !options.paths.empty() && options.paths[0] == kStandardStream;
}

int RunWithStandardStream(CommandId id, const ConversionOptions& options) {
  const CommandInfo& command = CommandInfoFor(id);
  if (!options.output_directory.empty()) {
    std::fputs("ustconv: '-' names no file of a batch (-o)\n", stderr);
    return kExitUsage;
  }
  if (command.flow == CommandFlow::kExport) return ExportToStandardOutput(command, options.paths[0]);
  if (options.paths.size() < 2 || !IsShowFileName(command.show_letters, FileNameOf(options.paths[1]))) {
    std::fprintf(stderr, "ustconv: a show text from the standard input needs a show name as its destination (%s)\n",
                 std::string(command.destination_pattern).c_str());
    return kExitUsage;
  }
  return ImportFromStandardInput(command, options.paths[1], options.quiet);
}

}  // namespace ustconv

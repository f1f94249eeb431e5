/*
 * Registers an export and an import subcommand for the families and runs the one that was parsed.
 * The callback first rejects option combinations that make no sense, then takes one of three
 * paths: a standard stream, a single conversion, or a batch into a directory. Each path owns a
 * CommandLineFiles for as long as its converters work, because the converters reach the disk
 * through it. CommandFor and ConvertersFor both look at --usitt, so the proposed names and the
 * written text change together.
 */
#include "cli/conversion_subcommands.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "binary/disk_files.h"
#include "binary/native_path.h"
#include "cli/batch_report.h"
#include "cli/exit_status.h"
#include "cli/help_texts.h"
#include "cli/standard_streams.h"
#include "cli/terminal_user_interface.h"
#include "commands/batch.h"
#include "commands/commands.h"
#include "commands/environment.h"
#include "commands/families.h"
#include "commands/usitt_export.h"

namespace ustconv {

namespace {

// The files on disk; with --keep-work-files the imports' work directories
// stay, and where they are is printed when the conversions are over.
class CommandLineFiles {
 public:
  explicit CommandLineFiles(bool keep_work_files) : keep_(keep_work_files) {}
  // Copying is ruled out because files() hands out a reference to a member, and a copy would also
  // print the kept paths a second time when destroyed.
  CommandLineFiles(const CommandLineFiles&) = delete;
  CommandLineFiles& operator=(const CommandLineFiles&) = delete;
  // Printing in the destructor puts the paths after the conversion's own messages, on failure as
  // well as success. Without --keep-work-files, files() hands out plain_, so keeping_ records
  // nothing and the loop prints nothing.
  ~CommandLineFiles() {
    for (const std::string& path : keeping_.kept())
      std::fprintf(stderr, "ustconv: work files kept in %s\n", path.c_str());
  }

  // The cast gives both arms the type FileSystem&, so the result refers to the member itself and
  // no temporary is made.
  FileSystem& files() { return keep_ ? static_cast<FileSystem&>(keeping_) : plain_; }

 private:
  bool keep_;
  DiskFiles plain_;
  DiskFilesKeepingWorkFiles keeping_;
};

// With --usitt an export proposes cXXXY.asc, the name other desks' readers take.
CommandInfo CommandFor(const CommandInfo& command, const ConversionOptions& options) {
  return options.usitt ? PlainUsittCommandInfo(command) : command;
}

// Hands the one source, and the destination if one was given, to RunCommand through the terminal
// user interface. With only SRC on the command line the destination stays nullopt, which is
// different from an empty name.
int RunSingleConversion(const CommandInfo& command, const ConversionOptions& options) {
  std::optional<std::string> destination;
  if (options.paths.size() > 1) destination = options.paths[1];
  // The third argument is the stream for the completion message: null without --verbose, which
  // keeps a successful run silent. The last one tells the interface whether standard error is a
  // terminal.
  TerminalUserInterface ui(options.paths[0], destination, options.verbose ? stderr : nullptr, stderr,
                           isatty(fileno(stderr)) != 0);
  CommandLineFiles files(options.keep_work_files);
  std::optional<ConversionStatus> status =
      RunCommand(CommandFor(command, options), ui, ConvertersFor(options, files.files()),
                 options.quiet ? LeftBehindReport::kQuiet : LeftBehindReport::kShow);
  // RunCommand may return no status at all. Only a status that is present and differs from
  // kStatusSuccess leads to exit 1; an empty result ends with exit 0.
  if (status && *status != kStatusSuccess) {
    std::fprintf(stderr, "ustconv: conversion failed (status %d)\n", *status);
    return kExitFailure;
  }
  return kExitSuccess;
}

// The steps depend on their order: the directory must exist before its file names are listed, the
// plan must exist before its names are reserved, and the reserved names are released only after
// RunBatch has returned. The exit status comes from the report, which has been given the result of
// each item.
int RunBatchConversion(const CommandInfo& chosen, const ConversionOptions& options) {
  const CommandInfo command = CommandFor(chosen, options);
  // A folder that cannot even be looked at is no directory either; the
  // system's reason is told when it is not just that.
  const std::filesystem::path output_directory = PathFromUtf8(options.output_directory);
  // An error from create_directories does not end the run by itself; the is_directory test below
  // decides. The error is kept because it usually explains the failure better, and the code of
  // is_directory is used only when creation reported none. If DIR is an ordinary file, no reason
  // is added, since "is not a directory" already says it.
  std::error_code made;
  std::filesystem::create_directories(output_directory, made);
  std::error_code error;
  if (!std::filesystem::is_directory(output_directory, error)) {
    const std::errc why = static_cast<std::errc>((made ? made : error).value());
    const char* reason = why == std::errc::filename_too_long   ? ": name too long"
                         : why == std::errc::permission_denied ? ": permission denied"
                                                               : "";
    std::fprintf(stderr, "ustconv: %s is not a directory%s\n", options.output_directory.c_str(), reason);
    return kExitFailure;
  }
  std::vector<BatchItem> items =
      PlanBatch(command, options.paths, options.output_directory, FileNamesIn(options.output_directory));
  // hardware_concurrency may return 0 when the number of cores is unknown, so the maximum with 1
  // guarantees at least one job.
  const unsigned jobs = options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());

  CommandLineFiles files(options.keep_work_files);
  // Names are reserved for the whole batch before the first job starts, so jobs running side by
  // side find their destinations already settled.
  const std::vector<std::string> reserved = ReserveChosenNames(command, items, files.files());
  BatchReport report(stdout, stderr, isatty(fileno(stderr)) != 0, items.size(),
                     options.json ? BatchReport::Form::kJson : BatchReport::Form::kLines);
  const Converters converters = ConvertersFor(options, files.files());
  // Both the work function and the observers capture locals by reference, so items, converters and
  // report must outlive this call. The converters are shared by the jobs, while progress and
  // account are created anew for each item.
  RunBatch(
      items.size(), jobs,
      [&](std::size_t index, MessageSink& messages) -> ConversionStatus {
        const BatchItem& item = items[index];
        // An item that was refused during planning fails here without its converter being run. It
        // still goes through Finished, so it appears in the report and counts as a failure.
        if (!item.refusal.empty()) return kStatusFailure;
        NoProgress progress;
        ImportAccount account;
        ConversionStatus status =
            RunConverter(command, converters, item.source, item.destination, messages, progress, account);
        // The summary of lines left behind is added only to a successful conversion; a failed one
        // has its own messages. It goes through the item's MessageSink, not straight to stderr,
        // and so stays with that item's result.
        if (status == kStatusSuccess && !options.quiet && account.LeftSomethingBehind()) {
          messages.Show(MessageKind::kPlain, account.Summary());
        }
        return status;
      },
      BatchObserver{[&](std::size_t index, const BatchResult& result) { report.Finished(items[index], result); },
                    [&](std::size_t done) { report.Progress(done); }});
  ReleaseReservedNames(files.files(), reserved);
  return report.Close();
}

}  // namespace

// A list of 0 means that --list was not given and is passed on as nullopt, which selects the first
// cue list. The returned converters work through `files`, so the caller has to keep that object
// alive while they are used.
Converters ConvertersFor(const ConversionOptions& options, FileSystem& files) {
  Converters converters =
      !options.usitt ? ShowConverters(files)
                     : PlainUsittConverters(ShowConverters(files), files,
                                            options.list != 0 ? std::optional<unsigned>(options.list) : std::nullopt);
  converters.replace_read_only = options.force;
  return converters;
}

// In CLI11 an empty string from a validator means the value is accepted, and any other string is
// the error text. The check sees the raw argument before it is turned into a number.
CLI::Validator CountAtLeastOne() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        // The limit of nine digits keeps the value at 999999999 or below, which fits a 32-bit
        // unsigned, so stoul cannot throw. "12" passes; "0" fails the test for 1 or more; "-3",
        // "+3" and "1234567890" are already refused as not being digits or as too long.
        const bool digits = !value.empty() && value.size() <= 9 &&
                            std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (digits && std::stoul(value) >= 1) return {};
        return "'" + value + "' is no count: give a whole number from 1 up";
      },
      "N");
}

void AddConversionSubcommands(CLI::App& app, int* exit_status) {
  // "cXXXY.asc/vXXXY.asc"
  std::string plain_usitt_names;
  for (const ShowFamily* family : Families()) {
    if (!plain_usitt_names.empty()) plain_usitt_names += "/";
    plain_usitt_names += ExampleShowName(*family, "XXXY.asc");
  }
  for (const CommandInfo& command : AllCommands()) {
    const FamilyCommand& entry = FamilyCommandOf(command);
    // Each subcommand gets its own options object. CLI11 writes into its fields during parsing,
    // after this function has returned, so the callback holds a shared_ptr that keeps it alive.
    auto options = std::make_shared<ConversionOptions>();
    CLI::App* sub = app.add_subcommand(std::string(entry.subcommand), std::string(entry.description));
    sub->add_option("SRC", options->paths,
                    "the source, then the destination (default: proposed from the source name as the desktop "
                    "window does; '-': the standard output of an export, the standard input of an import); "
                    "with -o, every source")
        ->required();
    sub->add_option("-o,--output-dir", options->output_directory,
                    "convert every SRC into DIR, each under the name proposed for it")
        ->type_name("DIR");
    sub->add_option("-j,--jobs", options->jobs, "with -o, run up to N conversions at once (default: one per core)")
        ->type_name("N")
        ->check(CountAtLeastOne());
    sub->add_flag("--json", options->json,
                  "with -o, the results as one JSON object on standard output: per source its destination, status "
                  "and messages, then the counts");
    sub->add_flag("-v,--verbose", options->verbose,
                  "say on standard error what was converted to what (\"Convert Done.\"); silent otherwise");
    sub->add_flag("-q,--quiet", options->quiet,
                  "no warning after an import that left lines of the text behind (see 'ustconv check')");
    // Only exports offer these two options. For an import, usitt stays false and list stays 0, so
    // the code shared by both directions treats it as an ordinary conversion.
    if (command.flow == CommandFlow::kExport) {
      sub->add_flag("--usitt", options->usitt,
                    "plain USITT ASCII 3.0 for other consoles instead of the maker's dialect (default destination " +
                        plain_usitt_names +
                        "): one cue list, lines of at most 80 characters, 7-bit labels, no "
                        "libraries, the extra delay, loops, scrollers and moving-light values only as $$ lines");
      sub->add_option("--list", options->list, "with --usitt, the cue list to write (default: the first)")
          ->type_name("N")
          ->check(CountAtLeastOne());
    }
    sub->add_flag("--force", options->force,
                  "replace a write-protected destination (refused otherwise, as cp refuses it)");
    sub->add_flag("--keep-work-files", options->keep_work_files,
                  "keep an import's private work directory inside TEMP, after a failure too, and print its path "
                  "(it is removed otherwise)");
    sub->footer(std::string(entry.examples));
    // The callback runs inside app.parse, so the CLI11 errors thrown here are caught in main as
    // ParseError and end with exit status 2. The command is captured by value; `sub` is owned by
    // the app.
    sub->callback([command, sub, options, exit_status] {
      // CountAtLeastOne refuses 0, so a list other than 0 is a reliable sign that --list was
      // given.
      if (options->list != 0 && !options->usitt) throw CLI::RequiresError("--list", "--usitt");
      // An empty output_directory stands for a single conversion everywhere else. An explicit -o
      // "" has to be refused here, or it would silently be taken as SRC and DEST.
      if (sub->count("-o") != 0 && options->output_directory.empty()) {
        throw CLI::ValidationError("-o", "an empty DIR names no folder");
      }
      if (options->json && options->output_directory.empty()) throw CLI::RequiresError("--json", "-o");
      if (sub->count("-j") != 0 && options->output_directory.empty()) throw CLI::RequiresError("-j", "-o");
      // Without -o only SRC and DEST are allowed. For "a b c d" the error names c and d, the paths
      // from the third on.
      if (options->output_directory.empty() && options->paths.size() > 2) {
        throw CLI::ExtrasError(sub->get_name(), {options->paths.begin() + 2, options->paths.end()});
      }
      EnsureTempDirectory();
      // Standard streams are tested first, so they take precedence over the single and batch
      // paths. This branch makes its own CommandLineFiles, as the other two functions do, and its
      // destructor prints the kept directories once the status has been stored.
      if (UsesStandardStream(command, *options)) {
        CommandLineFiles files(options->keep_work_files);
        *exit_status = RunWithStandardStream(command, *options, files.files());
      } else if (options->output_directory.empty()) {
        *exit_status = RunSingleConversion(command, *options);
      } else {
        *exit_status = RunBatchConversion(command, *options);
      }
    });
  }
}

}  // namespace ustconv

/*
 * Adds the convert subcommand, which turns one show or show text into another with the direction
 * taken from the two names. The callback passes the parsed options to RunConvert, which first asks
 * whether the pair is acceptable and only then sets up the interface and converters and runs
 * ConvertShow. A refused pair is a usage error, while a conversion that starts and fails gives the
 * ordinary failure status. The help text is built from the family registry when the subcommand is
 * added.
 */
#include "cli/convert_subcommand.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "binary/disk_files.h"
#include "cli/exit_status.h"
#include "cli/help_texts.h"
#include "cli/terminal_user_interface.h"
#include "commands/convert.h"
#include "commands/environment.h"
#include "commands/families.h"
#include "core/ascii_case.h"

namespace ustconv {

namespace {

struct ConvertOptions {
  std::string source;
  std::string destination;
  bool verbose = false;
  bool force = false;
};

// Exit status 2 means that nothing was started, 1 that the conversion ran and failed, and 0 that
// it succeeded. Scripts can tell a wrong pair of names from a damaged show by this.
int RunConvert(const ConvertOptions& options) {
  DiskFiles files;
  // The refusal is asked for before the temporary directory is ensured and before any converter
  // exists, so a rejected pair of names does no conversion work.
  if (std::optional<std::string> refusal = ConvertRefusal(options.source, options.destination, files,
                                                                   PlanRules{options.force})) {
    std::fprintf(stderr, "ustconv: %s\n", refusal->c_str());
    return kExitUsage;
  }
  EnsureTempDirectory();
  TerminalUserInterface ui(options.source, options.destination, options.verbose ? stderr : nullptr, stderr,
                           isatty(fileno(stderr)) != 0);
  ProgressSink& progress = ui.OpenProgressWindow();
  Converters converters = ShowConverters(files);
  // --force is needed in both places: in PlanRules for the check above, and here for the
  // converters that replace the destination. Passing it to only one would leave the other
  // following its default rule.
  converters.replace_read_only = options.force;
  ConversionStatus status = ConvertShow(options.source, options.destination, converters, files, ui, progress);
  // The progress window is closed before the status is examined, so it is closed after a failure
  // too and the message below does not land in the middle of it.
  ui.CloseProgressWindow();
  if (status != kStatusSuccess) {
    std::fprintf(stderr, "ustconv: conversion failed (status %d)\n", status);
    return kExitFailure;
  }
  return kExitSuccess;
}

// Where the examples' explanations start.
constexpr std::size_t kExampleColumn = 41;

// Works on its own copy of the text. The test for empty guards text[0]; "a Quill" becomes "A
// Quill".
std::string WithCapital(std::string text) {
  if (!text.empty()) text[0] = UpperCaseOf(text[0]);
  return text;
}

// The opening sentence names both families only when exactly two are registered; with any other
// number it falls back to a general wording. The rest of the text holds for either opening, so it
// continues in the middle of the sentence.
std::string Footer() {
  const ShowFamily& first = FirstFamily();
  const ShowFamily& last = LastFamily();
  const std::string first_name(first.Name());
  const std::string last_name(last.Name());
  // "A Quill show becomes an R8 show and the other way round"
  const std::string between =
      Families().size() == 2 ? WithCapital(std::string(first.NameWithArticle())) + " show becomes " +
                                   std::string(last.NameWithArticle()) + " show and the other way round"
                             : "A show of one family becomes one of another";
  // The examples align at this file's own column of 41. "  ustconv convert v0011.cue c0022.cue" is
  // 37 characters long, which leaves 4 blanks, just above the minimum of 3 in ExampleLine.
  return between +
         " through show text staged in a private\n"
         "work directory; the destination also gets a device file (.MIX) from the show's devices. What\n"
         "the destination family cannot hold is left out and named in one warning. Between two shows of\n"
         "the same family the show is copied through show text. Before the destination is touched, the\n"
         "show the import makes is read back and compared with the show written: -v prints the check\n"
         "(\"checked: 245 cues in 2 cue lists play the same\"); a show that would not play the same is\n"
         "refused with the differences named.\n"
         "\n"
         "Examples:\n" +
         ExampleLine("convert " + ExampleShowName(last, "0011.cue") + " " + ExampleShowName(first, "0022.cue"),
                     kExampleColumn, last_name + " show to " + first_name + " show") +
         ExampleLine("convert " + ExampleShowName(first, "0021.cue") + " " + ExampleShowName(last, "0021.cue"),
                     kExampleColumn, first_name + " show to " + last_name + " show") +
         ExampleLine("convert " + ExampleShowName(first, "0011.cue") + " " + ExampleShowName(first, "0012.cue"),
                     kExampleColumn, "a copy through show text") +
         ExampleLine("convert night.ust " + ExampleShowName(last, "0042.cue"), kExampleColumn,
                     "the same as " + std::string(last.ImportCommand().subcommand));
}

}  // namespace

void AddConvertSubcommand(CLI::App& app, int* exit_status) {
  auto options = std::make_shared<ConvertOptions>();
  // "show text (.ust), Quill show (cXXXY.cue), R8 show (vXXXY.cue)"
  std::string forms = "show text (.ust)";
  // The list of accepted forms has to be complete before add_subcommand, because it becomes part
  // of the description given there. Only the first of a family's show letters is named.
  for (const ShowFamily* family : Families()) {
    forms += ", " + std::string(family->Name()) + " show (" + std::string(family->ShowLetters().substr(0, 1)) +
             "XXXY.cue)";
  }
  CLI::App* sub = app.add_subcommand(
      "convert", "one show from any form to any other, the direction from the two names: " + forms);
  sub->add_option("SRC", options->source, "the show text or show to read")->required();
  sub->add_option("DEST", options->destination, "the show text or show to write")->required();
  sub->add_flag("-v,--verbose", options->verbose, "say on standard error what was converted to what, and the check of the result");
  sub->add_flag("--force", options->force,
                "replace write-protected destination files (refused otherwise, as cp refuses them)");
  sub->footer(Footer());
  // The shared_ptr is captured by value, so the options that CLI11 fills in during parsing still
  // exist when RunConvert reads them.
  sub->callback([options, exit_status] { *exit_status = RunConvert(*options); });
}

}  // namespace ustconv

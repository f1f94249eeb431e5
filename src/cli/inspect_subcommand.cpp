/*
 * Adds the inspect subcommand and prints what a show file holds, as text or as JSON. RunInspect
 * has three outcomes: the file gives no inspection at all, it is read in part and marked as
 * damaged, or it is read completely. The first two end with exit status 1, but a damaged file
 * still has its readable part printed. The result goes to standard output and the errors go to
 * standard error.
 */
#include "cli/inspect_subcommand.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "cli/help_texts.h"
#include "commands/inspect.h"

namespace ustconv {

namespace {

struct InspectOptions {
  std::string file;
  bool json = false;
  bool levels = false;
};

// The levels flag is passed to the reading step, not to the printers, so levels are decoded only
// when asked for. `error` is read only if no inspection comes back.
int RunInspect(const InspectOptions& options) {
  std::string error;
  std::optional<ShowFileInspection> inspection = InspectShowFile(options.file, options.levels, error);
  if (!inspection) {
    std::fprintf(stderr, "ustconv: %s\n", error.c_str());
    // A script reading the JSON learns of the failure as well.
    if (options.json) PrintInspectionFailureJson(stdout, options.file, error);
    std::fflush(stdout);
    return kExitFailure;
  }
  if (options.json) {
    PrintInspectionJson(stdout, options.file, *inspection);
  } else {
    PrintInspectionText(stdout, options.file, *inspection);
  }
  // Flushing here puts the listing ahead of the damage message when both streams go to the same
  // place. If the write fails, the stream's error flag stays set and main turns it into exit
  // status 1.
  std::fflush(stdout);
  // Damage is reported after the normal output, so with --json the object on standard output is
  // still printed and the exit status alone tells a script that reading stopped early.
  if (inspection->damage) {
    std::fprintf(stderr, "ustconv: %s is damaged at offset %zu: %s\n", options.file.c_str(),
                 inspection->damage->offset, inspection->damage->reason.c_str());
    return kExitFailure;
  }
  return kExitSuccess;
}

// "Quill attribute slot or R8 section @ value": what --levels shows of a spot.
std::string SpotValueForms() {
  // Each family adds its name and its own wording for a spot value, so the help for --levels
  // follows the registry.
  std::vector<std::string> forms;
  for (const ShowFamily* family : Families()) {
    forms.push_back(std::string(family->Name()) + " " + std::string(family->InspectedSpotValue()));
  }
  return JoinedList(forms, " or ");
}

}  // namespace

void AddInspectSubcommand(CLI::App& app, int* exit_status) {
  // Shared with the callback, because parsing fills these fields only after this function has
  // returned.
  auto options = std::make_shared<InspectOptions>();
  CLI::App* sub =
      app.add_subcommand("inspect", "what " + FamilyNamesWithArticle(" or ") + " show file (.cue, .lib, ...) holds");
  sub->add_option("FILE", options->file, "the show file")->required();
  sub->add_flag("--json", options->json, "the same as one JSON object, for scripts");
  sub->add_flag("--levels", options->levels,
                "also the decoded channel and scroller levels (0 to 255) and spot values (" + SpotValueForms() +
                    ") of every cue and library entry");
  sub->footer(
      "Shows the header fields by name, then one line per record: its offset, kind, number, cue list,\n"
      "length and companion flags. Each file of a show is read with the export's own checks: a file\n"
      "the export would refuse is damaged, shown as far as it can be read, with the offset and the\n"
      "reason where reading stopped, and the exit status is 1.\n"
      "\n"
      "Examples:\n"
      "  ustconv inspect " +
      ExampleShowName(FirstFamily(), "0021.cue") + "\n  ustconv inspect --levels " +
      ExampleShowName(LastFamily(), "0011.cue") + "\n  ustconv inspect --json " +
      ExampleShowName(FirstFamily(), "0021.lib") + " | python3 -m json.tool\n");
  sub->callback([options, exit_status] { *exit_status = RunInspect(*options); });
}

}  // namespace ustconv

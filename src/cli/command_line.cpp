/*
 * Puts together the top-level help and registers the subcommands on the CLI::App that main later
 * parses. The examples are generated from the family registry, so names, letters and subcommand
 * words follow whatever families are registered. AddCommandLine sets the app-wide parsing rules
 * first and adds the subcommands afterwards. It runs no command itself: the exit_status pointer is
 * handed on to each Add function and must stay valid until parsing is over.
 */
#include "cli/command_line.h"

#include <string>

#include "cli/check_subcommand.h"
#include "cli/conversion_subcommands.h"
#include "cli/convert_subcommand.h"
#include "cli/help_texts.h"
#include "cli/inspect_subcommand.h"
#include "cli/lint_subcommand.h"
#include "cli/show_subcommands.h"

namespace ustconv {

namespace {

// Where the examples' explanations start.
constexpr std::size_t kExampleColumn = 47;

// One example of each family's export and of each family's import, the
// families taking turns with the two ways of calling them.
std::string ConversionExamples() {
  // Even positions in the registry show a file destination and odd ones show "-" or a batch. With
  // two families, the first gets "SHOW" and "TEXT" lines and the second gets "SHOW -" and "-o out/
  // -j 3 a.ust b.ust", so two lines a family cover the four ways of calling.
  std::string examples;
  const std::span<const ShowFamily* const> families = Families();
  for (std::size_t i = 0; i < families.size(); ++i) {
    const ShowFamily& family = *families[i];
    const std::string command(family.ExportCommand().subcommand);
    const std::string show = ExampleShowName(family, "0011.cue");
    const std::string name(family.Name());
    examples += i % 2 == 0 ? ExampleLine(command + " " + show, kExampleColumn,
                                         name + " show to " + ExampleShowName(family, "0011.ust"))
                           : ExampleLine(command + " " + show + " -", kExampleColumn,
                                         name + " show as text on standard output");
  }
  for (std::size_t i = 0; i < families.size(); ++i) {
    const ShowFamily& family = *families[i];
    const std::string command(family.ImportCommand().subcommand);
    const std::string name(family.Name());
    examples += i % 2 == 0 ? ExampleLine(command + " " + ExampleShowName(family, "0011.ust"), kExampleColumn,
                                         "text to the " + name + " show " + ExampleShowName(family, "0011.cue"))
                           : ExampleLine(command + " -o out/ -j 3 a.ust b.ust", kExampleColumn,
                                         "many texts to " + name + " shows in out/");
  }
  return examples;
}

// The explanations line up at kExampleColumn: "  ustconv show c0021.cue" is 24 characters long, so
// ExampleLine adds 23 blanks to reach 47. A longer command still works but pushes its explanation
// to the right.
std::string Footer() {
  const ShowFamily& first = FirstFamily();
  const ShowFamily& last = LastFamily();
  const std::string first_show = ExampleShowName(first, "0021.cue");
  return "Examples:\n" + ConversionExamples() +
         ExampleLine("convert " + ExampleShowName(last, "0011.cue") + " " + ExampleShowName(first, "0022.cue"),
                     kExampleColumn, std::string(last.Name()) + " show to " + std::string(first.Name()) + " show") +
         ExampleLine("inspect --levels " + first_show, kExampleColumn, "what a show file holds") +
         ExampleLine("check desk.asc --family " + std::string(first.Key()), kExampleColumn,
                     "what the " + std::string(first.Name()) + " import would leave of a text") +
         ExampleLine("show " + first_show, kExampleColumn, "the cues of a show, one line each") +
         ExampleLine("diff " + first_show + " " + ExampleShowName(first, "0021.ust"), kExampleColumn,
                     "whether two shows play the same") +
         ExampleLine("lint desk.asc", kExampleColumn, "how far a text is from plain USITT ASCII") +
         "\n"
         "Run 'ustconv SUBCOMMAND --help' for a subcommand's options; 'man ustconv' for the whole story.\n"
         "Exit status: 0 success, 1 a conversion failed or a file is damaged, 2 a usage error.";
}

}  // namespace

void AddCommandLine(CLI::App& app, int* exit_status) {
  app.description("ustconv converts theatre lighting shows between " + FamilyNames(" or ") +
                  " show files and USITT ASCII show text.");
  app.require_subcommand(1);
  // A CLI11 subcommand copies this setting and the next one from its parent at the moment it is
  // added. Both therefore have to be set before the Add calls below, or the subcommands would keep
  // the defaults.
  app.fallthrough(false);
  // Names such as /shows/c0011.cue are paths on Windows too, never options.
  app.allow_windows_style_options(false);
  app.footer(Footer());
  AddConversionSubcommands(app, exit_status);
  AddConvertSubcommand(app, exit_status);
  AddInspectSubcommand(app, exit_status);
  AddCheckSubcommand(app, exit_status);
  AddShowSubcommand(app, exit_status);
  AddDiffSubcommand(app, exit_status);
  AddLintSubcommand(app, exit_status);
}

}  // namespace ustconv

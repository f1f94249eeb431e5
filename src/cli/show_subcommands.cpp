/*
 * Registers the show and diff subcommands with the command line parser and prints what their
 * commands return. Each registration binds the options to a small argument struct on the heap,
 * composes help from the family list, and installs a callback. When the parser runs that callback,
 * it turns the struct into a command call on the disk files, prints the output and leaves the
 * status in the caller's integer, which must therefore outlive the parse.
 */
#include "cli/show_subcommands.h"

#include <cstdio>
#include <memory>
#include <string>

#include "binary/disk_files.h"
#include "cli/help_texts.h"
#include "commands/families.h"
#include "commands/show_commands.h"

namespace ustconv {

namespace {

struct ShowArguments {
  std::string file;
  unsigned list = 0;  // 0: every cue list
  std::string cue;
  bool json = false;
};

struct DiffArguments {
  std::string a;
  std::string b;
  bool json = false;
};

// Writes by size, not as C strings, so that a zero byte in the text does not end it early. The
// standard output is flushed before the error text goes out, so that on a shared terminal the
// errors follow the output.
int Print(const CommandOutput& output) {
  std::fwrite(output.out.data(), 1, output.out.size(), stdout);
  for (const std::string& piece : output.more_out) std::fwrite(piece.data(), 1, piece.size(), stdout);
  std::fflush(stdout);
  std::fwrite(output.err.data(), 1, output.err.size(), stderr);
  return output.status;
}

// ", an input patch an R8 show has no place for": the first family that
// has none, as an example of what a form cannot hold.
std::string InputPatchExample() {
  for (const ShowFamily* family : Families()) {
    if (!family->Limits().input_patch) {
      return ", an input patch " + std::string(family->NameWithArticle()) + " show has no place for";
    }
  }
  // With no such family the help's parenthesis closes right after "carry".
  return "";
}

}  // namespace

void AddShowSubcommand(CLI::App& app, int* exit_status) {
  // The options are bound to the struct's members and filled during parsing, after this function
  // has returned. The callback's copy of the shared pointer keeps the struct alive until then, so
  // capturing a plain reference or a local struct here would leave them dangling.
  auto arguments = std::make_shared<ShowArguments>();
  // The wording follows the number of families: two give "either family's text", three would give
  // "any family's text".
  CLI::App* sub = app.add_subcommand("show", "what a show holds, cue by cue: " + FamilyNamesWithArticle(" or ") +
                                                 " show, " + (Families().size() == 2 ? "either" : "any") +
                                                 " family's text, plain USITT or another desk's");
  sub->add_option("FILE", arguments->file, ShowNamePatterns(".cue") + " or a show text (.ust, .asc, .txt)")
      ->required();
  // The range starts at 1, so a user cannot type the 0 that stands for every list: --list 0 is a
  // usage error.
  sub->add_option("--list", arguments->list, "only this cue list")->check(CLI::Range(1u, 65535u));
  sub->add_option("--cue", arguments->cue, "the full state of this cue: every level, scroller, spot and part");
  sub->add_flag("--json", arguments->json, "the whole show (or the cue) as one JSON object (docs/show-json.md)");
  sub->footer(
      "Without --cue: a line with the show's form and counts, then one line per cue: cue list, number,\n"
      "up and down time (/delay), extra delay, link, parts, channels it sets, label. A show file is read\n"
      "through its own export, in memory; nothing is written. Exit status 1 when the file cannot be read\n"
      "or has no such cue or cue list.\n"
      "\n"
      "Examples:\n"
      "  ustconv show " +
      ExampleShowName(FirstFamily(), "0021.cue") + "\n  ustconv show " + ExampleShowName(LastFamily(), "0011.ust") +
      " --list 1 --cue 2.0\n"
      "  ustconv show other-desk.asc --json | python3 -m json.tool\n");
  sub->callback([arguments, exit_status] {
    ShowOptions options;
    // Options are set only where the user gave a value. An untouched list stays 0 and an untouched
    // cue stays empty, and both then leave the command's own defaults in place.
    if (arguments->list != 0) options.list = arguments->list;
    if (!arguments->cue.empty()) options.cue = arguments->cue;
    options.json = arguments->json;
    DiskFiles files;
    *exit_status = Print(ShowCommand(files, arguments->file, options));
  });
}

void AddDiffSubcommand(CLI::App& app, int* exit_status) {
  auto arguments = std::make_shared<DiffArguments>();
  CLI::App* sub = app.add_subcommand("diff", "whether two shows play the same, cue by cue, whatever their forms");
  sub->add_option("A", arguments->a, "the first show or show text")->required();
  sub->add_option("B", arguments->b, "the second show or show text")->required();
  sub->add_flag("--json", arguments->json, "the differences as one JSON object");
  sub->footer(
      "One line per difference, grouped by cue list and cue, then the show-wide data (patch, devices,\n"
      "libraries, play text):\n"
      "  cue 2.0 (list 1): channel 4: 100 -> 60\n"
      "  cue 1.0 (list 1): up time: 3.0 -> 3.5\n"
      "  cue 2.5 (list 1): only in A\n"
      "Differences that come only from what a form can hold (a byte level that a percent level cannot\n"
      "carry" +
      InputPatchExample() +
      ") follow under 'what the form cannot hold:'.\n"
      "Nothing is printed when the shows are the same. Exit status 0 when nothing but what a form\n"
      "cannot hold differs, 1 when the shows differ, 2 when a file cannot be read.\n"
      "\n"
      "Examples:\n"
      "  ustconv diff " +
      ExampleShowName(FirstFamily(), "0021.cue") + " " + ExampleShowName(FirstFamily(), "0021.ust") +
      "\n  ustconv diff " + ExampleShowName(LastFamily(), "0011.cue") + " tonight.asc --json\n");
  // As with show, the captured pointer owns the bound arguments until the parse is over.
  sub->callback([arguments, exit_status] {
    DiskFiles files;
    *exit_status = Print(DiffCommand(files, arguments->a, arguments->b, arguments->json));
  });
}

}  // namespace ustconv

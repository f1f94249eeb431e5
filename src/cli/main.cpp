// ustconv: converts lighting show files to show text and back.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <new>

#include "cli/check_subcommand.h"
#include "cli/console.h"
#include "cli/conversion_subcommands.h"
#include "cli/convert_subcommand.h"
#include "cli/inspect_subcommand.h"
#include "cli/lint_subcommand.h"
#include "cli/show_subcommands.h"
#include "cli/exit_status.h"
#include "binary/interruption.h"
#include "core/conversion.h"

namespace {

// Data on the standard output that did not all get there (a full disk, a
// closed pipe) is a failure, whatever the command.
int WithStandardOutputChecked(int exit_status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fputs("ustconv: can't write the standard output\n", stderr);
    return ustconv::kExitFailure;
  }
  return exit_status;
}

int Run(int argc, char** argv) {
  CLI::App app{"ustconv converts theatre lighting shows between Quill or R8 show files and USITT ASCII show text."};
  app.set_version_flag("--version", std::string("ustconv ") + USTCONV_VERSION);
  app.require_subcommand(1);
  app.fallthrough(false);
  // Names such as /shows/c0011.cue are paths on Windows too, never options.
  app.allow_windows_style_options(false);
  app.footer(
      "Examples:\n"
      "  ustconv quill-to-text c0011.cue              Quill show to c0011.ust\n"
      "  ustconv r8-to-text v0011.cue -               R8 show as text on standard output\n"
      "  ustconv text-to-quill c0011.ust              text to the Quill show c0011.cue\n"
      "  ustconv text-to-r8 -o out/ -j 3 a.ust b.ust   many texts to R8 shows in out/\n"
      "  ustconv convert v0011.cue c0022.cue          R8 show to Quill show\n"
      "  ustconv inspect --levels c0021.cue           what a show file holds\n"
      "  ustconv check desk.asc --family quill        what the Quill import would leave of a text\n"
      "  ustconv show c0021.cue                       the cues of a show, one line each\n"
      "  ustconv diff c0021.cue c0021.ust             whether two shows play the same\n"
      "  ustconv lint desk.asc                        how far a text is from plain USITT ASCII\n"
      "\n"
      "Run 'ustconv SUBCOMMAND --help' for a subcommand's options; 'man ustconv' for the whole story.\n"
      "Exit status: 0 success, 1 a conversion failed or a file is damaged, 2 a usage error.");

  int exit_status = 0;
  ustconv::AddConversionSubcommands(app, &exit_status);
  ustconv::AddConvertSubcommand(app, &exit_status);
  ustconv::AddInspectSubcommand(app, &exit_status);
  ustconv::AddCheckSubcommand(app, &exit_status);
  ustconv::AddShowSubcommand(app, &exit_status);
  ustconv::AddDiffSubcommand(app, &exit_status);
  ustconv::AddLintSubcommand(app, &exit_status);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return WithStandardOutputChecked(app.exit(e));
  } catch (const CLI::CallForAllHelp& e) {
    return WithStandardOutputChecked(app.exit(e));
  } catch (const CLI::CallForVersion& e) {
    return WithStandardOutputChecked(app.exit(e));
  } catch (const CLI::ParseError& e) {
    // A mistyped conversion name reads better as such than as a missing one.
    if (argc > 1 && argv[1][0] != '-' &&
        app.get_subcommands([&](CLI::App* sub) { return sub->get_name() == argv[1]; }).empty()) {
      std::fprintf(stderr, "ustconv: unknown subcommand '%s'\nRun with --help for the list of conversions.\n", argv[1]);
      return ustconv::kExitUsage;
    }
    app.exit(e);
    return ustconv::kExitUsage;
  }
  return WithStandardOutputChecked(exit_status);
}

}  // namespace

int main(int system_argc, char** system_argv) {
  ustconv::Console console(system_argc, system_argv);
  ustconv::HandleInterruptions();
  // No command ends by an exception: memory that runs out outside a
  // converter (which reports it itself) and any other failure end with a
  // message and exit 1; what was staged is removed as it unwinds.
  try {
    return Run(console.argc(), console.argv());
  } catch (const std::bad_alloc&) {
    std::fwrite(ustconv::kOutOfMemoryMessage.data(), 1, ustconv::kOutOfMemoryMessage.size(), stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ustconv: %s\n", e.what());
  }
  return ustconv::kExitFailure;
}

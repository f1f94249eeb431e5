// ustconv: converts lighting show files to show text and back.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli/check_subcommand.h"
#include "cli/console.h"
#include "cli/conversion_subcommands.h"
#include "cli/convert_subcommand.h"
#include "cli/inspect_subcommand.h"
#include "cli/exit_status.h"

int main(int system_argc, char** system_argv) {
  ustconv::Console console(system_argc, system_argv);
  const int argc = console.argc();
  char** const argv = console.argv();
  CLI::App app{"ustconv converts theatre lighting shows between Quill or R8 show files and USITT ASCII show text."};
  app.set_version_flag("--version", std::string("ustconv ") + USTCONV_VERSION);
  app.require_subcommand(1);
  app.fallthrough(false);
  app.footer(
      "Examples:\n"
      "  ustconv quill-to-text c0011.cue              Quill show to c0011.ust\n"
      "  ustconv r8-to-text v0011.cue -               R8 show as text on standard output\n"
      "  ustconv text-to-quill c0011.ust              text to the Quill show c0011.cue\n"
      "  ustconv text-to-r8 -o out/ -j 3 a.ust b.ust   many texts to R8 shows in out/\n"
      "  ustconv convert v0011.cue c0022.cue          R8 show to Quill show\n"
      "  ustconv inspect --levels c0021.cue           what a show file holds\n"
      "  ustconv check desk.asc --family quill        what the Quill import would leave of a text\n"
      "\n"
      "Run 'ustconv SUBCOMMAND --help' for a subcommand's options; 'man ustconv' for the whole story.\n"
      "Exit status: 0 success, 1 a conversion failed or a file is damaged, 2 a usage error.");

  int exit_status = 0;
  ustconv::AddConversionSubcommands(app, &exit_status);
  ustconv::AddConvertSubcommand(app, &exit_status);
  ustconv::AddInspectSubcommand(app, &exit_status);
  ustconv::AddCheckSubcommand(app, &exit_status);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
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
  return exit_status;
}

// ustconv: converts lighting show files to show text and back.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli/conversion_subcommands.h"
#include "cli/convert_subcommand.h"
#include "cli/inspect_subcommand.h"
#include "cli/exit_status.h"

int main(int argc, char** argv) {
  CLI::App app{"ustconv converts theatre lighting shows between Quill or R8 show files and USITT ASCII show text."};
  app.set_version_flag("--version", std::string("ustconv ") + USTCONV_VERSION);
  app.require_subcommand(1);
  app.fallthrough(false);

  int exit_status = 0;
  ustconv::AddConversionSubcommands(app, &exit_status);
  ustconv::AddConvertSubcommand(app, &exit_status);
  ustconv::AddInspectSubcommand(app, &exit_status);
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

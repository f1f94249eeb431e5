// ustconv: converts lighting show files to show text and back.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <new>

#include "cli/command_line.h"
#include "cli/console.h"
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
  CLI::App app;
  app.set_version_flag("--version", std::string("ustconv ") + USTCONV_VERSION);
  int exit_status = 0;
  ustconv::AddCommandLine(app, &exit_status);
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

// The whole command line of ustconv: its description, examples and every
// subcommand, made from the family registry.
#pragma once

#include <CLI/CLI.hpp>

namespace ustconv {

// Describes `app` and adds every subcommand to it; the one that runs leaves
// its exit status in *exit_status.
void AddCommandLine(CLI::App& app, int* exit_status);

}  // namespace ustconv

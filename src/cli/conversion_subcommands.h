// The four conversion subcommands of ustconv.
#pragma once

#include <CLI/CLI.hpp>

namespace ustconv {

// Adds quill-to-text, r8-to-text, text-to-quill and text-to-r8 to the app;
// each runs its command when parsed and leaves its exit status in *exit_status.
void AddConversionSubcommands(CLI::App& app, int* exit_status);

}  // namespace ustconv

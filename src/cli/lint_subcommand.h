// ustconv lint: how far a show text is from plain USITT ASCII 3.0.
#pragma once

#include <CLI/CLI.hpp>

namespace ustconv {

// Adds `lint FILE [--json]`; its exit status goes to *exit_status.
void AddLintSubcommand(CLI::App& app, int* exit_status);

}  // namespace ustconv

// ustconv show FILE [--list N] [--cue N] [--json] and ustconv diff A B
// [--json]: what a show holds, and whether two shows play the same.
#pragma once

#include <CLI/CLI.hpp>

namespace ustconv {

void AddShowSubcommand(CLI::App& app, int* exit_status);
void AddDiffSubcommand(CLI::App& app, int* exit_status);

}  // namespace ustconv

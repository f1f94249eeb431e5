// ustconv inspect FILE [--json] [--levels]: what a Quill or R8 show file holds.
#pragma once

#include <CLI/CLI.hpp>

namespace ustconv {

void AddInspectSubcommand(CLI::App& app, int* exit_status);

}  // namespace ustconv

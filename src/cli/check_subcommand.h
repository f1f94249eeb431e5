// ustconv check: what an import would take from a show text and leave behind.
#pragma once

#include <CLI/CLI.hpp>

namespace ustconv {

// Adds `check TEXT --family quill|r8 [--json]`; its exit status goes to *exit_status.
void AddCheckSubcommand(CLI::App& app, int* exit_status);

}  // namespace ustconv

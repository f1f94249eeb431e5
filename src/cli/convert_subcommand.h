// ustconv convert SRC DEST: the direction follows from the two names.
#pragma once

#include <CLI/CLI.hpp>

namespace ustconv {

void AddConvertSubcommand(CLI::App& app, int* exit_status);

}  // namespace ustconv

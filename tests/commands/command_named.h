// The command of a subcommand name ("quill-to-text"), as the tests pick
// the commands they run.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "commands/commands.h"
#include "showfile/show_family.h"

namespace ustconv {

inline CommandInfo CommandNamed(std::string_view subcommand) {
  for (const CommandInfo& command : AllCommands()) {
    if (FamilyCommandOf(command).subcommand == subcommand) return command;
  }
  throw std::invalid_argument("no command is named " + std::string(subcommand));
}

}  // namespace ustconv

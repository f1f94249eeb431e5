// "-" on the command line: the standard output as the destination of an
// export, the standard input as the source of an import. The converters work
// on files, so the text passes through a private work directory inside TEMP.
#pragma once

#include <string>

#include "cli/conversion_subcommands.h"
#include "commands/commands.h"

namespace ustconv {

inline constexpr std::string_view kStandardStream = "-";

// True when the subcommand's paths name a standard stream.
bool UsesStandardStream(CommandId command, const ConversionOptions& options);

// Runs the conversion with the stream; the exit status. An import from the
// standard input needs a show name of the family as its destination.
int RunWithStandardStream(CommandId command, const ConversionOptions& options);

}  // namespace ustconv

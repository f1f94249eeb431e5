// "-" in a conversion subcommand: the standard output as the destination of
// an export, the standard input as the source of an import.
#pragma once

#include "cli/conversion_subcommands.h"
#include "cli/standard_stream_files.h"
#include "commands/commands.h"

namespace ustconv {

// True when the subcommand's paths name a standard stream.
bool UsesStandardStream(const CommandInfo& command, const ConversionOptions& options);

// Runs the conversion on `files` with the stream; the exit status. An import
// from the standard input needs a show name of the family as its
// destination; "-" is no file of a batch.
int RunWithStandardStream(const CommandInfo& command, const ConversionOptions& options, FileSystem& files);

}  // namespace ustconv

// The conversion subcommands of ustconv, two a family: one source (SRC [DEST]) or a
// batch (-o DIR SRC...).
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "commands/commands.h"

namespace ustconv {

// What the command line gives one conversion subcommand.
struct ConversionOptions {
  std::vector<std::string> paths;  // SRC [DEST], or every source with -o
  std::string output_directory;    // -o: empty for a single conversion
  unsigned jobs = 0;               // -j: 0 = one per core
  bool verbose = false;            // -v: the completion message on stderr
  bool quiet = false;              // -q: no summary of what an import left behind
  bool json = false;               // --json: with -o, the results as one JSON object
  bool usitt = false;              // --usitt: exports write plain USITT ASCII for other consoles
  unsigned list = 0;               // --list: the cue list they write, 0 for the first
  bool keep_work_files = false;    // --keep-work-files: an import's work directory stays, its path printed
  bool force = false;              // --force: a write-protected destination is replaced
};

// The check of a count option (-j, --list): a whole number from 1 up.
CLI::Validator CountAtLeastOne();

// The converters the options ask for, through `files`.
Converters ConvertersFor(const ConversionOptions& options, FileSystem& files);

// Adds every family's export and import (quill-to-text, r8-to-text,
// text-to-quill, text-to-r8, ...) to the app;
// each runs its command when parsed and leaves its exit status in *exit_status.
void AddConversionSubcommands(CLI::App& app, int* exit_status);

}  // namespace ustconv

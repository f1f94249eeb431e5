#include "cli/conversion_subcommands.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "cli/terminal_user_interface.h"
#include "commands/commands.h"
#include "commands/environment.h"

namespace ustconv {

namespace {

struct Subcommand {
  const char* name;
  CommandId command;
  const char* description;
};

constexpr Subcommand kSubcommands[] = {
    {"quill-to-text", CommandId::kQuillToText, "Quill show (cXXXY.cue and companions) to show text (.ust)"},
    {"r8-to-text", CommandId::kR8ToText, "R8 show (vXXXY.cue and companions) to show text (.ust)"},
    {"text-to-quill", CommandId::kTextToQuill, "show text (.ust) to Quill show (cXXXY.cue, .lib, .pat, .txt)"},
    {"text-to-r8", CommandId::kTextToR8, "show text (.ust) to R8 show (vXXXY.cue, .pat, .txt, .lib)"},
};

struct Arguments {
  std::string source;
  std::string destination;
};

int RunConversion(CommandId command, const CLI::App& subcommand, const Arguments& arguments) {
  EnsureTempDirectory();
  std::optional<std::string> destination;
  if (subcommand.count("DEST") > 0) destination = arguments.destination;
  TerminalUserInterface ui(arguments.source, destination, stdout, stderr, isatty(fileno(stderr)) != 0);
  std::optional<ConversionStatus> status = RunCommand(command, ui, ShowConverters());
  if (status && *status != kStatusSuccess) {
    std::fprintf(stderr, "ustconv: conversion failed (status %d)\n", *status);
    return 1;
  }
  return 0;
}

}  // namespace

void AddConversionSubcommands(CLI::App& app, int* exit_status) {
  for (const Subcommand& entry : kSubcommands) {
    auto arguments = std::make_shared<Arguments>();
    CLI::App* sub = app.add_subcommand(entry.name, entry.description);
    sub->add_option("SRC", arguments->source, "source file")->required();
    sub->add_option("DEST", arguments->destination,
                    "destination file (default: proposed from the source name as the desktop window does)");
    CommandId command = entry.command;
    sub->callback([command, sub, arguments, exit_status] { *exit_status = RunConversion(command, *sub, *arguments); });
  }
}

}  // namespace ustconv

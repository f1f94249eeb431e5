// The pieces of the help texts that name the families, made from the
// registry: a family added to commands/families.cpp appears in every help
// without an edit of the command line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "commands/families.h"

namespace ustconv {

// The families the examples show: the first and the last of the registry.
const ShowFamily& FirstFamily();
const ShowFamily& LastFamily();
// A show name of `family` for an example: "c" and "0011.cue".
std::string ExampleShowName(const ShowFamily& family, std::string_view number_and_extension);
// A line of an Examples block: "  ustconv " and `command`, blanks up to
// `column` (three at least), then what it does.
std::string ExampleLine(std::string_view command, std::size_t column, std::string_view what);

}  // namespace ustconv

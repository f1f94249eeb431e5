// The pieces of the help texts that name the families, made from the
// registry: a family added to commands/families.cpp appears in every help
// without an edit of the command line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "commands/families.h"

namespace ustconv {

// `items` joined by ", ", the last two by `last_joint`: "quill, r8 or lantern".
std::string JoinedList(const std::vector<std::string>& items, std::string_view last_joint);
// Every family's name so joined: "Quill or R8"; with the first one's article: "a Quill or R8".
std::string FamilyNames(std::string_view last_joint);
std::string FamilyNamesWithArticle(std::string_view last_joint);
// Every family's key so joined: "quill or r8".
std::string FamilyKeys(std::string_view last_joint);

// The families the examples show: the first and the last of the registry.
const ShowFamily& FirstFamily();
const ShowFamily& LastFamily();
// A show name of `family` for an example: "c" and "0011.cue".
std::string ExampleShowName(const ShowFamily& family, std::string_view number_and_extension);
// A line of an Examples block: "  ustconv " and `command`, blanks up to
// `column` (three at least), then what it does.
std::string ExampleLine(std::string_view command, std::size_t column, std::string_view what);

}  // namespace ustconv

/*
 * Picks the families for the examples and lays out the example lines; the registry must not be
 * empty, since front() and back() would then be undefined.
 */
#include "cli/help_texts.h"

#include <algorithm>

namespace ustconv {

const ShowFamily& FirstFamily() { return *Families().front(); }

const ShowFamily& LastFamily() { return *Families().back(); }

std::string ExampleShowName(const ShowFamily& family, std::string_view number_and_extension) {
  return std::string(family.ShowLetters().substr(0, 1)) + std::string(number_and_extension);
}

std::string ExampleLine(std::string_view command, std::size_t column, std::string_view what) {
  std::string line = "  ustconv " + std::string(command);
  // The first test avoids unsigned wrap-around: a 50-character line with column 47 gives 0, which
  // the maximum raises to 3 blanks.
  line.append(std::max<std::size_t>(3, column > line.size() ? column - line.size() : 0), ' ');
  return line + std::string(what) + "\n";
}

}  // namespace ustconv

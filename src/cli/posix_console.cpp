/*
 * Copies the arguments and builds a null-terminated pointer array over the copies.
 */
#include "cli/console.h"

namespace ustconv {

Console::Console(int argc, char** argv) : arguments_(argv, argv + argc) {
  for (std::string& argument : arguments_) pointers_.push_back(argument.data());
  pointers_.push_back(nullptr);
}

}  // namespace ustconv

// The command line's view of its console: the arguments as UTF-8 text and
// standard streams that carry the program's bytes as they are, on every host.
#pragma once

#include <string>
#include <vector>

namespace ustconv {

class Console {
 public:
  // On Windows the arguments are taken again from the wide command line
  // (argv holds them in the ANSI code page), the standard streams are put in
  // binary mode (no CR added before LF, no end at Ctrl-Z: the converters
  // write and read text mode themselves) and the console shows UTF-8.
  Console(int argc, char** argv);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  int argc() const { return static_cast<int>(pointers_.size()) - 1; }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> arguments_;
  std::vector<char*> pointers_;
};

}  // namespace ustconv

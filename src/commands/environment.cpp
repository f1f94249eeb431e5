#include "commands/environment.h"

#include <cstdlib>

namespace ustconv {

void EnsureTempDirectory() {
  if (std::getenv("TEMP") != nullptr) return;
  const char* tmpdir = std::getenv("TMPDIR");
  setenv("TEMP", tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp", 1);
}

}  // namespace ustconv

#include "commands/environment.h"

#include <cstdlib>

namespace ustconv {

void EnsureTempDirectory() {
  // An empty TEMP names no directory: it counts as unset.
  if (const char* temp = std::getenv("TEMP"); temp != nullptr && *temp != '\0') return;
  const char* tmpdir = std::getenv("TMPDIR");
  setenv("TEMP", tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp", 1);
}

}  // namespace ustconv

#include "commands/environment.h"

#include "binary/environment_values.h"

namespace ustconv {

void EnsureTempDirectory() {
  // An empty TEMP names no directory: it counts as unset.
  if (const auto temp = EnvironmentValue("TEMP"); temp && !temp->empty()) return;
  const auto tmpdir = EnvironmentValue("TMPDIR");
  SetEnvironmentValue("TEMP", tmpdir && !tmpdir->empty() ? *tmpdir : SystemTempDirectory());
}

}  // namespace ustconv

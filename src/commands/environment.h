// Set-up the front ends make before any converter runs.
#pragma once

namespace ustconv {

// The importers stage their work files under TEMP: when it is unset or
// empty, take TMPDIR, else /tmp.
void EnsureTempDirectory();

}  // namespace ustconv

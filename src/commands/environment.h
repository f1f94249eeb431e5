// Set-up the front ends make before any converter runs.
#pragma once

namespace ustconv {

// The importers stage their work files under TEMP: when it is unset or
// empty, take TMPDIR, else the system's temporary folder (/tmp; on Windows
// the one GetTempPathW names).
void EnsureTempDirectory();

}  // namespace ustconv

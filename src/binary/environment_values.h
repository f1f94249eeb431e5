// Environment variables as UTF-8 text on every host (Windows keeps them as
// UTF-16, which the narrow C functions would pass through the ANSI code page).
#pragma once

#include <optional>
#include <string>

namespace ustconv {

// The value of `name`, nothing when it is not set.
std::optional<std::string> EnvironmentValue(const char* name);
// Sets `name` to `value`, or unsets it for nothing.
void SetEnvironmentValue(const char* name, const std::optional<std::string>& value);
// The system's own folder for temporary files: /tmp, or on Windows the one
// GetTempPathW names.
std::string SystemTempDirectory();

}  // namespace ustconv

/*
 * Reads and sets environment variables through the C library, with nullopt standing for an unset
 * variable, while an empty string stays a value.
 */
#include <cstdlib>

#include "binary/environment_values.h"

namespace ustconv {

std::optional<std::string> EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void SetEnvironmentValue(const char* name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

std::string SystemTempDirectory() { return "/tmp"; }

}  // namespace ustconv

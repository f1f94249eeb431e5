#include <stdlib.h>
#include <windows.h>

#include "binary/environment_values.h"
#include "binary/windows_text.h"

namespace ustconv {

std::optional<std::string> EnvironmentValue(const char* name) {
  const std::optional<std::wstring> wide_name = WideFromUtf8(name);
  if (!wide_name) return std::nullopt;
  const wchar_t* value = _wgetenv(wide_name->c_str());
  if (value == nullptr) return std::nullopt;
  return Utf8FromWide(value);
}

void SetEnvironmentValue(const char* name, const std::optional<std::string>& value) {
  const std::optional<std::wstring> wide_name = WideFromUtf8(name);
  if (!wide_name) return;
  // An empty value unsets the variable on Windows, whatever it is meant to be.
  const std::optional<std::wstring> wide_value = value ? WideFromUtf8(*value) : std::wstring();
  if (!wide_value) return;
  _wputenv_s(wide_name->c_str(), wide_value->c_str());
}

std::string SystemTempDirectory() {
  wchar_t path[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, path);
  if (length == 0 || length > MAX_PATH) return "C:\\Windows\\Temp";
  std::wstring directory(path, length);
  // Without its final separator, as TMPDIR and /tmp are given.
  if (directory.size() > 3 && directory.back() == L'\\') directory.pop_back();
  return Utf8FromWide(directory);
}

}  // namespace ustconv

// JSON strings for the machine-readable reports (--json).
#pragma once

#include <string>
#include <string_view>

namespace ustconv {

// The text as a JSON string, quotes included; bytes outside ASCII's
// printable range as \u escapes (show files hold Latin-1 text).
std::string JsonString(std::string_view text);

}  // namespace ustconv

// JSON strings for the machine-readable reports (--json).
#pragma once

#include <string>
#include <string_view>

namespace ustconv {

// The text as a JSON string, quotes included; bytes outside ASCII's
// printable range as \u escapes (show files hold Latin-1 text).
std::string JsonString(std::string_view text);

// A file name as a JSON string: its UTF-8 as it is; a byte that is not part
// of UTF-8 as the lone surrogate U+DC80 + (byte - 0x80), so that no two names
// give one string and a reader can take the bytes back; controls as \u
// escapes.
std::string JsonFileName(std::string_view name);

}  // namespace ustconv

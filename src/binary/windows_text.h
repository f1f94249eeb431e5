// UTF-8, the program's text, to and from UTF-16, the text of the Windows API.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ustconv {

// Nothing when `text` is not valid UTF-8.
std::optional<std::wstring> WideFromUtf8(std::string_view text);
// A lone surrogate comes out as U+FFFD.
std::string Utf8FromWide(std::wstring_view text);

}  // namespace ustconv

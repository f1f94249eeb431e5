// Show file names: a show letter of a family (each family names its own,
// in both cases) and four digits that carry the show number "XXX.Y". Both
// '/' and '\' separate directories.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ustconv {

// Index of the point that starts the extension, or the path's length when the
// file name has none (a point in a directory name does not count).
std::size_t ExtensionStart(std::string_view path);
// The file name without directory and extension.
std::string BaseNameOf(std::string_view path);
// The file name with its extension, without its directory.
std::string FileNameOf(std::string_view path);
// One of the letters, four digits, nothing more.
bool IsShowBaseName(std::string_view letters, std::string_view base_name);
// As IsShowBaseName, but a point may follow the digits.
bool IsShowFileName(std::string_view letters, std::string_view file_name);
// A show text by its name: .ust, .asc (the usual extension of USITT ASCII)
// or .txt, in any case; but a .txt file of a show name (one of
// `show_letters`, four digits) is the play-text file of a show, no show text.
bool IsShowTextName(std::string_view path, std::string_view show_letters);
// The extension of plain USITT ASCII written for other consoles.
inline constexpr std::string_view kPlainUsittExtension = ".asc";
// "XXX.Y" from the base name of a show file whose letter is one of `show_letters`.
std::optional<std::string> ShowNumberOf(std::string_view path, std::string_view show_letters);

}  // namespace ustconv

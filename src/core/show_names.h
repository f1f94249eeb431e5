// Show file names: a show letter (c/C Quill, v/V R8) and four digits that
// carry the show number "XXX.Y". Both '/' and '\' separate directories.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ustconv {

inline constexpr std::string_view kQuillShowLetters = "cC";
inline constexpr std::string_view kR8ShowLetters = "vV";
inline constexpr std::string_view kAnyShowLetters = "cCvV";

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
// or .txt, in any case; but cXXXY.txt and vXXXY.txt are the play-text files
// of shows, no show text.
bool IsShowTextName(std::string_view path);
// The extension of plain USITT ASCII written for other consoles.
inline constexpr std::string_view kPlainUsittExtension = ".asc";
// "XXX.Y" from the base name of a Quill or R8 show file.
std::optional<std::string> ShowNumberOf(std::string_view path);

}  // namespace ustconv

// Show text to Quill show: reads the Quill dialect, writes cXXXY.cue, .lib, .pat and .txt.
#pragma once

#include <string>

#include "core/conversion.h"
#include "showtext/import_account.h"

namespace ustconv {
class FileSystem;
}

namespace ustconv::quill {

ConversionStatus Import(const std::string& source, const std::string& destination, MessageSink& messages);
// The same, leaving in `account` what the text gave and what it left behind,
// as far as the text was read.
ConversionStatus Import(const std::string& source, const std::string& destination, MessageSink& messages,
                        ImportAccount& account);
// The same through `files`; the overloads without it work on disk.
ConversionStatus Import(const std::string& source, const std::string& destination, MessageSink& messages,
                        ImportAccount& account, FileSystem& files);

}  // namespace ustconv::quill

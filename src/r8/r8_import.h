// Show text to R8 show: reads the R8 dialect, writes vXXXY.cue, .pat, .txt and .lib.
#pragma once

#include <string>

#include "core/conversion.h"
#include "showtext/import_account.h"

namespace ustconv {
class FileSystem;
}

namespace ustconv::r8 {

ConversionStatus Import(const std::string& source, const std::string& destination, MessageSink& messages);
// The same, leaving in `account` what the text gave and what it left behind,
// as far as the text was read.
ConversionStatus Import(const std::string& source, const std::string& destination, MessageSink& messages,
                        ImportAccount& account);
// The same through `files`; the overloads without it work on disk.
ConversionStatus Import(const std::string& source, const std::string& destination, MessageSink& messages,
                        ImportAccount& account, FileSystem& files);

}  // namespace ustconv::r8

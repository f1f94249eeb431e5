// Show text to R8 show: reads the R8 dialect, writes vXXXY.cue, .pat, .txt and .lib.
#pragma once

#include <string>

#include "core/conversion.h"
#include "showfile/text_import.h"
#include "showtext/import_account.h"

namespace ustconv::r8 {

// Leaves in `account` what the text gave and what it left behind, as far as
// the text was read. Works through `files`, else on disk.
ConversionStatus Import(const std::string& source, const std::string& destination, MessageSink& messages,
                        ImportAccount& account, ImportFileSystem files = {});

}  // namespace ustconv::r8

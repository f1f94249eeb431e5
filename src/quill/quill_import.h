// Show text to Quill show: reads the Quill dialect, writes cXXXY.cue, .lib, .pat and .txt.
#pragma once

#include <string>

#include "core/conversion.h"
#include "showfile/text_import.h"
#include "showtext/import_account.h"

namespace ustconv::quill {

// Leaves in `account` what the text gave and what it left behind, as far as
// the text was read. Works through `files`, else on disk.
ConversionStatus Import(const std::string& source, const std::string& destination, MessageSink& messages,
                        ImportAccount& account, ImportFileSystem files = {});

}  // namespace ustconv::quill

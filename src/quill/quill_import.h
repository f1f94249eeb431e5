// Show text to Quill show: reads the Quill dialect, writes cXXXY.cue, .lib, .pat and .txt.
#pragma once

#include <string>

#include "core/conversion.h"

namespace ustconv {

ConversionStatus QuillImport(const std::string& source, const std::string& destination, MessageSink& messages);

}  // namespace ustconv

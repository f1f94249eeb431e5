// Quill show to show text: reads cXXXY.cue and its companions, writes the Quill dialect.
#pragma once

#include <string>

#include "core/conversion.h"

namespace ustconv {

ConversionStatus ExportQuillShow(const std::string& source, const std::string& destination, MessageSink& messages,
                                 ProgressSink& progress);

}  // namespace ustconv

// Show text to R8 show: reads the R8 dialect, writes vXXXY.cue, .pat, .txt and .lib.
#pragma once

#include <string>

#include "core/conversion.h"

namespace ustconv {

ConversionStatus ImportR8Show(const std::string& source, const std::string& destination, MessageSink& messages);

}  // namespace ustconv

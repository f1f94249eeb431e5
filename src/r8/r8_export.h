// R8 show to show text: reads vXXXY.cue, its companions and the mix file, writes the R8 dialect.
#pragma once

#include <string>

#include "core/conversion.h"

namespace ustconv {

ConversionStatus ExportR8Show(const std::string& source, const std::string& destination, MessageSink& messages);

}  // namespace ustconv

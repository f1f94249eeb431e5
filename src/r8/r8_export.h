// R8 show to show text: reads vXXXY.cue, its companions and the mix file, writes the R8 dialect.
#pragma once

#include <string>

#include "core/conversion.h"

namespace ustconv {

class FileSystem;

// Reads and writes through `files`; the overload without it works on disk.
ConversionStatus ExportR8Show(const std::string& source, const std::string& destination, MessageSink& messages,
                              FileSystem& files);
ConversionStatus ExportR8Show(const std::string& source, const std::string& destination, MessageSink& messages);

}  // namespace ustconv

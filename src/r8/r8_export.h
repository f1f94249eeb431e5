// R8 show to show text: reads vXXXY.cue, its companions and the mix file, writes the R8 dialect.
#pragma once

#include <string>

#include "core/conversion.h"

namespace ustconv {
class FileSystem;
}

namespace ustconv::r8 {

// Reads and writes through `files`; the overload without it works on disk.
// The R8 export shows no progress: the bar stays where it is.
ConversionStatus Export(const std::string& source, const std::string& destination, MessageSink& messages,
                        ProgressSink& progress, FileSystem& files);
ConversionStatus Export(const std::string& source, const std::string& destination, MessageSink& messages,
                        ProgressSink& progress);

}  // namespace ustconv::r8

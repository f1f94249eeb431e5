// Quill show to show text: reads cXXXY.cue and its companions, writes the Quill dialect.
#pragma once

#include <string>

#include "core/conversion.h"

namespace ustconv {
class FileSystem;
}

namespace ustconv::quill {

// Reads and writes through `files`; the overload without it works on disk.
ConversionStatus Export(const std::string& source, const std::string& destination, MessageSink& messages,
                        ProgressSink& progress, FileSystem& files);
ConversionStatus Export(const std::string& source, const std::string& destination, MessageSink& messages,
                        ProgressSink& progress);

}  // namespace ustconv::quill

// What the Quill converters tell the user: the status and message of each
// failure, and the warnings after which the export goes on.
#pragma once

#include <string>
#include <string_view>

#include "core/conversion.h"
#include "core/failure.h"

namespace ustconv::quill {

inline constexpr std::string_view kNoLibraryFileWarning = "\nWarning - can't open lib file !!!\n";
inline constexpr std::string_view kNoDeviceFileWarning = "\nWarning - can't open MIX file !!!\n";

// The message of a work file of the import that cannot be opened, by
// WorkFile number.
std::string_view CannotOpenWorkFileMessage(std::size_t work_file);

// Shows the message of `failure` as an error, with `detail` (a file name,
// where a show is damaged) as its last line, and returns its status.
// kCannotOpenWorkFile and kCannotWriteShowFile show `detail` alone.
ConversionStatus Report(MessageSink& messages, Direction direction, Failure failure, std::string_view detail = {});

}  // namespace ustconv::quill

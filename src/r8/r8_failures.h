// What the R8 converters tell the user: the status and message of each
// failure, and the warning after which the export goes on.
#pragma once

#include <string>
#include <string_view>

#include "core/conversion.h"
#include "core/failure.h"

namespace ustconv::r8 {

// Said when the patch file counts other spots than its XY table holds; the export goes on.
inline constexpr std::string_view kPatchMismatchMessage = "Patch Mismatch !!";

// The message of a work file of the import that cannot be opened, by
// WorkFile number.
std::string_view CannotOpenWorkFileMessage(std::size_t work_file);

// Shows the message of `failure` as an error, with `detail` (a file name,
// where a show is damaged) as its last line, and returns its status.
// kCannotOpenWorkFile and kCannotWriteShowFile show `detail` alone.
ConversionStatus Report(MessageSink& messages, Direction direction, Failure failure, std::string_view detail = {});

}  // namespace ustconv::r8

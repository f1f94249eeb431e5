// The table each family keeps of what its converters tell the user of a
// failure, and the one way a failure is shown from it.
#pragma once

#include <span>
#include <string_view>

#include "core/conversion.h"
#include "core/failure.h"

namespace ustconv {

struct FailureRow {
  Direction direction;
  Failure failure;
  ConversionStatus status;
  // Empty when the caller's detail is the whole message.
  std::string_view message;
};

// Shows the message `table` gives `failure` as an error, with `detail` (a
// file name, where a show is damaged) as its last line, and returns its
// status. A failure the table leaves out shows `detail` and returns
// kStatusFailure.
ConversionStatus ReportFailure(std::span<const FailureRow> table, MessageSink& messages, Direction direction,
                               Failure failure, std::string_view detail);

}  // namespace ustconv

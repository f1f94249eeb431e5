/*
 * Turns a converter's failure into one error message and the status to return, looked up by
 * direction and failure together.
 */
#include "showfile/failure_report.h"

#include <string>

#include "binary/file_system.h"

namespace ustconv {

ConversionStatus ReportFailure(std::span<const FailureRow> table, MessageSink& messages, Direction direction,
                               Failure failure, std::string_view detail) {
  for (const FailureRow& row : table) {
    // The first matching row wins, so a later duplicate is never reached.
    if (row.direction != direction || row.failure != failure) continue;
    // Such a row still decides the status.
    if (row.message.empty()) {
      messages.Show(MessageKind::kError, detail);
    } else if (detail.empty()) {
      messages.Show(MessageKind::kError, row.message);
    } else {
      messages.Show(MessageKind::kError, WithFileLine(row.message, std::string(detail)));
    }
    return row.status;
  }
  messages.Show(MessageKind::kError, detail);
  return kStatusFailure;
}

}  // namespace ustconv

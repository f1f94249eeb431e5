// Placeholder until this conversion is built.
#include "quill/quill_export.h"

namespace ustconv {

ConversionStatus ExportQuillShow(const std::string&, const std::string&, MessageSink& messages, ProgressSink&) {
  messages.Show(MessageKind::kError, "\nERROR - this conversion is not available yet !!!\n");
  return -1;
}

}  // namespace ustconv

// Placeholder until this conversion is built.
#include "quill/quill_import.h"

namespace ustconv {

ConversionStatus QuillImport(const std::string&, const std::string&, MessageSink& messages) {
  messages.Show(MessageKind::kError, "\nERROR - this conversion is not available yet !!!\n");
  return -1;
}

}  // namespace ustconv

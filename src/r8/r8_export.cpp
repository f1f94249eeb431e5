// Placeholder until this conversion is built.
#include "r8/r8_export.h"

namespace ustconv {

ConversionStatus ExportR8Show(const std::string&, const std::string&, MessageSink& messages) {
  messages.Show(MessageKind::kError, "\nERROR - this conversion is not available yet !!!\n");
  return -1;
}

}  // namespace ustconv

#include "commands/commands.h"
#include "quill/quill_export.h"
#include "quill/quill_import.h"
#include "r8/r8_export.h"
#include "r8/r8_import.h"

namespace ustconv {

Converters ShowConverters() {
  return {ExportQuillShow, ExportR8Show,
          [](const std::string& source, const std::string& destination, MessageSink& messages,
             ImportAccount& account) { return QuillImport(source, destination, messages, account); },
          [](const std::string& source, const std::string& destination, MessageSink& messages,
             ImportAccount& account) { return ImportR8Show(source, destination, messages, account); }};
}

}  // namespace ustconv

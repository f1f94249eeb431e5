#include "commands/commands.h"
#include "quill/quill_export.h"
#include "quill/quill_import.h"
#include "r8/r8_export.h"
#include "r8/r8_import.h"

namespace ustconv {

Converters ShowConverters() { return {ExportQuillShow, ExportR8Show, QuillImport, ImportR8Show}; }

}  // namespace ustconv

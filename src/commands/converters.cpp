#include "binary/file_system.h"
#include "commands/commands.h"
#include "quill/quill_export.h"
#include "quill/quill_import.h"
#include "r8/r8_export.h"
#include "r8/r8_import.h"

namespace ustconv {

Converters ShowConverters() {
  return {[](const std::string& source, const std::string& destination, MessageSink& messages, ProgressSink& progress) {
            return ExportQuillShow(source, destination, messages, progress);
          },
          [](const std::string& source, const std::string& destination, MessageSink& messages) {
            return ExportR8Show(source, destination, messages);
          },
          [](const std::string& source, const std::string& destination, MessageSink& messages, ImportAccount& account) {
            return QuillImport(source, destination, messages, account);
          },
          [](const std::string& source, const std::string& destination, MessageSink& messages, ImportAccount& account) {
            return ImportR8Show(source, destination, messages, account);
          }};
}

Converters ShowConverters(FileSystem& files) {
  return {[&files](const std::string& source, const std::string& destination, MessageSink& messages,
                   ProgressSink& progress) { return ExportQuillShow(source, destination, messages, progress, files); },
          [&files](const std::string& source, const std::string& destination, MessageSink& messages) {
            return ExportR8Show(source, destination, messages, files);
          },
          [&files](const std::string& source, const std::string& destination, MessageSink& messages,
                   ImportAccount& account) { return QuillImport(source, destination, messages, account, files); },
          [&files](const std::string& source, const std::string& destination, MessageSink& messages,
                   ImportAccount& account) { return ImportR8Show(source, destination, messages, account, files); },
          &files};
}

}  // namespace ustconv

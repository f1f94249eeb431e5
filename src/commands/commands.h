// The four conversion commands: from a chosen source, through the conversion
// dialog and the progress window, to one converter and the completion message.
// Written against UserInterface so that any front end can carry them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/conversion.h"
#include "showtext/import_account.h"

namespace ustconv {
class FileSystem;
}

namespace ustconv {

enum class CommandId {
  kQuillToText = 1002,
  kR8ToText = 1003,
  kTextToQuill = 1004,
  kTextToR8 = 1005,
};

enum class CommandFlow { kExport, kImport };

struct CommandInfo {
  CommandId id;
  CommandFlow flow;
  std::string_view dialog_title;
  std::string_view source_filter;
  std::string_view destination_filter;
  std::string_view destination_pattern;
  std::string_view destination_extension;
  std::string_view show_letters;  // import flow: the names its proposal accepts
  bool reports_progress;
  std::string_view completion_format;  // two %s
};

const CommandInfo& CommandInfoFor(CommandId id);
inline constexpr CommandId kAllCommands[] = {CommandId::kQuillToText, CommandId::kR8ToText, CommandId::kTextToQuill,
                                             CommandId::kTextToR8};

// What the conversion dialog shows and edits during one command run.
struct ConversionDialog {
  std::string title;
  std::string destination_filter;
  std::string destination_pattern;
  std::string source_path;
  std::string destination_path;
};

// The user-interface operations the commands need.
class UserInterface : public MessageSink {
 public:
  // Full path of the chosen file, or nothing when cancelled.
  virtual std::optional<std::string> ChooseFileToOpen(std::string_view filter) = 0;
  // Full path, or nothing when cancelled; asks before returning an existing file.
  virtual std::optional<std::string> ChooseFileToSave(std::string_view filter, std::string_view default_extension,
                                                      std::string_view initial_name) = 0;
  // True on OK; the dialog's destination path then holds what the field shows.
  virtual bool RunConversionDialog(ConversionDialog& dialog) = 0;
  virtual ProgressSink& OpenProgressWindow() = 0;
  virtual void CloseProgressWindow() = 0;

 protected:
  ~UserInterface() = default;
};

// The converter entries the commands call.
struct Converters {
  std::function<ConversionStatus(const std::string&, const std::string&, MessageSink&, ProgressSink&)>
      export_quill_show;
  std::function<ConversionStatus(const std::string&, const std::string&, MessageSink&)> export_r8_show;
  // The imports leave what the text gave and what it left behind in the account.
  std::function<ConversionStatus(const std::string&, const std::string&, MessageSink&, ImportAccount&)> quill_import;
  std::function<ConversionStatus(const std::string&, const std::string&, MessageSink&, ImportAccount&)>
      import_r8_show;
  // The files they read and write through (on disk when none), and whether a
  // write-protected destination may be replaced (--force): RunConverter
  // refuses a run its file plan (file_plan.h) does not allow.
  FileSystem* files = nullptr;
  bool replace_read_only = false;
};

// ExportQuillShow, ExportR8Show, QuillImport and ImportR8Show, on disk.
Converters ShowConverters();
// The same, reading and writing through `files`, which must outlive them.
Converters ShowConverters(FileSystem& files);

// The destination a command proposes for a source path: the path without the
// extension of its file name, with the destination extension; for the import flow only
// when the file name is a show name of the command's family, else " ".
std::string ProposeDestination(const CommandInfo& command, std::string_view source_path);

// The completion message of a successful run.
std::string CompletionMessage(const CommandInfo& command, std::string_view source_path,
                              std::string_view destination_path);

// Button 1008 of the conversion dialog: the save chooser starts from the
// stored destination; a chosen name replaces it. False when cancelled.
bool ChooseConvertedFile(ConversionDialog& dialog, UserInterface& ui);

// Calls the command's converter, unless the command's file plan refuses the
// run (shown as an error); an import fills `account`.
ConversionStatus RunConverter(const CommandInfo& command, const Converters& converters, const std::string& source,
                              const std::string& destination, MessageSink& messages, ProgressSink& progress,
                              ImportAccount& account);

// Whether a run tells the user, after the completion message, what an
// import left behind.
enum class LeftBehindReport { kShow, kQuiet };

// One whole command run. Nothing when the user cancelled, else the status.
// After an import that left something of the text behind, the completion
// message is followed by a plain message that sums it up.
std::optional<ConversionStatus> RunCommand(CommandId id, UserInterface& ui, const Converters& converters,
                                           LeftBehindReport report = LeftBehindReport::kShow);

}  // namespace ustconv

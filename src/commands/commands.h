// The conversion commands, two a family: from a chosen source, through the conversion
// dialog and the progress window, to one converter and the completion message.
// Written against UserInterface so that any front end can carry them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <vector>

#include "core/conversion.h"
#include "showtext/import_account.h"

namespace ustconv {
class FileSystem;
class ShowFamily;
struct ConversionRun;
struct FamilyCommand;
}

namespace ustconv {

enum class CommandFlow { kExport, kImport };

// One of a family's two commands: its export (show file to text) or its
// import (text to show file), with what the user sees of it.
struct CommandInfo {
  const ShowFamily* family;
  CommandFlow flow;
  int id;  // the window's button "button<id>"
  std::string_view dialog_title;
  std::string_view source_filter;
  std::string_view destination_filter;
  std::string_view destination_pattern;
  std::string_view destination_extension;
  std::string_view show_letters;  // import flow: the names its proposal accepts
  bool reports_progress;
  std::string_view completion_format;  // two %s
  friend bool operator==(const CommandInfo&, const CommandInfo&) = default;
};

// The command of `family` for `flow`.
CommandInfo CommandOf(const ShowFamily& family, CommandFlow flow);
// Every family's export, then every family's import: the window's buttons
// and the subcommands in their order.
std::vector<CommandInfo> AllCommands();
// What the command line and the window show of a command.
const FamilyCommand& FamilyCommandOf(const CommandInfo& command);
// An export as it runs when it writes plain USITT ASCII for other consoles:
// its destination is proposed as cXXXY.asc.
CommandInfo PlainUsittCommandInfo(const CommandInfo& command);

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

// The exports and imports the commands call: every run goes through `run`,
// by default the family's own export or import (ShowConverters).
struct Converters {
  std::function<ConversionStatus(const ShowFamily&, CommandFlow, const ConversionRun&)> run;
  // The files they read and write through (on disk when none), and whether a
  // write-protected destination may be replaced (--force): RunConverter
  // refuses a run its file plan (file_plan.h) does not allow.
  FileSystem* files = nullptr;
  bool replace_read_only = false;

  ConversionStatus Export(const ShowFamily& family, const std::string& source, const std::string& destination,
                          MessageSink& messages, ProgressSink& progress) const;
  // The import leaves what the text gave and what it left behind in `account`.
  ConversionStatus Import(const ShowFamily& family, const std::string& source, const std::string& destination,
                          MessageSink& messages, ImportAccount& account) const;
};

// Every family's export and import, on disk.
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
std::optional<ConversionStatus> RunCommand(const CommandInfo& command, UserInterface& ui,
                                           const Converters& converters,
                                           LeftBehindReport report = LeftBehindReport::kShow);

}  // namespace ustconv

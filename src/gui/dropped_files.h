// Files handed to the main window from outside (dropped on it, or named on
// the command line) start the command that converts them.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/commands.h"

class QMimeData;

namespace ustconv {

// The one local file a drag carries, if that is all it carries.
std::optional<QString> SingleLocalFile(const QMimeData* data);

// The commands that can take the file as their source, the likeliest first:
// a family's show file (cXXXY.cue Quill, vXXXY.cue R8) the family's export,
// a show text (.ust, .asc, .txt) every family's import, first that of the
// family whose show name the text has. Nothing for other files.
std::vector<CommandInfo> CommandsForFile(std::string_view path);

// The user-interface operations of a run whose source is already known: the
// open chooser is skipped once, everything else goes to `inner`.
class KnownSourceInterface final : public UserInterface {
 public:
  KnownSourceInterface(UserInterface& inner, std::string source_path);

  std::optional<std::string> ChooseFileToOpen(std::string_view filter) override;
  std::optional<std::string> ChooseFileToSave(std::string_view filter, std::string_view default_extension,
                                              std::string_view initial_name) override;
  bool RunConversionDialog(ConversionDialog& dialog) override;
  ProgressSink& OpenProgressWindow() override;
  void CloseProgressWindow() override;
  void Show(MessageKind kind, std::string_view text) override;

 private:
  UserInterface& inner_;
  std::optional<std::string> source_path_;
};

}  // namespace ustconv

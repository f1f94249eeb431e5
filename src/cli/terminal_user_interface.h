// The command flow without dialogs: the source and destination come from the
// command line, errors and warnings go to stderr, the completion message only
// where the caller asks for it (quiet by default), and the progress bar is
// one line on stderr when it is a terminal.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "commands/commands.h"
#include "commands/progress.h"

namespace ustconv {

class TerminalProgress final : public ProgressSink {
 public:
  explicit TerminalProgress(std::FILE* out, bool visible) : out_(out), visible_(visible) {}
  void Step() override;
  void Finish();

 private:
  std::FILE* out_;
  bool visible_;
  bool drawn_ = false;
  ProgressPosition position_;
};

class TerminalUserInterface final : public UserInterface {
 public:
  // `information`: where the completion message goes; null drops it.
  TerminalUserInterface(std::string source, std::optional<std::string> destination, std::FILE* information,
                        std::FILE* err, bool show_progress);

  std::optional<std::string> ChooseFileToOpen(std::string_view filter) override;
  std::optional<std::string> ChooseFileToSave(std::string_view filter, std::string_view default_extension,
                                              std::string_view initial_name) override;
  bool RunConversionDialog(ConversionDialog& dialog) override;
  ProgressSink& OpenProgressWindow() override;
  void CloseProgressWindow() override;
  void Show(MessageKind kind, std::string_view text) override;

 private:
  std::string source_;
  std::optional<std::string> destination_;
  std::FILE* out_;
  std::FILE* err_;
  bool show_progress_;
  std::optional<TerminalProgress> progress_;
};

// The text of a message box as one terminal message: leading and trailing
// line breaks trimmed, inner ones kept.
std::string TrimLineBreaks(std::string_view text);

}  // namespace ustconv

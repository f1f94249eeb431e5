// The user-interface operations of the commands, realised with Qt's file
// choosers, the conversion dialog, the progress window and message boxes.
// Tests replace single operations by deriving from it.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "commands/commands.h"

namespace ustconv {

class ProgressWindow;

class QtUserInterface : public UserInterface {
 public:
  // `parent_window` owns the choosers, dialogs and boxes (they centre on it).
  explicit QtUserInterface(QWidget* parent_window = nullptr);
  QtUserInterface(const QtUserInterface&) = delete;
  QtUserInterface& operator=(const QtUserInterface&) = delete;
  virtual ~QtUserInterface();

  void SetParentWindow(QWidget* parent_window) { parent_window_ = parent_window; }

  std::optional<std::string> ChooseFileToOpen(std::string_view filter) override;
  std::optional<std::string> ChooseFileToSave(std::string_view filter, std::string_view default_extension,
                                              std::string_view initial_name) override;
  bool RunConversionDialog(ConversionDialog& dialog) override;
  ProgressSink& OpenProgressWindow() override;
  void CloseProgressWindow() override;
  void Show(MessageKind kind, std::string_view text) override;

  // Asks which of `choices` (the first is the default) should convert the
  // file at `path`; nothing when the user cancels.
  virtual std::optional<CommandInfo> ChooseCommandForFile(std::string_view path,
                                                          const std::vector<CommandInfo>& choices);

 private:
  QPointer<QWidget> parent_window_;
  // Where the choosers open: the folder of the last file chosen in this session.
  QString chooser_directory_;
  std::unique_ptr<ProgressWindow> progress_window_;
};

}  // namespace ustconv

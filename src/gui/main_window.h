// Dialog 102: the main window with the four conversion buttons, and the
// button that opens the show window.
#pragma once

#include <QDialog>
#include <memory>
#include <optional>
#include <string>

#include "commands/commands.h"
#include "gui/show_loading.h"

class QAction;
class QMimeData;
class QPushButton;

namespace ustconv {

class QtUserInterface;

class MainWindow final : public QDialog {
  Q_OBJECT

 public:
  // The commands run with `ui` when given (it must outlive the window), else
  // with the window's own choosers and dialogs. The show windows it opens
  // read with `loader`.
  explicit MainWindow(Converters converters, QtUserInterface* ui = nullptr, ShowLoader loader = DefaultShowLoader());
  ~MainWindow() override;

  // Starts the command that converts the file at `path`, asking first when
  // it could go either way; a file no command takes is reported.
  void OpenFile(const QString& path);

  // Opens a show window on the file at `path`, to look at it.
  void LookAt(const QString& path);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void RunCommandFor(const CommandInfo& command, std::optional<std::string> source_path = std::nullopt);
  void ShowAboutBox();
  void ChooseShowToLookAt();
  bool TakesDrop(const QMimeData* data, QPoint position) const;

  Converters converters_;
  ShowLoader loader_;
  std::unique_ptr<QtUserInterface> own_ui_;
  QtUserInterface* ui_;
  // The about item ("action16"): in the window's context menu, and on F1.
  QAction* about_action_;
  QPushButton* show_button_;
  bool command_running_ = false;
};

}  // namespace ustconv

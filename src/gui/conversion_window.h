// Dialog 129: the source and the destination of one command run, with the
// save chooser behind button 1008.
#pragma once

#include <QDialog>
#include <QPlainTextEdit>

#include "commands/commands.h"

namespace ustconv {

// A path in a one-line box with a horizontal scroll bar for long paths.
// Return goes to the dialog's default button, Tab to the next control.
class PathField final : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit PathField(QWidget* parent = nullptr);

  QString text() const { return toPlainText(); }
  void setText(const QString& text) { setPlainText(text); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class ConversionWindow final : public QDialog {
  Q_OBJECT

 public:
  // `dialog` is the run's state: the fields show it, OK stores the
  // destination field back into it. `ui` runs the save chooser of button 1008.
  ConversionWindow(ConversionDialog& dialog, UserInterface& ui, QWidget* parent = nullptr);

  void accept() override;

 private:
  void ChooseConvertedFileClicked();
  void RefreshFields();

  ConversionDialog& dialog_;
  UserInterface& ui_;
  PathField* source_field_;
  PathField* destination_field_;
};

}  // namespace ustconv

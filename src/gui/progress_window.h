// Dialog 133: the modeless "Executing" window shown while a converter runs.
#pragma once

#include <QDialog>

#include "core/conversion.h"
#include "commands/progress.h"

class QProgressBar;

namespace ustconv {

class ProgressWindow final : public QDialog, public ProgressSink {
  Q_OBJECT

 public:
  explicit ProgressWindow(QWidget* parent = nullptr);

  // Shows the window and lets it reach the screen: from here on the converter
  // holds the thread and no events are dispatched until it returns.
  void ShowAndPaint();

  // One step of the bar, painted at once since no event loop will do it.
  void Step() override;

 private:
  ProgressPosition position_;
  QProgressBar* bar_;
};

}  // namespace ustconv

#include "gui/progress_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QWindow>

#include "gui/dialog_units.h"

namespace ustconv {

namespace {

// Long enough for a window manager to map the window, short enough not to be noticed.
constexpr int kExposeWaitMilliseconds = 500;

}  // namespace

ProgressWindow::ProgressWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::CustomizeWindowHint),
      bar_(new QProgressBar(this)) {
  setObjectName(QStringLiteral("dialog133"));
  setFont(DialogFont());
  setWindowTitle(QStringLiteral("Executing"));
  const DialogUnits units(font());
  setFixedSize(units.ToPixels(186, 95));

  bar_->setObjectName(QStringLiteral("progress1020"));
  bar_->setAccessibleName(QStringLiteral("Progress1"));
  bar_->setRange(ProgressPosition::kMinimum, ProgressPosition::kMaximum);
  bar_->setValue(position_.value());
  bar_->setTextVisible(false);
  units.Place(*bar_, 18, 26, 149, 43);
}

void ProgressWindow::ShowAndPaint() {
  show();
  QElapsedTimer waited;
  waited.start();
  // Only the window system's own events: no click may start a second command.
  while (!(windowHandle() != nullptr && windowHandle()->isExposed()) && waited.elapsed() < kExposeWaitMilliseconds) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
  }
  repaint();
}

void ProgressWindow::Step() {
  position_.Step();
  bar_->setValue(position_.value());
  bar_->repaint();
}

}  // namespace ustconv

// ustconv-render: writes the artwork of the desktop window as PNG files.
//   --icons DIR        the application icon at every size, as DIR/NxN/apps/ustconv-gui.png
//   --screenshots DIR  the main window, the conversion dialog, the about box
//                      and the progress window, as DIR/main-window.png,
//                      DIR/conversion-dialog.png, DIR/about-box.png and
//                      DIR/progress-window.png
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <cstdio>

#include "commands/commands.h"
#include "gui/about_box.h"
#include "gui/artwork.h"
#include "gui/conversion_window.h"
#include "gui/main_window.h"
#include "gui/progress_window.h"
#include "gui/qt_user_interface.h"

namespace {

bool WriteImage(const QImage& image, const QString& path) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !image.save(path, "PNG")) {
    std::fprintf(stderr, "ustconv-render: cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

bool WriteIcons(const QString& directory) {
  for (int size : ustconv::kIconSizes) {
    const QString path = QStringLiteral("%1/%2x%2/apps/ustconv-gui.png").arg(directory).arg(size);
    if (!WriteImage(ustconv::IconImage(size), path)) return false;
  }
  return true;
}

// What the X server shows of the window once it is mapped and painted; the
// window's own rendering where there is no real screen.
QImage Capture(QWidget& window) {
  window.show();
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 1500) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (waited.elapsed() > 300 && window.windowHandle() != nullptr && window.windowHandle()->isExposed()) break;
  }
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    return window.screen()->grabWindow(window.winId()).toImage();
  }
  return window.grab().toImage();
}

bool WriteScreenshots(const QString& directory) {
  ustconv::QtUserInterface ui;
  ustconv::MainWindow main_window(ustconv::ShowConverters(), &ui);
  if (!WriteImage(Capture(main_window), directory + QStringLiteral("/main-window.png"))) return false;
  main_window.hide();

  const ustconv::CommandInfo& command = ustconv::CommandInfoFor(ustconv::CommandId::kTextToQuill);
  ustconv::ConversionDialog dialog{std::string(command.dialog_title), std::string(command.destination_filter),
                                   std::string(command.destination_pattern), "/home/stage/shows/c0011.ust",
                                   "/home/stage/shows/c0011.cue"};
  ustconv::ConversionWindow conversion_window(dialog, ui);
  if (!WriteImage(Capture(conversion_window), directory + QStringLiteral("/conversion-dialog.png"))) return false;
  conversion_window.hide();

  ustconv::AboutBox about;
  if (!WriteImage(Capture(about), directory + QStringLiteral("/about-box.png"))) return false;
  about.hide();

  ustconv::ProgressWindow progress;
  for (int step = 0; step < 4; ++step) progress.Step();
  return WriteImage(Capture(progress), directory + QStringLiteral("/progress-window.png"));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() == 3 && arguments[1] == QLatin1String("--icons")) return WriteIcons(arguments[2]) ? 0 : 1;
  if (arguments.size() == 3 && arguments[1] == QLatin1String("--screenshots")) {
    return WriteScreenshots(arguments[2]) ? 0 : 1;
  }
  std::fprintf(stderr, "usage: ustconv-render --icons DIR | --screenshots DIR\n");
  return 2;
}

// ustconv-render: writes the artwork of the desktop window as PNG files.
//   --icons DIR        the application icon at every size, as DIR/NxN/apps/ustconv-gui.png
//   --screenshots DIR  the main window, the conversion dialog, the about box,
//                      the progress window and the show window, as
//                      DIR/main-window.png, DIR/conversion-dialog.png,
//                      DIR/about-box.png, DIR/progress-window.png,
//                      DIR/show-window.png (examples/c0021.cue) and
//                      DIR/show-compare.png (the same show against its text
//                      with one level changed); run from the project's folder
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QFile>
#include <QScreen>
#include <QEventLoop>
#include <QTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <QWindow>
#include <cstdio>

#include "commands/batch.h"
#include "commands/commands.h"
#include "commands/environment.h"
#include "gui/about_box.h"
#include "gui/artwork.h"
#include "gui/conversion_window.h"
#include "gui/main_window.h"
#include "gui/show_model.h"
#include "gui/progress_window.h"
#include "gui/qt_user_interface.h"
#include "gui/show_window.h"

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

// Opens the files in the window and selects the cue in row `row`.
bool ShowInWindow(ustconv::ShowWindow& window, const QString& path, const QString& compare_path, int row) {
  window.resize(1180, 700);
  window.show();
  QEventLoop loop;
  QObject::connect(&window, &ustconv::ShowWindow::ReadingEnded, &loop, &QEventLoop::quit);
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  window.Open(path, compare_path);
  loop.exec();
  if (window.reading() || window.shown_a() == nullptr || !window.shown_a()->show) {
    std::fprintf(stderr, "ustconv-render: cannot read %s\n", qPrintable(path));
    return false;
  }
  auto* cues = window.findChild<QTableView*>(QStringLiteral("cueTable"));
  cues->setCurrentIndex(cues->model()->index(row, 1));
  cues->setFocus();
  return true;
}

bool WriteShowScreenshots(const QString& directory) {
  const QString show = QStringLiteral("examples/c0021.cue");
  ustconv::QtUserInterface ui;
  {
    ustconv::ShowWindow window(ustconv::DefaultShowLoader(), ustconv::ShowConverters(), &ui);
    if (!ShowInWindow(window, show, QString(), 1)) return false;
    if (!WriteImage(Capture(window), directory + QStringLiteral("/show-window.png"))) return false;
  }
  // The show against its own text with one level of cue 2.0 changed.
  QTemporaryDir work;
  const QString text = work.filePath(QStringLiteral("c0021.ust"));
  ustconv::NoProgress no_progress;
  ustconv::MessageRecorder no_messages;
  if (!work.isValid() ||
      ustconv::ShowConverters().Export(*ustconv::FamilyOfShowName(show.toStdString()), show.toStdString(),
                                       text.toStdString(), no_messages, no_progress) != ustconv::kStatusSuccess) {
    std::fprintf(stderr, "ustconv-render: cannot export %s\n", qPrintable(show));
    return false;
  }
  QFile file(text);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QByteArray bytes = file.readAll();
  file.close();
  bytes.replace("CHAN     03@50", "CHAN     03@70");
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) return false;
  file.close();
  ustconv::ShowWindow window(ustconv::DefaultShowLoader(), ustconv::ShowConverters(), &ui);
  if (!ShowInWindow(window, show, text, 1)) return false;
  return WriteImage(Capture(window), directory + QStringLiteral("/show-compare.png"));
}

bool WriteScreenshots(const QString& directory) {
  ustconv::QtUserInterface ui;
  ustconv::MainWindow main_window(ustconv::ShowConverters(), &ui);
  if (!WriteImage(Capture(main_window), directory + QStringLiteral("/main-window.png"))) return false;
  main_window.hide();

  const ustconv::ShowFamily& family = *ustconv::Families().front();
  const ustconv::CommandInfo command = ustconv::CommandOf(family, ustconv::CommandFlow::kImport);
  const std::string show = "/home/stage/shows/" + std::string(family.ShowLetters().substr(0, 1)) + "0011";
  ustconv::ConversionDialog dialog{std::string(command.dialog_title), std::string(command.destination_filter),
                                   std::string(command.destination_pattern), show + ".ust", show + ".cue"};
  ustconv::ConversionWindow conversion_window(dialog, ui);
  if (!WriteImage(Capture(conversion_window), directory + QStringLiteral("/conversion-dialog.png"))) return false;
  conversion_window.hide();

  ustconv::AboutBox about;
  if (!WriteImage(Capture(about), directory + QStringLiteral("/about-box.png"))) return false;
  about.hide();

  ustconv::ProgressWindow progress;
  for (int step = 0; step < 4; ++step) progress.Step();
  if (!WriteImage(Capture(progress), directory + QStringLiteral("/progress-window.png"))) return false;
  progress.hide();
  return WriteShowScreenshots(directory);
}

}  // namespace

int main(int argc, char** argv) {
  // Before Qt starts: the show window's import accounts run imports in TEMP.
  ustconv::EnsureTempDirectory();
  QApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() == 3 && arguments[1] == QLatin1String("--icons")) return WriteIcons(arguments[2]) ? 0 : 1;
  if (arguments.size() == 3 && arguments[1] == QLatin1String("--screenshots")) {
    return WriteScreenshots(arguments[2]) ? 0 : 1;
  }
  std::fprintf(stderr, "usage: ustconv-render --icons DIR | --screenshots DIR\n");
  return 2;
}

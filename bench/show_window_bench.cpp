// How long the show window takes to show a big show once it has been read:
//   show_window_bench SHOW [ROUNDS]
// reads SHOW (any form) once with the program's loader, then opens it in a
// window ROUNDS times (default 7) from the model already read, and prints
// the best times: the reading, and the window from Open until the cue table
// is filled and the first cue shown. Run it offscreen (QT_QPA_PLATFORM).
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "commands/environment.h"
#include "gui/show_window.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: show_window_bench SHOW [ROUNDS]\n");
    return 2;
  }
  ustconv::EnsureTempDirectory();
  QApplication application(argc, argv);
  const std::string path = argv[1];
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;

  // The reading, as the window's thread does it: the model, and for a text
  // the import accounts of both families.
  const ustconv::ShowLoader loader = ustconv::DefaultShowLoader();
  QElapsedTimer clock;
  clock.start();
  const ustconv::LoadedShow read = loader(path);
  const double reading_ms = clock.nsecsElapsed() / 1e6;
  if (!read.show) {
    std::fprintf(stderr, "show_window_bench: %s\n", read.error.c_str());
    return 1;
  }

  double best_ms = 1e300;
  int rows = 0;
  for (int round = 0; round < rounds; ++round) {
    // The loader hands out the model already read: what is timed is the window.
    ustconv::ShowWindow window([&read](const std::string&) { return read; }, ustconv::ShowConverters());
    window.resize(1180, 700);
    window.show();
    QCoreApplication::processEvents();
    QEventLoop loop;
    QObject::connect(&window, &ustconv::ShowWindow::ReadingEnded, &loop, &QEventLoop::quit);
    clock.restart();
    window.Open(QString::fromStdString(path));
    loop.exec();
    QCoreApplication::processEvents();  // the table painted once
    best_ms = std::min(best_ms, clock.nsecsElapsed() / 1e6);
    rows = window.findChild<QTableView*>(QStringLiteral("cueTable"))->model()->rowCount();
  }
  std::printf("%s: %zu cues read in %.1f ms; the window filled with %d rows in %.1f ms (best of %d)\n",
              path.c_str(), read.show->cue_count(), reading_ms, rows, best_ms, rounds);
  return 0;
}

// ustconv-gui: the desktop window of ustconv.
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include "frontend/commands.h"
#include "frontend/dialogs/artwork.h"
#include "frontend/dialogs/main_window.h"
#include "frontend/environment.h"

int main(int argc, char** argv) {
  // Before Qt starts: the importers read TEMP for their work files.
  ustconv::EnsureTempDirectory();

  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ustconv-gui"));
  QApplication::setApplicationVersion(QStringLiteral(USTCONV_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("ustconv-gui"));
  // Icons made of pixmaps need a running QApplication, so this cannot move above its construction.
  QApplication::setWindowIcon(ustconv::ApplicationIcon());

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Converts theatre lighting shows between Quill or R8 show files and USITT ASCII show text."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("file"),
                               QStringLiteral("A show file (cXXXY.cue, vXXXY.cue) or show text (.ust) to convert."),
                               QStringLiteral("[file]"));
  // Help, version and unknown options end the program here, before a window is built.
  parser.process(application);

  ustconv::MainWindow window(ustconv::ShowConverters());
  const QStringList files = parser.positionalArguments();
  if (!files.isEmpty()) {
    // The zero timer holds the file back until the event loop inside exec() runs. The window is
    // the timer's context, so the call is dropped if the window goes first, and the name is
    // captured by value. Further file arguments are ignored.
    QTimer::singleShot(0, &window, [&window, file = files.first()] { window.OpenFile(file); });
  }
  // The application lives as long as its main window.
  window.exec();
  return 0;
}

// ustconv-gui: the desktop window of ustconv.
#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTimer>
#include <cstring>

#include "binary/interruption.h"
#include "commands/commands.h"
#include "gui/artwork.h"
#include "gui/main_window.h"
#include "gui/show_model.h"
#include "gui/show_window.h"
#include "commands/environment.h"

namespace {

const QCommandLineOption kViewOption(QStringLiteral("view"),
                                     QStringLiteral("Opens the show window on a show file or show text, to look at it."),
                                     QStringLiteral("FILE"));
const QCommandLineOption kCompareOption(QStringLiteral("compare"),
                                        QStringLiteral("With --view: compares the show with the one in FILE."),
                                        QStringLiteral("FILE"));

void DescribeCommandLine(QCommandLineParser& parser) {
  parser.setApplicationDescription(QString::fromStdString("Converts theatre lighting shows between " +
                                                          ustconv::FamilyNames(" or ") +
                                                          " show files and USITT ASCII show text."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("file"),
                               QString::fromStdString("A show file (" + ustconv::ShowNamePatterns(".cue") +
                                                      ") or show text (.ust) to convert."),
                               QStringLiteral("[file]"));
  parser.addOption(kViewOption);
  parser.addOption(kCompareOption);
}

// --help and --version answer on the terminal, and must do so where there is
// no display to open a window on.
bool AsksOnlyForInformation(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    for (const char* option : {"-h", "--help", "--help-all", "-v", "--version"}) {
      if (std::strcmp(argv[i], option) == 0) return true;
    }
  }
  return false;
}

void SetApplicationNames() {
  QCoreApplication::setApplicationName(QStringLiteral("ustconv-gui"));
  QCoreApplication::setApplicationVersion(QStringLiteral(USTCONV_VERSION));
}

}  // namespace

int main(int argc, char** argv) {
  // Before Qt starts its threads: they inherit what this sets up.
  ustconv::HandleInterruptions();
  if (AsksOnlyForInformation(argc, argv)) {
    QCoreApplication terminal(argc, argv);
    SetApplicationNames();
    QCommandLineParser parser;
    DescribeCommandLine(parser);
    parser.process(terminal);  // prints and exits
    return 0;
  }

  // Before Qt starts: the importers read TEMP for their work files.
  ustconv::EnsureTempDirectory();

  QApplication application(argc, argv);
  SetApplicationNames();
  QApplication::setDesktopFileName(QStringLiteral("ustconv-gui"));
  QApplication::setWindowIcon(ustconv::ApplicationIcon());
  QCommandLineParser parser;
  DescribeCommandLine(parser);
  parser.process(application);

  if (parser.isSet(kViewOption)) {
    // The show window alone: the application lives as long as it does.
    ustconv::ShowWindow window(ustconv::DefaultShowLoader(), ustconv::ShowConverters());
    window.show();
    window.Open(parser.value(kViewOption), parser.value(kCompareOption));
    return application.exec();
  }
  if (parser.isSet(kCompareOption)) parser.showHelp(2);  // --compare needs --view

  ustconv::MainWindow window(ustconv::ShowConverters());
  const QStringList files = parser.positionalArguments();
  if (!files.isEmpty()) {
    // A full path, as the choosers give it.
    const QString file = QFileInfo(files.first()).absoluteFilePath();
    QTimer::singleShot(0, &window, [&window, file] { window.OpenFile(file); });
  }
  // The application lives as long as its main window.
  window.exec();
  return 0;
}

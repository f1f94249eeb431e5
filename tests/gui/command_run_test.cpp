// Whole command runs from the main window: the buttons, the files dropped
// on it and one real conversion from button to completion message.
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "dialog_test_support.h"
#include "gui/dropped_files.h"
#include "gui/main_window.h"
#include "gui/show_model.h"
#include "commands/command_named.h"

using namespace ustconv;
using ustconv::testing::ModalAnswer;
using ustconv::testing::ScriptedUserInterface;

namespace {

// What the conversion dialog showed before the test closed it.
struct ShownDialog {
  // All three strings stay empty when no dialog opens, which the cancelled row of
  // droppedShowTextAsks relies on.
  QString caption;
  QString source;
  QString destination;
};

// Records the conversion dialog and presses one of its buttons.
std::unique_ptr<ModalAnswer> AnswerConversionDialog(ShownDialog& shown, const char* button) {
  // Has to be created before the click that opens the dialog, because that click blocks until the
  // dialog closes. The action keeps a reference to shown, so shown must outlive the returned
  // object.
  return std::make_unique<ModalAnswer>([&shown, button](QWidget& modal) {
    shown.caption = modal.windowTitle();
    if (auto* source = modal.findChild<QPlainTextEdit*>(QStringLiteral("edit1009")))
      shown.source = source->toPlainText();
    if (auto* destination = modal.findChild<QPlainTextEdit*>(QStringLiteral("edit1010"))) {
      shown.destination = destination->toPlainText();
    }
    // Closes a window that lacks the button, since one left open would block the test in its event
    // loop.
    if (auto* pressed = modal.findChild<QPushButton*>(QString::fromLatin1(button))) {
      pressed->click();
    } else {
      modal.close();
    }
  });
}

void WriteText(const QString& path, const QByteArray& text) {
  QFile file(path);
  // QVERIFY returns from this helper alone, so the calling test runs on after a failure here.
  // Opening without the Text flag keeps each CR LF as written.
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(text);
}

// Drags a file onto the window and drops it; true when the window took it.
bool DropFile(MainWindow& window, const QString& path) {
  // Can live on the stack because sendEvent delivers both events before it returns.
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  const QPointF inside(window.width() / 2.0, window.height() / 2.0);
  QDragEnterEvent enter(inside.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &enter);
  // Stops here as a real drag would: a window that turns down the enter event gets no drop.
  if (!enter.isAccepted()) return false;
  QDropEvent drop(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &drop);
  return drop.isAccepted();
}

// A small show in the Quill dialect with `cues` cues.
QByteArray QuillShowText(int cues) {
  // The header patches dimmers 1 and 2 to channels 1 and 2, the two channels that each cue sets.
  QByteArray text =
      "MANUFACTURER\t KARDENTIS\r\nCONSOLE\t QUILL\r\n$DISKVER\t 51\r\nSET CHANNELS   12\r\n"
      "SET DIMMERS    12\r\nSET $SPOTS     0\r\nSET $SCROLLERS 0\r\nSET $INPUT     0\r\n\r\n"
      "PATCH          1  1<1@100 2<2@100 \r\n";
  // Each cue repeats the $QLIST 01 line and differs in its number alone: two cues give CUE 1.0 and
  // CUE 2.0. With 0 the text is the header and ENDDATA.
  for (int cue = 1; cue <= cues; ++cue) {
    text += "\r\n$QLIST\t01\r\nCUE   \t" + QByteArray::number(cue) +
            ".0\r\nCHAN     01@100 02@50 \r\nUP      4.0 , 0.0\r\nDOWN    6.0 , 0.0\r\n";
  }
  return text + "\r\nENDDATA\r\n";
}

void ClickCommand(MainWindow& window, int command) {
  // Buttons are named after their command, such as button1004. click() runs the handler before it
  // returns, so a command's results can be checked right after this call.
  window.findChild<QPushButton*>(QStringLiteral("button%1").arg(command))->click();
}

}  // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. init runs before every row, so rows share no files.
class CommandRunTest : public QObject {
  Q_OBJECT

 private slots:
  // A fresh folder for the shows and the importers' work files of each test.
  void init() {
    // Replacing the pointer destroys the previous folder object, which removes that folder with
    // its files.
    temp_directory_ = std::make_unique<QTemporaryDir>();
    QVERIFY(temp_directory_->isValid());
    // Set for the whole process, so it has to be renewed with each folder or it would name a
    // removed one.
    qputenv("TEMP", QFile::encodeName(temp_directory_->path()));
  }

  // Each button opens the chooser with its command's filter and the dialog
  // captioned with its command's title, showing the proposed destination.
  void buttonsOpenTheirDialog_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("source_name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("destination_name");
    QTest::newRow("1002") << 1002 << "c0011.cue"
                          << "Quill to USITT"
                          << "c0011.ust";
    QTest::newRow("1003") << 1003 << "v0011.cue"
                          << "R8 to USITT"
                          << "v0011.ust";
    QTest::newRow("1004") << 1004 << "c0011.ust"
                          << "USITT to Quill"
                          << "c0011.cue";
    QTest::newRow("1005") << 1005 << "v0011.ust"
                          << "USITT to R8"
                          << "v0011.cue";
  }
  void buttonsOpenTheirDialog() {
    QFETCH(int, command);
    QFETCH(QString, source_name);
    QFETCH(QString, caption);
    QFETCH(QString, destination_name);
    const QString source = File(source_name);
    ScriptedUserInterface ui;
    ui.open_answers.push_back(source.toStdString());
    // The empty converters are enough, because button2 ends the command before a conversion
    // starts.
    MainWindow window({}, &ui);
    window.show();

    ShownDialog shown;
    const auto answer = AnswerConversionDialog(shown, "button2");
    ClickCommand(window, command);

    // Comparing the whole vector proves that the chooser opened once, with this command's filter.
    QCOMPARE(ui.open_filters,
             std::vector<std::string>{std::string(testing::CommandWithId(command).source_filter)});
    QCOMPARE(shown.caption, caption);
    QCOMPARE(shown.source, source);
    // The proposal stays in the source's folder and swaps the extension: c0011.cue gives
    // c0011.ust.
    QCOMPARE(shown.destination, File(destination_name));
    QVERIFY(ui.messages.empty());  // Annuler ends the command silently
  }

  void cancelledChooserEndsTheCommand() {
    ScriptedUserInterface ui;
    // An empty answer stands for a cancelled chooser.
    ui.open_answers.push_back(std::nullopt);
    MainWindow window({}, &ui);
    ShownDialog shown;
    const auto answer = AnswerConversionDialog(shown, "button2");
    ClickCommand(window, 1004);
    QCOMPARE(ui.open_filters.size(), std::size_t{1});
    // A dialog would have run its own event loop inside the click and let the timer find it, so an
    // unanswered object shows that none opened.
    QVERIFY(!answer->answered());
    QVERIFY(ui.messages.empty());
  }

  // From the button to the completion message, with the real importers.
  void fullRunOfAnImport_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text");
    // Holds %1 where the source path belongs; the path is known once init has made the folder, so
    // the test fills it in.
    QTest::addColumn<QString>("completion");
    QTest::addColumn<QString>("left_behind");  // the warning after the completion message, if any
    // The digits of the name give the show number: c0011 is show 001.1, the last digit standing
    // after the point.
    QTest::newRow("1004") << 1004 << "c0011" << QuillShowText(1) << "Convert Done.\n (%1 to Quill show 001.1)"
                          << QString();
    QTest::newRow("1005") << 1005 << "v0011" << QByteArray("MANUFACTURER\tKARDENTIS\r\nCONSOLE\tR8\r\nENDDATA\r\n")
                          << "Convert Done. \n(%1 to R8 show 001.1)" << QString();
    // The GROUP in this text is what the expected warning counts as one skipped block. The import
    // still completes, so the warning comes second, after the completion message.
    QTest::newRow("1005 another desk's text")
        << 1005 << "v0012" << QByteArray("CUE 1\r\nCHAN 1 50\r\nGROUP 1\r\nCHAN 1 100\r\nENDDATA\r\n")
        << "Convert Done. \n(%1 to R8 show 001.2)"
        << "\nWarning - not imported from the show text: lines skipped: CHAN 1; 1 block skipped (GROUP) !!!\n";
  }
  void fullRunOfAnImport() {
    QFETCH(int, command);
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    QFETCH(QString, completion);
    QFETCH(QString, left_behind);
    const QString source = File(name + QStringLiteral(".ust"));
    WriteText(source, text);

    ScriptedUserInterface ui;
    // The one scripted answer is the source; the destination is the name that the dialog proposes.
    ui.open_answers.push_back(source.toStdString());
    MainWindow window(ShowConverters(), &ui);
    window.show();
    ShownDialog shown;
    const auto answer = AnswerConversionDialog(shown, "button1");
    ClickCommand(window, command);

    QCOMPARE(shown.destination, File(name + QStringLiteral(".cue")));
    // The exact count comes before the indexing below, which would otherwise read past the end
    // when a message is missing.
    QCOMPARE(ui.messages.size(), std::size_t{left_behind.isEmpty() ? 1u : 2u});
    QCOMPARE(int(ui.messages[0].kind), int(MessageKind::kInformation));
    QCOMPARE(QString::fromStdString(ui.messages[0].text), completion.arg(source));
    if (!left_behind.isEmpty()) {
      QCOMPARE(int(ui.messages[1].kind), int(MessageKind::kPlain));
      QCOMPARE(QString::fromStdString(ui.messages[1].text), left_behind);
    }
    // One import writes four files with the same base name. The .txt among them is why a source of
    // that name has to be refused, as importOntoItsOwnSourceIsRefused checks.
    for (const char* extension : {".cue", ".lib", ".pat", ".txt"}) {
      QVERIFY2(QFile::exists(File(name + QLatin1String(extension))), extension);
    }
    QCOMPARE(ui.progress_windows_opened, 1);
    QVERIFY(ui.progress_values.empty());                                          // the bar stays at its start
    QVERIFY(window.findChild<QDialog*>(QStringLiteral("dialog133")) == nullptr);  // and its window is gone
  }

  // The Quill export steps the bar once per record of the cue file: a show
  // of a dozen cues fills it and starts it again.
  void quillExportStepsTheBar() {
    // The show to export is made by a real import first, so this test also depends on the import
    // working.
    const QString text_path = File(QStringLiteral("c0011.ust"));
    WriteText(text_path, QuillShowText(12));
    ScriptedUserInterface ui;
    // The answers are taken from the front: the import's chooser gets the text, then the export's
    // chooser gets the cue file that the import made.
    ui.open_answers = {text_path.toStdString(), File(QStringLiteral("c0011.cue")).toStdString()};
    MainWindow window(ShowConverters(), &ui);
    window.show();
    ShownDialog import_dialog;
    // Each ModalAnswer acts on a single window and then stops its timer, so this one cannot
    // interfere with the export dialog further down.
    const auto import_answer = AnswerConversionDialog(import_dialog, "button1");
    ClickCommand(window, 1004);
    QCOMPARE(ui.messages.size(), std::size_t{1});

    // Exported next to a copy of the text, under a name of its own.
    ShownDialog export_dialog;
    const QString exported = File(QStringLiteral("c0011-again.ust"));
    // Unlike AnswerConversionDialog, this action changes the destination. It has to do so before
    // pressing button1, which stores what the field shows at that moment.
    const auto export_answer = std::make_unique<ModalAnswer>([&](QWidget& modal) {
      auto* destination = modal.findChild<QPlainTextEdit*>(QStringLiteral("edit1010"));
      export_dialog.destination = destination->toPlainText();
      destination->setPlainText(exported);
      modal.findChild<QPushButton*>(QStringLiteral("button1"))->click();
    });
    ClickCommand(window, 1002);
    // The proposal is the text imported above, which is why the action replaces it.
    QCOMPARE(export_dialog.destination, File(QStringLiteral("c0011.ust")));
    QVERIFY(QFile::exists(exported));
    // Uses back() because the import's completion message is still first in the list.
    QCOMPARE(int(ui.messages.back().kind), int(MessageKind::kInformation));
    QCOMPARE(QString::fromStdString(ui.messages.back().text),
             QStringLiteral("Convert Done. \n(Quill show 001.1 to %1)").arg(exported));

    // At least twelve steps, one per cue, so the loop below is sure to pass the point where the
    // bar starts again.
    QVERIFY2(ui.progress_values.size() >= 12, qPrintable(QString::number(ui.progress_values.size())));
    for (std::size_t step = 0; step < ui.progress_values.size(); ++step) {
      // The bar moves by 10 and wraps after ten steps: step 9 gives 100, step 10 gives 10 and step
      // 11 gives 20.
      QCOMPARE(ui.progress_values[step], int(step % 10 + 1) * 10);
    }
  }

  // The window refuses a destination over the source as the command line
  // does: c0061.txt proposes c0061.cue, whose play-text file is the source.
  void importOntoItsOwnSourceIsRefused() {
    const QString source = File(QStringLiteral("c0061.txt"));
    // A valid show text, so the refusal cannot come from its content.
    WriteText(source, QuillShowText(1));
    ScriptedUserInterface ui;
    ui.open_answers.push_back(source.toStdString());
    MainWindow window(ShowConverters(), &ui);
    ShownDialog shown;
    const auto answer = AnswerConversionDialog(shown, "button1");
    ClickCommand(window, 1004);
    QCOMPARE(shown.destination, File(QStringLiteral("c0061.cue")));
    // The error is the one message, so no completion message followed it.
    QCOMPARE(ui.messages.size(), std::size_t{1});
    QCOMPARE(int(ui.messages[0].kind), int(MessageKind::kError));
    QCOMPARE(QString::fromStdString(ui.messages[0].text),
             QStringLiteral("\nERROR - destination is a file this conversion reads !!!\n%1\n").arg(source));
    QFile text(source);
    QVERIFY(text.open(QIODevice::ReadOnly));
    // Compares the bytes, since a refusal that came after the file was opened for writing would
    // leave it changed.
    QCOMPARE(text.readAll(), QuillShowText(1));
    QVERIFY(!QFile::exists(File(QStringLiteral("c0061.cue"))));
  }

  // A failing converter reports itself; no completion message follows.
  void blankDestinationIsReportedByTheConverter() {
    // This name has no family letter and digits, so no show name can be derived from it.
    const QString source = File(QStringLiteral("show.ust"));
    WriteText(source, "ENDDATA\r\n");
    ScriptedUserInterface ui;
    ui.open_answers.push_back(source.toStdString());
    MainWindow window(ShowConverters(), &ui);
    ShownDialog shown;
    const auto answer = AnswerConversionDialog(shown, "button1");
    ClickCommand(window, 1004);
    // The proposal is a single blank, not an empty string. OK passes it on unchanged, and the
    // converter is what rejects it.
    QCOMPARE(shown.destination, QStringLiteral(" "));
    QCOMPARE(ui.messages.size(), std::size_t{1});
    QCOMPARE(int(ui.messages[0].kind), int(MessageKind::kError));
    QCOMPARE(ui.messages[0].text, std::string("\nERROR - Bad destination name !!!\n"));
  }

  void commandsForFile_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QList<int>>("commands");
    // The order within a list counts: the first command is the one that suits the name best, and a
    // question to the user offers them in this order.
    QTest::newRow("Quill show") << "/shows/c0011.cue" << QList<int>{1002};
    QTest::newRow("Quill show, upper case") << "/shows/C0011.CUE" << QList<int>{1002};
    QTest::newRow("R8 show") << "/shows/v0011.cue" << QList<int>{1003};
    // A backslash separates folders too, so the name examined here is V1234.cue.
    QTest::newRow("backslashes") << "C:\\SHOWS\\V1234.cue" << QList<int>{1003};
    QTest::newRow("Quill text") << "/shows/c0011.ust" << QList<int>{1004, 1005};
    QTest::newRow("R8 text") << "/shows/v0011.UST" << QList<int>{1005, 1004};
    QTest::newRow("any text") << "/shows/opening night.ust" << QList<int>{1004, 1005};
    QTest::newRow("another desk's text") << "/shows/desk.ASC" << QList<int>{1004, 1005};
    QTest::newRow("R8 text as .asc") << "/shows/v0011.asc" << QList<int>{1005, 1004};
    QTest::newRow("text as .txt") << "/shows/night.txt" << QList<int>{1004, 1005};
    // A .txt with a show name belongs to a show and offers nothing, while night.txt above is taken
    // as a text to import.
    QTest::newRow("play-text file") << "/shows/c0011.txt" << QList<int>{};
    QTest::newRow("cue file without show name") << "/shows/show.cue" << QList<int>{};
    QTest::newRow("companion file") << "/shows/c0011.lib" << QList<int>{};
    // The point belongs to the folder, so the file itself has no extension.
    QTest::newRow("point in a folder") << "/shows.ust/c0011" << QList<int>{};
  }
  void commandsForFile() {
    QFETCH(QString, path);
    QFETCH(QList<int>, commands);
    QList<int> found;
    // Reduces each command to its id, which keeps the expected lists in the rows short.
    for (CommandInfo id : CommandsForFile(path.toStdString())) found.append(id.id);
    QCOMPARE(found, commands);
  }

  // A dropped show file starts its export with that file as the source.
  void droppedShowFileStartsItsExport_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Quill") << "c0011.cue"
                           << "Quill to USITT";
    QTest::newRow("R8") << "v0011.cue"
                        << "R8 to USITT";
  }
  void droppedShowFileStartsItsExport() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    const QString path = File(name);
    // An empty file will do, because the dialog is cancelled before its content matters.
    WriteText(path, "");
    ScriptedUserInterface ui;
    MainWindow window({}, &ui);
    window.show();
    ShownDialog shown;
    const auto answer = AnswerConversionDialog(shown, "button2");
    QVERIFY(DropFile(window, path));
    // The command need not have run when the drop returns, so this keeps the event loop going
    // until the dialog has been answered.
    QTRY_VERIFY(answer->answered());
    QCOMPARE(shown.caption, caption);
    QCOMPARE(shown.source, path);
    QVERIFY(ui.open_filters.empty());  // the chooser was skipped
  }

  // A dropped show text asks which import, the family of its name first.
  void droppedShowTextAsks_data() {
    // Holds the command id that the user picks; 0 stands for a cancelled question.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("caption");
    QTest::newRow("R8") << 1005 << "USITT to R8";
    QTest::newRow("Quill") << 1004 << "USITT to Quill";
    QTest::newRow("cancelled") << 0 << "";
  }
  void droppedShowTextAsks() {
    QFETCH(int, answer);
    QFETCH(QString, caption);
    const QString path = File(QStringLiteral("v0011.ust"));
    WriteText(path, "ENDDATA\r\n");
    ScriptedUserInterface ui;
    // Without this the scripted answer stays empty, which is how the interface reports a cancel.
    if (answer != 0) ui.command_answer = testing::CommandWithId(answer);
    MainWindow window({}, &ui);
    ShownDialog shown;
    const auto dialog_answer = AnswerConversionDialog(shown, "button2");
    QVERIFY(DropFile(window, path));
    QTRY_COMPARE(ui.command_questions.size(), std::size_t{1});
    QCOMPARE(ui.command_questions[0].first, path.toStdString());
    // The name starts with v, so the R8 import is offered first.
    QCOMPARE(ui.command_questions[0].second, (std::vector<CommandInfo>{CommandNamed("text-to-r8"), CommandNamed("text-to-quill")}));
    if (answer != 0) {
      QTRY_VERIFY(dialog_answer->answered());
    } else {
      // There is no event to wait for when nothing should open. 50 ms gives the 10 ms timer
      // several chances to find a dialog that opened by mistake.
      QTest::qWait(50);
      QVERIFY(!dialog_answer->answered());
    }
    // For the cancelled row both captions are empty, as no dialog filled in shown.
    QCOMPARE(shown.caption, caption);
  }

  void otherFilesAreRefused() {
    const QString path = File(QStringLiteral("notes.doc"));
    WriteText(path, "");
    ScriptedUserInterface ui;
    MainWindow window({}, &ui);
    // The enter event is already turned down, so DropFile sends no drop.
    QVERIFY(!DropFile(window, path));

    // Named on the command line instead, it is reported.
    window.OpenFile(path);
    QCOMPARE(ui.messages.size(), std::size_t{1});
    QCOMPARE(int(ui.messages[0].kind), int(MessageKind::kError));
    // Checks for the path alone, which leaves the wording of the message free.
    QVERIFY(QString::fromStdString(ui.messages[0].text).contains(path));
    QVERIFY(ui.open_filters.empty());
  }

 private:
  QString File(const QString& name) const { return QDir(temp_directory_->path()).filePath(name); }

  // Held by pointer so that init can replace it for each row.
  std::unique_ptr<QTemporaryDir> temp_directory_;
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(CommandRunTest)
#include "command_run_test.moc"

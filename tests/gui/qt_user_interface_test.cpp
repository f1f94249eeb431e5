// The Qt realisation of the user-interface operations: the file choosers,
// the message boxes, the question for a dropped show text and the progress
// window.
#include "gui/qt_user_interface.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "dialog_test_support.h"
#include "gui/show_model.h"
#include "commands/command_named.h"

using namespace ustconv;
using ustconv::testing::ModalAnswer;

namespace {

// Creates an empty file, or empties an existing one. QVERIFY returns from this helper alone: a
// failure is recorded, but the calling test runs on.
void Touch(const QString& path) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
}

// The names the chooser lists once it has read its directory.
QStringList ListedNames(QFileDialog& chooser, int expected_count) {
  // This is the object name inside Qt's own widget dialog; a native platform dialog has no such
  // child. The marker returned without it makes the caller's comparison fail with a readable text.
  auto* view = chooser.findChild<QListView*>(QStringLiteral("listView"));
  if (view == nullptr) return {QStringLiteral("<no list view>")};
  (void)QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) == expected_count; }, 5000);
  // Also reached when the wait above times out. The rows present by then are returned, and the
  // caller's comparison shows what is missing or too many.
  QStringList names;
  for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
    names.append(view->model()->index(row, 0, view->rootIndex()).data().toString());
  }
  // The sort is case-sensitive and puts capitals first, so "C0012.CUE" comes before "c0011.cue";
  // the expected lists are written in that order.
  names.sort();
  return names;
}

// Accepts as the dialog's own button would, so the chooser's handling of a typed name runs in
// full: entering a folder, adding the default suffix, asking before it overwrites.
void TypeNameAndAccept(QFileDialog& chooser, const QString& name) {
  auto* edit = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  edit->setText(name);
  static_cast<QDialog&>(chooser).accept();  // QFileDialog::accept, through the public slot
}

// Joins the name to the folder without looking whether such a file exists, so it can also name
// files that a test expects to be absent or still to be written.
std::string Path(const QTemporaryDir& directory, const char* name) {
  return directory.filePath(QString::fromLatin1(name)).toStdString();
}

}  // namespace

// Drives the dialogs as a user would. The choosers and boxes block their caller, so a ModalAnswer
// is set up first and its callback works on the modal widget while the call is still running.
// Callbacks mostly store what they see in locals and close the widget; the comparisons follow
// after the call, because a failing QCOMPARE inside a lambda would leave only the lambda, with the
// dialog still open. The progress window does not block and is examined directly.
class QtUserInterfaceTest : public QObject {
  Q_OBJECT

 private slots:
  // The source chooser lists what its filter names, in either case (shows
  // copied from a console's disk are often all upper-case), and takes a
  // typed name that does not exist (the converter reports it).
  void openChooser_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QStringList>("listed");
    // Of the eight files the test makes, only the two matching c*.cue may appear: the v*.cue shows
    // and the texts have to be filtered out.
    QTest::newRow("1002") << 1002 << QStringList{"C0012.CUE", "c0011.cue"};
    QTest::newRow("1003") << 1003 << QStringList{"V0012.CUE", "v0011.cue"};
    // Show text as .ust, .asc or .txt.
    QTest::newRow("1004") << 1004 << QStringList{"C0012.UST", "c0011.ust", "desk.ASC", "notes.txt"};
  }
  void openChooser() {
    QFETCH(int, command);
    QFETCH(QStringList, listed);
    QTemporaryDir directory;
    for (const char* name :
         {"c0011.cue", "v0011.cue", "c0011.ust", "notes.txt", "desk.ASC", "C0012.CUE", "V0012.CUE", "C0012.UST"}) {
      Touch(directory.filePath(QString::fromLatin1(name)));
    }
    QtUserInterface ui;
    QStringList names;
    bool is_open_chooser = false;
    ModalAnswer answer([&](QWidget& modal) {
      auto& chooser = static_cast<QFileDialog&>(modal);
      is_open_chooser =
          qobject_cast<QFileDialog*>(&modal) != nullptr && chooser.acceptMode() == QFileDialog::AcceptOpen;
      // Closing an unexpected widget lets the blocking call return, so the check after it can
      // report the failure.
      if (!is_open_chooser) {
        modal.close();
        return;
      }
      TypeNameAndAccept(chooser, directory.path());  // a folder typed in is opened
      // The expected count only ends the wait early; the names themselves are compared after the
      // chooser has closed.
      names = ListedNames(chooser, static_cast<int>(listed.size()));
      // c0099.cue is not among the files made above, so this is the name that does not exist.
      TypeNameAndAccept(chooser, QStringLiteral("c0099.cue"));
    });
    const std::optional<std::string> chosen =
        ui.ChooseFileToOpen(testing::CommandWithId(command).source_filter);
    QVERIFY(is_open_chooser);
    QCOMPARE(names, listed);
    QCOMPARE(chosen, std::optional<std::string>(Path(directory, "c0099.cue")));
  }

  void openChooserCancelled() {
    QtUserInterface ui;
    ModalAnswer answer([](QWidget& modal) { static_cast<QDialog&>(modal).reject(); });
    QCOMPARE(ui.ChooseFileToOpen("USITT Files (*.ust)|*.ust||"), std::nullopt);
    // Without this check, a call that returned nullopt and showed no chooser would pass as well.
    QVERIFY(answer.answered());
  }

  // The save chooser starts at the stored destination and appends the
  // pattern's extension to a name typed without one.
  void saveChooser() {
    QTemporaryDir directory;
    QtUserInterface ui;
    QString shown_name;
    QString shown_directory;
    QString suffix;
    bool confirms_overwrite = false;
    ModalAnswer answer([&](QWidget& modal) {
      auto& chooser = static_cast<QFileDialog&>(modal);
      // The proposed name has to be read before TypeNameAndAccept replaces it.
      shown_name = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
      shown_directory = chooser.directory().absolutePath();
      suffix = chooser.defaultSuffix();
      confirms_overwrite =
          chooser.acceptMode() == QFileDialog::AcceptSave && !chooser.testOption(QFileDialog::DontConfirmOverwrite);
      // Differs from the proposed c0011.cue, so the result shows that the typed name counts: c0012
      // comes back as c0012.cue.
      TypeNameAndAccept(chooser, QStringLiteral("c0012"));
    });
    const std::optional<std::string> chosen =
        ui.ChooseFileToSave("Quill files (cXXXY.cue = show XXX.Y)|c*.cue||", "c*.cue", Path(directory, "c0011.cue"));
    QCOMPARE(shown_name, QStringLiteral("c0011.cue"));
    QCOMPARE(shown_directory, QDir(directory.path()).absolutePath());
    QCOMPARE(suffix, QStringLiteral("cue"));
    QVERIFY(confirms_overwrite);
    QCOMPARE(chosen, std::optional<std::string>(Path(directory, "c0012.cue")));
  }

  void saveChooserAsksBeforeOverwriting_data() {
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
  }
  void saveChooserAsksBeforeOverwriting() {
    QFETCH(bool, overwrite);
    QTemporaryDir directory;
    // The file must exist beforehand, or the chooser has nothing to ask about.
    Touch(directory.filePath(QStringLiteral("v0011.cue")));
    QtUserInterface ui;
    bool asked = false;
    // Filled only once the chooser is open, so that it meets the question and not the chooser. It
    // is declared out here to live on after the callback that creates it.
    std::unique_ptr<ModalAnswer> confirmation;
    ModalAnswer answer([&](QWidget& modal) {
      auto& chooser = static_cast<QFileDialog&>(modal);
      confirmation = std::make_unique<ModalAnswer>([&](QWidget& question) {
        asked = qobject_cast<QMessageBox*>(&question) != nullptr;
        if (!asked) {
          question.close();
          return;
        }
        auto& box = static_cast<QMessageBox&>(question);
        box.button(overwrite ? QMessageBox::Yes : QMessageBox::No)->click();
      });
      // Does not return until the overwrite question is answered, so the visibility test on the
      // next line already sees the outcome.
      TypeNameAndAccept(chooser, QStringLiteral("v0011.cue"));
      if (chooser.isVisible()) chooser.reject();  // the answer was no: the chooser stayed open
    });
    const std::optional<std::string> chosen =
        ui.ChooseFileToSave("R8 files (vXXXY.cue = show XXX.Y)|v*.cue||", "v*.cue", Path(directory, "v0011.cue"));
    QVERIFY(asked);
    // For "no" the nullopt comes from the reject() in the callback, since declining the question
    // alone does not end the chooser.
    QCOMPARE(chosen, overwrite ? std::optional<std::string>(Path(directory, "v0011.cue")) : std::nullopt);
  }

  void blankInitialNameLeavesTheNameEmpty() {
    QtUserInterface ui;
    // A start value other than the expected empty string, so the test fails if the callback never
    // runs.
    QString shown_name = QStringLiteral("<not shown>");
    ModalAnswer answer([&](QWidget& modal) {
      shown_name = modal.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
      static_cast<QDialog&>(modal).reject();
    });
    // The initial name is one space, not an empty string, and still has to come up as an empty
    // name field.
    QCOMPARE(ui.ChooseFileToSave("R8 files (vXXXY.cue = show XXX.Y)|v*.cue||", "v*.cue", " "), std::nullopt);
    QCOMPARE(shown_name, QString());
  }

  void messageBoxes_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("icon");
    // Both enumerations pass through the table as int and are cast back in the test, so neither
    // has to be known to Qt's meta-type system.
    QTest::newRow("error") << int(MessageKind::kError) << int(QMessageBox::Critical);
    QTest::newRow("plain") << int(MessageKind::kPlain) << int(QMessageBox::NoIcon);
    QTest::newRow("information") << int(MessageKind::kInformation) << int(QMessageBox::Information);
  }
  void messageBoxes() {
    QFETCH(int, kind);
    QFETCH(int, icon);
    QtUserInterface ui;
    // The start values here, Question, RichText and no buttons, are ones that no row expects; a
    // box that was not looked at cannot pass.
    QMessageBox::Icon shown_icon = QMessageBox::Question;
    QString title;
    QString text;
    Qt::TextFormat format = Qt::RichText;
    int buttons = 0;
    ModalAnswer answer([&](QWidget& modal) {
      auto& box = static_cast<QMessageBox&>(modal);
      shown_icon = box.icon();
      title = box.windowTitle();
      text = box.text();
      format = box.textFormat();
      buttons = int(box.buttons().size());
      box.button(QMessageBox::Ok)->click();
    });
    // The angle brackets would be open to reading as a tag in rich text, hence the check for
    // PlainText below. The newlines at both ends have to arrive unchanged.
    const std::string message = "\nERROR - can't open <c0011.cue> !!!\n";
    ui.Show(static_cast<MessageKind>(kind), message);
    QCOMPARE(int(shown_icon), icon);
    QCOMPARE(title, QStringLiteral("ASCII Halcyon R8 Quill"));
    QCOMPARE(text, QString::fromStdString(message));
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(buttons, 1);
  }

  void commandQuestion_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("expected");
    QTest::newRow("R8") << "button1005" << 1005;
    QTest::newRow("Quill") << "button1004" << 1004;
    // Cancelling returns no command at all; the test turns that into 0 to fit the int column.
    QTest::newRow("Annuler") << "button2" << 0;
  }
  void commandQuestion() {
    QFETCH(QString, button);
    QFETCH(int, expected);
    QtUserInterface ui;
    QString default_button;
    QString text;
    QStringList labels;
    ModalAnswer answer([&](QWidget& modal) {
      auto& box = static_cast<QMessageBox&>(modal);
      // A box without a default button gives an empty name, which fails the comparison below
      // instead of following a null pointer.
      default_button = box.defaultButton() != nullptr ? box.defaultButton()->objectName() : QString();
      text = box.text();
      for (QAbstractButton* shown : box.buttons()) labels.append(shown->text());
      // The order of buttons() is not what is tested, so the labels are sorted and the expected
      // list is alphabetical.
      labels.sort();
      box.findChild<QPushButton*>(button)->click();
    });
    const std::optional<CommandInfo> chosen =
        ui.ChooseCommandForFile("/shows/v0011.ust", {CommandNamed("text-to-r8"), CommandNamed("text-to-quill")});
    QCOMPARE(chosen ? chosen->id : 0, expected);
    // button1005 belongs to text-to-r8, the first command offered, and the file name starts with
    // v. The default is the same in all three rows, whichever button is then clicked.
    QCOMPARE(default_button, QStringLiteral("button1005"));
    QVERIFY(text.contains(QStringLiteral("v0011.ust")));
    QCOMPARE(labels, (QStringList{"Annuler", "USITT to Quill", "USITT to R8"}));
  }

  void progressWindowOpensAndCloses() {
    // Serves as the parent only and is not shown itself; the progress dialog is found as its
    // child.
    QWidget main_window;
    QtUserInterface ui(&main_window);
    ProgressSink& progress = ui.OpenProgressWindow();
    auto* window = main_window.findChild<QDialog*>(QStringLiteral("dialog133"));
    QVERIFY(window != nullptr);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Executing"));
    progress.Step();
    // One step takes the bar from 0 to 10.
    QCOMPARE(window->findChild<QProgressBar*>(QStringLiteral("progress1020"))->value(), 10);
    ui.CloseProgressWindow();
    // No events are processed between closing and this search, so the dialog must be gone when
    // CloseProgressWindow() returns; a deletion merely scheduled for later would fail here. The
    // window pointer is not to be used from here on.
    QVERIFY(main_window.findChild<QDialog*>(QStringLiteral("dialog133")) == nullptr);

    // A new run starts with an empty bar.
    ui.OpenProgressWindow();
    QCOMPARE(main_window.findChild<QProgressBar*>(QStringLiteral("progress1020"))->value(), 0);
    ui.CloseProgressWindow();
  }
};

QTEST_MAIN(QtUserInterfaceTest)
#include "qt_user_interface_test.moc"

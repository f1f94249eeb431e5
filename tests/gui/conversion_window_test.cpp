// Button 1008 and the two closing buttons of the conversion dialog.
#include "gui/conversion_window.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "dialog_test_support.h"

using namespace ustconv;
using ustconv::testing::ScriptedUserInterface;

namespace {

// Returns a fresh value for each test, so a destination stored by one cannot reach the next.
ConversionDialog ImportDialog() {
  return {"USITT to R8", "R8 files (vXXXY.cue = show XXX.Y)|v*.cue||", "v*.cue", "/shows/v0011.ust",
          "/shows/v0011.cue"};
}

// Dereferences the result unchecked, so a renamed widget crashes the test instead of failing a
// comparison.
QPlainTextEdit& Field(ConversionWindow& window, const char* name) {
  return *window.findChild<QPlainTextEdit*>(QString::fromLatin1(name));
}

void Click(ConversionWindow& window, const char* name) {
  window.findChild<QPushButton*>(QString::fromLatin1(name))->click();
}

// Keyboard focus depends on an active window, so tests of focus or keys call this in place of
// show(). A failed wait returns from this helper alone.
void ShowActive(ConversionWindow& window) {
  window.show();
  window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window));
}

void TypeOver(QPlainTextEdit& field, const QString& text) {
  // Selecting everything first makes the typed keys replace the old text instead of adding to it.
  field.setFocus();
  field.selectAll();
  QTest::keyClicks(&field, text);
}

}  // namespace

class ConversionWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // The chooser starts from the stored destination, not from the typed
  // text; a chosen name replaces the typed text, a cancel leaves it.
  void chooseAfterTyping_data() {
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("field_after");
    QTest::addColumn<QString>("stored_after");
    QTest::newRow("name chosen") << true << "/other/v0042.cue"
                                 << "/other/v0042.cue";
    QTest::newRow("cancelled") << false << "/typed/v0099.cue"
                               << "/shows/v0011.cue";
  }
  void chooseAfterTyping() {
    QFETCH(bool, chosen);
    QFETCH(QString, field_after);
    QFETCH(QString, stored_after);
    ScriptedUserInterface ui;
    ui.save_answers.push_back(chosen ? std::optional<std::string>("/other/v0042.cue") : std::nullopt);
    // Declared before the window, which writes its result into it, so that it outlives the window.
    ConversionDialog dialog = ImportDialog();
    ConversionWindow window(dialog, ui);
    window.show();

    TypeOver(Field(window, "edit1010"), QStringLiteral("/typed/v0099.cue"));
    // Makes sure the typing arrived; otherwise the check of the chooser's initial name would prove
    // nothing.
    QCOMPARE(Field(window, "edit1010").toPlainText(), QStringLiteral("/typed/v0099.cue"));
    Click(window, "button1008");

    QCOMPARE(ui.save_requests.size(), std::size_t{1});
    QCOMPARE(ui.save_requests[0].initial_name, std::string("/shows/v0011.cue"));
    QCOMPARE(ui.save_requests[0].filter, std::string("R8 files (vXXXY.cue = show XXX.Y)|v*.cue||"));
    QCOMPARE(ui.save_requests[0].default_extension, std::string("v*.cue"));
    QCOMPARE(Field(window, "edit1010").toPlainText(), field_after);
    // After a cancel the two differ: the field still shows /typed/v0099.cue while the stored path
    // is /shows/v0011.cue.
    QCOMPARE(QString::fromStdString(dialog.destination_path), stored_after);
    QCOMPARE(Field(window, "edit1009").toPlainText(), QStringLiteral("/shows/v0011.ust"));
  }

  void secondChoiceStartsFromTheFirst() {
    ScriptedUserInterface ui;
    // The first request is answered with a name and the second is cancelled, as its starting name
    // is all that matters.
    ui.save_answers = {std::string("/first/v0001.cue"), std::nullopt};
    ConversionDialog dialog = ImportDialog();
    ConversionWindow window(dialog, ui);
    Click(window, "button1008");
    TypeOver(Field(window, "edit1010"), QStringLiteral("/typed/v0002.cue"));
    Click(window, "button1008");
    QCOMPARE(ui.save_requests.size(), std::size_t{2});
    // The first choice became the stored destination, so it wins over both the original path and
    // the text typed since.
    QCOMPARE(ui.save_requests[1].initial_name, std::string("/first/v0001.cue"));
  }

  // OK, and Return in the destination field, store what the field shows;
  // Annuler keeps the stored destination.
  void closing_data() {
    // Either the name of the button to click or the word return for the key.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("stored");
    QTest::newRow("OK") << "button1" << true << "/typed/v0077.cue";
    QTest::newRow("Return") << "return" << true << "/typed/v0077.cue";  // one line: no line break added
    QTest::newRow("Annuler") << "button2" << false << "/shows/v0011.cue";
  }
  void closing() {
    QFETCH(QString, how);
    QFETCH(bool, accepted);
    QFETCH(QString, stored);
    ScriptedUserInterface ui;
    ConversionDialog dialog = ImportDialog();
    ConversionWindow window(dialog, ui);
    ShowActive(window);
    TypeOver(Field(window, "edit1010"), QStringLiteral("/typed/v0077.cue"));
    if (how == QLatin1String("return")) {
      // Return would normally insert a line break in a QPlainTextEdit. The stored path must come
      // out without one, and the dialog must close as accepted.
      QTest::keyClick(&Field(window, "edit1010"), Qt::Key_Return);
    } else {
      Click(window, how.toLatin1().constData());
    }
    QCOMPARE(window.result(), int(accepted ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(QString::fromStdString(dialog.destination_path), stored);
    // The source stays as it was whichever way the dialog closes.
    QCOMPARE(dialog.source_path, std::string("/shows/v0011.ust"));
  }

  void destinationFieldHasTheFocusWithItsTextSelected() {
    ScriptedUserInterface ui;
    ConversionDialog dialog = ImportDialog();
    ConversionWindow window(dialog, ui);
    ShowActive(window);
    // focusWidget() refers to the whole application and needs an active window, hence ShowActive
    // above.
    QCOMPARE(QApplication::focusWidget(), &Field(window, "edit1010"));
    // With the whole path selected, the first key typed replaces the proposal.
    QCOMPARE(Field(window, "edit1010").textCursor().selectedText(), QStringLiteral("/shows/v0011.cue"));
  }
};

// Supplies main() for this test, which is built as a program of its own.
QTEST_MAIN(ConversionWindowTest)
#include "conversion_window_test.moc"

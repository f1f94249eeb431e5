// The windows as the user sees them: captions, texts, default buttons, the
// about item, the progress bar and the layout.
#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "dialog_test_support.h"
#include "gui/about_box.h"
#include "gui/conversion_window.h"
#include "gui/main_window.h"
#include "gui/progress_window.h"

using namespace ustconv;
using ustconv::testing::ModalAnswer;
using ustconv::testing::ScriptedUserInterface;

namespace {

// A button that isn't found gives a text such as "<missing button1002>", so the comparison fails
// and names it instead of crashing on null.
QString ButtonText(const QWidget& window, const char* name) {
  const auto* button = window.findChild<QPushButton*>(QString::fromLatin1(name));
  return button != nullptr ? button->text() : QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
}

// The fields go by position: caption, file filter, pattern, source, destination. The conversion
// window shows the last two in its edit fields.
ConversionDialog SampleDialog() {
  return {"USITT to Quill", "Quill files (cXXXY.cue = show XXX.Y)|c*.cue||", "c*.cue", "/shows/c0011.ust",
          "/shows/c0011.cue"};
}

}  // namespace

// Every test builds its window afresh, finds the controls by object name and compares what they
// show, so the names are part of what a window must keep. The main window gets empty converters,
// as no test here runs a conversion. The scripted interface takes the place of real dialogs and
// records what was asked. The last test goes over the geometry of all four windows.
class WindowsTest : public QObject {
  Q_OBJECT

 private slots:
  // The texts are compared character by character, uneven arrows and spaces included, so tidying a
  // caption in the window breaks its row here.
  void mainWindowButtons_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("1002") << "button1002"
                          << "Quill ---> ASCII";
    QTest::newRow("1003") << "button1003"
                          << "R8 --> ASCII";
    QTest::newRow("1004") << "button1004"
                          << "ASCII ---> Quill";
    QTest::newRow("1005") << "button1005"
                          << "ASCII --->Halcyon / R8";
    QTest::newRow("exit") << "button1"
                          << "EXIT / Sortie";
  }
  void mainWindowButtons() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    ScriptedUserInterface ui;
    MainWindow window({}, &ui);
    QCOMPARE(ButtonText(window, name.toLatin1().constData()), text);
  }

  void mainWindowFrame() {
    ScriptedUserInterface ui;
    MainWindow window({}, &ui);
    QCOMPARE(window.windowTitle(), QStringLiteral("ASCII Halcyon R8 Quill"));
    QVERIFY(!window.windowIcon().isNull());
    // The default button is the one Enter presses in a dialog, so here Enter leaves the program.
    QVERIFY(window.findChild<QPushButton*>("button1")->isDefault());
    QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    for (const char* name : {"picture144", "picture161"}) {
      const auto* picture = window.findChild<QLabel*>(QString::fromLatin1(name));
      // A picture that couldn't be loaded leaves a null pixmap, so this checks the image as well
      // as the label.
      QVERIFY2(picture != nullptr && !picture->pixmap().isNull(), name);
    }
  }

  void exitEndsTheMainWindow() {
    ScriptedUserInterface ui;
    MainWindow window({}, &ui);
    window.show();
    // The window must really be on screen first, or the check that it is no longer visible would
    // prove nothing.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.findChild<QPushButton*>("button1")->click();
    QVERIFY(!window.isVisible());
    // Leaving by the button counts as accepted, not as cancelled.
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QVERIFY(ui.open_filters.empty());  // no command ran
  }

  void aboutBox() {
    AboutBox about;
    QCOMPARE(about.windowTitle(), QStringLiteral("A propos de ASCII Halcyon R8 Quill"));
    QCOMPARE(about.findChild<QLabel*>("labelVersion")->text(), QStringLiteral("ASCII Halcyon R8 Quill Version 0.06fr"));
    QVERIFY(!about.findChild<QLabel*>("labelNotice")->text().isEmpty());
    QVERIFY(!about.findChild<QLabel*>("icon128")->pixmap().isNull());
    QCOMPARE(ButtonText(about, "button1"), QStringLiteral("OK"));
    QVERIFY(about.findChild<QPushButton*>("button1")->isDefault());
  }

  // The about item, from the context menu or with F1.
  void aboutItemOpensTheAboutBox_data() {
    QTest::addColumn<bool>("by_key");
    QTest::newRow("menu item") << false;
    QTest::newRow("F1") << true;
  }
  void aboutItemOpensTheAboutBox() {
    QFETCH(bool, by_key);
    ScriptedUserInterface ui;
    MainWindow window({}, &ui);
    // With this policy Qt builds the context menu from the widget's own actions. The action must
    // therefore be in window.actions(), not just a child of the window.
    QCOMPARE(window.contextMenuPolicy(), Qt::ActionsContextMenu);
    QAction* const about = window.findChild<QAction*>(QStringLiteral("action16"));
    QVERIFY(about != nullptr && window.actions().contains(about));
    QCOMPARE(about->text(), QStringLiteral("&A propos de ASCII Halcyon R8 Quill"));

    QString caption;
    // Set up before the box is opened, because a modal box holds up the test until something
    // closes it. The caption is copied inside, while the box still exists.
    ModalAnswer answer([&](QWidget& modal) {
      caption = modal.windowTitle();
      modal.findChild<QPushButton*>("button1")->click();
    });
    // A key reaches the shortcut only in an active window, so this way needs the window shown and
    // activated; trigger() needs neither.
    if (by_key) {
      window.show();
      window.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&window));
      QTest::keyClick(&window, Qt::Key_F1);
    } else {
      about->trigger();
    }
    // Tells a box that never came from one with a wrong caption.
    QVERIFY(answer.answered());
    QCOMPARE(caption, QStringLiteral("A propos de ASCII Halcyon R8 Quill"));
  }

  void conversionDialog() {
    ScriptedUserInterface ui;
    ConversionDialog dialog = SampleDialog();
    ConversionWindow window(dialog, ui);
    QCOMPARE(window.windowTitle(), QStringLiteral("USITT to Quill"));
    QCOMPARE(window.findChild<QLabel*>("labelConvert")->text(), QStringLiteral("Convert : "));
    QCOMPARE(window.findChild<QLabel*>("labelTo")->text(), QStringLiteral("To : "));
    QCOMPARE(ButtonText(window, "button1008"), QStringLiteral("Choisir le fichier converti"));
    QCOMPARE(ButtonText(window, "button1"), QStringLiteral("OK"));
    QCOMPARE(ButtonText(window, "button2"), QStringLiteral("Annuler"));
    QVERIFY(window.findChild<QPushButton*>("button1")->isDefault());

    const auto* source = window.findChild<QPlainTextEdit*>("edit1009");
    const auto* destination = window.findChild<QPlainTextEdit*>("edit1010");
    QCOMPARE(source->toPlainText(), QStringLiteral("/shows/c0011.ust"));
    QCOMPARE(destination->toPlainText(), QStringLiteral("/shows/c0011.cue"));
    // The source is settled before this window opens and can't be edited; the destination can
    // still be typed over.
    QVERIFY(source->isReadOnly());
    QVERIFY(!destination->isReadOnly());
    QCOMPARE(source->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  }

  void progressWindow() {
    ProgressWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Executing"));
    const auto* bar = window.findChild<QProgressBar*>("progress1020");
    QVERIFY(bar != nullptr);
    // With a range of 0 to 100, the values in the step test below read as percent.
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 100);
    QCOMPARE(bar->value(), 0);
  }

  // Ten steps fill the bar, the eleventh starts it again.
  void progressSteps_data() {
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("value");
    QTest::newRow("one") << 1 << 10;
    QTest::newRow("nine") << 9 << 90;
    QTest::newRow("ten: full") << 10 << 100;
    // A step adds 10. The step after a full bar starts again at 10, not at 0, so 21 steps show 10
    // just as 11 do.
    QTest::newRow("eleven: again") << 11 << 10;
    QTest::newRow("twenty") << 20 << 100;
    QTest::newRow("twenty-one") << 21 << 10;
  }
  void progressSteps() {
    QFETCH(int, steps);
    QFETCH(int, value);
    ProgressWindow window;
    window.ShowAndPaint();
    QVERIFY(window.isVisible());
    for (int i = 0; i < steps; ++i) window.Step();
    QCOMPARE(window.findChild<QProgressBar*>("progress1020")->value(), value);
  }

  // Every control stays inside its window, none covers another and every
  // text fits its control.
  void layoutFits_data() {
    QTest::addColumn<QString>("window");
    // These names must match the ones layoutFits() compares with; a name it doesn't know would
    // leave it without a window.
    for (const char* window : {"main", "about", "conversion", "progress"}) QTest::newRow(window) << window;
  }
  void layoutFits() {
    QFETCH(QString, window);
    ScriptedUserInterface ui;
    ConversionDialog dialog = SampleDialog();
    // Declared after the interface and the dialog data, so it is destroyed before them and the
    // window never outlives what it was given.
    std::unique_ptr<QWidget> under_test;
    if (window == QLatin1String("main")) under_test = std::make_unique<MainWindow>(Converters{}, &ui);
    if (window == QLatin1String("about")) under_test = std::make_unique<AboutBox>();
    if (window == QLatin1String("conversion")) under_test = std::make_unique<ConversionWindow>(dialog, ui);
    if (window == QLatin1String("progress")) under_test = std::make_unique<ProgressWindow>();

    const QRect client(QPoint(0, 0), under_test->size());
    // Direct children only: geometry() is relative to the parent, so the inner parts of a control
    // would be measured against the wrong origin.
    QList<QWidget*> controls = under_test->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // A child that is a window of its own has its own place on the screen and no part in this
    // layout.
    controls.removeIf([](QWidget* control) { return control->isWindow(); });
    // Without controls the loop below would pass without having checked anything.
    QVERIFY(!controls.isEmpty());
    for (qsizetype i = 0; i < controls.size(); ++i) {
      const QRect area = controls[i]->geometry();
      QVERIFY2(client.contains(area), qPrintable(controls[i]->objectName()));
      QString text;
      if (const auto* label = qobject_cast<QLabel*>(controls[i])) text = label->text();
      if (const auto* button = qobject_cast<QPushButton*>(controls[i])) text = button->text();
      // The text is measured as a single line. Controls that are neither label nor button keep an
      // empty text, which is 0 wide and fits.
      QVERIFY2(controls[i]->fontMetrics().horizontalAdvance(text) <= area.width(),
               qPrintable(controls[i]->objectName() + QStringLiteral(" cuts its text")));
      // Starting at i + 1 compares each pair once and no control with itself. Controls that just
      // touch are fine: one covering x 0 to 9 doesn't intersect one that starts at 10.
      for (qsizetype j = i + 1; j < controls.size(); ++j) {
        QVERIFY2(!area.intersects(controls[j]->geometry()),
                 qPrintable(controls[i]->objectName() + QStringLiteral(" covers ") + controls[j]->objectName()));
      }
    }
  }
};

QTEST_MAIN(WindowsTest)
#include "windows_test.moc"

// The show window on the example shows and texts, read by the program's own
// loader, against their exports read line by line here: one row per cue with
// its list, number, label and times, each cue's channel levels exactly, the
// patch; a text with one level changed compared with its show; a generated
// 10 000-cue show read while the window is used.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QProcess>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <map>
#include <vector>

#include "commands/batch.h"
#include "commands/environment.h"
#include "dialog_test_support.h"
#include "gui/channel_grid.h"
#include "gui/cue_table_model.h"
#include "gui/show_window.h"
#include "show_test_support.h"

using namespace ustconv;
using ustconv::testing::ScriptedUserInterface;

namespace {

// A cue as the export writes it.
struct ExportedCue {
  // Without leading zeros, as the window's table shows it.
  QString list;
  QString number;
  QString label;
  // Times are in tenths of a second. Tenths() gives 0 for a missing word, so -1 stays apart as "no
  // such line in the export" and cannot match a cell's time by accident.
  int up = -1;
  int up_delay = 0;
  int down = -1;
  int down_delay = 0;
  int extra_delay = 0;
  QString link;  // as the table shows it: empty for none
  QString loop;  // "1.0 x3", empty for none
  std::map<unsigned, int> channels;  // channel -> percent, its parts' included
};

struct ExportedShow {
  // In file order, which is also the order expected of the table's rows.
  std::vector<ExportedCue> cues;
  QStringList patch;  // "channel<dimmer@level" as numbers, in order
};

// "1:30.5" or "4.0" in tenths.
int Tenths(const QString& text) {
  // "1:30.5" splits into 1 and 30.5, giving 90.5 seconds and 905 tenths; "4.0" has no minutes and
  // gives 40. Empty text gives 0, which the callers rely on for absent delays. The added 0.5
  // rounds, so a product falling just short of a whole number is not cut to the one below.
  const QStringList minutes = text.split(QLatin1Char(':'));
  const double seconds = minutes.last().toDouble() + (minutes.size() == 2 ? minutes.first().toInt() * 60 : 0);
  return static_cast<int>(seconds * 10 + 0.5);
}

// Drops leading zeros, so "010" becomes "10" and compares equal to the window's text. Anything
// that is not a number becomes "0".
QString Number(const QString& text) { return QString::number(text.toInt()); }

// Reads the lines of the export that the window shows: cue lists, cues,
// labels, times, channel levels and the patch.
ExportedShow ReadExport(const QString& path) {
  QFile file(path);
  // An unreadable file gives a show without cues, which the examples test rejects before it
  // compares anything.
  if (!file.open(QIODevice::ReadOnly)) return {};
  ExportedShow show;
  // Cues that come before any $QLIST line belong to list 1.
  QString list = QStringLiteral("1");
  // The cue that the following lines describe, or null while they belong to none. It points into
  // show.cues and would dangle after a push_back, so the CUE branch sets it anew each time.
  ExportedCue* cue = nullptr;
  for (QByteArray raw : file.readAll().split('\n')) {
    // Lines are split at the newline alone, so this lets texts with CR LF and with LF endings read
    // the same.
    if (raw.endsWith('\r')) raw.chop(1);
    const QString line = QString::fromLatin1(raw);
    // A comma between blanks counts as a word of its own: "UP 4.0 , 1.5" has the time at index 1
    // and the delay at index 3. value() returns an empty string past the end, so short lines need
    // no check.
    const QStringList words = line.split(QRegularExpression(QStringLiteral("[ \t]+")), Qt::SkipEmptyParts);
    if (words.isEmpty()) continue;
    const QString& keyword = words.first();
    if (keyword == QLatin1String("$QLIST")) {
      list = Number(words.value(1));
      // Lines between the list's header and its first cue must not change the last cue of the list
      // before.
      cue = nullptr;
    } else if (keyword == QLatin1String("CUE")) {
      show.cues.push_back({});
      show.cues.back().list = list;
      show.cues.back().number = words.value(1);
      cue = &show.cues.back();
    } else if (keyword.startsWith(QLatin1String("$LIB")) || keyword == QLatin1String("ENDDATA")) {
      // Keywords such as TEXT or CHAN can still follow here, and without this they would be added
      // to the last cue read.
      cue = nullptr;
    } else if (keyword == QLatin1String("PATCH")) {
      // The entries start at the third word. "001<002@100" splits at both signs and becomes
      // "1<2@100", the form the test also builds from the patch table.
      for (const QString& entry : words.mid(2)) {
        const QStringList parts = entry.split(QRegularExpression(QStringLiteral("[<@]")));
        show.patch << Number(parts.value(0)) + "<" + Number(parts.value(1)) + "@" + Number(parts.value(2));
      }
    } else if (cue != nullptr && keyword == QLatin1String("TEXT")) {
      // Cut from the whole line and not joined from the words, so that runs of blanks inside a
      // label survive.
      cue->label = line.trimmed().mid(4).trimmed();
    } else if (cue != nullptr && (keyword == QLatin1String("UP") || keyword == QLatin1String("DOWN"))) {
      // UP time , delay
      const bool up = keyword == QLatin1String("UP");
      (up ? cue->up : cue->down) = Tenths(words.value(1));
      (up ? cue->up_delay : cue->down_delay) = Tenths(words.value(3));
    } else if (cue != nullptr && keyword == QLatin1String("$$DELAY")) {
      // A delay of its own, apart from those of the UP and DOWN lines; the table has a separate
      // column for it.
      cue->extra_delay = Tenths(words.value(1));
    } else if (cue != nullptr && keyword == QLatin1String("LINK")) {
      // A link to cue 0 means no link, and the table leaves that cell empty.
      cue->link = words.value(1).toDouble() == 0 ? QString() : words.value(1);
    } else if (cue != nullptr && keyword == QLatin1String("$$LOOP")) {
      // $$LOOP cue , Hcount
      if (words.value(1).toDouble() != 0) {
        // The count is hexadecimal behind a letter: for "H0A", mid(1) leaves "0A", which reads as
        // 10 and gives " x10" after the cue number.
        cue->loop = words.value(1) + QStringLiteral(" x") + QString::number(words.value(3).mid(1).toUInt(nullptr, 16));
      }
    } else if (cue != nullptr && keyword == QLatin1String("CHAN")) {
      for (const QString& entry : words.mid(1)) {
        const QStringList parts = entry.split(QLatin1Char('@'));
        // "0010@070" is stored as channel 10 at 70. A channel named again later in the same cue
        // replaces its earlier level.
        cue->channels[parts.value(0).toUInt()] = parts.value(1).toInt();
      }
    }
  }
  return show;
}

// The build has to define USTCONV_EXAMPLES_DIR as a string literal, because QStringLiteral accepts
// nothing else.
QString ExampleFile(const QString& name) { return QDir(QStringLiteral(USTCONV_EXAMPLES_DIR)).filePath(name); }

// Opens a show, with a second one to compare if given, and returns false if reading has not ended
// after 60 seconds. The spy is connected before Open(), but wait() counts only signals that arrive
// while it runs, so this relies on reading to end after Open() has returned.
bool OpenAndWait(ShowWindow& window, const QString& path, const QString& compare = QString()) {
  QSignalSpy ended(&window, &ShowWindow::ReadingEnded);
  window.Open(path, compare);
  return ended.wait(60000);
}

// Both helpers follow the pointer found by object name at once, so the window has to keep the
// names channelGrid and cueTable.
ChannelGridModel& Grid(ShowWindow& window) { return window.findChild<ChannelGrid*>(QStringLiteral("channelGrid"))->grid(); }
QTableView& CueTable(ShowWindow& window) { return *window.findChild<QTableView*>(QStringLiteral("cueTable")); }

}  // namespace

// Reads example shows through the real loader and looks at the window's models once ReadingEnded
// has come, since they are filled only by then. The expected values come from ReadExport(), a
// second and much simpler reader of the text. Exports, changed copies and the generated show share
// the folder work_, so their names must not clash; the two conversion tests use folders of their
// own because their results land beside the source.
class ShowExamplesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Comes first because QTemporaryDir creates its folder inside the temp directory and fails if
    // that is absent.
    EnsureTempDirectory();
    work_ = std::make_unique<QTemporaryDir>();
    QVERIFY(work_->isValid());
  }

  void examples_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    // The caption takes the show's number from the four digits of the file name: 0021 appears as
    // 002.1.
    QTest::newRow("Quill show") << "c0021.cue" << "c0021.cue - Quill show 002.1";
    QTest::newRow("R8 show") << "v0021.cue" << "v0021.cue - R8 show 002.1";
    QTest::newRow("Quill text") << "c0011.ust" << "c0011.ust - Quill show text, show 001.1";
    QTest::newRow("R8 text") << "v0011.ust" << "v0011.ust - R8 show text, show 001.1";
  }
  void examples() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    const QString source = ExampleFile(name);
    // A text is its own reference; only a .cue show is exported first.
    QString text = source;
    if (name.endsWith(QLatin1String(".cue"))) {
      // The export the window's rows must match, made here by the converter.
      text = work_->filePath(name.left(5) + QStringLiteral("-export.ust"));
      const Converters converters = ShowConverters();
      MessageRecorder messages;
      NoProgress progress;
      // The family follows from the file's name, so a .cue row needs a name that FamilyOfShowName
      // recognises.
      const ConversionStatus status = converters.Export(*FamilyOfShowName(source.toStdString()), source.toStdString(),
                                                        text.toStdString(), messages, progress);
      QCOMPARE(status, kStatusSuccess);
    }
    const ExportedShow exported = ReadExport(text);
    // Without cues the loop below would have nothing to compare and the test would prove little.
    QVERIFY(!exported.cues.empty());

    ScriptedUserInterface ui;
    ShowWindow window(DefaultShowLoader(), ShowConverters(), &ui);
    QVERIFY(OpenAndWait(window, source));
    // Reading an example must not bring up any message box.
    QVERIFY(ui.messages.empty());
    QCOMPARE(window.windowTitle(), caption);

    QAbstractItemModel& rows = *CueTable(window).model();
    // Ends the test on a mismatch, which keeps the index into exported.cues in range in the loop.
    QCOMPARE(rows.rowCount(), static_cast<int>(exported.cues.size()));
    for (int row = 0; row < rows.rowCount(); ++row) {
      const ExportedCue& cue = exported.cues[static_cast<std::size_t>(row)];
      auto cell = [&](int column) { return rows.index(row, column).data().toString(); };
      QCOMPARE(cell(CueTableModel::kList), cue.list);
      QCOMPARE(cell(CueTableModel::kCue), cue.number);
      QCOMPARE(cell(CueTableModel::kLabel), cue.label);
      // "4.0 +1.5": the time, and its delay after "+".
      auto time_and_delay = [](const QString& shown) {
        // For "4.0 +1.5" the part before the blank gives 40 and the part after the plus gives 15.
        // A cell without a plus has an empty second part and so a delay of 0, just as ReadExport()
        // has it.
        return std::pair{Tenths(shown.section(QLatin1Char(' '), 0, 0)), Tenths(shown.section(QLatin1Char('+'), 1))};
      };
      QCOMPARE(time_and_delay(cell(CueTableModel::kUp)), std::pair(cue.up, cue.up_delay));
      QCOMPARE(time_and_delay(cell(CueTableModel::kDown)), std::pair(cue.down, cue.down_delay));
      QCOMPARE(Tenths(cell(CueTableModel::kExtraDelay)), cue.extra_delay);
      QCOMPARE(cell(CueTableModel::kLink), cue.link);
      QCOMPARE(cell(CueTableModel::kLoop), cue.loop);

      // The grid shows the levels of the current cue, so the row has to be made current before the
      // grid is read.
      CueTable(window).setCurrentIndex(rows.index(row, CueTableModel::kCue));
      ChannelGridModel& grid = Grid(window);
      std::map<unsigned, int> shown;
      for (unsigned channel = 1; channel <= grid.channels(); ++channel) {
        const QString level = testing::CellOfChannel(grid, channel).data(ChannelGridModel::kLevelRole).toString();
        // An empty cell means that the cue has no level for the channel, while a shown "0" is kept
        // as a level. Comparing whole maps therefore finds extra channels as well as missing ones.
        if (!level.isEmpty()) shown[channel] = level.toInt();
      }
      QCOMPARE(shown, cue.channels);
    }

    // A text's page of what each family's import would take, as `ustconv check` reports it.
    auto* pages = window.findChild<QTabWidget*>(QStringLiteral("showPages"));
    auto* report = window.findChild<QPlainTextEdit*>(QStringLiteral("importReport"));
    QCOMPARE(pages->isTabVisible(pages->indexOf(report)), name.endsWith(QLatin1String(".ust")));
    // The comparison with the command-line tool runs only where USTCONV_CLI gives its path;
    // otherwise just the page's visibility is checked.
    const QByteArray cli = qgetenv("USTCONV_CLI");
    if (name.endsWith(QLatin1String(".ust")) && !cli.isEmpty()) {
      QString checked;
      // The order matters: the page is expected to hold the quill report first and the r8 report
      // after it.
      for (const char* family : {"quill", "r8"}) {
        QProcess check;
        check.start(QString::fromLocal8Bit(cli), {QStringLiteral("check"), source, QStringLiteral("--family"),
                                                   QString::fromLatin1(family)});
        QVERIFY(check.waitForFinished(60000));
        // The two outputs are joined with a newline between them, and both sides are trimmed so
        // that blank ends do not count.
        checked += (checked.isEmpty() ? QString() : QStringLiteral("\n")) + QString::fromLatin1(check.readAllStandardOutput());
      }
      QCOMPARE(report->toPlainText().trimmed(), checked.trimmed());
    }

    QAbstractItemModel& patch = *window.findChild<QTableView*>(QStringLiteral("patchTable"))->model();
    QStringList listed;
    for (int row = 0; row < patch.rowCount(); ++row) {
      const QString channel = patch.index(row, 0).data().toString();
      // The table shows "-" where the export has channel 0, so it is turned back before comparing.
      // The lists are compared in order, not as sets.
      listed << (channel == QLatin1String("-") ? QStringLiteral("0") : channel) + "<" +
                    patch.index(row, 1).data().toString() + "@" + patch.index(row, 2).data().toString();
    }
    QCOMPARE(listed, exported.patch);
  }

  // A copy of the text with one channel level changed: that cue alone is
  // marked, and that channel alone in its grid.
  void compareWithOneLevelChanged_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("changed");
    QTest::addColumn<QString>("cue");
    QTest::addColumn<unsigned>("channel");
    // The cue and channel columns say where the changed level sits: channel 15 in cue 2.5. In the
    // R8 row "0010" is channel 10, and the new level keeps the three digits of the old one.
    QTest::newRow("Quill") << "c0011.ust" << QByteArray("15@90") << QByteArray("15@45") << "2.5" << 15u;
    QTest::newRow("R8") << "v0011.ust" << QByteArray("0010@070") << QByteArray("0010@035") << "2.0" << 10u;
  }
  void compareWithOneLevelChanged() {
    QFETCH(QString, name);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, changed);
    QFETCH(QString, cue);
    QFETCH(unsigned, channel);
    QFile original(ExampleFile(name));
    QVERIFY(original.open(QIODevice::ReadOnly));
    QByteArray text = original.readAll();
    const qsizetype at = text.indexOf(line);
    // The search is for plain bytes, so "15@90" would also be found inside "115@90". A second hit
    // of either sort stops the test, as the change could then land in another cue or channel.
    QVERIFY2(at >= 0 && text.indexOf(line, at + 1) < 0, "the level to change is there once");
    text.replace(at, line.size(), changed);
    const QString copy = work_->filePath(QStringLiteral("changed-") + name);
    QFile file(copy);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    // Closing writes out what is still buffered, before the window reads the copy.
    file.close();

    ScriptedUserInterface ui;
    ShowWindow window(DefaultShowLoader(), ShowConverters(), &ui);
    QVERIFY(OpenAndWait(window, ExampleFile(name), copy));
    QAbstractItemModel& rows = *CueTable(window).model();
    int marked_row = -1;
    for (int row = 0; row < rows.rowCount(); ++row) {
      const auto mark = static_cast<CueMark>(rows.index(row, 0).data(CueTableModel::kMarkRole).toInt());
      if (mark == CueMark::kSame) continue;
      // Fails on a second marked row, because marked_row then already holds the first.
      QCOMPARE(marked_row, -1);
      marked_row = row;
      QCOMPARE(int(mark), int(CueMark::kDiffers));
      QCOMPARE(rows.index(row, CueTableModel::kCue).data().toString(), cue);
    }
    QVERIFY(marked_row >= 0);
    CueTable(window).setCurrentIndex(rows.index(marked_row, CueTableModel::kCue));
    ChannelGridModel& grid = Grid(window);
    std::vector<unsigned> differing;
    // Goes through every channel of the grid, so a wrongly marked neighbour shows up beside the
    // expected one.
    for (unsigned each = 1; each <= grid.channels(); ++each) {
      if (testing::CellOfChannel(grid, each).data(ChannelGridModel::kDiffersRole).toBool()) differing.push_back(each);
    }
    QCOMPARE(differing, std::vector<unsigned>{channel});
    // A differing cell shows both levels: "15@90" against "15@45" gives "90>45". toInt() drops the
    // zeros of the R8 form, so 070 and 035 give "70>35".
    const QString both = QString::number(QString::fromLatin1(line.split('@')[1]).toInt()) + ">" +
                         QString::number(QString::fromLatin1(changed.split('@')[1]).toInt());
    QCOMPARE(testing::CellOfChannel(grid, channel).data().toString(), both);
    QVERIFY(window.findChild<QLabel*>(QStringLiteral("summary"))->text().contains(QStringLiteral(", 1 differs")));
  }

  // "Convert to..." of a Quill show: to the R8 show as `ustconv convert`
  // makes it, then to its text through the conversion dialog; each time the
  // window compares the show with what was written.
  void convertFromTheWindow() {
    QTemporaryDir folder;
    // The show's companion files come along with the .cue. The extension MIX is in capitals as in
    // the examples folder, which matters on a case-sensitive file system.
    for (const QString& extension : {"cue", "lib", "pat", "txt", "MIX"}) {
      QVERIFY(QFile::copy(ExampleFile(QStringLiteral("c0021.") + extension), folder.filePath(QStringLiteral("c0021.") + extension)));
    }
    const QString show = folder.filePath(QStringLiteral("c0021.cue"));
    ScriptedUserInterface ui;
    ShowWindow window(DefaultShowLoader(), ShowConverters(), &ui);
    QVERIFY(OpenAndWait(window, show));

    const QString r8_show = folder.filePath(QStringLiteral("v0021.cue"));
    // The scripted interface replies from this queue, so the answer has to be there before
    // ConvertTo() asks for a file name.
    ui.save_answers.push_back(r8_show.toStdString());
    // Serves all three readings below. Each wait() needs a fresh signal, so every step that starts
    // a reading is followed by one wait of its own.
    QSignalSpy ended(&window, &ShowWindow::ReadingEnded);
    window.ConvertTo(ConversionTarget::ShowOf(*FamilyWithKey("r8")));
    QCOMPARE(ui.save_requests.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(ui.save_requests[0].initial_name), r8_show);  // proposed: same show, other family
    QVERIFY(QFile::exists(r8_show));
    QVERIFY(!ui.messages.empty());
    QCOMPARE(int(ui.messages.back().kind), int(MessageKind::kInformation));
    // One box: the completion with the check of what was written.
    QCOMPARE(QString::fromStdString(ui.messages.back().text),
             QStringLiteral("Convert Done.\n (%1 to %2)\nchecked: 4 cues in 1 cue list play the same\n").arg(show, r8_show));
    // The file is already written and checked at this point; what is awaited is the window reading
    // it as the second show.
    QVERIFY(ended.wait(60000));
    // An entry for the second show is not enough: its show member must be set too, meaning that it
    // was read.
    QVERIFY(window.shown_b() != nullptr && window.shown_b()->show);
    QCOMPARE(QString::fromStdString(window.shown_b()->path), r8_show);
    // What the R8 family cannot hold is named apart: no cue differs by more.
    const QString summary = window.findChild<QLabel*>(QStringLiteral("summary"))->text();
    QVERIFY2(summary.contains(QStringLiteral("4 of 4 cues play the same")), qPrintable(summary));

    // To its text: the conversion dialog proposes c0021.ust, OK converts.
    window.Open(show);
    QVERIFY(ended.wait(60000));
    QString proposed;
    // Set up before ConvertTo(), which blocks in the dialog. This conversion goes through a real
    // dialog, whereas the one to the R8 show asked the scripted interface for a name.
    testing::ModalAnswer answer([&proposed](QWidget& dialog) {
      proposed = dialog.findChild<QPlainTextEdit*>(QStringLiteral("edit1010"))->toPlainText();
      dialog.findChild<QPushButton*>(QStringLiteral("button1"))->click();
    });
    window.ConvertTo(ConversionTarget::ShowText());
    QVERIFY(answer.answered());
    QCOMPARE(proposed, folder.filePath(QStringLiteral("c0021.ust")));
    QVERIFY(ended.wait(60000));
    QCOMPARE(QString::fromStdString(window.shown_b()->path), folder.filePath(QStringLiteral("c0021.ust")));
    // The full sentence is compared here, since going to the family's own text must leave nothing
    // to report, unlike the R8 conversion above.
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("summary"))->text(),
             QStringLiteral("A: c0021.cue, B: c0021.ust. 4 of 4 cues play the same"));
  }

  // "Convert to..." of a text imports it; the show written has no device
  // file to read its spots back with, so it is not set beside the text.
  void importFromTheWindow() {
    QTemporaryDir folder;
    const QString text = folder.filePath(QStringLiteral("v0011.ust"));
    // A copy, because the import writes v0011.cue into the folder of its text.
    QVERIFY(QFile::copy(ExampleFile(QStringLiteral("v0011.ust")), text));
    ScriptedUserInterface ui;
    ShowWindow window(DefaultShowLoader(), ShowConverters(), &ui);
    QVERIFY(OpenAndWait(window, text));
    testing::ModalAnswer answer([](QWidget& dialog) { dialog.findChild<QPushButton*>(QStringLiteral("button1"))->click(); });
    window.ConvertTo(ConversionTarget::ShowOf(*FamilyWithKey("r8")));
    QVERIFY(answer.answered());
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("v0011.cue"))));
    QCOMPARE(ui.messages.size(), std::size_t{1});
    QCOMPARE(int(ui.messages[0].kind), int(MessageKind::kInformation));  // the completion message alone
    // Checked straight after ConvertTo(), without a wait: no second reading may have been started,
    // so no ReadingEnded is due.
    QVERIFY(!window.reading());
    QVERIFY(window.shown_b() == nullptr);
  }

  // A generated 10 000-cue show: the window answers clicks while it is read
  // and shows every cue at the end.
  void bigShowWhileReading() {
    // The generator is a separate program named by the environment; where it is not set the test
    // counts as skipped, not failed.
    const QByteArray generator = qgetenv("USTCONV_MAKE_BIG_SHOW");
    if (generator.isEmpty()) QSKIP("USTCONV_MAKE_BIG_SHOW names no show generator");
    const QString base = work_->filePath(QStringLiteral("v0099"));
    // Waits for the generator to finish and expects exit code 0. It gets the path without an
    // extension; the .ust it leaves there is opened below.
    QCOMPARE(QProcess::execute(QString::fromLocal8Bit(generator), {QStringLiteral("r8"), QStringLiteral("10000"), base}),
             0);
    // Holds the loader at its start, so that the first clicks surely fall into the reading,
    // however fast the machine is. It is declared before the window and so outlives it.
    testing::Gate gate;
    ScriptedUserInterface ui;
    ShowWindow window(gate.Hold(DefaultShowLoader()), ShowConverters(), &ui);
    window.show();
    QSignalSpy ended(&window, &ShowWindow::ReadingEnded);
    window.Open(base + QStringLiteral(".ust"));
    QTRY_VERIFY(gate.entered());
    auto* pages = window.findChild<QTabWidget*>(QStringLiteral("showPages"));
    // The loader is still held here. If it ran on the window's own thread, the test could not get
    // as far as this click.
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(2).center());
    QCOMPARE(pages->currentIndex(), 2);
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(0).center());
    // Nothing would end the reading without this, so it has to come before the loop and the wait.
    gate.Release();
    // The reading itself, clicked through as it runs.
    while (window.reading()) {
      QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(1).center());
      QCOMPARE(pages->currentIndex(), 1);
      QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(0).center());
      // Lets the event loop run, so that news from the loader can reach the window and reading()
      // can turn false.
      QTest::qWait(5);
    }
    // The signal may already have come during the loop, and wait() would not see it any more; the
    // count is therefore looked at first. It must be exactly 1 in that case.
    QVERIFY(ended.count() == 1 || ended.wait(60000));
    QCOMPARE(CueTable(window).model()->rowCount(), 10000);
    QCOMPARE(window.windowTitle(), QStringLiteral("v0099.ust - R8 show text, show 009.9"));
  }

 private:
  // Created in initTestCase() and deleted together with its files when the test object goes.
  std::unique_ptr<QTemporaryDir> work_;
};

QTEST_MAIN(ShowExamplesTest)
#include "show_examples_test.moc"

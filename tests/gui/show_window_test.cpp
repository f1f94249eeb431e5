// The show window on shows made by hand: the cue table, the selected cue's
// channels, the patch, the filter, the comparison of two shows, a reading
// that takes long, and the main window's show button.
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QUrl>
#include <QtTest>

#include "dialog_test_support.h"
#include "gui/channel_grid.h"
#include "gui/cue_table_model.h"
#include "gui/main_window.h"
#include "gui/show_window.h"
#include "show_test_support.h"

using namespace ustconv;
using ustconv::testing::Gate;
using ustconv::testing::ReaderOf;
using ustconv::testing::ScriptedUserInterface;

namespace {

// The object names are a contract with the window: findChild gives null when neither name nor type
// fits, and the result is dereferenced at once, so a renamed widget must be renamed in these tests
// too.
QTableView& CueTable(ShowWindow& window) { return *window.findChild<QTableView*>(QStringLiteral("cueTable")); }
// Tests keep this reference while they select other cues, so it relies on the grid staying with
// one model object and refilling it.
ChannelGridModel& Grid(ShowWindow& window) { return window.findChild<ChannelGrid*>(QStringLiteral("channelGrid"))->grid(); }

// An invalid index reads as an empty string, just like an empty cell, so the tests check the row
// count apart from the texts.
QString Cell(QAbstractItemModel& model, int row, int column) { return model.index(row, column).data().toString(); }

// The levels the grid shows, by channel: only the channels it shows a level for.
std::map<unsigned, QString> GridLevels(ChannelGridModel& grid, int role = ChannelGridModel::kLevelRole) {
  std::map<unsigned, QString> levels;
  // Channels count from 1, as CellOfChannel expects; it subtracts 1 to get the row and column.
  for (unsigned channel = 1; channel <= grid.channels(); ++channel) {
    const QString level = testing::CellOfChannel(grid, channel).data(role).toString();
    // A channel set to 0 is kept, since its text is "0" and not empty. That tells a cue that holds
    // a channel at zero from one that doesn't set it.
    if (!level.isEmpty()) levels[channel] = level;
  }
  return levels;
}

// The row is the one the view shows after filtering and sorting, not the cue's place in the show.
// Moving the current index is what makes the window fill the grid and the cue's other views.
void SelectRow(ShowWindow& window, int row) {
  QTableView& table = CueTable(window);
  table.setCurrentIndex(table.model()->index(row, CueTableModel::kCue));
}

// Returns true when ReadingEnded came within 20 seconds. That signal also ends a failed reading,
// so true doesn't mean that a show was loaded. The spy has to exist before Open, or a signal sent
// early would go unseen; wait() then runs the event loop the window needs to take over the result.
bool OpenAndWait(ShowWindow& window, const QString& path, const QString& compare = QString()) {
  QSignalSpy ended(&window, &ShowWindow::ReadingEnded);
  window.Open(path, compare);
  return ended.wait(20000);
}

}  // namespace

// Qt Test calls the private slots in turn, and a slot whose name ends in _data supplies the rows
// for the test of that name. Every test builds its own window on a reader from ReaderOf, which
// answers from memory, so the /shows paths need not exist on disk. The usual path is to open, wait
// for ReadingEnded, then read the widgets by object name and compare their texts. The scripted
// interface stands in for message and file dialogs, so nothing waits for a user.
class ShowWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void tableHasOneRowPerCue() {
    ScriptedUserInterface ui;
    ShowWindow window(ReaderOf({{"c0021.cue", testing::SmallShow()}}), {}, &ui);
    // ReaderOf compares the end of the path, so the entry "c0021.cue" answers for this longer
    // path.
    QVERIFY(OpenAndWait(window, QStringLiteral("/shows/c0021.cue")));
    QAbstractItemModel& rows = *CueTable(window).model();
    QCOMPARE(rows.rowCount(), 4);
    // Times are held in tenths of a second: 30 reads 3.0, and 905 is 90.5 seconds and reads
    // 1:30.5. A delay follows its time, so up {40, 15} gives "4.0 +1.5", while a delay of 0 isn't
    // written. A time never set reads 0.0, but an extra delay of 0 leaves its cell empty.
    const QStringList expected[] = {
        {"1", "1.0", "House to half", "3.0", "5.0", "", "", "", ""},
        {"1", "2.0", "Storm", "4.0 +1.5", "1:30.5", "1:05.0", "", "", "1"},
        {"1", "10.5", "", "10.0", "0.0", "", "1.0", "1.0 x3", ""},
        {"2", "1.0", "Chase", "0.5", "0.0", "", "", "", ""},
    };
    for (int row = 0; row < 4; ++row) {
      QStringList shown;
      // The columns before kComparison are the nine texts of an expected row. A column added
      // before it needs a text in all four rows.
      for (int column = 0; column < CueTableModel::kComparison; ++column) shown << Cell(rows, row, column);
      QCOMPARE(shown, expected[row]);
    }
    // The last digit of the show number goes behind the dot: 21 is padded to 0021 and reads 002.1.
    QCOMPARE(window.windowTitle(), QStringLiteral("c0021.cue - Quill show 002.1"));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("summary"))->text(), QStringLiteral("4 cues in 2 cue lists, 24 channels"));
  }

  // The grid shows the levels of the selected cue and nothing else, the
  // channels of a part marked with it.
  void selectedCueShowsExactlyItsLevels() {
    ScriptedUserInterface ui;
    ShowWindow window(ReaderOf({{"c0021.cue", testing::SmallShow()}}), {}, &ui);
    QVERIFY(OpenAndWait(window, QStringLiteral("/shows/c0021.cue")));
    ChannelGridModel& grid = Grid(window);
    // No row was selected yet, so this also checks that opening a show selects its first cue.
    QCOMPARE(GridLevels(grid), (std::map<unsigned, QString>{{1, "50"}, {2, "50"}, {12, "100"}}));
    QCOMPARE(grid.channels(), 24u);

    SelectRow(window, 1);
    // Channels 1, 2 and 12 of the cue before are gone: the grid shows what this cue sets and adds
    // nothing up from earlier cues. Channel 4 stays, with its level 0.
    QCOMPARE(GridLevels(grid), (std::map<unsigned, QString>{{3, "80"}, {4, "0"}, {5, "60"}}));
    QCOMPARE(testing::CellOfChannel(grid, 3).data(ChannelGridModel::kPartRole).toUInt(), 2u);
    // Part 0 stands for a channel that belongs to no part.
    QCOMPARE(testing::CellOfChannel(grid, 5).data(ChannelGridModel::kPartRole).toUInt(), 0u);
    QCOMPARE(testing::CellOfChannel(grid, 3).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Channel 3 at 80, part 2"));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("cueHeading"))->text(),
             QStringLiteral("Cue 2.0 (list 1)  \"Storm\"  up 4.0 +1.5  down 1:30.5"));

    auto* parts = window.findChild<QTableView*>(QStringLiteral("cueParts"))->model();
    QCOMPARE(parts->rowCount(), 1);
    // Column 2 is left out of the check. The part's time of 125 tenths reads 12.5, and its
    // channels are joined by a space.
    QCOMPARE(Cell(*parts, 0, 0) + "|" + Cell(*parts, 0, 1) + "|" + Cell(*parts, 0, 3), QStringLiteral("2|12.5|3 4"));
    // The tree has a top row for the spot and its values below it, so the child rows need the
    // spot's index as parent.
    auto* spots = window.findChild<QTreeView*>(QStringLiteral("cueSpots"))->model();
    QCOMPARE(spots->rowCount(), 1);
    const QModelIndex spot = spots->index(0, 0);
    QCOMPARE(spots->index(0, 1).data().toString(), QStringLiteral("device 032"));
    QCOMPARE(spots->rowCount(spot), 3);  // two attributes and the palettes
    // The attributes come in the order of the cue, 5 and then 9, so child row 1 is parameter 9.
    QCOMPARE(spots->index(1, 0, spot).data().toString(), QStringLiteral("parameter 09"));
    QCOMPARE(spots->index(1, 1, spot).data().toString(), QStringLiteral("100"));
    // The part lists the pair {1, 9}, spot 1 and parameter 9, which puts this value in part 2.
    QCOMPARE(spots->index(1, 2, spot).data().toString(), QStringLiteral("2"));   // its part
    // The spot is patched to device 32, whose slot table holds {18, 9}: slot 18 carries parameter
    // 9.
    QCOMPARE(spots->index(1, 3, spot).data().toString(), QStringLiteral("18"));  // the slot that shows it
    // The palettes are {3, 2, 0}; the third is 0 and so leaves no text.
    QCOMPARE(spots->index(2, 1, spot).data().toString(), QStringLiteral("position 3, gobo 2"));

    // The keyboard moves through the cues.
    CueTable(window).setFocus();
    // The key moves from cue 2.0 to 10.5, which sets no channels. An empty grid therefore shows
    // that no level of the cue before stays behind.
    QTest::keyClick(&CueTable(window), Qt::Key_Down);
    QCOMPARE(CueTable(window).currentIndex().row(), 2);
    QCOMPARE(GridLevels(grid), (std::map<unsigned, QString>{}));
  }

  void patchTabListsThePatch() {
    ScriptedUserInterface ui;
    ShowWindow window(ReaderOf({{"c0021.cue", testing::SmallShow()}}), {}, &ui);
    QVERIFY(OpenAndWait(window, QStringLiteral("/shows/c0021.cue")));
    auto* patch = window.findChild<QTableView*>(QStringLiteral("patchTable"))->model();
    // 24 channels patched one to one, and dimmer 25, which has no channel.
    QCOMPARE(patch->rowCount(), 25);
    QCOMPARE(Cell(*patch, 11, 0) + "<" + Cell(*patch, 11, 1) + "@" + Cell(*patch, 11, 2), QStringLiteral("12<12@100"));
    // Channel 0 in the patch means that the dimmer has no channel, and is shown as a dash.
    QCOMPARE(Cell(*patch, 24, 0) + "<" + Cell(*patch, 24, 1), QStringLiteral("-<25"));
    auto* spot_patch = window.findChild<QTableView*>(QStringLiteral("spotPatchTable"))->model();
    QCOMPARE(spot_patch->rowCount(), 1);
    QCOMPARE(window.findChild<QPlainTextEdit*>(QStringLiteral("playText"))->toPlainText(), QStringLiteral("THE TEMPEST"));
  }

  // List 0 stands for all lists. The rows expect the cues in show order, and where a list and a
  // text are both given, a cue must fit both.
  void filterByListAndText_data() {
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("cues");
    QTest::newRow("all") << 0 << "" << QStringList{"1.0", "2.0", "10.5", "1.0"};
    QTest::newRow("list 2") << 2 << "" << QStringList{"1.0"};
    QTest::newRow("label, any case") << 0 << "STORM" << QStringList{"2.0"};
    // The dot is taken literally. As a wildcard it would let "1." find 10.5 too. List 1 is chosen
    // here because list 2 has a cue 1.0 of its own.
    QTest::newRow("number") << 1 << "1." << QStringList{"1.0"};
    // The letter is found in "House to half" and in "Chase", whose cues are both numbered 1.0, one
    // in each list.
    QTest::newRow("number and label") << 0 << "h" << QStringList{"1.0", "1.0"};
    QTest::newRow("nothing") << 2 << "storm" << QStringList{};
  }
  void filterByListAndText() {
    QFETCH(int, list);
    QFETCH(QString, text);
    QFETCH(QStringList, cues);
    ScriptedUserInterface ui;
    ShowWindow window(ReaderOf({{"c0021.cue", testing::SmallShow()}}), {}, &ui);
    QVERIFY(OpenAndWait(window, QStringLiteral("/shows/c0021.cue")));
    auto* lists = window.findChild<QComboBox*>(QStringLiteral("cueListChoice"));
    // The entry for all lists, and one for each of the two lists.
    QCOMPARE(lists->count(), 3);
    // The entry is looked up by the list number it carries, so the test doesn't depend on the
    // order of the entries.
    lists->setCurrentIndex(lists->findData(list));
    QTest::keyClicks(window.findChild<QLineEdit*>(QStringLiteral("cueFilter")), text);
    QAbstractItemModel& rows = *CueTable(window).model();
    QStringList shown;
    for (int row = 0; row < rows.rowCount(); ++row) shown << Cell(rows, row, CueTableModel::kCue);
    QCOMPARE(shown, cues);
  }

  // Cue numbers sort as numbers, times as times.
  void sortsByValue() {
    ScriptedUserInterface ui;
    ShowWindow window(ReaderOf({{"c0021.cue", testing::SmallShow()}}), {}, &ui);
    QVERIFY(OpenAndWait(window, QStringLiteral("/shows/c0021.cue")));
    QTableView& table = CueTable(window);
    // Sorted as text, 2.0 would come before 10.5 in descending order.
    table.sortByColumn(CueTableModel::kCue, Qt::DescendingOrder);
    QCOMPARE(Cell(*table.model(), 0, CueTableModel::kCue), QStringLiteral("10.5"));
    // Sorted as text, 5.0 would come first; by value it is the 90.5 seconds of cue 2.0.
    table.sortByColumn(CueTableModel::kDown, Qt::DescendingOrder);
    QCOMPARE(Cell(*table.model(), 0, CueTableModel::kDown), QStringLiteral("1:30.5"));
  }

  // One level changed in B: that cue alone is marked, and in the grid that
  // channel alone shows both levels.
  void comparisonMarksTheChangedCueAndChannel() {
    show::Show b = testing::SmallShow();
    b.cue_lists[0].cues[1].channels[2].level = testing::Percent(65);  // cue 2.0, channel 5
    // The new cue is a copy of list 2's cue 1.0, so it brings channel 20 at 100 with it. Appending
    // a vector's own element is allowed by the standard, even when the vector has to grow.
    b.cue_lists[1].cues.push_back(b.cue_lists[1].cues[0]);
    b.cue_lists[1].cues.back().number = "2.0";  // only in B
    ScriptedUserInterface ui;
    // The two names differ in their ending alone, which is enough for the reader to tell A from B.
    ShowWindow window(ReaderOf({{"c0021.cue", testing::SmallShow()}, {"c0021.ust", b}}), {}, &ui);
    QVERIFY(OpenAndWait(window, QStringLiteral("/shows/c0021.cue"), QStringLiteral("/shows/c0021.ust")));
    QAbstractItemModel& rows = *CueTable(window).model();
    QCOMPARE(rows.rowCount(), 5);
    QStringList marks;
    for (int row = 0; row < rows.rowCount(); ++row) {
      marks << Cell(rows, row, CueTableModel::kCue) + " " + Cell(rows, row, CueTableModel::kComparison);
    }
    // Cues are paired by list and number together. By number alone, the new 2.0 of list 2 would
    // find a partner in list 1 and not count as only in B.
    QCOMPARE(marks, (QStringList{"1.0 same", "2.0 differs", "10.5 same", "1.0 same", "2.0 only in B"}));
    // The cue only in B stands outside the 4, which is why 3 the same and 1 differing already make
    // up the whole.
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("summary"))->text(),
             QStringLiteral("A: c0021.cue, B: c0021.ust. 3 of 4 cues play the same, 1 differs, 1 only in B"));
    QVERIFY(window.windowTitle().startsWith(QStringLiteral("c0021.cue - Quill show 002.1  <>  c0021.ust")));

    SelectRow(window, 1);
    ChannelGridModel& grid = Grid(window);
    std::vector<unsigned> differing;
    for (unsigned channel = 1; channel <= grid.channels(); ++channel) {
      if (testing::CellOfChannel(grid, channel).data(ChannelGridModel::kDiffersRole).toBool()) differing.push_back(channel);
    }
    QCOMPARE(differing, std::vector<unsigned>{5});
    // A's level stands first, then B's. A channel with equal levels, like channel 3 below, shows
    // its level once.
    QCOMPARE(testing::CellOfChannel(grid, 5).data().toString(), QStringLiteral("60>65"));
    QCOMPARE(testing::CellOfChannel(grid, 3).data().toString(), QStringLiteral("80"));

    // Going back to an equal cue must clear the mark that channel 5 had a moment ago.
    SelectRow(window, 0);
    for (unsigned channel = 1; channel <= grid.channels(); ++channel) {
      QVERIFY(!testing::CellOfChannel(grid, channel).data(ChannelGridModel::kDiffersRole).toBool());
    }
    // A cue of one side only shows that side's levels, none of them as a difference.
    SelectRow(window, 4);
    QCOMPARE(GridLevels(grid), (std::map<unsigned, QString>{{20, "100"}}));
    QVERIFY(!testing::CellOfChannel(grid, 20).data(ChannelGridModel::kDiffersRole).toBool());

    const QString differences = window.findChild<QPlainTextEdit*>(QStringLiteral("differences"))->toPlainText();
    // Equal cues aren't listed. The text closes with the same counts as the summary label.
    QCOMPARE(differences, QStringLiteral("cue 2.0 (list 1): channel 5: 60 -> 65\ncue 2.0 (list 2): only in B\n"
                                         "3 of 4 cues play the same, 1 differs, 1 only in B\n"));
  }

  // The window answers while a long reading runs on its own thread, and
  // shows the whole table at the end.
  void answersWhileReading() {
    // The held reader keeps a pointer to the gate, so the gate is declared before the window:
    // locals are destroyed in reverse order, and the gate outlives it.
    Gate gate;
    ScriptedUserInterface ui;
    ShowWindow window(gate.Hold(ReaderOf({{"v0011.ust", testing::BigShow(10000)}})), {}, &ui);
    // isVisible() on the progress bar further down is true only if the window itself is shown.
    window.show();
    QSignalSpy ended(&window, &ShowWindow::ReadingEnded);
    window.Open(QStringLiteral("/shows/v0011.ust"));
    // Once the thread has entered the gate, the reading can't end before Release(). The checks up
    // to there therefore don't depend on how fast the reading is.
    QTRY_VERIFY(gate.entered());
    QVERIFY(window.reading());
    QCOMPARE(window.windowTitle(), QStringLiteral("v0011.ust - reading\u2026"));

    // Clicks reach the window: a page is chosen, a filter typed.
    auto* pages = window.findChild<QTabWidget*>(QStringLiteral("showPages"));
    QTabBar* bar = pages->tabBar();
    // The click is sent to the middle of the tab, so it takes the way of a real mouse event
    // instead of setting the page directly.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    QCOMPARE(pages->currentIndex(), 1);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    QTest::keyClicks(window.findChild<QLineEdit*>(QStringLiteral("cueFilter")), QStringLiteral("99"));
    // Waits for the bar instead of asking once, so the window may show it with some delay.
    QTRY_VERIFY(window.findChild<QProgressBar*>(QStringLiteral("readingProgress"))->isVisible());

    gate.Release();
    QVERIFY(ended.wait(20000));
    QVERIFY(!window.findChild<QProgressBar*>(QStringLiteral("readingProgress"))->isVisible());
    // The typed "99" would hide rows if it still applied, so it is cleared before the whole table
    // is counted.
    window.findChild<QLineEdit*>(QStringLiteral("cueFilter"))->clear();
    QCOMPARE(CueTable(window).model()->rowCount(), 10000);
    QCOMPARE(Cell(*CueTable(window).model(), 9999, CueTableModel::kCue), QStringLiteral("10000.0"));
  }

  // An empty map makes the reader answer with an error text and no show. The window must still end
  // the reading, report it once with the reader's own text, and leave the table empty.
  void unreadableFileIsReported() {
    ScriptedUserInterface ui;
    ShowWindow window(ReaderOf({}), {}, &ui);
    QVERIFY(OpenAndWait(window, QStringLiteral("/shows/c0099.cue")));
    QCOMPARE(ui.messages.size(), std::size_t{1});
    QCOMPARE(int(ui.messages[0].kind), int(MessageKind::kError));
    QVERIFY(QString::fromStdString(ui.messages[0].text).contains(QStringLiteral("/shows/c0099.cue: no such show")));
    QCOMPARE(window.windowTitle(), QStringLiteral("c0099.cue - not read"));
    QCOMPARE(CueTable(window).model()->rowCount(), 0);
  }

  // All four rows load the same hand-made Quill show, so the differing offers come from the file
  // name alone. A show file is offered both texts and the other desk's show, not its own; a text
  // is offered both shows. The order of the offers counts, since whole lists are compared.
  void conversionsFitTheForm_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("targets");
    using T = ConversionTarget;
    const int text = T::ShowText().Number();
    const int plain = T::PlainUsitt().Number();
    const int quill = T::ShowOf(*FamilyWithKey("quill")).Number();
    const int r8 = T::ShowOf(*FamilyWithKey("r8")).Number();
    QTest::newRow("Quill show") << "c0021.cue" << QList<int>{text, plain, r8};
    // The name is in capitals, so this row also checks that case doesn't matter.
    QTest::newRow("R8 show") << "V0021.CUE" << QList<int>{text, plain, quill};
    QTest::newRow("text") << "c0021.ust" << QList<int>{quill, r8};
    QTest::newRow("other desk's text") << "night.asc" << QList<int>{quill, r8};
  }
  void conversionsFitTheForm() {
    QFETCH(QString, name);
    QFETCH(QList<int>, targets);
    ScriptedUserInterface ui;
    ShowWindow window(ReaderOf({{name.toStdString(), testing::SmallShow()}}), {}, &ui);
    QVERIFY(OpenAndWait(window, QStringLiteral("/shows/") + name));
    QList<int> offered;
    for (ConversionTarget target : window.ConversionTargets()) offered << target.Number();
    QCOMPARE(offered, targets);
  }

  // The keyboard reaches the filter, the pages and the cue's views.
  void keyboardReachesTheViews() {
    ScriptedUserInterface ui;
    ShowWindow window(ReaderOf({{"c0021.cue", testing::SmallShow()}}), {}, &ui);
    window.show();
    window.activateWindow();  // an X server without a window manager activates nothing by itself
    // A widget reports focus only in the active window, so the focus checks below would fail
    // without this wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(OpenAndWait(window, QStringLiteral("/shows/c0021.cue")));
    QTRY_VERIFY(CueTable(window).hasFocus());
    auto* filter = window.findChild<QLineEdit*>(QStringLiteral("cueFilter"));
    // The keys go to the window and not to the target widget, so it is the shortcut that has to
    // find the way.
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(filter->hasFocus());
    QTest::keyClicks(filter, QStringLiteral("storm"));
    QCOMPARE(CueTable(window).model()->rowCount(), 1);
    auto* pages = window.findChild<QTabWidget*>(QStringLiteral("showPages"));
    QTest::keyClick(&window, Qt::Key_P, Qt::AltModifier);
    QCOMPARE(pages->currentIndex(), 1);
    QTest::keyClick(&window, Qt::Key_C, Qt::AltModifier);
    QCOMPARE(pages->currentIndex(), 0);
    auto* states = window.findChild<QTabWidget*>(QStringLiteral("cueStateTabs"));
    QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
    // tabText() returns the text with its ampersand, the mark of the Alt key letter.
    QCOMPARE(states->tabText(states->currentIndex()), QStringLiteral("&Spots"));
    QTest::keyClick(&window, Qt::Key_U, Qt::AltModifier);
    QVERIFY(window.findChild<QComboBox*>(QStringLiteral("cueListChoice"))->hasFocus());
  }

  // Every view of the window has a name for screen readers.
  void everyViewHasAnAccessibleName() {
    ScriptedUserInterface ui;
    // No show is opened: the names have to be there as soon as the window is built.
    ShowWindow window(ReaderOf({}), {}, &ui);
    for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
      // The class is private to Qt, so it is recognised by its name and not by a cast.
      if (view->inherits("QComboBoxListView")) continue;  // the list's popup: the box has the name
      if (qobject_cast<QHeaderView*>(view) != nullptr) continue;  // part of its table
      QVERIFY2(!view->accessibleName().isEmpty(), view->metaObject()->className());
    }
    for (QComboBox* box : window.findChildren<QComboBox*>()) QVERIFY(!box->accessibleName().isEmpty());
    for (QLineEdit* line : window.findChildren<QLineEdit*>()) {
      // A line edit inside a combo box is skipped, as the box has been checked above.
      if (qobject_cast<QComboBox*>(line->parentWidget()) == nullptr) QVERIFY(!line->accessibleName().isEmpty());
    }
    for (QPlainTextEdit* text : window.findChildren<QPlainTextEdit*>()) QVERIFY(!text->accessibleName().isEmpty());
  }

  // The main window's show button opens the show window on the chosen file;
  // a file dropped on the button is looked at, not converted.
  void mainWindowShowButton() {
    ScriptedUserInterface ui;
    MainWindow main({}, &ui, ReaderOf({{"c0021.cue", testing::SmallShow()}}));
    main.show();
    auto* button = main.findChild<QPushButton*>(QStringLiteral("buttonShow"));
    QVERIFY(button != nullptr);
    QCOMPARE(button->text(), QStringLiteral("Show\u2026 / Voir\u2026"));
    // The answer has to be queued before the click, because the click asks for the file. One
    // recorded filter below means one question.
    ui.open_answers.push_back(std::string("/shows/c0021.cue"));
    button->click();
    QCOMPARE(ui.open_filters.size(), std::size_t{1});
    auto* shown = main.findChild<ShowWindow*>();
    QVERIFY(shown != nullptr);
    QTRY_COMPARE(shown->windowTitle(), QStringLiteral("c0021.cue - Quill show 002.1"));
    QVERIFY(shown->isVisible());
    shown->close();
    // The closed window must be destroyed, not just hidden. This also makes sure that the window
    // found after the drop is a new one.
    QTRY_VERIFY(main.findChild<ShowWindow*>() == nullptr);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/shows/c0021.cue"))});
    // The events are sent to the main window, so the position is what tells it that the button is
    // meant.
    const QPointF on_button = QRectF(button->geometry()).center();
    QDragEnterEvent enter(on_button.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&main, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(on_button, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&main, &drop);
    QVERIFY(drop.isAccepted());
    QTRY_VERIFY(main.findChild<ShowWindow*>() != nullptr);
    QTRY_COMPARE(main.findChild<ShowWindow*>()->windowTitle(), QStringLiteral("c0021.cue - Quill show 002.1"));
  }

  // Another desk's text (.asc) is show text: the main window takes it for
  // an import, the show button to look at it; dropped on the show window,
  // any show opens there.
  void dropsOfOtherDesksTexts() {
    ScriptedUserInterface ui;
    MainWindow main({}, &ui, ReaderOf({{"night.asc", testing::SmallShow()}}));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/shows/night.asc"))});
    // Sends the event straight to the widget, without a drag by the platform, and returns whether
    // the widget took it.
    auto drag_enter_accepted = [&](QWidget& target, QPointF at) {
      QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(&target, &enter);
      return enter.isAccepted();
    };
    QVERIFY(drag_enter_accepted(main, QPointF(main.width() / 2.0, main.height() / 2.0)));
    QVERIFY(drag_enter_accepted(main, QRectF(main.findChild<QPushButton*>(QStringLiteral("buttonShow"))->geometry()).center()));

    ShowWindow window(ReaderOf({{"night.asc", testing::SmallShow()}}), {}, &ui);
    const QPointF inside(window.width() / 2.0, window.height() / 2.0);
    QVERIFY(drag_enter_accepted(window, inside));
    // Here the drop starts the reading, so the spy must be in place before the drop is sent.
    QSignalSpy ended(&window, &ShowWindow::ReadingEnded);
    QDropEvent drop(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    QVERIFY(ended.wait(20000));
    QCOMPARE(window.windowTitle(), QStringLiteral("night.asc - Quill show 002.1"));

    QMimeData letter;
    // Neither file needs to exist on disk, so the name is all that tells a show from this letter.
    // The lambda always carries the show's data, hence the separate event.
    letter.setUrls({QUrl::fromLocalFile(QStringLiteral("/shows/letter.doc"))});
    QDragEnterEvent enter(inside.toPoint(), Qt::CopyAction, &letter, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    QVERIFY(!enter.isAccepted());
  }
};

// Makes the main() with the QApplication that widgets need. The moc output is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(ShowWindowTest)
#include "show_window_test.moc"

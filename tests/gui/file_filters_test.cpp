// The choosers' filter strings in Qt's form, and the save chooser's suffix.
#include "gui/file_filters.h"

#include <QtTest>

#include "commands/commands.h"
#include "gui/show_model.h"
#include "commands/command_named.h"

using namespace ustconv;

// Checks that a "description|pattern" filter string becomes the list of entries Qt's file dialog
// takes, and that a pattern yields the suffix to append. Each slot ending in _data fills a table,
// and Qt Test runs the slot of the same name once per row. The first rows take their strings from
// the command table, the later ones are written out here for the edge cases.
class FileFiltersTest : public QObject {
  Q_OBJECT

 private slots:
  void chooserFilters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("entries");
    auto source = [](CommandInfo id) { return QString::fromLatin1(id.source_filter); };
    auto destination = [](CommandInfo id) { return QString::fromLatin1(id.destination_filter); };

    QTest::newRow("1002 source") << source(CommandNamed("quill-to-text"))
                                 << QStringList{"Quill Files (cXXXY.cue = show XXX.Y) (c*.cue)"};
    QTest::newRow("1002 destination") << destination(CommandNamed("quill-to-text"))
                                      << QStringList{"Quill USITT files (*.ust *.asc *.txt)"};
    QTest::newRow("1003 source") << source(CommandNamed("r8-to-text"))
                                 << QStringList{"R8  Files (vXXXY.cue = show XXX.Y ) (v*.cue)"};
    QTest::newRow("1003 destination") << destination(CommandNamed("r8-to-text")) << QStringList{"R8 USITT files (*.ust *.asc *.txt)"};
    QTest::newRow("1004 source") << source(CommandNamed("text-to-quill")) << QStringList{"USITT Files (*.ust *.asc *.txt)"};
    QTest::newRow("1004 destination") << destination(CommandNamed("text-to-quill"))
                                      << QStringList{"Quill files (cXXXY.cue = show XXX.Y) (c*.cue)"};
    QTest::newRow("1005 destination") << destination(CommandNamed("text-to-r8"))
                                      << QStringList{"R8 files (vXXXY.cue = show XXX.Y) (v*.cue)"};
    // Fields alternate between description and pattern, and the semicolons inside a pattern become
    // spaces. The empty field closing the string adds no entry, so two pairs give two entries.
    QTest::newRow("two pairs, several patterns")
        << "Shows|c*.cue;v*.cue|All files|*.*||" << QStringList{"Shows (c*.cue v*.cue)", "All files (*.*)"};
    // An empty pattern becomes "*", so the description still gets an entry.
    QTest::newRow("description without pattern") << "Anything||" << QStringList{"Anything (*)"};
    QTest::newRow("empty") << "" << QStringList{};
  }
  void chooserFilters() {
    QFETCH(QString, filter);
    QFETCH(QStringList, entries);
    // The string_view below owns nothing, so the bytes stay in a named array that outlives the
    // call.
    const QByteArray bytes = filter.toLatin1();
    QCOMPARE(ChooserFilters(std::string_view(bytes.constData(), bytes.size())), entries);
  }

  void defaultSuffix_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("text") << "*.ust"
                          << "ust";
    // Only what follows the dot counts: the prefix in "c*.cue" leaves no trace in the suffix.
    QTest::newRow("Quill") << "c*.cue"
                           << "cue";
    QTest::newRow("R8") << "v*.cue"
                        << "cue";
    // The extension is itself a wildcard, so there is no literal text to append.
    QTest::newRow("wildcard extension") << "*.*"
                                        << "";
    QTest::newRow("no extension") << "*"
                                  << "";
    QTest::newRow("empty") << ""
                           << "";
  }
  void defaultSuffix() {
    QFETCH(QString, pattern);
    QFETCH(QString, suffix);
    const QByteArray bytes = pattern.toLatin1();
    QCOMPARE(DefaultSuffixFor(std::string_view(bytes.constData(), bytes.size())), suffix);
  }
};

// The class is declared in a source file, so its moc output is included below.
QTEST_MAIN(FileFiltersTest)
#include "file_filters_test.moc"

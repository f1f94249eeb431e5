// The choosers' filters are kept as "description|pattern|...||" strings;
// Qt wants one "description (patterns)" entry per pair.
#pragma once

#include <QString>
#include <QStringList>
#include <string_view>

namespace ustconv {

// One entry per description and pattern pair; ';'-separated patterns become
// Qt's blank-separated ones. A description that already ends with its
// patterns in parentheses is kept as it stands. Show text (*.ust) is
// chosen among *.ust, *.asc and *.txt files.
QStringList ChooserFilters(std::string_view filter);

// What the save chooser appends to a name typed without an extension: the
// extension of a destination pattern ("c*.cue" gives "cue"), or nothing when
// the pattern has none or a wildcard in it.
QString DefaultSuffixFor(std::string_view pattern);

}  // namespace ustconv

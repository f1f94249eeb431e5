#include "gui/file_filters.h"

#include "gui/qt_text.h"

namespace ustconv {

namespace {

// Show text comes as .ust, as .asc (the usual extension of USITT ASCII) or
// as .txt; the choosers match names in any case.
const QString kShowTextPattern = QStringLiteral("*.ust");
const QString kShowTextPatterns = QStringLiteral("*.ust *.asc *.txt");

}  // namespace

QStringList ChooserFilters(std::string_view filter) {
  // The list ends at the first empty field, which the closing "||" supplies.
  QStringList fields;
  for (const QString& field : ToQString(filter).split(QLatin1Char('|'))) {
    if (field.isEmpty()) break;
    fields.append(field);
  }

  QStringList entries;
  for (qsizetype i = 0; i < fields.size(); i += 2) {
    QString description = fields[i].trimmed();
    QString patterns = i + 1 < fields.size() ? fields[i + 1] : QStringLiteral("*");
    patterns = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' ')).trimmed();
    if (patterns == kShowTextPattern) {
      const QString written = QStringLiteral("(%1)").arg(patterns);
      if (description.endsWith(written)) description = description.chopped(written.size()).trimmed();
      patterns = kShowTextPatterns;
    }
    const QString suffix = QStringLiteral("(%1)").arg(patterns);
    entries.append(description.endsWith(suffix) ? description : QStringLiteral("%1 %2").arg(description, suffix));
  }
  return entries;
}

QString DefaultSuffixFor(std::string_view pattern) {
  const QString text = ToQString(pattern);
  const qsizetype point = text.lastIndexOf(QLatin1Char('.'));
  if (point < 0) return {};
  const QString extension = text.mid(point + 1);
  if (extension.contains(QLatin1Char('*')) || extension.contains(QLatin1Char('?'))) return {};
  return extension;
}

}  // namespace ustconv

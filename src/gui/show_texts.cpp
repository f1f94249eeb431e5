/*
 * Formats values of the show model as the short texts that the window's tables, headings and
 * caption display. The functions are pure and build on one another: timings on tenths, loops on
 * cue references, the caption on the form text.
 */
#include "gui/show_texts.h"

#include <QFileInfo>
#include <cstdlib>
#include <string>

namespace ustconv {

QString LevelText(const show::Level& level) { return QString::fromStdString(show::FormatLevel(level)); }

QString TenthsText(show::Tenths tenths) {
  const show::Tenths seconds = tenths / 10;
  if (seconds < 60) return QStringLiteral("%1.%2").arg(seconds).arg(tenths % 10);
  // The seconds are padded to two digits: 3605 tenths are 360 seconds, written "6:00.5".
  return QStringLiteral("%1:%2.%3").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0')).arg(tenths % 10);
}

QString TimingText(const show::Timing& timing) {
  if (timing.delay == 0) return TenthsText(timing.time);
  return TenthsText(timing.time) + QStringLiteral(" +") + TenthsText(timing.delay);
}

QString CueReferenceText(std::string_view number) {
  if (show::IsNoCue(number)) return {};
  // The length is passed along because a string_view need not end in a zero byte.
  return QString::fromLatin1(number.data(), static_cast<qsizetype>(number.size()));
}

QString LoopText(const show::Cue& cue) {
  const QString target = CueReferenceText(cue.loop_cue);
  if (target.isEmpty()) return {};
  return target + QStringLiteral(" x%1").arg(cue.loop_count);
}

// Copied into a string because strtod needs a terminated text. Text that does not begin with a
// number gives 0.
double CueNumberValue(std::string_view number) { return std::strtod(std::string(number).c_str(), nullptr); }

QString FormText(const show::Show& show) {
  QString form = QString::fromStdString(show::FormName(show));
  if (show.show_number) {
    const unsigned number = *show.show_number;
    form += show.from_show_file ? QStringLiteral(" ") : QStringLiteral(", show ");
    // The last digit goes after the point: 21 gives "002.1".
    form += QStringLiteral("%1.%2").arg(number / 10, 3, 10, QLatin1Char('0')).arg(number % 10);
  }
  return form;
}

QString ShowCaption(const QString& path, const show::Show& show) {
  return QFileInfo(path).fileName() + QStringLiteral(" - ") + FormText(show);
}

}  // namespace ustconv

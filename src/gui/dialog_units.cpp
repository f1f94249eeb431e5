#include "gui/dialog_units.h"

#include <QFontMetrics>
#include <QWidget>
#include <algorithm>

namespace ustconv {

namespace {

// The average character width of dialog units is that of the 52 Latin
// letters, not the font's own average, which is often far off.
int AverageLetterWidth(const QFontMetrics& metrics) {
  static const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const int total = metrics.horizontalAdvance(kLetters);
  return (total / 26 + 1) / 2;  // total / 52, rounded
}

// The character cell of the font the templates were drawn for.
constexpr int kTemplateCharacterWidth = 6;
constexpr int kTemplateCharacterHeight = 13;

// Rounded units * numerator / denominator.
int Scale(int units, int numerator, int denominator) {
  return (2 * units * numerator + denominator) / (2 * denominator);
}

}  // namespace

// The templates were drawn for a proportional sans-serif face: the desktop's
// own sans-serif stands in for it even where the desktop's font is another.
QFont DialogFont() {
  QFont font(QStringLiteral("Sans Serif"), 8);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  average_character_width_ = std::max(1, AverageLetterWidth(metrics));
  character_height_ = std::max(1, metrics.height());
}

int DialogUnits::ToPixelsX(int units) const { return Scale(units, average_character_width_, 4); }

int DialogUnits::ToPixelsY(int units) const { return Scale(units, character_height_, 8); }

QSize DialogUnits::ToPixels(int width, int height) const { return {ToPixelsX(width), ToPixelsY(height)}; }

// The corners are mapped, not the sizes, so that controls that share an edge
// in dialog units share it in pixels too.
QRect DialogUnits::ToPixels(int x, int y, int width, int height) const {
  const QPoint top_left = PointToPixels(x, y);
  const QPoint bottom_right_exclusive = PointToPixels(x + width, y + height);
  return {top_left, QSize(bottom_right_exclusive.x() - top_left.x(), bottom_right_exclusive.y() - top_left.y())};
}

QSize DialogUnits::ScaleTemplatePixels(QSize pixels) const {
  return {Scale(pixels.width(), average_character_width_, kTemplateCharacterWidth),
          Scale(pixels.height(), character_height_, kTemplateCharacterHeight)};
}

void DialogUnits::Place(QWidget& control, int x, int y, int width, int height) const {
  control.setGeometry(ToPixels(x, y, width, height));
}

}  // namespace ustconv

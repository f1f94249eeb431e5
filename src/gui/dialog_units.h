// The windows are laid out in dialog units, as their templates give them:
// a horizontal unit is a quarter of the dialog font's average character
// width, a vertical unit an eighth of its character height, so the layout
// keeps its proportions whatever font and screen the desktop uses.
#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace ustconv {

// The font of every window: the system's sans-serif at 8 points.
QFont DialogFont();

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);

  int ToPixelsX(int units) const;
  int ToPixelsY(int units) const;
  QSize ToPixels(int width, int height) const;
  QPoint PointToPixels(int x, int y) const { return {ToPixelsX(x), ToPixelsY(y)}; }
  QRect ToPixels(int x, int y, int width, int height) const;

  // A picture drawn in pixels for the template's own font (6 x 13 pixels per
  // 4 x 8 units) at the size that keeps its place in the layout with this font.
  QSize ScaleTemplatePixels(QSize pixels) const;

  // Places a control of a template at its dialog-unit rectangle.
  void Place(QWidget& control, int x, int y, int width, int height) const;

 private:
  int average_character_width_;
  int character_height_;
};

}  // namespace ustconv

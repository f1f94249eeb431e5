/*
 * Draws the program's pictures and icon with QPainter instead of loading them from image files.
 * Each public picture function makes a transparent image, scales the painter to a grid of fixed
 * height and calls the Paint functions from back to front, so the order of those calls decides
 * what covers what. The helpers share the painter and mostly leave their pen and brush behind, so
 * each one sets what it needs before drawing. Coordinates within them are grid units, not pixels.
 * The icon works the same way on a square grid and is rendered once for each size.
 */
#include "gui/artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <array>
#include <cmath>
#include <initializer_list>

namespace ustconv {

namespace {

// The size is in logical pixels: 100 x 50 at a ratio of 2 allocates 200 x 100 real ones. Setting
// the ratio on the image lets painters go on using logical coordinates. The fill is needed because
// a new QImage holds uninitialised memory.
QImage BlankImage(QSize logical_size, qreal device_pixel_ratio) {
  QImage image(logical_size * device_pixel_ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(device_pixel_ratio);
  image.fill(Qt::transparent);
  return image;
}

// The pictures are drawn on a grid of their nominal height, as wide as the
// target's proportions make it: a wider picture shows more stage, nothing is
// stretched.
QSizeF ScaleToNominalHeight(QPainter& painter, QSize size, QSize nominal) {
  // A 300 x 200 target with a nominal height of 100 gives a scale of 2 and a returned size of 150
  // x 100, which the callers use as their drawing area. The target's height must be above zero, as
  // the width is divided by the scale.
  const qreal scale = qreal(size.height()) / nominal.height();
  painter.scale(scale, scale);
  return {size.width() / scale, qreal(nominal.height())};
}

// `at` is a fraction of the gradient's length, from 0 at the start to 1 at the end.
struct ColourStop {
  qreal at;
  QColor colour;
};

// The gradient runs down the left edge of the area, so the colour changes with height alone.
void FillTopToBottom(QPainter& painter, const QRectF& area, std::initializer_list<ColourStop> stops) {
  QLinearGradient gradient(area.topLeft(), area.bottomLeft());
  for (const ColourStop& stop : stops) gradient.setColorAt(stop.at, stop.colour);
  painter.fillRect(area, gradient);
}

// ---- Picture 144: a stage under four lanterns -----------------------------

struct Lantern {
  qreal x;      // where it hangs on the bar
  qreal aim_x;  // centre of its pool on the floor
  QColor colour;
};

// Both heights are grid units that do not change with the target's width. kFloorY is the back edge
// of the floor, which from there reaches down to the bottom of the picture.
constexpr qreal kBarY = 16;
constexpr qreal kFloorY = 104;

void PaintHouse(QPainter& painter, QSizeF size) {
  FillTopToBottom(painter, QRectF(QPointF(0, 0), size),
                  {{0.0, QColor(10, 12, 30)}, {0.7, QColor(22, 18, 40)}, {1.0, QColor(6, 6, 12)}});
}

void PaintFloor(QPainter& painter, QSizeF size) {
  QPainterPath floor;
  floor.moveTo(28, kFloorY);
  floor.lineTo(size.width() - 28, kFloorY);
  floor.lineTo(size.width(), size.height());
  floor.lineTo(0, size.height());
  floor.closeSubpath();
  QLinearGradient boards(0, kFloorY, 0, size.height());
  boards.setColorAt(0.0, QColor(58, 40, 30));
  boards.setColorAt(1.0, QColor(26, 17, 12));
  painter.fillPath(floor, boards);

  // The joints of the boards run towards the back of the stage.
  painter.setPen(QPen(QColor(0, 0, 0, 70), 0.8));
  const qreal centre = size.width() / 2;
  // The joints are 15 units apart at the back and 24 at the front, which gives the perspective:
  // the outermost one runs from 90 units off centre to 144.
  for (int joint = -6; joint <= 6; ++joint) {
    painter.drawLine(QPointF(centre + joint * 15.0, kFloorY), QPointF(centre + joint * 24.0, size.height()));
  }
}

void PaintCurtains(QPainter& painter, QSizeF size) {
  for (int side = 0; side < 2; ++side) {
    const qreal outer = side == 0 ? 0 : size.width();
    const qreal inner = side == 0 ? 30 : size.width() - 30;
    QPainterPath drape;
    drape.moveTo(outer, 0);
    drape.lineTo(inner, 0);
    // The offsets are multiples of the signed distance between the edges, so one formula draws
    // both drapes as mirror images. On the left, with outer 0 and inner 30, the control points lie
    // at x 25.5 and 19.5 and the hem ends at 27.
    drape.cubicTo(inner - (inner - outer) * 0.15, 50, inner + (outer - inner) * 0.35, 95, inner + (outer - inner) * 0.1,
                  size.height());
    drape.lineTo(outer, size.height());
    drape.closeSubpath();
    QLinearGradient folds(outer, 0, inner, 0);
    // Seven stops alternate between light and dark red, beginning and ending light, and the
    // gradient blends them into folds.
    for (int fold = 0; fold <= 6; ++fold) {
      folds.setColorAt(fold / 6.0, fold % 2 == 0 ? QColor(120, 12, 24) : QColor(62, 4, 12));
    }
    painter.fillPath(drape, folds);
  }
  // Border across the top.
  FillTopToBottom(painter, QRectF(0, 0, size.width(), 10), {{0.0, QColor(140, 18, 30)}, {1.0, QColor(70, 6, 14)}});
  painter.setPen(QPen(QColor(214, 170, 60), 1.0));
  painter.drawLine(QPointF(0, 10.5), QPointF(size.width(), 10.5));
}

// The cone widens from 5 units at the lantern to 40 at the floor and fades on the way, its alpha
// falling from 120 to 28. The pool is then laid over the cone's foot.
void PaintBeam(QPainter& painter, const Lantern& lantern) {
  const QPointF mouth(lantern.x, kBarY + 9);
  const qreal half_width = 20;
  QPainterPath cone;
  cone.moveTo(mouth + QPointF(-2.5, 0));
  cone.lineTo(mouth + QPointF(2.5, 0));
  cone.lineTo(lantern.aim_x + half_width, kFloorY + 8);
  cone.lineTo(lantern.aim_x - half_width, kFloorY + 8);
  cone.closeSubpath();
  QLinearGradient haze(mouth, QPointF(lantern.aim_x, kFloorY + 8));
  QColor bright = lantern.colour;
  bright.setAlpha(120);
  QColor faint = lantern.colour;
  faint.setAlpha(28);
  haze.setColorAt(0.0, bright);
  haze.setColorAt(1.0, faint);
  painter.fillPath(cone, haze);

  // The gradient is a circle of radius 26, but the ellipse filled with it is only 7 units high on
  // either side of its centre, which makes the pool look flat on the floor.
  QRadialGradient pool(QPointF(lantern.aim_x, kFloorY + 9), half_width + 6);
  QColor centre = lantern.colour.lighter(130);
  centre.setAlpha(200);
  QColor edge = lantern.colour;
  edge.setAlpha(0);
  pool.setColorAt(0.0, centre);
  pool.setColorAt(1.0, edge);
  painter.setPen(Qt::NoPen);
  painter.setBrush(pool);
  painter.drawEllipse(QPointF(lantern.aim_x, kFloorY + 9), half_width + 6, 7);
}

void PaintLantern(QPainter& painter, const Lantern& lantern) {
  // The save and restore keep the shift and rotation from adding up from one lantern to the next.
  painter.save();
  painter.translate(lantern.x, kBarY + 2);
  // Positive angles turn clockwise in Qt, so a lantern that hangs downwards needs a negative one
  // to point right. Hanging at 66 and aimed at 84, it has 18 units across to 88 down, about -11.6
  // degrees.
  painter.rotate(std::atan2(lantern.aim_x - lantern.x, kFloorY - kBarY) * -180.0 / M_PI);
  painter.setPen(QPen(QColor(150, 150, 160), 1.0));
  painter.drawLine(QPointF(0, -2), QPointF(0, 1));  // hook clamp
  QLinearGradient body(-4, 0, 4, 0);
  body.setColorAt(0.0, QColor(40, 40, 46));
  body.setColorAt(0.5, QColor(96, 96, 108));
  body.setColorAt(1.0, QColor(30, 30, 34));
  painter.setPen(Qt::NoPen);
  painter.setBrush(body);
  painter.drawRoundedRect(QRectF(-4, 1, 8, 8), 1.5, 1.5);
  painter.setBrush(lantern.colour.lighter(150));
  painter.drawEllipse(QRectF(-3, 7.5, 6, 2.5));  // the lens
  painter.restore();
}

void PaintBar(QPainter& painter, QSizeF size) {
  painter.setPen(QPen(QColor(170, 172, 182), 1.2));
  painter.drawLine(QPointF(34, kBarY - 2), QPointF(size.width() - 34, kBarY - 2));
  painter.drawLine(QPointF(34, kBarY + 2), QPointF(size.width() - 34, kBarY + 2));
  painter.setPen(QPen(QColor(120, 122, 132), 0.8));
  // Each pass draws one V, down over 3 units and up over the next 3, so that neighbours join into
  // a zigzag between the two tubes.
  for (qreal x = 34; x < size.width() - 38; x += 6) {
    painter.drawLine(QPointF(x, kBarY - 2), QPointF(x + 3, kBarY + 2));
    painter.drawLine(QPointF(x + 3, kBarY + 2), QPointF(x + 6, kBarY - 2));
  }
}

void PaintPerformer(QPainter& painter, qreal x) {
  // A figure in the centre pool, dark against the light.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(12, 10, 16));
  // The feet stand at the height of the pools' centres, and the rest of the figure is measured
  // upwards from them.
  const QPointF feet(x, kFloorY + 9);
  painter.drawEllipse(QPointF(feet.x(), feet.y() - 33), 3.6, 4.2);
  QPainterPath body;
  body.moveTo(feet.x() - 5, feet.y() - 28);
  body.lineTo(feet.x() + 5, feet.y() - 28);
  body.lineTo(feet.x() + 8, feet.y() - 12);
  body.lineTo(feet.x() + 3.5, feet.y());
  body.lineTo(feet.x() - 3.5, feet.y());
  body.lineTo(feet.x() - 8, feet.y() - 12);
  body.closeSubpath();
  painter.drawPath(body);
  painter.setPen(QPen(QColor(12, 10, 16), 2.2, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(feet.x() + 4, feet.y() - 26), QPointF(feet.x() + 13, feet.y() - 38));  // a raised arm
}

// ---- Picture 161: the console desk ----------------------------------------

void PaintDeskPanel(QPainter& painter, QSizeF size) {
  // The stop at 0.08 squeezes the first change of colour into the top edge, which reads as a lit
  // rim.
  FillTopToBottom(painter, QRectF(QPointF(0, 0), size),
                  {{0.0, QColor(74, 78, 88)}, {0.08, QColor(52, 55, 63)}, {1.0, QColor(28, 30, 35)}});
  painter.setPen(QPen(QColor(110, 114, 126), 1.0));
  painter.drawLine(QPointF(0, 0.5), QPointF(size.width(), 0.5));
}

// Two banks of faders between `left` and `right`.
void PaintFaders(QPainter& painter, qreal left, qreal right) {
  // Levels of the faders, as if a cue were loaded.
  constexpr std::array<int, 24> kLevels = {100, 85, 70, 70, 55, 40, 0,  20, 35, 60, 80, 100,
                                           90,  75, 50, 30, 15, 0,  45, 65, 65, 40, 25, 10};
  constexpr qreal kTop = 12, kTravel = 44, kBankGap = 6;
  // 24 faders have 23 intervals, and the gap between the banks is taken off first. From 10 to 246
  // the pitch is (236 - 6) / 23 = 10, so the first bank ends at 120, the second starts at 136 and
  // the last fader lands on 246.
  const qreal pitch = (right - left - kBankGap) / (kLevels.size() - 1);
  for (std::size_t i = 0; i < kLevels.size(); ++i) {
    const qreal x = left + i * pitch + (i >= kLevels.size() / 2 ? kBankGap : 0);
    // Slot.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(12, 12, 14));
    painter.drawRoundedRect(QRectF(x - 1.2, kTop, 2.4, kTravel), 1.2, 1.2);
    // Level LED above the slot.
    const int level = kLevels[i];
    // A higher level lowers the green part, from 180 at level 10 to 90 at level 100, turning the
    // LED from yellow to a deep orange. Level 0 gets a dark, unlit colour.
    painter.setBrush(level > 0 ? QColor(255, 190 - level, 40) : QColor(60, 40, 20));
    painter.drawEllipse(QPointF(x, kTop - 5), 1.7, 1.7);
    // Cap.
    const qreal cap_y = kTop + kTravel * (100 - level) / 100.0;
    QLinearGradient cap(0, cap_y - 3, 0, cap_y + 3);
    cap.setColorAt(0.0, QColor(235, 235, 240));
    cap.setColorAt(1.0, QColor(150, 152, 160));
    painter.setBrush(cap);
    painter.drawRoundedRect(QRectF(x - 4, cap_y - 3, 8, 6), 1.2, 1.2);
    painter.setPen(QPen(QColor(70, 70, 80), 0.8));
    painter.drawLine(QPointF(x - 3, cap_y), QPointF(x + 3, cap_y));
  }
}

void PaintGoButton(QPainter& painter, QPointF centre) {
  // The gradient's radius is one unit more than the button's, so the rim stops just short of the
  // darkest colour.
  QRadialGradient glow(centre, 11);
  glow.setColorAt(0.0, QColor(120, 255, 140));
  glow.setColorAt(0.7, QColor(30, 170, 60));
  glow.setColorAt(1.0, QColor(10, 70, 24));
  painter.setPen(QPen(QColor(10, 20, 12), 1.0));
  painter.setBrush(glow);
  painter.drawEllipse(centre, 10, 10);
  QFont font = painter.font();
  // A pixel size is scaled by the painter like any other length, so the label keeps its proportion
  // to the button; a point size would also depend on the resolution of the device.
  font.setPixelSize(7);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(QColor(8, 40, 14));
  painter.drawText(QRectF(centre.x() - 10, centre.y() - 10, 20, 20), Qt::AlignCenter, QStringLiteral("GO"));
}

void PaintScreen(QPainter& painter, QRectF screen) {
  painter.setPen(QPen(QColor(16, 16, 18), 2.0));
  painter.setBrush(QColor(8, 18, 14));
  painter.drawRoundedRect(screen, 3, 3);
  QFont font(QStringLiteral("Monospace"));
  // The hint makes Qt look for another typewriter face where no font of that name is installed.
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(8);
  painter.setFont(font);
  painter.setPen(QColor(120, 230, 160));
  static const char* const kLines[] = {"CUE   12.5", "CHAN  01@100", "UP    4.0 , 0.0", "DOWN  6.0 , 0.0",
                                       "LINK  13.0"};
  // The point given to drawText is the baseline, so the first line sits 10 units below the top
  // edge and the fifth 50 below, inside the 56 units the caller gives the screen.
  qreal y = screen.top() + 10;
  for (const char* line : kLines) {
    painter.drawText(QPointF(screen.left() + 6, y), QString::fromLatin1(line));
    y += 10;
  }
}

// ---- Icon -----------------------------------------------------------------

void PaintIcon(QPainter& painter) {
  // Drawn on a 32 x 32 grid: a page of show text...
  QPainterPath page;
  // The top right corner is left out from (24, 8) to (30, 14); the triangle drawn afterwards fills
  // part of it as the folded corner.
  page.moveTo(12, 8);
  page.lineTo(24, 8);
  page.lineTo(30, 14);
  page.lineTo(30, 31);
  page.lineTo(12, 31);
  page.closeSubpath();
  painter.setPen(QPen(QColor(60, 64, 80), 1.0));
  painter.setBrush(QColor(250, 250, 246));
  painter.drawPath(page);
  painter.setBrush(QColor(214, 216, 226));
  painter.drawPolygon(QPolygonF({QPointF(24, 8), QPointF(24, 14), QPointF(30, 14)}));
  painter.setPen(QPen(QColor(60, 80, 150), 1.8, Qt::SolidLine, Qt::FlatCap));
  const qreal line_ends[] = {27, 24, 27, 22};
  for (int line = 0; line < 4; ++line) {
    painter.drawLine(QPointF(15, 17.5 + line * 3.8), QPointF(line_ends[line], 17.5 + line * 3.8));
  }

  // ...in the beam of a lantern hung at the top left, aimed at it.
  QPainterPath beam;
  // The beam is partly transparent and comes after the page, so the text lines still show through
  // it. Its short side crosses the diagonal at right angles, in line with the lantern turned by 45
  // degrees below.
  beam.moveTo(11.6, 15.6);
  beam.lineTo(15.6, 11.6);
  beam.lineTo(31, 21);
  beam.lineTo(21, 31);
  beam.closeSubpath();
  QLinearGradient light(13, 13, 27, 27);
  light.setColorAt(0.0, QColor(255, 214, 80, 220));
  light.setColorAt(1.0, QColor(255, 196, 40, 50));
  painter.setPen(Qt::NoPen);
  painter.setBrush(light);
  painter.drawPath(beam);

  painter.save();
  // The lantern is drawn last, covering the start of the beam. Its lens ends 6 units along the
  // diagonal, near (12.7, 12.7), close to where the light's gradient begins.
  painter.translate(8.5, 8.5);
  painter.rotate(45);
  QLinearGradient body(0, -4.5, 0, 4.5);
  body.setColorAt(0.0, QColor(110, 114, 130));
  body.setColorAt(0.5, QColor(44, 46, 58));
  body.setColorAt(1.0, QColor(16, 16, 22));
  painter.setPen(QPen(QColor(10, 10, 14), 0.8));
  painter.setBrush(body);
  painter.drawRoundedRect(QRectF(-7, -4.5, 11, 9), 1.5, 1.5);
  painter.setBrush(QColor(255, 236, 160));
  painter.drawRoundedRect(QRectF(3.5, -4, 2.5, 8), 1, 1);
  painter.restore();
}

}  // namespace

QImage StagePicture(QSize size_in_pixels, qreal device_pixel_ratio) {
  QImage image = BlankImage(size_in_pixels, device_pixel_ratio);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QSizeF size = ScaleToNominalHeight(painter, size_in_pixels, kStagePictureSize);
  PaintHouse(painter, size);
  PaintFloor(painter, size);

  // Placed as fractions of the nominal width, so they spread with the stage.
  const qreal at = size.width() / kStagePictureSize.width();
  const Lantern lanterns[] = {{66 * at, 84 * at, QColor(255, 170, 60)},
                              {104 * at, 126 * at, QColor(255, 248, 220)},
                              {140 * at, 128 * at, QColor(90, 140, 255)},
                              {178 * at, 166 * at, QColor(230, 70, 190)}};
  // Plus adds the colours, so beams brighten where they cross, as light does; the pools aimed at
  // 126 and 128 almost coincide. SourceOver has to be back before the performer is painted, since
  // adding a nearly black colour would leave the figure invisible.
  painter.setCompositionMode(QPainter::CompositionMode_Plus);
  for (const Lantern& lantern : lanterns) PaintBeam(painter, lantern);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  PaintPerformer(painter, 128 * at);
  PaintBar(painter, size);
  for (const Lantern& lantern : lanterns) PaintLantern(painter, lantern);
  // The curtains come last because they hang in front of the stage and hide its outer edges.
  PaintCurtains(painter, size);
  return image;
}

QImage DeskPicture(QSize size_in_pixels, qreal device_pixel_ratio) {
  QImage image = BlankImage(size_in_pixels, device_pixel_ratio);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QSizeF size = ScaleToNominalHeight(painter, size_in_pixels, kDeskPictureSize);
  PaintDeskPanel(painter, size);
  // The screen and the GO button keep to the right edge, the faders take the rest.
  const qreal right = size.width();
  // With a width of 400 the faders span 10 to 248, the button 264 to 284 and the screen 296 to
  // 392. The width has to exceed 168 units, or no positive spacing is left for the faders.
  PaintFaders(painter, 10, right - 152);
  PaintGoButton(painter, QPointF(right - 126, 36));
  PaintScreen(painter, QRectF(right - 104, 8, 96, 56));
  return image;
}

QImage IconImage(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // The drawing is laid out on 32 units, so a size of 16 halves it and 64 doubles it.
  painter.scale(size / 32.0, size / 32.0);
  PaintIcon(painter);
  return image;
}

QIcon ApplicationIcon() {
  QIcon icon;
  // Every size is drawn afresh rather than scaled from one bitmap, which keeps edges sharp, and
  // QIcon picks the one that suits the place of use. QPixmap needs the application object to exist
  // first.
  for (int size : kIconSizes) icon.addPixmap(QPixmap::fromImage(IconImage(size)));
  return icon;
}

}  // namespace ustconv

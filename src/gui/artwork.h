// The pictures of the main window and the application icon, painted in code
// so that they stay sharp at any screen scale.
#pragma once

#include <QIcon>
#include <QImage>
#include <QSize>

namespace ustconv {

// Picture 144, right of the buttons: a lit stage.
inline constexpr QSize kStagePictureSize{243, 140};
// Picture 161, under the buttons: a console desk with its faders and screen.
inline constexpr QSize kDeskPictureSize{434, 70};

// The pictures painted at `size` (they stretch to it) for the given device
// pixel ratio.
QImage StagePicture(QSize size = kStagePictureSize, qreal device_pixel_ratio = 1.0);
QImage DeskPicture(QSize size = kDeskPictureSize, qreal device_pixel_ratio = 1.0);

// A lantern lighting a page of show text, square, `size` pixels wide.
QImage IconImage(int size);
// The icon at 16, 32 and the larger sizes desktops ask for.
QIcon ApplicationIcon();
inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

}  // namespace ustconv

/*
 * Builds the whole about dialog in its constructor: an icon, two lines of text and an OK button,
 * placed in dialog units at a fixed size. The widgets are children of the dialog, which deletes
 * them.
 */
#include "gui/about_box.h"

#include <QLabel>
#include <QPushButton>

#include "gui/artwork.h"
#include "gui/dialog_units.h"
#include "gui/window_texts.h"

namespace ustconv {

// CustomizeWindowHint turns off the default title bar parts, leaving just those listed.
AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint) {
  setObjectName(QStringLiteral("dialog100"));
  setFont(DialogFont());
  setWindowTitle(QStringLiteral("A propos de ") + kApplicationTitle);
  // The units are derived from the dialog's font, so the font has to be set before this.
  const DialogUnits units(font());
  setFixedSize(units.ToPixels(235, 55));

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("icon128"));
  icon->setPixmap(ApplicationIcon().pixmap(32, 32));
  icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  units.Place(*icon, 11, 17, 21, 20);
  // With a small font the placed label may be under 32 pixels and would clip the pixmap.
  icon->resize(icon->size().expandedTo(QSize(32, 32)));

  auto* version = new QLabel(kApplicationTitle + QStringLiteral(" Version 0.06fr"), this);
  version->setObjectName(QStringLiteral("labelVersion"));
  units.Place(*version, 40, 10, 136, 8);

  auto* notice = new QLabel(QStringLiteral("Copyright (C) KARDENTIS"), this);
  notice->setObjectName(QStringLiteral("labelNotice"));
  units.Place(*notice, 40, 25, 136, 8);

  auto* ok_button = new QPushButton(QStringLiteral("OK"), this);
  ok_button->setObjectName(QStringLiteral("button1"));
  ok_button->setDefault(true);
  units.Place(*ok_button, 178, 7, 50, 14);
  connect(ok_button, &QPushButton::clicked, this, &AboutBox::accept);
}

}  // namespace ustconv

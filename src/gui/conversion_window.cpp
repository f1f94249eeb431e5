/*
 * Builds a fixed-size dialog whose controls are placed in dialog units, and moves the paths
 * between the run's state and two text fields. RefreshFields copies both paths from the state to
 * the screen; accept copies back the destination alone. Text typed into the destination reaches
 * the state only through OK, so cancelling leaves it unstored.
 */
#include "gui/conversion_window.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include "gui/dialog_units.h"
#include "gui/qt_text.h"

namespace ustconv {

PathField::PathField(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Without this, Tab would be typed into the path instead of moving the focus.
  setTabChangesFocus(true);
  // Qt's default margin of 4 would take up too much of so low a box.
  document()->setDocumentMargin(1);
}

void PathField::keyPressEvent(QKeyEvent* event) {
  // Enter on the numeric keypad carries the keypad modifier, so that one is masked out before
  // testing that no modifier is held.
  const bool plain_return = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                            (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (plain_return) {
    event->ignore();  // the dialog presses its default button
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

// The dialog state and the user interface are kept by reference and must outlive the window. The
// customize hint drops the default title bar controls, leaving those listed here.
ConversionWindow::ConversionWindow(ConversionDialog& dialog, UserInterface& ui, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint),
      dialog_(dialog),
      ui_(ui),
      source_field_(new PathField(this)),
      destination_field_(new PathField(this)) {
  setObjectName(QStringLiteral("dialog129"));
  // The font must be set before the units are made, because every position and size below is
  // measured from it.
  setFont(DialogFont());
  const DialogUnits units(font());
  setFixedSize(units.ToPixels(239, 157));

  auto* convert_label = new QLabel(QStringLiteral("Convert : "), this);
  convert_label->setObjectName(QStringLiteral("labelConvert"));
  units.Place(*convert_label, 7, 15, 34, 8);
  source_field_->setObjectName(QStringLiteral("edit1009"));
  source_field_->setReadOnly(true);
  // Making the field read-only resets its interaction flags, so selection by keyboard has to be
  // added after that call.
  source_field_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  source_field_->setFocusPolicy(Qt::ClickFocus);  // shown, not a tab stop
  units.Place(*source_field_, 42, 15, 184, 21);
  convert_label->setBuddy(source_field_);

  auto* to_label = new QLabel(QStringLiteral("To : "), this);
  to_label->setObjectName(QStringLiteral("labelTo"));
  units.Place(*to_label, 7, 41, 34, 8);
  destination_field_->setObjectName(QStringLiteral("edit1010"));
  units.Place(*destination_field_, 42, 41, 184, 21);
  to_label->setBuddy(destination_field_);

  auto* choose_button = new QPushButton(QStringLiteral("Choisir le fichier converti"), this);
  choose_button->setObjectName(QStringLiteral("button1008"));
  units.Place(*choose_button, 67, 75, 126, 16);
  connect(choose_button, &QPushButton::clicked, this, &ConversionWindow::ChooseConvertedFileClicked);

  auto* ok_button = new QPushButton(QStringLiteral("OK"), this);
  ok_button->setObjectName(QStringLiteral("button1"));
  // The default button is the one pressed when PathField passes on a plain Return.
  ok_button->setDefault(true);
  units.Place(*ok_button, 50, 138, 50, 14);
  connect(ok_button, &QPushButton::clicked, this, &ConversionWindow::accept);

  auto* cancel_button = new QPushButton(QStringLiteral("Annuler"), this);
  cancel_button->setObjectName(QStringLiteral("button2"));
  units.Place(*cancel_button, 132, 138, 50, 14);
  connect(cancel_button, &QPushButton::clicked, this, &ConversionWindow::reject);

  // Tab order of the template: the destination, then the buttons.
  setTabOrder(destination_field_, choose_button);
  setTabOrder(choose_button, ok_button);
  setTabOrder(ok_button, cancel_button);

  // The fields are filled before the destination is selected, since replacing the text would drop
  // the selection. With the whole path selected, typing replaces it at once.
  RefreshFields();
  setWindowTitle(ToQString(dialog_.title));
  destination_field_->setFocus();
  destination_field_->selectAll();
}

// The destination is stored before the base class closes the dialog, so it is in place when the
// caller gets its result.
void ConversionWindow::accept() {
  dialog_.destination_path = ToStdString(destination_field_->text());
  QDialog::accept();
}

// When the chooser reports false, the fields stay as they are, typed text included; otherwise the
// stored paths replace what was typed.
void ConversionWindow::ChooseConvertedFileClicked() {
  // The chooser starts from the stored destination, not from what was typed.
  if (ChooseConvertedFile(dialog_, ui_)) RefreshFields();
}

void ConversionWindow::RefreshFields() {
  source_field_->setText(ToQString(dialog_.source_path));
  destination_field_->setText(ToQString(dialog_.destination_path));
}

}  // namespace ustconv

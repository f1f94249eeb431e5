// Dialog 100: the about box.
#pragma once

#include <QDialog>

namespace ustconv {

class AboutBox final : public QDialog {
  Q_OBJECT

 public:
  explicit AboutBox(QWidget* parent = nullptr);
};

}  // namespace ustconv

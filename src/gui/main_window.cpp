#include "gui/main_window.h"

// Before any Qt header: the model has a member named slots.
#include "gui/show_model.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>
#include <QUrl>

#include "gui/about_box.h"
#include "gui/artwork.h"
#include "gui/dialog_units.h"
#include "gui/dropped_files.h"
#include "gui/qt_text.h"
#include "gui/qt_user_interface.h"
#include "gui/show_window.h"
#include "gui/window_texts.h"

namespace ustconv {

namespace {

QLabel* AddPicture(QWidget& window, const char* name, const QImage& picture, QPoint position) {
  auto* label = new QLabel(&window);
  label->setObjectName(QString::fromLatin1(name));
  label->setPixmap(QPixmap::fromImage(picture));
  label->setGeometry(QRect(position, picture.deviceIndependentSize().toSize()));
  return label;
}

}  // namespace

MainWindow::MainWindow(Converters converters, QtUserInterface* ui, ShowLoader loader)
    : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      converters_(std::move(converters)),
      loader_(std::move(loader)),
      own_ui_(ui == nullptr ? std::make_unique<QtUserInterface>() : nullptr),
      ui_(ui == nullptr ? own_ui_.get() : ui),
      about_action_(new QAction(QStringLiteral("&A propos de ") + kApplicationTitle, this)) {
  ui_->SetParentWindow(this);
  setObjectName(QStringLiteral("dialog102"));
  setFont(DialogFont());
  setWindowTitle(kApplicationTitle);
  setWindowIcon(ApplicationIcon());
  setAcceptDrops(true);
  const DialogUnits units(font());
  setFixedSize(units.ToPixels(401, 169));

  // One button a command, in the registry's order.
  for (const CommandInfo& command : AllCommands()) {
    const FamilyCommand& texts = FamilyCommandOf(command);
    auto* button = new QPushButton(ToQString(texts.button_text), this);
    button->setObjectName(QStringLiteral("button%1").arg(command.id));
    units.Place(*button, 7, texts.button_top, 120, 14);
    connect(button, &QPushButton::clicked, this, [this, command] { RunCommandFor(command); });
  }

  // Beside the last conversion button, between the buttons and the stage.
  // Written with escapes: the source stays ASCII for every compiler.
  show_button_ = new QPushButton(QStringLiteral("Show\u2026 / Voir\u2026"), this);
  show_button_->setObjectName(QStringLiteral("buttonShow"));
  show_button_->setToolTip(QStringLiteral("Look at a show: open it here, or drop it on this button"));
  units.Place(*show_button_, 134, 87, 92, 14);
  connect(show_button_, &QPushButton::clicked, this, &MainWindow::ChooseShowToLookAt);

  auto* exit_button = new QPushButton(QStringLiteral("EXIT / Sortie"), this);
  exit_button->setObjectName(QStringLiteral("button1"));
  exit_button->setDefault(true);
  units.Place(*exit_button, 310, 106, 84, 56);
  connect(exit_button, &QPushButton::clicked, this, &MainWindow::accept);

  const qreal pixel_ratio = devicePixelRatioF();
  AddPicture(*this, "picture144", StagePicture(units.ScaleTemplatePixels(kStagePictureSize), pixel_ratio),
             units.PointToPixels(232, 9));
  AddPicture(*this, "picture161", DeskPicture(units.ScaleTemplatePixels(kDeskPictureSize), pixel_ratio),
             units.PointToPixels(7, 119));

  // The desktop's window menu is out of the application's reach: the about
  // item lives in the window's own context menu.
  about_action_->setObjectName(QStringLiteral("action16"));
  about_action_->setShortcut(QKeySequence::HelpContents);
  about_action_->setShortcutContext(Qt::WindowShortcut);
  connect(about_action_, &QAction::triggered, this, &MainWindow::ShowAboutBox);
  addAction(about_action_);
  setContextMenuPolicy(Qt::ActionsContextMenu);
}

MainWindow::~MainWindow() = default;

void MainWindow::OpenFile(const QString& path) {
  const std::string source = ToStdString(path);
  const std::vector<CommandInfo> commands = CommandsForFile(source);
  if (commands.empty()) {
    ui_->Show(MessageKind::kError, "\nERROR - " + source + " is neither a show file (" + ShowNamePatterns(".cue") +
                                       ") nor a show text (*.ust, *.asc, *.txt) !!!\n");
    return;
  }
  const std::optional<CommandInfo> command =
      commands.size() == 1 ? commands.front() : ui_->ChooseCommandForFile(source, commands);
  if (command) RunCommandFor(*command, source);
}

void MainWindow::LookAt(const QString& path) {
  // A window of its own beside this one, which it does not block.
  auto* window = new ShowWindow(loader_, converters_, ui_, this);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  window->Open(path);
}

void MainWindow::ChooseShowToLookAt() {
  if (command_running_) return;
  if (std::optional<std::string> path = ui_->ChooseFileToOpen(kShowFileFilter)) LookAt(ToQString(*path));
}

// A file no command converts (another desk's text) is taken on the show
// button only, to be looked at.
bool MainWindow::TakesDrop(const QMimeData* data, QPoint position) const {
  const std::optional<QString> file = SingleLocalFile(data);
  if (!file) return false;
  const std::string path = ToStdString(*file);
  return !CommandsForFile(path).empty() ||
         (IsReadableShowName(path) && show_button_->geometry().contains(position));
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (TakesDrop(event->mimeData(), event->position().toPoint())) event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (TakesDrop(event->mimeData(), event->position().toPoint())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void MainWindow::dropEvent(QDropEvent* event) {
  const std::optional<QString> file = SingleLocalFile(event->mimeData());
  if (!file || !TakesDrop(event->mimeData(), event->position().toPoint())) return;
  event->acceptProposedAction();
  // Dropped on the show button, the file is looked at; anywhere else it is
  // converted.
  if (show_button_->geometry().contains(event->position().toPoint()) && IsReadableShowName(ToStdString(*file))) {
    QTimer::singleShot(0, this, [this, path = *file] { LookAt(path); });
    return;
  }
  // The command opens modal dialogs: run it once the drop has completed, so
  // the program the file came from is not kept waiting.
  QTimer::singleShot(0, this, [this, path = *file] { OpenFile(path); });
}

void MainWindow::RunCommandFor(const CommandInfo& command, std::optional<std::string> source_path) {
  if (command_running_) return;
  const QScopedValueRollback<bool> running(command_running_, true);
  if (source_path) {
    KnownSourceInterface known_source(*ui_, std::move(*source_path));
    RunCommand(command, known_source, converters_);
  } else {
    RunCommand(command, *ui_, converters_);
  }
}

void MainWindow::ShowAboutBox() {
  AboutBox about(this);
  about.exec();
}

}  // namespace ustconv

/*
 * Answers the commands' questions with Qt dialogs. The choosers, the conversion dialog and the
 * message boxes live on the stack: exec() blocks until the user is done, and a cancelled one comes
 * back as an empty optional or false. The two choosers share one setup and the remembered folder,
 * which changes only when a file is accepted. The progress window alone outlives the call that
 * opens it, so opening and closing it are separate calls.
 */
#include "gui/qt_user_interface.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "gui/conversion_window.h"
#include "gui/file_filters.h"
#include "gui/progress_window.h"
#include "gui/qt_text.h"
#include "gui/window_texts.h"

namespace ustconv {

namespace {

QMessageBox::Icon IconFor(MessageKind kind) {
  switch (kind) {
    case MessageKind::kError:
      return QMessageBox::Critical;
    case MessageKind::kPlain:
      return QMessageBox::NoIcon;
    case MessageKind::kInformation:
      return QMessageBox::Information;
  }
  // Reached only by a value outside the enumerators; without a default case the compiler can warn
  // when a new kind is not handled.
  return QMessageBox::NoIcon;
}

// Qt's own chooser on every desktop: the desktop ones insist that the file
// to open exists, and the commands leave that check to the converters.
void PrepareChooser(QFileDialog& chooser, std::string_view filter, const QString& directory) {
  // Set first, since Qt wants this option chosen before the other properties of the dialog.
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  chooser.setFileMode(QFileDialog::AnyFile);
  chooser.setNameFilters(ChooserFilters(filter));
  if (!directory.isEmpty()) chooser.setDirectory(directory);
}

// AnyFile mode selects a single name, so the first entry is the whole answer.
std::optional<QString> RunChooser(QFileDialog& chooser) {
  if (chooser.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = chooser.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.first();
}

}  // namespace

// The parent is held in a QPointer: once that window is destroyed it reads as null, and later
// dialogs open without a parent.
QtUserInterface::QtUserInterface(QWidget* parent_window) : parent_window_(parent_window) {}

// Defined here because the header only declares ProgressWindow, and unique_ptr needs the complete
// type to delete it.
QtUserInterface::~QtUserInterface() = default;

std::optional<std::string> QtUserInterface::ChooseFileToOpen(std::string_view filter) {
  QFileDialog chooser(parent_window_);
  chooser.setObjectName(QStringLiteral("openChooser"));
  chooser.setAcceptMode(QFileDialog::AcceptOpen);
  PrepareChooser(chooser, filter, chooser_directory_);
  std::optional<QString> chosen = RunChooser(chooser);
  if (!chosen) return std::nullopt;
  chooser_directory_ = QFileInfo(*chosen).absolutePath();
  return ToStdString(*chosen);
}

std::optional<std::string> QtUserInterface::ChooseFileToSave(std::string_view filter,
                                                             std::string_view default_extension,
                                                             std::string_view initial_name) {
  QFileDialog chooser(parent_window_);
  chooser.setObjectName(QStringLiteral("saveChooser"));
  chooser.setAcceptMode(QFileDialog::AcceptSave);  // asks before an existing file is returned
  chooser.setDefaultSuffix(DefaultSuffixFor(default_extension));

  // The initial name is a full path when the command proposed one; the
  // import's blank proposal leaves the name empty.
  const QString initial = ToQString(initial_name).trimmed();
  QString directory = chooser_directory_;
  QString file_name;
  if (!initial.isEmpty()) {
    const QFileInfo info(initial);
    file_name = info.fileName();
    // For a bare name absolutePath() would be the working directory, which would displace the
    // remembered folder. "/shows/c0011.cue" opens in /shows with c0011.cue filled in; "c0011.cue"
    // stays in the last folder used.
    if (initial.contains(QLatin1Char('/'))) directory = info.absolutePath();
  }
  PrepareChooser(chooser, filter, directory);
  // After the directory is set, so that the bare name is taken in that folder.
  if (!file_name.isEmpty()) chooser.selectFile(file_name);

  std::optional<QString> chosen = RunChooser(chooser);
  if (!chosen) return std::nullopt;
  chooser_directory_ = QFileInfo(*chosen).absolutePath();
  return ToStdString(*chosen);
}

bool QtUserInterface::RunConversionDialog(ConversionDialog& dialog) {
  ConversionWindow window(dialog, *this, parent_window_);
  return window.exec() == QDialog::Accepted;
}

// The returned reference is good until CloseProgressWindow() or the next call here, either of
// which destroys the window.
ProgressSink& QtUserInterface::OpenProgressWindow() {
  progress_window_ = std::make_unique<ProgressWindow>(parent_window_);
  progress_window_->ShowAndPaint();
  return *progress_window_;
}

void QtUserInterface::CloseProgressWindow() { progress_window_.reset(); }

void QtUserInterface::Show(MessageKind kind, std::string_view text) {
  QMessageBox box(IconFor(kind), kApplicationTitle, ToQString(text), QMessageBox::Ok, parent_window_);
  box.setObjectName(QStringLiteral("messageBox"));
  box.setTextFormat(Qt::PlainText);  // paths and converter texts may hold '<'
  box.exec();
}

std::optional<CommandInfo> QtUserInterface::ChooseCommandForFile(std::string_view path,
                                                                 const std::vector<CommandInfo>& choices) {
  // The default button below is taken from front(), which needs at least one choice.
  if (choices.empty()) return std::nullopt;
  QMessageBox box(QMessageBox::Question, kApplicationTitle,
                  QStringLiteral("Convert %1 to which show?").arg(QFileInfo(ToQString(path)).fileName()),
                  QMessageBox::NoButton, parent_window_);
  box.setObjectName(QStringLiteral("commandQuestion"));
  box.setTextFormat(Qt::PlainText);
  // Pairs each button with its command, so the clicked one can be traced back after exec().
  std::vector<std::pair<QAbstractButton*, CommandInfo>> buttons;
  for (const CommandInfo& command : choices) {
    QPushButton* button = box.addButton(ToQString(command.dialog_title), QMessageBox::AcceptRole);
    button->setObjectName(QStringLiteral("button%1").arg(command.id));
    buttons.emplace_back(button, command);
  }
  QPushButton* cancel = box.addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole);
  cancel->setObjectName(QStringLiteral("button2"));
  box.setDefaultButton(static_cast<QPushButton*>(buttons.front().first));
  // Escape counts as a click on this button, which is not among the pairs, so the loop below finds
  // no match and nothing is returned.
  box.setEscapeButton(cancel);
  box.exec();
  for (const auto& [button, command] : buttons) {
    if (box.clickedButton() == button) return command;
  }
  return std::nullopt;
}

}  // namespace ustconv

// The show window: what a show holds, cue by cue, in any form it came in,
// and two shows side by side. The cue list is a table; the selected cue's
// channels, scrollers, spots and parts are shown beside it; tabs hold the
// patch, the devices, the libraries, the play text and, for a show text,
// what each family's import would leave of it. Files are read off the
// window's thread; "Convert to..." runs the same commands as the main
// window's buttons.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <optional>

#include "commands/commands.h"
#include "gui/show_comparison.h"
#include "gui/show_loading.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QSplitter;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QThread;
class QToolButton;
class QTreeView;

namespace ustconv {

class ChannelGrid;
class CueFilter;
class CueTableModel;
class QtUserInterface;
class ShowFamily;

// What "Convert to..." can make of a show, as the form it was read from
// allows: its family's text, plain USITT ASCII, or a show of a family.
struct ConversionTarget {
  enum class Kind { kShowText, kPlainUsitt, kShow };
  Kind kind = Kind::kShowText;
  const ShowFamily* family = nullptr;  // kShow: the family of the show

  static ConversionTarget ShowText() { return {Kind::kShowText, nullptr}; }
  static ConversionTarget PlainUsitt() { return {Kind::kPlainUsitt, nullptr}; }
  static ConversionTarget ShowOf(const ShowFamily& family) { return {Kind::kShow, &family}; }
  // The number of its menu action ("convertTo<n>"): 0 the text, 1 plain
  // USITT, then the families' shows from 2 in the registry's order.
  int Number() const;
  bool operator==(const ConversionTarget&) const = default;
};

class ShowWindow final : public QMainWindow {
  Q_OBJECT

 public:
  // The conversions run with `ui` when given (it must outlive the window),
  // else with the window's own choosers and dialogs.
  ShowWindow(ShowLoader loader, Converters converters, QtUserInterface* ui = nullptr, QWidget* parent = nullptr);
  ~ShowWindow() override;

  // Reads the file (and the one to compare it with) on a thread of its own;
  // the window keeps answering meanwhile and shows what was read at the end.
  void Open(const QString& path, const QString& compare_path = QString());
  // Compares the open show with the show in the file.
  void CompareWith(const QString& path);
  bool reading() const { return thread_ != nullptr; }

  // The conversions that fit the open show's form.
  std::vector<ConversionTarget> ConversionTargets() const;
  void ConvertTo(ConversionTarget target);

  const LoadedShow* shown_a() const { return a_.get(); }
  const LoadedShow* shown_b() const { return b_.get(); }

 Q_SIGNALS:
  // A reading has ended and the window shows its result.
  void ReadingEnded();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct Job;

  void BuildActions();
  QWidget* BuildCuePage();
  void StartReading(std::shared_ptr<Job> job);
  void ReadingFinished(std::shared_ptr<Job> job);
  void LoadedShows();
  void FillCueLists();
  void ShowShowWide();
  void ShowSelectedCue();
  void ChooseAndOpen();
  void ChooseAndCompare();
  void UpdateActions();
  void PlaceCueSplitter();

  ShowLoader loader_;
  Converters converters_;
  std::unique_ptr<QtUserInterface> own_ui_;
  QtUserInterface* ui_;

  std::shared_ptr<LoadedShow> a_;
  std::shared_ptr<LoadedShow> b_;
  std::optional<SideBySide> comparison_;
  QThread* thread_ = nullptr;

  QAction* open_action_;
  QAction* compare_action_;
  QToolButton* convert_button_;
  QComboBox* list_choice_;
  QLineEdit* filter_text_;
  CueTableModel* cues_;
  CueFilter* filter_;
  QTableView* cue_table_;
  QSplitter* cue_splitter_;
  bool cue_splitter_placed_ = false;
  QLabel* cue_heading_;
  ChannelGrid* channel_grid_;
  QStandardItemModel* scrollers_;
  QStandardItemModel* spots_;
  QTreeView* spots_view_;
  QStandardItemModel* parts_;
  QTabWidget* pages_;
  QStandardItemModel* patch_;
  QStandardItemModel* scroller_patch_;
  QStandardItemModel* spot_patch_;
  QStandardItemModel* devices_;
  QStandardItemModel* libraries_;
  QPlainTextEdit* play_text_;
  QPlainTextEdit* import_report_;
  QPlainTextEdit* differences_;
  QLabel* status_;
  QProgressBar* progress_;
};

}  // namespace ustconv

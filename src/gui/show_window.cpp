/*
 * Shows one show, or two side by side, and starts conversions from the open one. A request to open
 * or compare becomes a Job that a worker thread fills; when the thread has finished, its results
 * replace a_ and b_ on the window's thread and LoadedShows rebuilds the views from them. Selecting
 * a row in the cue table refreshes the cue's state beside it. While a reading runs, further
 * requests to open, compare or convert are ignored. A conversion whose result can be read back
 * ends by starting a comparison with it.
 */
#include "gui/show_window.h"

// Before any Qt header: the model has a member named slots.
#include "gui/show_model.h"

#include <QAction>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <span>

#include "binary/disk_files.h"
#include "commands/convert.h"
#include "commands/usitt_export.h"
#include "core/ascii_case.h"
#include "core/show_names.h"
#include "gui/artwork.h"
#include "gui/channel_grid.h"
#include "gui/cue_table_model.h"
#include "gui/dropped_files.h"
#include "gui/qt_text.h"
#include "gui/qt_user_interface.h"
#include "gui/show_tables.h"
#include "gui/show_texts.h"
#include "gui/window_texts.h"

namespace ustconv {

// One reading: the files and, once the thread is done, what was read.
struct ShowWindow::Job {
  // Shared by the window's finish handler and the thread, so it lives until both have let go of
  // it.
  std::string path;
  std::string compare_path;  // empty: no comparison
  // Set before the start when the open show is to be kept; the thread then reads only the file to
  // compare.
  std::shared_ptr<LoadedShow> a;
  std::shared_ptr<LoadedShow> b;
};

namespace {

// Files larger than this show the progress bar at once; others only when
// their reading takes long.
constexpr qint64 kLongFileBytes = 1 << 20;
// Keeps the bar from flashing up for readings that are over almost at once.
constexpr int kProgressDelayMilliseconds = 150;

// Sets up a read-only table that selects whole rows, one at a time. The parent owns the widget,
// and the object name is what it can be found by from outside.
QTableView* MakeTable(QAbstractItemModel* model, const char* name, const QString& accessible_name, QWidget* parent) {
  auto* table = new QTableView(parent);
  table->setObjectName(QString::fromLatin1(name));
  table->setAccessibleName(accessible_name);
  table->setModel(model);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setAlternatingRowColors(true);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  // Lets the Tab key leave the table instead of stepping through its cells.
  table->setTabKeyNavigation(false);
  return table;
}

QTreeView* MakeTree(QAbstractItemModel* model, const char* name, const QString& accessible_name, QWidget* parent) {
  auto* tree = new QTreeView(parent);
  tree->setObjectName(QString::fromLatin1(name));
  tree->setAccessibleName(accessible_name);
  tree->setModel(model);
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree->setAlternatingRowColors(true);
  // Lets the view measure one row and use that height for the others, which keeps large trees
  // quick; it holds only as long as the rows really are of equal height.
  tree->setUniformRowHeights(true);
  return tree;
}

QPlainTextEdit* MakeText(const char* name, const QString& accessible_name, QWidget* parent) {
  auto* text = new QPlainTextEdit(parent);
  text->setObjectName(QString::fromLatin1(name));
  text->setAccessibleName(accessible_name);
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  text->setFont(QFont(QStringLiteral("Monospace")));
  // In a read-only text the Tab key is of more use for moving on to the next widget.
  text->setTabChangesFocus(true);
  return text;
}

// A titled view for a page with several.
QWidget* Titled(const QString& title, QWidget* view, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(title, box);
  label->setBuddy(view);
  layout->addWidget(label);
  // The layout makes the box the view's new parent, whatever parent the view was created with.
  layout->addWidget(view);
  return box;
}

QString TargetText(ConversionTarget target) {
  switch (target.kind) {
    case ConversionTarget::Kind::kShowText:
      return QStringLiteral("Show text (.ust) / Texte");
    case ConversionTarget::Kind::kPlainUsitt:
      return QStringLiteral("Plain USITT ASCII (.ust)");
    case ConversionTarget::Kind::kShow:
      return ToQString(std::string(target.family->Name()) + " show (" +
                       std::string(target.family->ShowLetters().substr(0, 1)) + "XXXY.cue)");
  }
  return {};
}

// The user interface of one conversion started from the show window: the
// source is the open show, and the destination the dialog ends with is kept.
class ConversionFromWindow final : public UserInterface {
 public:
  // Stands between a command and the real user interface. The question for the source file is
  // answered with the open show and no dialog; everything else is passed on. The inner interface
  // is held by reference and must outlive this object.
  ConversionFromWindow(UserInterface& inner, std::string source) : inner_(inner), source_(std::move(source)) {}

  std::optional<std::string> ChooseFileToOpen(std::string_view) override { return source_; }
  std::optional<std::string> ChooseFileToSave(std::string_view filter, std::string_view default_extension,
                                              std::string_view initial_name) override {
    return inner_.ChooseFileToSave(filter, default_extension, initial_name);
  }
  bool RunConversionDialog(ConversionDialog& dialog) override {
    const bool accepted = inner_.RunConversionDialog(dialog);
    // Stays empty when the dialog is cancelled, by which ConvertTo sees that there is no file to
    // compare with.
    if (accepted) destination = dialog.destination_path;
    return accepted;
  }
  ProgressSink& OpenProgressWindow() override { return inner_.OpenProgressWindow(); }
  void CloseProgressWindow() override { inner_.CloseProgressWindow(); }
  void Show(MessageKind kind, std::string_view text) override { inner_.Show(kind, text); }

  std::string destination;

 private:
  UserInterface& inner_;
  std::string source_;
};

// Passes the conversion's messages on, but for its information (the check of
// what was written), which goes into the completion message.
class HeldInformation final : public MessageSink {
 public:
  explicit HeldInformation(MessageSink& inner) : inner_(inner) {}
  void Show(MessageKind kind, std::string_view text) override {
    if (kind == MessageKind::kInformation) {
      // Several pieces of information are joined as they come, without a separator.
      held += text;
    } else {
      inner_.Show(kind, text);
    }
  }
  std::string held;

 private:
  MessageSink& inner_;
};

// The same show name in the other family's letter, in the same folder.
std::string OtherFamilyName(const std::string& source, char letter) {
  // Replaces only the first letter of the file name and keeps its case: for the letter v,
  // "/shows/c0021.cue" becomes "/shows/v0021.cue" and "C0021.CUE" becomes "V0021.CUE". In the
  // first, 16 characters less the 9 of the file name give position 7.
  std::string name = source;
  const std::size_t file_name = name.size() - FileNameOf(name).size();
  // A path that ends without a file name has no letter to replace and is returned unchanged.
  if (file_name < name.size()) {
    const bool upper = name[file_name] >= 'A' && name[file_name] <= 'Z';
    name[file_name] = upper ? UpperCaseOf(letter) : letter;
  }
  return name;
}

}  // namespace

// Uses the interface passed in, which the caller keeps alive, or makes one of its own that goes
// with the window. Members are initialised in the order of their declaration, so own_ui_ must be
// declared before ui_, which may point at it. The item models are children of the window and are
// deleted with it.
ShowWindow::ShowWindow(ShowLoader loader, Converters converters, QtUserInterface* ui, QWidget* parent)
    : QMainWindow(parent, parent != nullptr ? Qt::Window : Qt::WindowFlags()),
      loader_(std::move(loader)),
      converters_(std::move(converters)),
      own_ui_(ui == nullptr ? std::make_unique<QtUserInterface>(this) : nullptr),
      ui_(ui == nullptr ? own_ui_.get() : ui),
      cues_(new CueTableModel(this)),
      filter_(new CueFilter(this)),
      scrollers_(new QStandardItemModel(this)),
      spots_(new QStandardItemModel(this)),
      parts_(new QStandardItemModel(this)),
      patch_(new QStandardItemModel(this)),
      scroller_patch_(new QStandardItemModel(this)),
      spot_patch_(new QStandardItemModel(this)),
      devices_(new QStandardItemModel(this)),
      libraries_(new QStandardItemModel(this)) {
  setObjectName(QStringLiteral("showWindow"));
  setAccessibleName(QStringLiteral("Show"));
  setWindowTitle(kApplicationTitle);
  setWindowIcon(ApplicationIcon());
  setAcceptDrops(true);
  resize(1100, 700);
  // The cue table built below shows the filter, not the cue model, so row numbers of the table
  // must be mapped back before they are used on cues_.
  filter_->setSourceModel(cues_);

  BuildActions();

  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("showPages"));
  pages_->setAccessibleName(QStringLiteral("Show pages"));
  // The cue page has to stay the first tab: LoadedShows takes page 0 for it when it decides on the
  // focus.
  pages_->addTab(BuildCuePage(), QStringLiteral("&Cues"));

  auto* patch_page = new QSplitter(Qt::Vertical, pages_);
  patch_page->setObjectName(QStringLiteral("patchPage"));
  patch_page->addWidget(Titled(QStringLiteral("Patch (channel, dimmer, level)"),
                               MakeTable(patch_, "patchTable", QStringLiteral("Patch"), patch_page), patch_page));
  patch_page->addWidget(Titled(QStringLiteral("Scroller patch"),
                               MakeTable(scroller_patch_, "scrollerPatchTable", QStringLiteral("Scroller patch"),
                                         patch_page),
                               patch_page));
  patch_page->addWidget(Titled(QStringLiteral("Spot patch"),
                               MakeTable(spot_patch_, "spotPatchTable", QStringLiteral("Spot patch"), patch_page),
                               patch_page));
  pages_->addTab(patch_page, QStringLiteral("&Patch"));
  pages_->addTab(MakeTree(devices_, "devicesTree", QStringLiteral("Devices"), pages_), QStringLiteral("&Devices"));
  pages_->addTab(MakeTree(libraries_, "librariesTree", QStringLiteral("Libraries"), pages_),
                 QStringLiteral("&Libraries"));
  play_text_ = MakeText("playText", QStringLiteral("Play text"), pages_);
  pages_->addTab(play_text_, QStringLiteral("Play &text"));
  import_report_ = MakeText("importReport", QStringLiteral("What each family's import would take"), pages_);
  pages_->addTab(import_report_, QStringLiteral("&Import"));
  differences_ = MakeText("differences", QStringLiteral("Differences"), pages_);
  pages_->addTab(differences_, QStringLiteral("Diff&erences"));
  setCentralWidget(pages_);

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("summary"));
  status_->setAccessibleName(QStringLiteral("Summary"));
  statusBar()->addWidget(status_, 1);
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("readingProgress"));
  progress_->setAccessibleName(QStringLiteral("Reading"));
  progress_->setRange(0, 0);  // the readers give no steps: the bar shows that work goes on
  progress_->setMaximumWidth(200);
  progress_->hide();
  statusBar()->addPermanentWidget(progress_);

  // With nothing read yet this puts the views into their empty state and writes the invitation to
  // open a show. It touches the pages, the cue table and the status label, so it comes after they
  // are all built.
  LoadedShows();
}

ShowWindow::~ShowWindow() {
  // The thread writes only into its job, which it shares; it is let finish.
  if (thread_ != nullptr) {
    // Waits for as long as the reading takes, as it cannot be cancelled; a QThread must not be
    // destroyed while it runs.
    thread_->wait();
    delete thread_;
  }
}

void ShowWindow::BuildActions() {
  QToolBar* tools = addToolBar(QStringLiteral("Show"));
  tools->setObjectName(QStringLiteral("showTools"));
  tools->setAccessibleName(QStringLiteral("Show commands"));
  tools->setMovable(false);
  tools->setToolButtonStyle(Qt::ToolButtonTextOnly);

  open_action_ = tools->addAction(QStringLiteral("&Open\u2026 / Ouvrir\u2026"), this, &ShowWindow::ChooseAndOpen);
  open_action_->setObjectName(QStringLiteral("openAction"));
  open_action_->setShortcut(QKeySequence::Open);
  open_action_->setIconText(open_action_->text());  // a tool button would drop the ellipsis
  compare_action_ =
      tools->addAction(QStringLiteral("Co&mpare with\u2026 / Comparer avec\u2026"), this, &ShowWindow::ChooseAndCompare);
  compare_action_->setObjectName(QStringLiteral("compareAction"));
  compare_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  // Set for the same reason as for the open action above.
  compare_action_->setIconText(compare_action_->text());

  convert_button_ = new QToolButton(tools);
  convert_button_->setObjectName(QStringLiteral("convertButton"));
  convert_button_->setText(QStringLiteral("Con&vert to\u2026 / Convertir vers\u2026"));
  convert_button_->setAccessibleName(QStringLiteral("Convert to"));
  // The button has no action of its own, so a click opens the menu straight away.
  convert_button_->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(convert_button_);
  menu->setObjectName(QStringLiteral("convertMenu"));
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    // Filled anew each time it opens, because the targets depend on the show that is open at that
    // moment.
    menu->clear();
    for (ConversionTarget target : ConversionTargets()) {
      QAction* action = menu->addAction(TargetText(target));
      action->setObjectName(QStringLiteral("convertTo%1").arg(target.Number()));
      connect(action, &QAction::triggered, this, [this, target] {
        // After the menu has closed: the conversion opens modal dialogs.
        QTimer::singleShot(0, this, [this, target] { ConvertTo(target); });
      });
    }
  });
  convert_button_->setMenu(menu);
  tools->addWidget(convert_button_);

  auto* close_action = new QAction(QStringLiteral("Close / Fermer"), this);
  close_action->setShortcut(QKeySequence::Close);
  connect(close_action, &QAction::triggered, this, &QWidget::close);
  // Added to the window as well as to the toolbar, so that the shortcut belongs to the window
  // itself.
  addAction(close_action);
  tools->addAction(close_action);
}

// Builds the cue page: the choice of list and the filter on top, below them the cue table and the
// state of the selected cue. The connections made here drive the page: the choices change the
// filter, and a new current row or a reset of the filter refreshes the state.
QWidget* ShowWindow::BuildCuePage() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("cuePage"));
  auto* layout = new QVBoxLayout(page);

  auto* choices = new QHBoxLayout;
  auto* list_label = new QLabel(QStringLiteral("C&ue list:"), page);
  list_choice_ = new QComboBox(page);
  list_choice_->setObjectName(QStringLiteral("cueListChoice"));
  list_choice_->setAccessibleName(QStringLiteral("Cue list"));
  list_label->setBuddy(list_choice_);
  auto* filter_label = new QLabel(QStringLiteral("&Filter / Filtrer:"), page);
  filter_text_ = new QLineEdit(page);
  filter_text_->setObjectName(QStringLiteral("cueFilter"));
  filter_text_->setAccessibleName(QStringLiteral("Filter cues by number or label"));
  filter_text_->setPlaceholderText(QStringLiteral("cue number or label"));
  filter_text_->setClearButtonEnabled(true);
  filter_label->setBuddy(filter_text_);
  auto* find = new QAction(this);
  find->setShortcut(QKeySequence::Find);
  connect(find, &QAction::triggered, filter_text_, [this] {
    filter_text_->setFocus(Qt::ShortcutFocusReason);
    filter_text_->selectAll();
  });
  addAction(find);
  choices->addWidget(list_label);
  choices->addWidget(list_choice_);
  choices->addSpacing(12);
  choices->addWidget(filter_label);
  choices->addWidget(filter_text_, 1);
  layout->addLayout(choices);

  connect(list_choice_, &QComboBox::currentIndexChanged, this,
          [this](int) { filter_->SetCueList(list_choice_->currentData().toUInt()); });
  connect(filter_text_, &QLineEdit::textChanged, filter_, &CueFilter::SetText);

  auto* splitter = new QSplitter(Qt::Horizontal, page);
  cue_splitter_ = splitter;
  cue_table_ = MakeTable(filter_, "cueTable", QStringLiteral("Cues"), splitter);
  // Turning sorting on sorts at once by the header's current column, so the column is taken back
  // only after this call.
  cue_table_->setSortingEnabled(true);
  cue_table_->sortByColumn(-1, Qt::AscendingOrder);  // the order of the show until a header is clicked
  cue_table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // Undoes what MakeTable has set: PlaceCueSplitter takes the header's length as the width the
  // columns need, which a stretched last column would falsify.
  cue_table_->horizontalHeader()->setStretchLastSection(false);
  // A fixed height for each row spares the view from measuring thousands of them.
  cue_table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  cue_table_->verticalHeader()->setDefaultSectionSize(cue_table_->fontMetrics().height() + 6);
  splitter->addWidget(cue_table_);
  // The selection model comes with the table's model; another setModel on the table would replace
  // it and lose this connection.
  connect(cue_table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { ShowSelectedCue(); });
  // A model reset clears the current row without a signal from the selection model, so the state
  // would go on showing the old cue. MakeTable has already attached the table to the filter, so
  // the table has handled the reset before this runs.
  connect(filter_, &QAbstractItemModel::modelReset, this, [this] { ShowSelectedCue(); });

  auto* state = new QWidget(splitter);
  auto* state_layout = new QVBoxLayout(state);
  state_layout->setContentsMargins(0, 0, 0, 0);
  cue_heading_ = new QLabel(state);
  cue_heading_->setObjectName(QStringLiteral("cueHeading"));
  cue_heading_->setAccessibleName(QStringLiteral("Selected cue"));
  cue_heading_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  state_layout->addWidget(cue_heading_);
  auto* state_tabs = new QTabWidget(state);
  state_tabs->setObjectName(QStringLiteral("cueStateTabs"));
  state_tabs->setAccessibleName(QStringLiteral("Selected cue's state"));
  channel_grid_ = new ChannelGrid(state_tabs);
  state_tabs->addTab(channel_grid_, QStringLiteral("C&hannels"));
  state_tabs->addTab(MakeTable(scrollers_, "cueScrollers", QStringLiteral("Scrollers of the cue"), state_tabs),
                     QStringLiteral("Sc&rollers"));
  spots_view_ = MakeTree(spots_, "cueSpots", QStringLiteral("Spots of the cue"), state_tabs);
  state_tabs->addTab(spots_view_, QStringLiteral("&Spots"));
  state_tabs->addTab(MakeTable(parts_, "cueParts", QStringLiteral("Parts of the cue"), state_tabs),
                     QStringLiteral("P&arts"));
  state_layout->addWidget(state_tabs, 1);
  splitter->addWidget(state);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 1);
  layout->addWidget(splitter, 1);
  return page;
}

// A request made during a reading is dropped, not queued. An empty compare path opens the show
// alone and ends any comparison shown before.
void ShowWindow::Open(const QString& path, const QString& compare_path) {
  if (reading()) return;
  auto job = std::make_shared<Job>();
  // Made absolute so that the path stays valid for later conversions if the working directory
  // changes.
  job->path = ToStdString(QFileInfo(path).absoluteFilePath());
  if (!compare_path.isEmpty()) job->compare_path = ToStdString(QFileInfo(compare_path).absoluteFilePath());
  StartReading(std::move(job));
}

// Needs an open show that was read successfully; without one the call does nothing.
void ShowWindow::CompareWith(const QString& path) {
  if (reading() || a_ == nullptr || !a_->show) return;
  auto job = std::make_shared<Job>();
  job->path = a_->path;
  job->a = a_;  // the open show is kept as it was read
  job->compare_path = ToStdString(QFileInfo(path).absoluteFilePath());
  StartReading(std::move(job));
}

// Starts the thread for a job and returns at once. The callers have made sure that no other
// reading runs, since thread_ holds only one.
void ShowWindow::StartReading(std::shared_ptr<Job> job) {
  // Names only what is really going to be read: the file to compare alone when the open show is
  // kept, otherwise the show, followed by the file to compare if there is one.
  QString names = QFileInfo(ToQString(job->a == nullptr ? job->path : job->compare_path)).fileName();
  if (job->a == nullptr && !job->compare_path.empty()) {
    names += QStringLiteral(" and ") + QFileInfo(ToQString(job->compare_path)).fileName();
  }
  status_->setText(QStringLiteral("Reading %1\u2026").arg(names));
  if (job->a == nullptr) setWindowTitle(QFileInfo(ToQString(job->path)).fileName() + QStringLiteral(" - reading\u2026"));
  const qint64 size = QFileInfo(ToQString(job->compare_path.empty() ? job->path : job->compare_path)).size();
  if (size >= kLongFileBytes) {
    progress_->show();
  } else {
    QTimer::singleShot(kProgressDelayMilliseconds, this, [this] {
      // The reading may have ended before the timer fires, and then the bar must stay hidden.
      if (reading()) progress_->show();
    });
  }
  // Captures the job and a copy of the loader but not the window, so the thread has nothing of the
  // window to touch. Until it has finished, the window leaves the job's results alone.
  thread_ = QThread::create([job, loader = loader_] {
    if (job->a == nullptr) job->a = std::make_shared<LoadedShow>(loader(job->path));
    if (!job->compare_path.empty()) job->b = std::make_shared<LoadedShow>(loader(job->compare_path));
  });
  // Connected before the start so that a very short reading is not missed. With the window as its
  // context the handler runs on the window's thread, and it is dropped if the window is gone by
  // then.
  connect(thread_, &QThread::finished, this, [this, job] { ReadingFinished(job); });
  UpdateActions();
  thread_->start();
}

void ShowWindow::ReadingFinished(std::shared_ptr<Job> job) {
  // The signal is sent just before the thread has quite ended, so the object may be deleted only
  // after this wait.
  thread_->wait();
  delete thread_;
  thread_ = nullptr;
  progress_->hide();
  const std::shared_ptr<LoadedShow> previous_a = a_;  // kept when only B was read
  // Replaces the results even when the reading failed: the window then shows that the file could
  // not be read, not the show from before. Without a file to compare b_ becomes null.
  a_ = job->a;
  b_ = job->b;
  // The old comparison points into shows that may just have been released; LoadedShows makes a new
  // one if both sides are there.
  comparison_.reset();
  LoadedShows();
  UpdateActions();
  // As the conversions tell them: what the reading said, then why it failed.
  for (const std::shared_ptr<LoadedShow>& reading : {a_, b_}) {
    // A show kept from an earlier reading has had its messages shown then, so they are not
    // repeated.
    if (reading == nullptr || reading == previous_a) continue;
    if (!reading->messages.empty()) ui_->Show(MessageKind::kPlain, reading->messages);
    if (!reading->show) ui_->Show(MessageKind::kError, "\nERROR - " + reading->error + "\n");
  }
  // Sent last, when the views are up to date and the messages have been shown.
  Q_EMIT ReadingEnded();
}

// Rebuilds everything that depends on what was read: the cue table, the title, the status line,
// the list choice and the other pages. It covers no show, a show that could not be read, one show,
// and two shows; a B is compared only when A could be read as well.
void ShowWindow::LoadedShows() {
  const bool has_a = a_ != nullptr && a_->show;
  const bool has_b = b_ != nullptr && b_->show;
  if (has_a && has_b) {
    comparison_ = CompareSideBySide(*a_->show, *b_->show);
    cues_->SetComparison(comparison_->cues);
  } else {
    cues_->SetShow(has_a ? &*a_->show : nullptr);
  }
  // Sized by the first rows: the contents of 10 000 rows would take long.
  QHeaderView* columns = cue_table_->horizontalHeader();
  columns->setResizeContentsPrecision(100);
  cue_table_->resizeColumnsToContents();
  // Keeps the label column between 120 and 240 pixels: contents 300 wide get 240, contents 80 wide
  // get 120.
  columns->resizeSection(CueTableModel::kLabel, std::clamp(columns->sectionSize(CueTableModel::kLabel), 120, 240));
  // Works from the column widths, so it has to follow the resizing above.
  PlaceCueSplitter();

  QString caption = kApplicationTitle;
  if (has_a) {
    caption = ShowCaption(ToQString(a_->path), *a_->show);
    if (has_b) caption += QStringLiteral("  <>  ") + ShowCaption(ToQString(b_->path), *b_->show);
  } else if (a_ != nullptr) {
    caption = QFileInfo(ToQString(a_->path)).fileName() + QStringLiteral(" - not read");
  }
  setWindowTitle(caption);

  if (comparison_) {
    // The three texts go in with a single arg call, so a percent sign and digit inside a file name
    // are not taken for a place to fill.
    status_->setText(QStringLiteral("A: %1, B: %2. %3")
                         .arg(QFileInfo(ToQString(a_->path)).fileName(), QFileInfo(ToQString(b_->path)).fileName(),
                              comparison_->Summary()));
  } else if (has_a) {
    status_->setText(QStringLiteral("%1 cues in %2 cue lists, %3 channels")
                         .arg(a_->show->cue_count())
                         .arg(a_->show->cue_lists.size())
                         .arg(a_->show->channels));
  } else if (a_ != nullptr) {
    status_->setText(QStringLiteral("%1 could not be read").arg(QFileInfo(ToQString(a_->path)).fileName()));
  } else {
    status_->setText(QStringLiteral("Open a show or drop one here / Ouvrez ou d\u00e9posez un spectacle ici"));
  }
  // Sets the filter back to all lists, so it comes before the first row is looked up and selected.
  FillCueLists();
  ShowShowWide();
  if (filter_->rowCount() > 0) {
    // Making the first row current refreshes the cue's state through the selection signal; with no
    // rows there is no such signal, and the state is cleared by a direct call.
    cue_table_->setCurrentIndex(filter_->index(0, CueTableModel::kCue));
    // The focus moves to the table only when its page is in front, and is not taken from someone
    // typing a filter.
    if (pages_->currentIndex() == 0 && !filter_text_->hasFocus()) cue_table_->setFocus();
  } else {
    ShowSelectedCue();
  }
}

void ShowWindow::FillCueLists() {
  // Clearing and refilling would otherwise report changes of the choice and set the filter several
  // times over. As the signals are held back, the filter is set by hand at the end.
  const QSignalBlocker blocker(list_choice_);
  list_choice_->clear();
  list_choice_->addItem(QStringLiteral("All / Toutes"), 0u);
  std::vector<unsigned> lists;
  for (const std::shared_ptr<LoadedShow>& reading : {a_, b_}) {
    if (reading == nullptr || !reading->show) continue;
    for (const show::CueList& list : reading->show->cue_lists) {
      // Lists of both shows appear once, in the order they are met: lists 1 and 2 in A with 2 and
      // 3 in B give 1, 2, 3.
      if (std::find(lists.begin(), lists.end(), list.number) == lists.end()) lists.push_back(list.number);
    }
  }
  for (unsigned list : lists) list_choice_->addItem(QStringLiteral("List %1").arg(list), list);
  list_choice_->setCurrentIndex(0);
  filter_->SetCueList(0);
}

void ShowWindow::ShowShowWide() {
  // An empty show stands in when there is none, so the same fill functions also clear the pages.
  // These pages show A's data even during a comparison.
  static const show::Show kNoShow;
  const show::Show& shown = a_ != nullptr && a_->show ? *a_->show : kNoShow;
  FillPatch(*patch_, shown);
  FillScrollerPatch(*scroller_patch_, shown);
  FillSpotPatch(*spot_patch_, shown);
  FillDevices(*devices_, shown);
  FillLibraries(*libraries_, shown);
  play_text_->setPlainText(QString::fromLatin1(shown.play_text.c_str()));

  QString report;
  if (a_ != nullptr) {
    for (const ImportReport& account : a_->import_reports) {
      // As `ustconv check TEXT --family ...` prints it, one family after the other.
      if (!report.isEmpty()) report += QStringLiteral("\n");
      report += QStringLiteral("%1 as %2 show:\n").arg(ToQString(a_->path), QString::fromStdString(account.family));
      report += QString::fromLatin1(account.report.c_str());
      report += QString::fromLatin1(account.outcome.c_str()) + QStringLiteral("\n");
    }
  }
  import_report_->setPlainText(report);
  // Only show texts have import reports, so for other shows the tab is hidden instead of left
  // empty.
  pages_->setTabVisible(pages_->indexOf(import_report_), !report.isEmpty());

  // The report of `ustconv diff`, then the summary.
  QString differences;
  if (comparison_) {
    differences = QString::fromLatin1(show::ComparisonReport(comparison_->comparison).c_str());
    differences += comparison_->Summary() + QStringLiteral("\n");
  }
  differences_->setPlainText(differences);
  pages_->setTabVisible(pages_->indexOf(differences_), comparison_.has_value());
}

void ShowWindow::ShowSelectedCue() {
  const QModelIndex current = cue_table_->currentIndex();
  // The table's row is one of the filtered and sorted view; it must be mapped back to the cue
  // model before it can pick the compared cue.
  const ComparedCue* row = current.isValid() ? &cues_->RowAt(filter_->mapToSource(current).row()) : nullptr;
  const show::Show* show = a_ != nullptr && a_->show ? &*a_->show : nullptr;
  if (row == nullptr || show == nullptr) {
    // Without a cue the grid still gets the show's number of channels, or 0 when there is no show.
    channel_grid_->grid().SetCues(nullptr, show != nullptr ? show->channels : 0);
    FillCueScrollers(*scrollers_, nullptr);
    FillCueSpots(*spots_, nullptr, show != nullptr ? *show : show::Show());
    FillCueParts(*parts_, nullptr);
    cue_heading_->setText(QString());
    return;
  }
  // A row has a cue on at least one side. A is preferred, and B is shown only for cues that A
  // lacks.
  const show::Cue& cue = row->a != nullptr ? *row->a : *row->b;
  // Number of channels and devices must come from the show the cue belongs to. A row without an A
  // cue arises only from a comparison, so b_ is set here.
  const show::Show& owner = row->a != nullptr ? *show : *b_->show;
  // The second cue is passed only beside one from A; it is null when both sides are the same, as
  // such a row keeps no B cue.
  channel_grid_->grid().SetCues(&cue, owner.channels, row->a != nullptr ? row->b : nullptr, row->channels);
  FillCueScrollers(*scrollers_, &cue);
  FillCueSpots(*spots_, &cue, owner);
  // Refilling the model forgets which branches were open, so they are opened again for each cue.
  spots_view_->expandAll();
  FillCueParts(*parts_, &cue);
  QString heading = QStringLiteral("Cue %1 (list %2)").arg(QString::fromLatin1(cue.number.c_str())).arg(row->list);
  if (!cue.label.empty()) heading += QStringLiteral("  \"%1\"").arg(QString::fromLatin1(cue.label.c_str()));
  heading += QStringLiteral("  up %1  down %2").arg(TimingText(cue.up), TimingText(cue.down));
  if (cues_->comparing()) heading += QStringLiteral("  - ") + cues_->data(cues_->index(filter_->mapToSource(current).row(), CueTableModel::kComparison), Qt::DisplayRole).toString();
  cue_heading_->setText(heading);
}

int ConversionTarget::Number() const {
  if (kind != Kind::kShow) return static_cast<int>(kind);
  const std::span<const ShowFamily* const> families = Families();
  // Shows are numbered from 2 in the order of the families: the first family gives 2, the second
  // 3. The menu builds its object names from these numbers, so a new order of the families changes
  // them.
  return 2 + static_cast<int>(std::find(families.begin(), families.end(), family) - families.begin());
}

std::vector<ConversionTarget> ShowWindow::ConversionTargets() const {
  if (a_ == nullptr || !a_->show) return {};
  // For a show text the family is null, and the list below then offers each family's show but no
  // text. A show file gets the two texts and the shows of the other families.
  const ShowFamily* from = ShowFormOf(a_->path).value_or(ShowForm{}).family;
  std::vector<ConversionTarget> targets;
  if (from != nullptr) targets = {ConversionTarget::ShowText(), ConversionTarget::PlainUsitt()};
  for (const ShowFamily* family : Families()) {
    if (family != from) targets.push_back(ConversionTarget::ShowOf(*family));
  }
  return targets;
}

// Takes one of two ways: show to show directly, with its own choice of file and messages, or
// between show and text through the same command the program runs elsewhere. Both end by reading
// the result beside the source where that is possible.
void ShowWindow::ConvertTo(ConversionTarget target) {
  if (reading() || a_ == nullptr || !a_->show) return;
  const std::string source = a_->path;
  const ShowFamily* from = ShowFormOf(source).value_or(ShowForm{}).family;

  if (from != nullptr && target.kind == ConversionTarget::Kind::kShow) {
    // Show to show, as `ustconv convert` does it.
    const CommandInfo destination_command = CommandOf(*target.family, CommandFlow::kImport);
    // The dialog proposes the source's name with the target family's letter; cancelling it ends
    // the conversion without a message.
    const std::optional<std::string> destination =
        ui_->ChooseFileToSave(destination_command.destination_filter, destination_command.destination_pattern,
                              OtherFamilyName(source, target.family->ShowLetters()[0]));
    if (!destination) return;
    DiskFiles files;
    // Asked before the progress window opens and before the conversion starts, so a refused
    // destination is not touched.
    if (std::optional<std::string> refusal = ConvertRefusal(source, *destination, files)) {
      ui_->Show(MessageKind::kError, "\nERROR - " + *refusal + " !!!\n");
      return;
    }
    ProgressSink& progress = ui_->OpenProgressWindow();
    // Holds back the information that arrives during the conversion, so that it appears once, as
    // part of the completion message; other messages are shown as they come.
    HeldInformation messages(*ui_);
    const ConversionStatus status = ConvertShow(source, *destination, ShowConverters(files), files, messages, progress);
    // Closed on success and failure alike, before the message that ends the conversion.
    ui_->CloseProgressWindow();
    if (status != kStatusSuccess) {
      ui_->Show(MessageKind::kError, "\nERROR - " + FileNameOf(source) + " was not converted (status " +
                                         std::to_string(status) + "); " + FileNameOf(*destination) +
                                         " is as it was.\n");
      return;
    }
    ui_->Show(MessageKind::kInformation, "Convert Done.\n (" + source + " to " + *destination + ")\n" + messages.held);
    CompareWith(ToQString(*destination));
    return;
  }

  // A show is converted to text by its family's export, a text to a show by
  // the target family's import.
  const CommandInfo command = target.kind == ConversionTarget::Kind::kShow
                                  ? CommandOf(*target.family, CommandFlow::kImport)
                                  : CommandOf(from != nullptr ? *from : *Families().front(), CommandFlow::kExport);
  // The list chosen on the cue page also limits a plain USITT text; 0, for all lists, is passed on
  // as no choice.
  const unsigned list = list_choice_->currentData().toUInt();
  const Converters converters =
      target.kind == ConversionTarget::Kind::kPlainUsitt
          ? PlainUsittConverters(converters_, list == 0 ? std::nullopt : std::optional<unsigned>(list))
          : converters_;
  ConversionFromWindow conversion(*ui_, source);
  // An empty status differs from success, so the check below also returns when the command gives
  // none.
  const std::optional<ConversionStatus> status = RunCommand(command, conversion, converters);
  // What was written, beside what was read. A plain USITT text holds one cue
  // list and no devices; a show an import wrote has no device file, without
  // which its spots cannot be read back (an R8 show not at all): neither is
  // set beside the show.
  if (status != kStatusSuccess || target.kind == ConversionTarget::Kind::kPlainUsitt || conversion.destination.empty())
    return;
  const QFileInfo written(ToQString(conversion.destination));
  // The device file is looked for beside the show under the same base name: "v0021.cue" needs
  // "v0021.MIX". Both spellings are tried because file names can be case-sensitive.
  const bool has_device_file =
      QFileInfo::exists(written.path() + QLatin1Char('/') + written.completeBaseName() + QStringLiteral(".MIX")) ||
      QFileInfo::exists(written.path() + QLatin1Char('/') + written.completeBaseName() + QStringLiteral(".mix"));
  if (command.flow == CommandFlow::kExport || has_device_file) CompareWith(written.filePath());
}

void ShowWindow::ChooseAndOpen() {
  if (reading()) return;
  if (std::optional<std::string> path = ui_->ChooseFileToOpen(kShowFileFilter)) Open(ToQString(*path));
}

void ShowWindow::ChooseAndCompare() {
  if (reading() || a_ == nullptr || !a_->show) return;
  if (std::optional<std::string> path = ui_->ChooseFileToOpen(kShowFileFilter)) CompareWith(ToQString(*path));
}

// Called after thread_ has been set and again after it has been cleared, so the commands follow
// the start and end of a reading. Comparing and converting also need a show that was read.
void ShowWindow::UpdateActions() {
  const bool idle = !reading();
  const bool has_show = a_ != nullptr && a_->show;
  open_action_->setEnabled(idle);
  compare_action_->setEnabled(idle && has_show);
  convert_button_->setEnabled(idle && has_show);
}

// The whole table in view at first, the cue's state beside it; once the
// window has its size, and then as the user drags it.
void ShowWindow::PlaceCueSplitter() {
  // Waits until there are rows and the window is visible, as widths mean little before that. The
  // flag makes it happen once, so later shows do not undo what the user has dragged.
  if (cue_splitter_placed_ || cues_->rowCount() == 0 || !isVisible()) return;
  cue_splitter_placed_ = true;
  const int table = cue_table_->horizontalHeader()->length() + cue_table_->verticalScrollBar()->sizeHint().width() +
                    2 * cue_table_->frameWidth();
  const int total = cue_splitter_->width();
  // The table gets at most two thirds and the state at least one third. Of 1100 pixels, a table
  // needing 500 gets them and leaves 600; one needing 900 is held to 733 and the state gets 366.
  cue_splitter_->setSizes({std::min(table, total * 2 / 3), std::max(total - table, total / 3)});
}

void ShowWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // A show may have been loaded before the window was visible, when the placing was put off; this
  // makes up for it.
  PlaceCueSplitter();
}

void ShowWindow::dragEnterEvent(QDragEnterEvent* event) {
  const std::optional<QString> file = SingleLocalFile(event->mimeData());
  // Takes exactly one local file with a name the loader knows, and none while a reading runs;
  // otherwise the drag is not accepted and no drop follows.
  if (file && !reading() && IsReadableShowName(ToStdString(*file))) event->acceptProposedAction();
}

void ShowWindow::dropEvent(QDropEvent* event) {
  const std::optional<QString> file = SingleLocalFile(event->mimeData());
  if (!file) return;
  event->acceptProposedAction();
  // Replaces the open show and ends a comparison; if a reading has begun since the drag entered,
  // Open ignores the file.
  Open(*file);
}

}  // namespace ustconv

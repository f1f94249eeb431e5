/*
 * Presents cues as table rows, each a ComparedCue pointing at the cue in A, in B or in both. A
 * single show uses the same row type with B left null, so data() and the filter need one path for
 * both uses, and comparing_ decides whether the last column and the colours appear. The rows own
 * no cues: the shows must stay alive and unchanged until SetShow or SetComparison replaces the
 * rows. CueFilter sits on top, sorts by kSortRole and reads the rows straight from the model.
 */
#include "gui/cue_table_model.h"

#include <QBrush>
#include <QColor>

#include "gui/show_texts.h"

namespace ustconv {

namespace {

// In the order of the Column enum, which headerData uses as the index; a new column needs its
// title at the same place.
const char* const kHeaders[] = {"List", "Cue", "Label", "Up", "Down", "Extra delay", "Link", "Loop", "Parts", "Compared"};

QString MarkText(CueMark mark) {
  switch (mark) {
    case CueMark::kSame:
      return QStringLiteral("same");
    case CueMark::kDiffers:
      return QStringLiteral("differs");
    case CueMark::kFormLimit:
      return QStringLiteral("form limit");
    case CueMark::kOnlyInA:
      return QStringLiteral("only in A");
    case CueMark::kOnlyInB:
      return QStringLiteral("only in B");
  }
  return {};
}

// kSame yields an invalid colour, and data() does not ask for it.
QColor MarkColour(CueMark mark) {
  switch (mark) {
    case CueMark::kDiffers:
      return QColor(255, 214, 140);
    case CueMark::kFormLimit:
      return QColor(226, 226, 200);
    case CueMark::kOnlyInA:
      return QColor(255, 170, 170);
    case CueMark::kOnlyInB:
      return QColor(170, 200, 255);
    case CueMark::kSame:
      break;
  }
  return {};
}

// Latin-1 maps each byte to one character, so no byte in a label can fail to convert.
QString Text(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

QVariant DisplayValue(const show::Cue& cue, unsigned list, int column) {
  switch (column) {
    case CueTableModel::kList:
      return QString::number(list);
    case CueTableModel::kCue:
      return Text(cue.number);
    case CueTableModel::kLabel:
      return Text(cue.label);
    case CueTableModel::kUp:
      return TimingText(cue.up);
    case CueTableModel::kDown:
      return TimingText(cue.down);
    case CueTableModel::kExtraDelay:
      // A zero delay is left blank here, while SortValue still gives 0 for it.
      return cue.extra_delay == 0 ? QString() : TenthsText(cue.extra_delay);
    case CueTableModel::kLink:
      return CueReferenceText(cue.link);
    case CueTableModel::kLoop:
      return LoopText(cue);
    case CueTableModel::kParts:
      return cue.parts.empty() ? QString() : QString::number(cue.parts.size());
  }
  return {};
}

// Gives numbers where DisplayValue gives text, because as text "10" would sort before "9".
QVariant SortValue(const show::Cue& cue, unsigned list, int column) {
  switch (column) {
    case CueTableModel::kList:
      return list;
    case CueTableModel::kCue:
      return CueNumberValue(cue.number);
    case CueTableModel::kLabel:
      return Text(cue.label);
    case CueTableModel::kUp:
      // Sorts by time first and by delay among equal times: time 50 with delay 3 gives 5000003,
      // just after time 50 with no delay. This holds while delays stay below 100000. The
      // floating-point factor keeps the product from overflowing an integer.
      return cue.up.time * 100000.0 + cue.up.delay;
    case CueTableModel::kDown:
      return cue.down.time * 100000.0 + cue.down.delay;
    case CueTableModel::kExtraDelay:
      return cue.extra_delay;
    case CueTableModel::kLink:
      return CueNumberValue(cue.link);
    case CueTableModel::kLoop:
      return CueNumberValue(cue.loop_cue);
    case CueTableModel::kParts:
      return static_cast<unsigned>(cue.parts.size());
  }
  return {};
}

}  // namespace

CueTableModel::CueTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// Null empties the table. This also ends a comparison, so the last column disappears with the same
// reset.
void CueTableModel::SetShow(const show::Show* show) {
  beginResetModel();
  rows_.clear();
  comparing_ = false;
  if (show != nullptr) {
    rows_.reserve(show->cue_count());
    for (const show::CueList& list : show->cue_lists) {
      for (const show::Cue& cue : list.cues) rows_.push_back({list.number, &cue, nullptr, CueMark::kSame});
    }
  }
  endResetModel();
}

// Each row must point to at least one cue, because data() and the filter read B's cue without a
// test when A's is null.
void CueTableModel::SetComparison(std::vector<ComparedCue> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  comparing_ = true;
  endResetModel();
}

int CueTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CueTableModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // kComparison is the last column, so its value, 9, is also the number of columns before it; a
  // comparison shows all 10.
  return comparing_ ? kColumns : kComparison;
}

QVariant CueTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const ComparedCue& row = rows_[static_cast<std::size_t>(index.row())];
  // A cue only in B is shown as B has it.
  const show::Cue& cue = row.a != nullptr ? *row.a : *row.b;
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      // Handled here because the mark belongs to the row, not to the cue that DisplayValue
      // receives.
      if (column == kComparison) return MarkText(row.mark);
      return DisplayValue(cue, row.list, column);
    case Qt::ToolTipRole:
      // Lets a label cut off by a narrow column be read in full.
      if (column == kLabel && !cue.label.empty()) return Text(cue.label);
      return {};
    case kSortRole:
      // Sorting by this column follows the order of the CueMark values, not the alphabet.
      if (column == kComparison) return static_cast<int>(row.mark);
      return SortValue(cue, row.list, column);
    case kListRole:
      return row.list;
    case kMarkRole:
      return static_cast<int>(row.mark);
    case Qt::BackgroundRole:
      if (comparing_ && row.mark != CueMark::kSame) return QBrush(MarkColour(row.mark));
      return {};
    case Qt::ForegroundRole:
      // The mark colours are pale, so the text is fixed to black to stay readable under a desktop
      // theme with light text.
      if (comparing_ && row.mark != CueMark::kSame) return QBrush(Qt::black);
      return {};
    case Qt::TextAlignmentRole:
      if (column == kLabel || column == kComparison) return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
      return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  }
  return {};
}

QVariant CueTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Rows get no header text; the check on the section also guards the index into kHeaders.
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumns) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return QString::fromLatin1(kHeaders[section]);
  return {};
}

// Without this role the proxy would sort by the displayed text.
CueFilter::CueFilter(QObject* parent) : QSortFilterProxyModel(parent) { setSortRole(CueTableModel::kSortRole); }

void CueFilter::SetCueList(unsigned list) {
  // An unchanged value returns early and spares testing every row again.
  if (list == list_) return;
  list_ = list;
  invalidateFilter();
}

void CueFilter::SetText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  invalidateFilter();
}

bool CueFilter::filterAcceptsRow(int source_row, const QModelIndex& source_parent) const {
  (void)source_parent;
  // The cast is unchecked, so the source model must be a CueTableModel.
  const auto* cues = static_cast<const CueTableModel*>(sourceModel());
  const ComparedCue& row = cues->RowAt(source_row);
  // A row has to pass both tests, the cue list and the text; 0 switches the first one off and an
  // empty text the second.
  if (list_ != 0 && row.list != list_) return false;
  if (text_.isEmpty()) return true;
  const show::Cue& cue = row.a != nullptr ? *row.a : *row.b;
  // The text may stand anywhere: "2" keeps cue 12 as well as a label such as "Act 2". A paired row
  // is judged by A's cue, the one the table displays.
  return Text(cue.number).contains(text_, Qt::CaseInsensitive) || Text(cue.label).contains(text_, Qt::CaseInsensitive);
}

}  // namespace ustconv

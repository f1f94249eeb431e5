/*
 * Flattens one cue, or two being compared, into a vector of cells where channel n sits at index n
 * - 1, and shows that vector as a table of ten columns. SetCues is the one place that writes the
 * cells, and it does so inside a model reset, so the view drops its old indexes. The delegate
 * never touches the cells: it asks data() for roles such as the shade, the part and the differing
 * flag, and paints from those. ChannelGrid ties the two together and sets row and column sizes
 * that match the delegate's size hint.
 */
#include "gui/channel_grid.h"

#include <QHeaderView>
#include <QPainter>
#include <algorithm>

#include "gui/show_texts.h"

namespace ustconv {

namespace {

// Brings both kinds of level to 0 to 100. A byte level is scaled with 127 added for rounding: 255
// gives 25627 / 255 = 100, and 2 gives 327 / 255 = 1. The clamp matters to the painter, which
// builds colour components from the result and needs them to stay within 255.
int Percent(const show::Level& level) {
  const int value = level.is_byte ? (level.value * 100 + 127) / 255 : level.value;
  return std::clamp(value, 0, 100);
}

}  // namespace

ChannelGridModel::ChannelGridModel(QObject* parent) : QAbstractTableModel(parent) {}

// Levels are copied into the cells, so the cues need to live only for the length of the call.
// Either pointer may be null; with both null the grid still has `channels` unset cells.
void ChannelGridModel::SetCues(const show::Cue* cue, unsigned channels, const show::Cue* other,
                               const std::vector<unsigned>& differing) {
  beginResetModel();
  for (const show::Cue* each : {cue, other}) {
    // The last entry is taken as the highest channel, so a cue's channels must be in rising order.
    // With 24 channels asked for and a cue ending at channel 31, the grid gets 31 cells.
    if (each != nullptr && !each->channels.empty()) channels = std::max(channels, each->channels.back().number);
  }
  cells_.assign(channels, Cell{});
  // Channel numbers start at 1. Testing for 0 first keeps the subtraction from wrapping round, and
  // a number past the end gives null, so a channel named only by a part or by `differing` is
  // skipped and does not widen the grid.
  auto cell_of = [this](unsigned channel) -> Cell* {
    return channel >= 1 && channel <= cells_.size() ? &cells_[channel - 1] : nullptr;
  };
  if (cue != nullptr) {
    for (const show::NumberedLevel& channel : cue->channels) {
      if (Cell* cell = cell_of(channel.number)) cell->level = channel.level;
    }
  }
  if (other != nullptr) {
    for (const show::NumberedLevel& channel : other->channels) {
      if (Cell* cell = cell_of(channel.number)) cell->other_level = channel.level;
    }
  }
  for (unsigned channel : differing) {
    if (Cell* cell = cell_of(channel)) cell->differs = true;
  }
  // Parts come from `cue` alone, even in a comparison. A channel listed in several parts keeps the
  // last one.
  if (cue != nullptr) {
    for (const show::Part& part : cue->parts) {
      for (unsigned channel : part.channels) {
        if (Cell* cell = cell_of(channel)) cell->part = part.number;
      }
    }
  }
  endResetModel();
}

int ChannelGridModel::rowCount(const QModelIndex& parent) const {
  // Cells have no children; a table model must answer 0 for a valid parent.
  if (parent.isValid()) return 0;
  // Rounds up so that a partly filled last row counts: 31 channels give 40 / 10 = 4 rows, and no
  // channels give 9 / 10 = 0.
  return static_cast<int>((cells_.size() + kChannelsPerRow - 1) / kChannelsPerRow);
}

int ChannelGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kChannelsPerRow; }

const ChannelGridModel::Cell* ChannelGridModel::CellAt(const QModelIndex& index) const {
  if (!index.isValid()) return nullptr;
  // Row 3, column 4 is index 34, which is channel 35. With 31 channels it lies past the end, so
  // the unused places of the last row give null and data() answers them with an empty variant.
  const std::size_t at = static_cast<std::size_t>(index.row()) * kChannelsPerRow + static_cast<std::size_t>(index.column());
  return at < cells_.size() ? &cells_[at] : nullptr;
}

QVariant ChannelGridModel::data(const QModelIndex& index, int role) const {
  const Cell* cell = CellAt(index);
  if (cell == nullptr) return {};
  const int channel = index.row() * kChannelsPerRow + index.column() + 1;
  // An unset level becomes empty text, which the branches below and the delegate use to recognise
  // a channel the cue leaves alone.
  const QString level = cell->level ? LevelText(*cell->level) : QString();
  const QString other = cell->other_level ? LevelText(*cell->other_level) : QString();
  const bool differs = cell->differs;
  switch (role) {
    case Qt::DisplayRole:
      // The dash stands for a side that sets no level: 50 in A against nothing in B reads "50>-".
      // A differing cell therefore never has empty text.
      if (differs) return (level.isEmpty() ? QStringLiteral("-") : level) + QStringLiteral(">") +
                          (other.isEmpty() ? QStringLiteral("-") : other);
      return level;
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole: {
      QString text = QStringLiteral("Channel %1").arg(channel);
      if (differs) {
        text += QStringLiteral(": %1 in A, %2 in B")
                    .arg(level.isEmpty() ? QStringLiteral("none") : level, other.isEmpty() ? QStringLiteral("none") : other);
      } else if (!level.isEmpty()) {
        text += QStringLiteral(" at ") + level;
      }
      if (cell->part != 0) text += QStringLiteral(", part %1").arg(cell->part);
      return text;
    }
    case kChannelRole:
      return channel;
    case kLevelRole:
      return level;
    case kOtherLevelRole:
      return other;
    case kPartRole:
      return cell->part;
    case kDiffersRole:
      return differs;
    case kShadeRole: {
      int shade = cell->level ? Percent(*cell->level) : 0;
      // The brighter of the two levels wins, so a channel set only in the other cue is still
      // shaded.
      if (differs && cell->other_level) shade = std::max(shade, Percent(*cell->other_level));
      return shade;
    }
  }
  return {};
}

QVariant ChannelGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // A row is headed by its first channel: section 3 gives 31.
  if (orientation == Qt::Vertical) return section * kChannelsPerRow + 1;
  return section + 1;
}

void ChannelCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // Places after the last channel have no channel number; they are left unpainted and show the
  // view's background.
  if (!index.data(ChannelGridModel::kChannelRole).isValid()) return;
  // The view uses one painter for many cells, so the pen and font changed here must be restored at
  // the end.
  painter->save();
  const QRect area = option.rect.adjusted(1, 1, -1, -1);
  const int shade = index.data(ChannelGridModel::kShadeRole).toInt();
  // The text, not the shade, separates an unset channel from one at zero, since both have shade 0.
  // At shade 100 the fill reaches 240, 204, 70.
  const QString level = index.data(Qt::DisplayRole).toString();
  // Dark for an unset channel, warming up towards full.
  QColor fill = level.isEmpty() ? QColor(24, 26, 30) : QColor(40 + shade * 2, 34 + shade * 17 / 10, 20 + shade / 2);
  painter->fillRect(area, fill);
  if (option.state & QStyle::State_Selected) {
    painter->setPen(QPen(option.palette.highlight(), 2));
    painter->drawRect(area.adjusted(1, 1, -1, -1));
  }
  // Drawn on the same rectangle as the selection frame and after it, so a selected cell that
  // differs shows the red frame.
  if (index.data(ChannelGridModel::kDiffersRole).toBool()) {
    painter->setPen(QPen(QColor(255, 60, 60), 2));
    painter->drawRect(area.adjusted(1, 1, -1, -1));
  }
  // Above 55 the fill is bright enough to need dark text; the channel number below switches at the
  // same value.
  const QColor text = shade > 55 ? QColor(20, 16, 8) : QColor(230, 230, 220);
  QFont small = option.font;
  small.setPointSizeF(option.font.pointSizeF() * 0.8);
  painter->setFont(small);
  painter->setPen(shade > 55 ? QColor(70, 60, 30) : QColor(140, 150, 160));
  const QRect inner = area.adjusted(3, 1, -3, -1);
  painter->drawText(inner, Qt::AlignLeft | Qt::AlignTop, index.data(ChannelGridModel::kChannelRole).toString());
  const unsigned part = index.data(ChannelGridModel::kPartRole).toUInt();
  if (part != 0) {
    painter->setPen(QColor(80, 200, 255));
    painter->drawText(inner, Qt::AlignRight | Qt::AlignTop, QStringLiteral("P%1").arg(part));
  }
  QFont bold = option.font;
  bold.setBold(true);
  // Two levels side by side may need a smaller face to fit the cell.
  const int room = inner.width();
  const int needed = QFontMetrics(bold).horizontalAdvance(level);
  // Shrinks the face in proportion: 10 points needing 45 pixels in a room of 30 becomes about 6.7
  // points. It stops at 5 points, and a cell with no room keeps its size.
  if (needed > room && room > 0) bold.setPointSizeF(std::max(5.0, bold.pointSizeF() * room / needed));
  painter->setFont(bold);
  painter->setPen(text);
  painter->drawText(inner, Qt::AlignHCenter | Qt::AlignBottom, level);
  painter->restore();
}

QSize ChannelCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  (void)index;
  // Room for "100" across and two lines of text down. ChannelGrid uses the same sums for its
  // sections, so change both together.
  const QFontMetrics metrics(option.font);
  return {metrics.horizontalAdvance(QStringLiteral("100")) + 12, metrics.height() * 2 + 4};
}

ChannelGrid::ChannelGrid(QWidget* parent) : QTableView(parent), model_(new ChannelGridModel(this)) {
  setObjectName(QStringLiteral("channelGrid"));
  setAccessibleName(QStringLiteral("Channel levels"));
  setModel(model_);
  // A view does not take ownership of its delegate; the parent given here is what deletes it.
  setItemDelegate(new ChannelCellDelegate(this));
  setShowGrid(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  horizontalHeader()->hide();
  // Measured once, at construction. The hidden horizontal header still lays out the columns: they
  // stretch with the window but not below the width of "100" plus its margin.
  const QFontMetrics metrics(font());
  horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  horizontalHeader()->setMinimumSectionSize(metrics.horizontalAdvance(QStringLiteral("100")) + 12);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(metrics.height() * 2 + 4);
  setStyleSheet(QStringLiteral("QTableView#channelGrid { background: #101114; }"));
}

}  // namespace ustconv

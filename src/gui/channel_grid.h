// The channels of a cue as a console's channel display shows them: ten
// channels a row, each cell with its number and level, shaded by the level,
// the part that fades it marked; with two cues compared, both levels where
// they differ. One model and one painting delegate: no widget per cell.
#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <optional>
#include <vector>

#include "gui/show_model.h"

namespace ustconv {

class ChannelGridModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kChannelsPerRow = 10;
  enum Role {
    kChannelRole = Qt::UserRole + 1,  // the channel number
    kLevelRole,                        // the level the cue gives it, as text; empty when it sets none
    kOtherLevelRole,                   // the same in the cue compared with
    kPartRole,                         // the part that fades it, 0 for none
    kDiffersRole,                      // true when the two cues set it differently
    kShadeRole,                        // 0 to 100: how bright the cell is
  };

  explicit ChannelGridModel(QObject* parent = nullptr);

  // `cue` over `channels` channels, more when it sets a channel beyond them.
  // Compared with `other`, the channels in `differing` (rising) show both
  // levels.
  void SetCues(const show::Cue* cue, unsigned channels, const show::Cue* other = nullptr,
               const std::vector<unsigned>& differing = {});

  unsigned channels() const { return static_cast<unsigned>(cells_.size()); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  struct Cell {
    std::optional<show::Level> level;
    std::optional<show::Level> other_level;
    unsigned part = 0;
    bool differs = false;
  };
  const Cell* CellAt(const QModelIndex& index) const;

  std::vector<Cell> cells_;
};

// Paints a cell: the channel number small at the top, the level below, the
// part in the corner, a frame round a level that differs.
class ChannelCellDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class ChannelGrid final : public QTableView {
  Q_OBJECT

 public:
  explicit ChannelGrid(QWidget* parent = nullptr);
  ChannelGridModel& grid() { return *model_; }

 private:
  ChannelGridModel* model_;
};

}  // namespace ustconv

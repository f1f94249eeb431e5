// The cue list of the show window as a table: one row per cue of every cue
// list, with its list, number, label, times, link, loop and parts; when two
// shows are compared, their cues paired and marked. The filter keeps the
// rows of one cue list and those whose number or label holds a text.
#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <vector>

#include "gui/show_comparison.h"

namespace ustconv {

class CueTableModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kList, kCue, kLabel, kUp, kDown, kExtraDelay, kLink, kLoop, kParts, kComparison, kColumns };
  enum Role {
    kSortRole = Qt::UserRole + 1,  // numbers as numbers
    kListRole,                     // the cue list, as an unsigned
    kMarkRole,                     // the CueMark, as an int
  };

  explicit CueTableModel(QObject* parent = nullptr);

  // The cues of one show, every one of its cue lists in order.
  void SetShow(const show::Show* show);
  // The paired cues of two shows; the rows point into both.
  void SetComparison(std::vector<ComparedCue> rows);

  const ComparedCue& RowAt(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  bool comparing() const { return comparing_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<ComparedCue> rows_;
  bool comparing_ = false;
};

class CueFilter final : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  explicit CueFilter(QObject* parent = nullptr);

  // 0: every cue list.
  void SetCueList(unsigned list);
  // Kept are the rows whose number or label holds `text`, in any case.
  void SetText(const QString& text);

 protected:
  bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;

 private:
  unsigned list_ = 0;
  QString text_;
};

}  // namespace ustconv

/*
 * Turns the differences between two shows into one row per cue, ready for a table. The rows of A
 * are laid out first; each difference then finds its row from where its cue list starts and the
 * index of the cue in that list. A last pass counts the marks and merges in the cues that only B
 * has. The rows point at cues inside both shows, while the show-wide differences stay in the
 * comparison and reach the reader through the summary.
 */
#include "gui/show_comparison.h"

#include <algorithm>
#include <map>
#include <utility>

#include "commands/show_reading.h"

namespace ustconv {

namespace {

const show::CueList* ListOf(const show::Show& show, unsigned number) {
  for (const show::CueList& list : show.cue_lists) {
    if (list.number == number) return &list;
  }
  return nullptr;
}

// Null stands both for a list the show does not have and for an index past the end of the list.
const show::Cue* CueAt(const show::Show& show, unsigned list, std::size_t index) {
  const show::CueList* found = ListOf(show, list);
  return found != nullptr && index < found->cues.size() ? &found->cues[index] : nullptr;
}

}  // namespace

QString SideBySide::Summary() const {
  QString summary = QStringLiteral("%1 of %2 cues play the same").arg(plays_the_same).arg(comparison.cues_compared);
  if (differing != 0) summary += QString::fromLatin1(differing == 1 ? ", %1 differs" : ", %1 differ").arg(differing);
  if (only_in_a != 0) summary += QStringLiteral(", %1 only in A").arg(only_in_a);
  if (only_in_b != 0) summary += QStringLiteral(", %1 only in B").arg(only_in_b);
  // Show-wide differences get no row in the cue table, so they are counted from the comparison
  // itself.
  std::size_t show_wide = 0;
  for (const show::Difference& difference : comparison.differences) {
    if (difference.item == show::DifferenceItem::kShowWide) ++show_wide;
  }
  if (show_wide != 0) summary += QStringLiteral("; %1 show-wide differences").arg(show_wide);
  if (comparison.form_limits() != 0) {
    summary += QStringLiteral(" (%1 of all only from what the form holds)").arg(comparison.form_limits());
  }
  return summary;
}

SideBySide CompareSideBySide(const show::Show& a, const show::Show& b) {
  SideBySide result;
  result.comparison = show::CompareShows(a, b, FormLimitsOf(b), FormLimitsOf(a));

  // Every cue of A, in its order; the rows of each list found by cue index.
  std::vector<ComparedCue> rows;
  std::map<unsigned, std::size_t> first_row_of_list;
  for (const show::CueList& list : a.cue_lists) {
    // With 3 cues in list 1 and 2 in list 2 the lists start at rows 0 and 3, so a difference at
    // index 1 of list 2 belongs to row 4.
    first_row_of_list.emplace(list.number, rows.size());
    for (const show::Cue& cue : list.cues) rows.push_back({list.number, &cue, nullptr, CueMark::kSame, {}});
  }
  std::map<unsigned, std::vector<ComparedCue>> only_in_b;  // by cue list
  for (const show::Difference& difference : result.comparison.differences) {
    if (difference.item == show::DifferenceItem::kShowWide) continue;
    if (difference.item == show::DifferenceItem::kCueOnlyInB) {
      if (const show::Cue* cue = CueAt(b, difference.list, difference.b_index)) {
        only_in_b[difference.list].push_back({difference.list, nullptr, cue, CueMark::kOnlyInB, {}});
        ++result.only_in_b;
      }
      continue;
    }
    const auto list = first_row_of_list.find(difference.list);
    if (list == first_row_of_list.end() || difference.a_index == show::Difference::kNoIndex) continue;
    ComparedCue& row = rows[list->second + difference.a_index];
    if (difference.item == show::DifferenceItem::kCueOnlyInA) {
      row.mark = CueMark::kOnlyInA;
      ++result.only_in_a;
      continue;
    }
    // Only a difference sets the B side, which is why a row marked the same has none.
    row.b = CueAt(b, difference.list, difference.b_index);
    // A cue can have several differences. One real difference is enough to mark it as differing,
    // and a form limit met before or after does not weaken that.
    if (!difference.form_limit) {
      row.mark = CueMark::kDiffers;
    } else if (row.mark == CueMark::kSame) {
      row.mark = CueMark::kFormLimit;
    }
    if (difference.item == show::DifferenceItem::kChannel) row.channels.push_back(difference.number);
  }

  // Those only in B after the cues of their list in A, or after all of A's.
  result.cues.reserve(rows.size() + result.only_in_b);
  for (std::size_t at = 0; at < rows.size(); ++at) {
    ComparedCue& row = rows[at];
    if (row.mark == CueMark::kSame || row.mark == CueMark::kFormLimit) ++result.plays_the_same;
    if (row.mark == CueMark::kDiffers) ++result.differing;
    std::sort(row.channels.begin(), row.channels.end());
    // unique drops only neighbours that are equal, so it relies on the sort before it.
    row.channels.erase(std::unique(row.channels.begin(), row.channels.end()), row.channels.end());
    const unsigned list = row.list;
    result.cues.push_back(std::move(row));
    // The next row has not been moved from yet, so its list can still be read. A list of A without
    // cues has no row to end at, and its cues from B are left for the loop below.
    const bool list_ends = at + 1 == rows.size() || rows[at + 1].list != list;
    if (const auto extra = only_in_b.find(list); list_ends && extra != only_in_b.end()) {
      for (ComparedCue& cue : extra->second) result.cues.push_back(std::move(cue));
      only_in_b.erase(extra);
    }
  }
  // What remains belongs to lists without a row in A; the map gives them in rising list number.
  for (auto& [list, cues] : only_in_b) {
    for (ComparedCue& cue : cues) result.cues.push_back(std::move(cue));
  }
  return result;
}

}  // namespace ustconv

#include "gui/show_comparison.h"

#include <map>
#include <string_view>
#include <utility>

namespace ustconv {

namespace {

using CueKey = std::pair<unsigned, std::string_view>;  // cue list, number as written

void CompareShowWide(const show::Show& a, const show::Show& b, std::vector<std::string>& lines) {
  if (a.patch != b.patch) lines.emplace_back("patch");
  if (a.scroller_patch != b.scroller_patch || a.scroller_to_channel != b.scroller_to_channel) {
    lines.emplace_back("scroller patch");
  }
  if (a.input_to_channel != b.input_to_channel) lines.emplace_back("input patch");
  if (a.devices != b.devices) lines.emplace_back("devices");
  if (a.spot_patch != b.spot_patch || a.spot_xy != b.spot_xy) lines.emplace_back("spot patch");
  if (a.libraries != b.libraries) lines.emplace_back("libraries");
  if (a.play_text != b.play_text) lines.emplace_back("play text");
}

}  // namespace

QString ShowComparison::Summary() const {
  const std::size_t compared = same + differing + only_in_a + only_in_b;
  QString summary = QStringLiteral("%1 of %2 cues play the same").arg(same).arg(compared);
  if (differing != 0) summary += QStringLiteral(", %1 differ").arg(differing);
  if (only_in_a != 0) summary += QStringLiteral(", %1 only in A").arg(only_in_a);
  if (only_in_b != 0) summary += QStringLiteral(", %1 only in B").arg(only_in_b);
  if (!show_wide.empty()) {
    summary += QStringLiteral("; differs in:");
    for (std::size_t i = 0; i < show_wide.size(); ++i) {
      summary += (i == 0 ? QStringLiteral(" ") : QStringLiteral(", ")) + QString::fromStdString(show_wide[i]);
    }
  }
  return summary;
}

ShowComparison CompareShows(const show::Show& a, const show::Show& b) {
  std::map<CueKey, const show::Cue*> cues_of_b;
  for (const show::CueList& list : b.cue_lists) {
    for (const show::Cue& cue : list.cues) cues_of_b.emplace(CueKey{list.number, cue.number}, &cue);
  }
  ShowComparison comparison;
  std::map<CueKey, bool> paired;
  auto add_b_only = [&](const show::CueList& list) {
    for (const show::Cue& cue : list.cues) {
      if (paired.count(CueKey{list.number, cue.number}) != 0) continue;
      comparison.cues.push_back({list.number, nullptr, &cue, CueMark::kOnlyInB});
      ++comparison.only_in_b;
    }
  };
  for (const show::CueList& list : a.cue_lists) {
    for (const show::Cue& cue : list.cues) {
      const auto found = cues_of_b.find(CueKey{list.number, cue.number});
      if (found == cues_of_b.end()) {
        comparison.cues.push_back({list.number, &cue, nullptr, CueMark::kOnlyInA});
        ++comparison.only_in_a;
        continue;
      }
      paired.emplace(found->first, true);
      const bool same = cue == *found->second;
      comparison.cues.push_back({list.number, &cue, found->second, same ? CueMark::kSame : CueMark::kDiffers});
      ++(same ? comparison.same : comparison.differing);
    }
    for (const show::CueList& other : b.cue_lists) {
      if (other.number == list.number) add_b_only(other);
    }
  }
  for (const show::CueList& other : b.cue_lists) {
    bool in_a = false;
    for (const show::CueList& list : a.cue_lists) in_a = in_a || list.number == other.number;
    if (!in_a) add_b_only(other);
  }
  CompareShowWide(a, b, comparison.show_wide);
  return comparison;
}

}  // namespace ustconv

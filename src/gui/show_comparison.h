// Two shows side by side for the show window: the cues of both paired by
// cue list and number, each marked the same, differing or on one side only,
// and a summary line.
#pragma once

#include <QString>
#include <cstddef>
#include <string>
#include <vector>

#include "gui/show_model.h"

namespace ustconv {

enum class CueMark { kSame, kDiffers, kOnlyInA, kOnlyInB };

struct ComparedCue {
  unsigned list = 1;
  const show::Cue* a = nullptr;  // nothing when the cue is only in B
  const show::Cue* b = nullptr;  // nothing when the cue is only in A
  CueMark mark = CueMark::kSame;
};

struct ShowComparison {
  std::vector<ComparedCue> cues;  // A's cues in their order; B's own after those of their list
  std::size_t same = 0;
  std::size_t differing = 0;
  std::size_t only_in_a = 0;
  std::size_t only_in_b = 0;
  // The differences outside the cues, one line each.
  std::vector<std::string> show_wide;

  QString Summary() const;
};

// Both shows must outlive the result, which points into them.
ShowComparison CompareShows(const show::Show& a, const show::Show& b);

}  // namespace ustconv

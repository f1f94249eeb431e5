// Two shows side by side for the show window: the comparison of
// `ustconv diff`, and the rows of the cue table it gives: every cue of both
// shows, marked the same, differing or on one side only, with the channels
// that differ.
#pragma once

#include <QString>
#include <cstddef>
#include <vector>

#include "gui/show_model.h"

namespace ustconv {

enum class CueMark {
  kSame,
  kDiffers,
  kFormLimit,  // differs only where B's form cannot hold what A has
  kOnlyInA,
  kOnlyInB,
};

struct ComparedCue {
  unsigned list = 1;
  const show::Cue* a = nullptr;  // nothing when the cue is only in B
  const show::Cue* b = nullptr;  // nothing when the cue is only in A or is the same in both
  CueMark mark = CueMark::kSame;
  std::vector<unsigned> channels;  // the channels that differ, in rising order
};

struct SideBySide {
  show::ShowComparison comparison;
  std::vector<ComparedCue> cues;  // A's cues in their order; those only in B after the cues of their list
  std::size_t plays_the_same = 0;  // cues on both sides that differ at most in what a form holds
  std::size_t differing = 0;
  std::size_t only_in_a = 0;
  std::size_t only_in_b = 0;

  // "243 of 245 cues play the same, 2 differ, 1 only in B"
  QString Summary() const;
};

// Both shows must outlive the result, which points into them. The limits
// are those of the forms the shows were read from, as `ustconv diff` takes them.
SideBySide CompareSideBySide(const show::Show& a, const show::Show& b);

}  // namespace ustconv

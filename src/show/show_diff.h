// The comparison of two shows, whatever forms they came in: cue by cue and
// item by item, then the show-wide data. A difference that comes only from
// what a form can hold (a byte level the percent text cannot carry, an input
// patch the destination family has no place for) is marked as such, so that
// a real change never hides among them.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "show/show.h"

namespace ustconv::show {

// What one item of a difference is, for front ends that mark it.
enum class DifferenceItem {
  kCueOnlyInA,
  kCueOnlyInB,
  kLabel,
  kUpTime,
  kUpDelay,
  kDownTime,
  kDownDelay,
  kExtraDelay,
  kLink,
  kLoop,
  kChannel,   // number: the channel
  kScroller,  // number: the scroller
  kSpot,      // number: the spot
  kPart,      // number: the part
  kShowWide,  // header, patch, devices, libraries, play text
};

struct Difference {
  DifferenceItem item = DifferenceItem::kShowWide;
  // Cue differences: the cue list and the cue number as A writes it (B when
  // the cue is only in B); the cue's index in its list on each side
  // (kNoIndex on the side that lacks it).
  unsigned list = 0;
  std::string cue;
  static constexpr std::size_t kNoIndex = std::numeric_limits<std::size_t>::max();
  std::size_t a_index = kNoIndex;
  std::size_t b_index = kNoIndex;
  unsigned number = 0;  // the channel, scroller, spot or part
  // What differs, as the report names it: "channel 4", "up time",
  // "patch: dimmer 12"; and the two values ("-": not there).
  std::string what;
  std::string a;
  std::string b;
  // Only what B's form can hold makes it differ.
  bool form_limit = false;

  // The report's line: "cue 2.0 (list 1): channel 4: 100 -> 60".
  std::string Line() const;
};

// What the form of one side can hold. A difference the limits explain (the
// other side has an item this form has no place for) is a form limit, not a
// change.
struct FormLimits {
  unsigned channels = std::numeric_limits<unsigned>::max();   // highest channel number
  unsigned scrollers = std::numeric_limits<unsigned>::max();  // highest scroller number
  unsigned spots = std::numeric_limits<unsigned>::max();      // highest spot number
  unsigned dimmers = std::numeric_limits<unsigned>::max();    // highest dimmer number
  bool input_patch = true;
  bool library_labels = true;
  bool links = true;
  bool loops = true;
  // A channel level of 1 % is kept (an R8 show loses it).
  bool one_percent_channels = true;
  // Any further rule of a family: true when the difference comes only from
  // what this form holds (called for B's limits only).
  std::function<bool(const Difference&)> cannot_hold;
};

struct ShowComparison {
  // In report order: by cue list and cue, then show-wide; form limits
  // among them, marked.
  std::vector<Difference> differences;
  std::size_t cues_compared = 0;  // cues on both sides
  std::size_t cues_same = 0;      // of those, cues without a difference
  std::size_t cue_lists = 0;      // cue lists on either side

  std::size_t changes() const;      // differences that are not form limits
  std::size_t form_limits() const;  // differences that are
  bool same() const { return differences.empty(); }
  // Nothing differs but what a form cannot hold.
  bool plays_the_same() const { return changes() == 0; }
};

// Cues are matched by number in any writing, in each cue list. A channel,
// scroller or spot value that several parts of a cue list fades in the last
// of them, as it plays. `b_limits` explain what B lacks of A, `a_limits`
// what A lacks of B.
ShowComparison CompareShows(const Show& a, const Show& b, const FormLimits& b_limits = {},
                            const FormLimits& a_limits = {});

// One line per change, grouped by cue list and cue, then the show-wide
// data; then, under a line of their own, the differences that only come
// from what the form can hold; nothing when the shows are the same.
std::string ComparisonReport(const ShowComparison& comparison);
// The same as one JSON object, ending with a line break.
std::string ComparisonJson(const ShowComparison& comparison);

}  // namespace ustconv::show

/*
 * Compares two shows by walking their sorted lists side by side and collecting one Difference for
 * each item that does not match. CompareShows builds a Comparer, which goes through the cue lists
 * first and the show-wide data second, so the order of the calls is the order of the report. Add
 * is where differences are made: it stamps the cue held in place_ on each one, which is why place_
 * must be set while cues are compared and null for show-wide data. A difference is marked as a
 * form limit where it is found, and B's cannot_hold rule then gets a say on those still unmarked.
 * The report and JSON writers at the end only read the finished result.
 */
#include "show/show_diff.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>

#include "show/show_listing.h"
#include "show/show_values.h"
#include "showtext/formatting.h"
#include "showtext/scanner.h"

namespace ustconv::show {

namespace {

constexpr std::string_view kMissing = "-";

// PutDecimal fills the buffer and returns the length, and both happen before the string copies
// from the buffer. A 32-bit unsigned needs at most 10 digits, so 24 characters leave room to
// spare.
std::string Number(unsigned value) {
  char digits[24];
  return std::string(digits, PutDecimal(digits, value));
}

// The quotes keep an empty label visible in the report and tell a label that is just "-" from the
// bare "-" of a missing value. Quotes inside the text are not escaped here.
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  quoted += text;
  quoted += '"';
  return quoted;
}

// kFormLimit lies between the other two: the levels do differ, but only because one side is a
// percentage and the other a byte.
enum class LevelMatch { kSame, kFormLimit, kChanged };

// A byte against a percentage is the same when the percentage sets that
// byte; when the percentage is the one the text writes for the byte, only
// the percent text keeps them apart.
LevelMatch MatchLevels(Level a, Level b) {
  // With both levels in the same form the values compare directly; the conversions below are
  // needed only for a byte against a percentage.
  if (a.is_byte == b.is_byte) return a.value == b.value ? LevelMatch::kSame : LevelMatch::kChanged;
  const Level byte = a.is_byte ? a : b;
  const Level percent = a.is_byte ? b : a;
  // The two tests ask different questions. This one turns the percentage into a byte; the next
  // turns the byte into a percentage. There are more byte values than whole percentages, so
  // several bytes share one percentage, and a byte can be written as a percentage that does not
  // lead back to it. That case passes only the second test and is a form limit.
  if (PercentToLevel(percent.value) == byte.value) return LevelMatch::kSame;
  if (static_cast<unsigned>(LevelToPercent(byte.value)) == percent.value) return LevelMatch::kFormLimit;
  return LevelMatch::kChanged;
}

// The level as a percentage when that sets the same byte, else as it is.
std::string ByteFreeLevel(Level level) {
  // The percentage is used only if it survives the round trip back to the same byte. Without that
  // check two different bytes sharing a percentage would be written alike, and as CompareKeyed
  // compares texts, their difference would vanish.
  if (level.is_byte) {
    const auto percent = static_cast<std::uint16_t>(LevelToPercent(level.value));
    if (PercentToLevel(percent) == level.value) return Number(percent);
  }
  return FormatLevel(level);
}

// Holds for a byte and a percentage alike. CompareLevels relies on it to treat an item written at
// 0 like an item that is not listed.
bool IsZero(Level level) { return level.value == 0; }

// The cue a difference is about, with its place on both sides.
struct CuePlace {
  unsigned list = 0;
  // Borrowed from the cue in the show; Add copies the text into the difference.
  const std::string* number = nullptr;
  std::size_t a_index = Difference::kNoIndex;
  std::size_t b_index = Difference::kNoIndex;
};

// Does the work of one comparison. It keeps references to both shows and both sets of limits, so
// these must outlive it, and Run moves the result out, so an instance serves for a single run.
class Comparer {
 public:
  Comparer(const Show& a, const Show& b, const FormLimits& b_limits, const FormLimits& a_limits)
      : a_(a), b_(b), limits_(b_limits), a_limits_(a_limits) {}

  ShowComparison Run() {
    CompareCueLists();
    CompareShowWide();
    if (limits_.cannot_hold) {
      // Runs after everything is collected, so the rule sees finished differences, with their
      // number and place filled in. It can only turn a change into a form limit, not the other way
      // round. The check for an empty function above matters, as calling an empty std::function
      // throws.
      for (Difference& difference : result_.differences) {
        if (!difference.form_limit) difference.form_limit = limits_.cannot_hold(difference);
      }
    }
    return std::move(result_);
  }

 private:
  // Appends a difference and returns a reference to it, so that callers can set its number. The
  // reference points into the result vector and holds only until the next Add, which may move the
  // elements.
  Difference& Add(DifferenceItem item, std::string what, std::string a, std::string b, bool form_limit = false) {
    Difference& difference = result_.differences.emplace_back();
    difference.item = item;
    // Without a place the cue text stays empty, and Line and the JSON writer take an empty cue as
    // the sign of a show-wide difference.
    if (place_) {
      difference.list = place_->list;
      difference.cue = *place_->number;
      difference.a_index = place_->a_index;
      difference.b_index = place_->b_index;
    }
    difference.what = std::move(what);
    difference.a = std::move(a);
    difference.b = std::move(b);
    difference.form_limit = form_limit;
    return difference;
  }

  // Cues ------------------------------------------------------------------

  void CompareCueLists() {
    // Lists are taken in A's order, followed by those only B has. With lists 1 and 3 in A and 2
    // and 3 in B, the order is 1, 3, 2.
    std::vector<unsigned> lists;
    for (const CueList& list : a_.cue_lists) lists.push_back(list.number);
    for (const CueList& list : b_.cue_lists) {
      if (std::find(lists.begin(), lists.end(), list.number) == lists.end()) lists.push_back(list.number);
    }
    result_.cue_lists = lists.size();
    static const std::vector<Cue> kNoCues;
    for (unsigned number : lists) {
      // A list missing on one side is compared as an empty one, so its cues come out one by one as
      // only in A or only in B. A missing list without cues thus adds no difference, though it is
      // counted in cue_lists.
      const std::vector<Cue>* a_cues = &kNoCues;
      const std::vector<Cue>* b_cues = &kNoCues;
      for (const CueList& list : a_.cue_lists) {
        if (list.number == number) a_cues = &list.cues;
      }
      for (const CueList& list : b_.cue_lists) {
        if (list.number == number) b_cues = &list.cues;
      }
      CompareCues(number, *a_cues, *b_cues);
    }
  }

  // Cues match by number in any writing (12, 12.0); a number written twice
  // in a list matches its occurrences in order.
  void CompareCues(unsigned list, const std::vector<Cue>& a_cues, const std::vector<Cue>& b_cues) {
    using Key = std::pair<std::string, std::size_t>;  // canonical number, index
    // The index is the second part of the key, so cues with equal numbers stay in the order of the
    // list. The numbers sort as text, which is enough here: the search needs equal numbers side by
    // side, not numeric order.
    std::vector<Key> b_keys;
    b_keys.reserve(b_cues.size());
    for (std::size_t i = 0; i < b_cues.size(); ++i) b_keys.emplace_back(CanonicalNumber(b_cues[i].number), i);
    std::sort(b_keys.begin(), b_keys.end());
    std::vector<bool> b_matched(b_cues.size(), false);
    for (std::size_t i = 0; i < a_cues.size(); ++i) {
      const std::string key = CanonicalNumber(a_cues[i].number);
      // Index 0 makes the search land on the first cue with this number, and the loop after it
      // steps over those already taken. If B has the number at indexes 3 and 7, A's first such cue
      // gets 3, its second gets 7, and a third is only in A.
      auto found = std::lower_bound(b_keys.begin(), b_keys.end(), Key{key, 0});
      while (found != b_keys.end() && found->first == key && b_matched[found->second]) ++found;
      CuePlace place{list, &a_cues[i].number, i, Difference::kNoIndex};
      // place_ points at a local of this loop pass, so each pass must set it anew before its first
      // Add, and it is cleared once the list is done.
      place_ = &place;
      if (found == b_keys.end() || found->first != key) {
        Add(DifferenceItem::kCueOnlyInA, "only in A", "", "");
        continue;
      }
      b_matched[found->second] = true;
      // Set before CompareCue runs, because Add reads the index through place_ for each difference
      // it makes.
      place.b_index = found->second;
      const std::size_t before = result_.differences.size();
      CompareCue(a_cues[i], b_cues[found->second]);
      ++result_.cues_compared;
      // A cue is the same when comparing it added nothing. Form limits count as additions too, so
      // a cue that differs only by them is not counted as the same.
      if (result_.differences.size() == before) ++result_.cues_same;
    }
    for (std::size_t i = 0; i < b_cues.size(); ++i) {
      if (b_matched[i]) continue;
      CuePlace place{list, &b_cues[i].number, Difference::kNoIndex, i};
      place_ = &place;
      Add(DifferenceItem::kCueOnlyInB, "only in B", "", "");
    }
    // Show-wide differences come later and must not carry the last cue's number; the pointer would
    // also outlive the place it refers to.
    place_ = nullptr;
  }

  void CompareTime(DifferenceItem item, std::string_view what, Tenths a, Tenths b) {
    if (a != b) Add(item, std::string(what), FormatSeconds(a), FormatSeconds(b));
  }

  // The order of the comparisons here is the order of a cue's lines in the report.
  void CompareCue(const Cue& a, const Cue& b) {
    if (a.label != b.label) Add(DifferenceItem::kLabel, "label", Quoted(a.label), Quoted(b.label));
    CompareTime(DifferenceItem::kUpTime, "up time", a.up.time, b.up.time);
    CompareTime(DifferenceItem::kUpDelay, "up delay", a.up.delay, b.up.delay);
    CompareTime(DifferenceItem::kDownTime, "down time", a.down.time, b.down.time);
    CompareTime(DifferenceItem::kDownDelay, "down delay", a.down.delay, b.down.delay);
    CompareTime(DifferenceItem::kExtraDelay, "extra delay", a.extra_delay, b.extra_delay);
    CompareCueNumbers(DifferenceItem::kLink, "link", a.link, b.link, !a_limits_.links, !limits_.links);
    CompareCueNumbers(DifferenceItem::kLoop, "loop", a.loop_cue, b.loop_cue, !a_limits_.loops, !limits_.loops);
    // The count is compared only when both cues loop. If one has no loop, the line above has
    // already reported that, and a second difference would say the same thing twice.
    if (!IsNoCue(a.loop_cue) && !IsNoCue(b.loop_cue) && a.loop_count != b.loop_count) {
      Add(DifferenceItem::kLoop, "loop count", Number(a.loop_count), Number(b.loop_count));
    }
    CompareLevels(DifferenceItem::kChannel, "channel ", a.channels, b.channels, a_limits_.channels, limits_.channels,
                  !a_limits_.one_percent_channels, !limits_.one_percent_channels);
    CompareLevels(DifferenceItem::kScroller, "scroller ", a.scrollers, b.scrollers, a_limits_.scrollers,
                  limits_.scrollers);
    CompareSpots(DifferenceItem::kSpot, "", a.spots, b.spots);
    CompareParts(a, b);
  }

  // Compares a link or loop target. Two cues without a target are equal, and two targets are equal
  // when their canonical numbers are. It is a form limit only if the side that lacks the target is
  // one whose form has no place for it; two different targets are always a change.
  void CompareCueNumbers(DifferenceItem item, std::string_view what, const std::string& a, const std::string& b,
                         bool a_cannot_hold, bool b_cannot_hold) {
    const bool a_none = IsNoCue(a);
    const bool b_none = IsNoCue(b);
    if (a_none && b_none) return;
    // The first test settles the case of a target on one side only, so CanonicalNumber is asked
    // only when both sides have a cue number.
    if (a_none != b_none || CanonicalNumber(a) != CanonicalNumber(b)) {
      Add(item, std::string(what), a_none ? std::string(kMissing) : a, b_none ? std::string(kMissing) : b,
          (b_cannot_hold && b_none) || (a_cannot_hold && a_none));
    }
  }

  // Two lists of levels in rising number order; an item missing on one side
  // is at 0.
  // A level the other side lacks is a form limit when the lacking side
  // holds no such number (`*_limit`) or, with `*_loses_one_percent`, no 1 %.
  void CompareLevels(DifferenceItem item, std::string_view prefix, const std::vector<NumberedLevel>& a,
                     const std::vector<NumberedLevel>& b, unsigned a_limit, unsigned b_limit,
                     bool a_loses_one_percent = false, bool b_loses_one_percent = false, unsigned spot = 0) {
    // Called with the limits of the side that lacks the item. With a limit of 120, channel 130 is
    // lost whatever its level. Only a percentage of 1 counts for the one percent rule; a byte of 1
    // does not.
    const auto lost = [](const NumberedLevel& item, unsigned limit, bool loses_one_percent) {
      return item.number > limit || (loses_one_percent && !item.level.is_byte && item.level.value == 1);
    };
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() || j < b.size()) {
      if (j == b.size() || (i < a.size() && a[i].number < b[j].number)) {
        if (!IsZero(a[i].level)) {
          AddLevel(item, prefix, a[i].number, &a[i].level, nullptr, lost(a[i], b_limit, b_loses_one_percent), spot);
        }
        ++i;
      } else if (i == a.size() || b[j].number < a[i].number) {
        if (!IsZero(b[j].level)) {
          AddLevel(item, prefix, b[j].number, nullptr, &b[j].level, lost(b[j], a_limit, a_loses_one_percent), spot);
        }
        ++j;
      } else {
        const LevelMatch match = MatchLevels(a[i].level, b[j].level);
        if (match != LevelMatch::kSame) {
          AddLevel(item, prefix, a[i].number, &a[i].level, &b[j].level, match == LevelMatch::kFormLimit, spot);
        }
        ++i;
        ++j;
      }
    }
  }

  // A null level stands for the side without the item and is written as "-".
  void AddLevel(DifferenceItem item, std::string_view prefix, unsigned number, const Level* a, const Level* b,
                bool form_limit, unsigned spot) {
    std::string what(prefix);
    what += Number(number);
    Difference& difference = Add(item, std::move(what), a ? FormatLevel(*a) : std::string(kMissing),
                                 b ? FormatLevel(*b) : std::string(kMissing), form_limit);
    // For a spot the text names the attribute while the number holds the spot, so that a front end
    // can find the spot.
    difference.number = item == DifferenceItem::kSpot ? spot : number;
  }

  // Spots of a cue or a library entry, in rising spot order.
  void CompareSpots(DifferenceItem item, std::string_view prefix, const std::vector<SpotValues>& a,
                    const std::vector<SpotValues>& b) {
    static const SpotValues kNoValues;
    SpotValues a_sorted;
    SpotValues b_sorted;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() || j < b.size()) {
      const SpotValues* a_spot = nullptr;
      const SpotValues* b_spot = nullptr;
      if (j == b.size() || (i < a.size() && a[i].spot < b[j].spot)) {
        a_spot = &a[i++];
      } else if (i == a.size() || b[j].spot < a[i].spot) {
        b_spot = &b[j++];
      } else {
        a_spot = &a[i++];
        b_spot = &b[j++];
      }
      const unsigned spot = a_spot ? a_spot->spot : b_spot->spot;
      // Beyond means that the side lacking the spot has a form that does not reach its number. If
      // both sides have the spot, it is not beyond, whatever the limits say.
      const bool beyond = (spot > limits_.spots && !b_spot) || (spot > a_limits_.spots && !a_spot);
      std::string spot_prefix(prefix);
      spot_prefix += "spot ";
      spot_prefix += Number(spot);
      // Attributes are brought into rising order first, because the merge in CompareLevels depends
      // on it.
      const SpotValues& a_values = a_spot ? ValuesInRisingOrder(*a_spot, a_sorted) : kNoValues;
      const SpotValues& b_values = b_spot ? ValuesInRisingOrder(*b_spot, b_sorted) : kNoValues;
      const std::size_t before = result_.differences.size();
      // Turns the spot's verdict into a limit for its attributes. With 0, attribute 5 of a spot
      // beyond the form is above the limit and so a form limit; with the largest unsigned, no
      // number is above it. Both sides can get the same value, since a spot that is beyond is
      // present on one side only.
      const unsigned limit = beyond ? 0 : std::numeric_limits<unsigned>::max();
      CompareLevels(item, spot_prefix + " attribute ", a_values.attributes, b_values.attributes, limit, limit, false,
                    false, spot);
      const std::pair<std::string_view, unsigned PaletteReferences::*> palettes[] = {
          {" position", &PaletteReferences::position},
          {" gobo", &PaletteReferences::gobo},
          {" colour", &PaletteReferences::colour}};
      for (const auto& [name, member] : palettes) {
        // A reference of 0 means none and is written as "-".
        const unsigned a_reference = a_values.palettes.*member;
        const unsigned b_reference = b_values.palettes.*member;
        if (a_reference == b_reference) continue;
        Difference& difference =
            Add(item, spot_prefix + std::string(name), a_reference ? Number(a_reference) : std::string(kMissing),
                b_reference ? Number(b_reference) : std::string(kMissing), beyond);
        difference.number = spot;
      }
      // For library entries AddLevel has put the attribute number here, as the item is not kSpot;
      // this makes it the spot for every difference of the pass.
      for (std::size_t k = before; k < result_.differences.size(); ++k) result_.differences[k].number = spot;
    }
  }

  // Writes what a part fades as one line of text, such as "4 7 scroller 2 spot 3.12" for channels
  // 4 and 7, scroller 2 and attribute 12 of spot 3. A part with no members gives "-".
  static std::string Members(const Part& part) {
    std::string text;
    for (unsigned channel : part.channels) (text += text.empty() ? "" : " ") += Number(channel);
    for (unsigned scroller : part.scrollers) ((text += text.empty() ? "" : " ") += "scroller ") += Number(scroller);
    for (const SpotAttribute& value : part.spot_values) {
      ((text += text.empty() ? "" : " ") += "spot ") += Number(value.spot);
      (text += '.') += Number(value.attribute);
    }
    return text.empty() ? std::string(kMissing) : text;
  }

  // Keeps each member only in the last part that lists it.
  template <typename Member>
  static void KeepInLastPart(std::vector<Part>& parts, std::vector<Member> Part::*members) {
    // Pairs each member with the position of its part, sorts, and keeps the last pair of each run
    // of equal members. If the first part lists 4 and 7 and the second lists 4, the pairs are
    // (4,0), (4,1), (7,0): 4 goes to the second part and 7 stays in the first. The refill follows
    // the sorted pairs, so each part ends up with its members in rising order and without repeats.
    std::vector<std::pair<Member, std::size_t>> owners;
    for (std::size_t p = 0; p < parts.size(); ++p) {
      for (const Member& member : parts[p].*members) owners.emplace_back(member, p);
    }
    std::sort(owners.begin(), owners.end());
    for (Part& part : parts) (part.*members).clear();
    for (std::size_t k = 0; k < owners.size(); ++k) {
      if (k + 1 < owners.size() && owners[k + 1].first == owners[k].first) continue;
      (parts[owners[k].second].*members).push_back(owners[k].first);
    }
  }

  // A binary search, so the levels must be in rising number order. A level of 0 does not count as
  // set, in line with CompareLevels.
  static bool Sets(const std::vector<NumberedLevel>& levels, unsigned number) {
    auto found = std::lower_bound(levels.begin(), levels.end(), number,
                                  [](const NumberedLevel& item, unsigned wanted) { return item.number < wanted; });
    return found != levels.end() && found->number == number && !IsZero(found->level);
  }

  // Searches one by one and so needs no order among spots or attributes. It does not stop at the
  // first entry for the spot but looks through later ones too.
  static bool SetsSpotValue(const std::vector<SpotValues>& spots, const SpotAttribute& value) {
    for (const SpotValues& spot : spots) {
      if (spot.spot != value.spot) continue;
      for (const NumberedLevel& attribute : spot.attributes) {
        if (attribute.number == value.attribute) return true;
      }
    }
    return false;
  }

  // The parts as they play: a member that several parts list fades in the
  // last of them. Only members both cues set are kept: a level one side
  // lacks is a difference of its own.
  static std::vector<Part> PlayedParts(const Cue& cue, const Cue& other) {
    // Works on a copy, as the members are about to be thinned out and the show must stay as it is.
    std::vector<Part> played = cue.parts;
    if (played.size() > 1) {
      KeepInLastPart(played, &Part::channels);
      KeepInLastPart(played, &Part::scrollers);
      KeepInLastPart(played, &Part::spot_values);
    }
    // Must follow the step above: the last part is chosen among all members as written, and only
    // then are those the other cue does not set dropped. CompareParts calls this once each way, so
    // each cue's members are tested against the other cue.
    for (Part& part : played) {
      std::erase_if(part.channels, [&](unsigned channel) { return !Sets(other.channels, channel); });
      std::erase_if(part.scrollers, [&](unsigned scroller) { return !Sets(other.scrollers, scroller); });
      std::erase_if(part.spot_values, [&](const SpotAttribute& value) { return !SetsSpotValue(other.spots, value); });
    }
    return played;
  }

  // Merges the parts by number, so both cues must list them in rising order. A part on one side
  // only gives one difference, without its times or members. For a part on both sides time, delay
  // and members are compared separately, so it can give up to three.
  void CompareParts(const Cue& a_cue, const Cue& b_cue) {
    if (a_cue.parts.empty() && b_cue.parts.empty()) return;
    const std::vector<Part> a = PlayedParts(a_cue, b_cue);
    const std::vector<Part> b = PlayedParts(b_cue, a_cue);
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() || j < b.size()) {
      if (j == b.size() || (i < a.size() && a[i].number < b[j].number)) {
        Add(DifferenceItem::kPart, "part " + Number(a[i].number), "there", std::string(kMissing)).number =
            a[i].number;
        ++i;
      } else if (i == a.size() || b[j].number < a[i].number) {
        Add(DifferenceItem::kPart, "part " + Number(b[j].number), std::string(kMissing), "there").number =
            b[j].number;
        ++j;
      } else {
        const Part& pa = a[i++];
        const Part& pb = b[j++];
        const std::string name = "part " + Number(pa.number);
        if (pa.timing.time != pb.timing.time) {
          Add(DifferenceItem::kPart, name + " time", FormatSeconds(pa.timing.time), FormatSeconds(pb.timing.time))
              .number = pa.number;
        }
        if (pa.timing.delay != pb.timing.delay) {
          Add(DifferenceItem::kPart, name + " delay", FormatSeconds(pa.timing.delay),
              FormatSeconds(pb.timing.delay))
              .number = pa.number;
        }
        // If A's part fades 4 and 9 but B's cue does not set 9, PlayedParts has already left 9
        // out, and the part is equal to one in B that fades only 4.
        if (pa.channels != pb.channels || pa.scrollers != pb.scrollers || pa.spot_values != pb.spot_values) {
          Add(DifferenceItem::kPart, name + " fades", Members(pa), Members(pb)).number = pa.number;
        }
      }
    }
  }

  // Show-wide ---------------------------------------------------------------

  void CompareCount(std::string_view what, unsigned a, unsigned b) {
    if (a != b) Add(DifferenceItem::kShowWide, std::string(what), Number(a), Number(b));
  }

  // Entries keyed by a number, the last of a number counting; `text` writes
  // an entry's value.
  template <typename Entry, typename KeyOf, typename TextOf>
  void CompareKeyed(std::string_view what, const std::vector<Entry>& a, const std::vector<Entry>& b, KeyOf key_of,
                    TextOf text_of, bool b_cannot_hold = false, bool a_cannot_hold = false) {
    auto sorted = [&](const std::vector<Entry>& entries) {
      std::vector<std::pair<unsigned, std::string>> keyed;
      keyed.reserve(entries.size());
      for (const Entry& entry : entries) {
        // An entry without a key is left out, as if it were not in the list.
        std::optional<unsigned> key = key_of(entry);
        if (key) keyed.emplace_back(*key, text_of(entry));
      }
      // The sort has to be stable: entries with the same number keep their order, so the last of
      // each run is the last one written. For dimmer 12 on channel 3 and later on channel 5, only
      // channel 5 remains.
      std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
      std::vector<std::pair<unsigned, std::string>> last;
      for (std::size_t k = 0; k < keyed.size(); ++k) {
        if (k + 1 < keyed.size() && keyed[k + 1].first == keyed[k].first) continue;
        last.push_back(std::move(keyed[k]));
      }
      return last;
    };
    const auto ka = sorted(a);
    const auto kb = sorted(b);
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < ka.size() || j < kb.size()) {
      if (j == kb.size() || (i < ka.size() && ka[i].first < kb[j].first)) {
        Add(DifferenceItem::kShowWide, std::string(what) + Number(ka[i].first), ka[i].second, std::string(kMissing),
            b_cannot_hold);
        ++i;
      } else if (i == ka.size() || kb[j].first < ka[i].first) {
        Add(DifferenceItem::kShowWide, std::string(what) + Number(kb[j].first), std::string(kMissing), kb[j].second,
            a_cannot_hold);
        ++j;
      } else {
        if (ka[i].second != kb[j].second) {
          Add(DifferenceItem::kShowWide, std::string(what) + Number(ka[i].first), ka[i].second, kb[j].second);
        }
        ++i;
        ++j;
      }
    }
  }

  void CompareShowWide() {
    CompareCount("channels", a_.channels, b_.channels);
    CompareCount("dimmers", a_.dimmers, b_.dimmers);
    CompareCount("scrollers", a_.scrollers, b_.scrollers);
    CompareCount("frames", a_.frames, b_.frames);
    CompareCount("spots", a_.spots, b_.spots);
    CompareCount("inputs", a_.inputs, b_.inputs);
    const auto patched = [](const PatchEntry& entry) -> std::optional<unsigned> {
      // A dimmer on channel 0 drives nothing, so its entry is dropped and compares like a dimmer
      // that is not listed.
      if (entry.channel == 0) return std::nullopt;
      return entry.dimmer;
    };
    // A patch entry is compared by the byte it sets: 100 and HFF are one.
    const auto patch_text = [](const PatchEntry& entry) { return "channel " + Number(entry.channel) + "@" + ByteFreeLevel(entry.level); };
    CompareKeyed("patch: dimmer ", a_.patch, b_.patch, patched, patch_text);
    // In the scroller patch the entry's channel field is the scroller number, so it is the key,
    // and the dimmer becomes part of the value.
    CompareKeyed(
        "scroller patch: scroller ", a_.scroller_patch, b_.scroller_patch,
        [](const PatchEntry& entry) -> std::optional<unsigned> { return entry.channel; },
        [](const PatchEntry& entry) { return "dimmer " + Number(entry.dimmer) + " at " + FormatLevel(entry.level); });
    const auto first = [](const NumberPair& pair) -> std::optional<unsigned> { return pair.first; };
    const auto second = [](const NumberPair& pair) { return Number(pair.second); };
    CompareKeyed("scroller to channel: scroller ", a_.scroller_to_channel, b_.scroller_to_channel, first, second);
    // Entries that only A has are form limits when B's form has no input patch, and the other way
    // round for A.
    CompareKeyed("input patch: input ", a_.input_to_channel, b_.input_to_channel, first, second,
                 !limits_.input_patch, !a_limits_.input_patch);
    CompareKeyed("spot XY: spot ", a_.spot_xy, b_.spot_xy, first, second);
    CompareDevices();
    CompareKeyed(
        "spot patch: spot ", a_.spot_patch, b_.spot_patch,
        [](const SpotPatchEntry& entry) -> std::optional<unsigned> { return entry.spot; },
        [](const SpotPatchEntry& entry) {
          return "device " + Number(entry.device) + " dimmer " + Number(entry.dimmer) + " line " + Number(entry.line);
        });
    CompareLibraries();
    if (a_.play_text != b_.play_text) {
      Add(DifferenceItem::kShowWide, "play text", Quoted(a_.play_text), Quoted(b_.play_text));
    }
  }

  // Pairs the devices by type and compares their slots; the map puts the types in rising order. A
  // device on one side only is compared with an empty slot list, so each of its slots is reported
  // and a device without slots adds nothing.
  void CompareDevices() {
    std::map<unsigned, std::pair<const Device*, const Device*>> devices;
    for (const Device& device : a_.devices) devices[device.type].first = &device;
    for (const Device& device : b_.devices) devices[device.type].second = &device;
    for (const auto& [type, pair] : devices) {
      const std::string what = "device " + Number(type) + ": slot ";
      const std::vector<NumberPair> no_slots;
      CompareKeyed(
          what, pair.first ? pair.first->slots : no_slots, pair.second ? pair.second->slots : no_slots,
          [](const NumberPair& slot) -> std::optional<unsigned> { return slot.first; },
          [](const NumberPair& slot) { return "parameter " + Number(slot.second); });
    }
  }

  // Entries match by kind and canonical number, so two writings of one number meet. The map orders
  // them by kind and then by number as text. It holds pointers into the shows' own vectors, which
  // are not changed during the comparison.
  void CompareLibraries() {
    using Key = std::pair<int, std::string>;
    std::map<Key, std::pair<const LibraryEntry*, const LibraryEntry*>> entries;
    for (const LibraryEntry& entry : a_.libraries) {
      entries[{static_cast<int>(entry.kind), CanonicalNumber(entry.number)}].first = &entry;
    }
    for (const LibraryEntry& entry : b_.libraries) {
      entries[{static_cast<int>(entry.kind), CanonicalNumber(entry.number)}].second = &entry;
    }
    // Indexed by the numeric value of the entry's kind, so the order must follow that enumeration,
    // and a new kind needs a name here.
    static constexpr std::string_view kKinds[] = {"position", "gobo", "colour"};
    for (const auto& [key, pair] : entries) {
      const LibraryEntry* a = pair.first;
      const LibraryEntry* b = pair.second;
      std::string name(kKinds[key.first]);
      name += " library ";
      // The number is shown as A writes it when A has the entry, as for cues.
      name += (a ? a : b)->number;
      if (!a || !b) {
        Add(DifferenceItem::kShowWide, name, a ? "there" : std::string(kMissing), b ? "there" : std::string(kMissing));
        continue;
      }
      if (a->label != b->label) {
        // A label difference is a form limit only when the side whose form has no library labels
        // is also the one with the empty label. Two different labels that are both filled in stay
        // a change.
        Add(DifferenceItem::kShowWide, name + ": label", Quoted(a->label), Quoted(b->label),
            (!limits_.library_labels && b->label.empty()) || (!a_limits_.library_labels && a->label.empty()));
      }
      const std::size_t before = result_.differences.size();
      CompareSpots(DifferenceItem::kShowWide, name + ": ", a->spots, b->spots);
      // CompareSpots has left the spot number here, but a show-wide difference carries no number;
      // the spot is still named in the text.
      for (std::size_t k = before; k < result_.differences.size(); ++k) result_.differences[k].number = 0;
    }
  }

  const Show& a_;
  const Show& b_;
  const FormLimits& limits_;  // B's
  const FormLimits& a_limits_;
  const CuePlace* place_ = nullptr;
  ShowComparison result_;
};

// Writes one difference as an object. The cue fields are left out for show-wide data, and the two
// values for a cue on one side only, where they would be empty.
void AppendJsonDifference(std::string& out, const Difference& difference) {
  JsonObject object(out);
  object.String("line", difference.Line());
  if (!difference.cue.empty()) {
    object.Number("list", difference.list);
    object.String("cue", difference.cue);
  }
  object.String("what", difference.what);
  if (difference.item != DifferenceItem::kCueOnlyInA && difference.item != DifferenceItem::kCueOnlyInB) {
    object.String("a", difference.a);
    object.String("b", difference.b);
  }
}

}  // namespace

// Gives lines such as "cue 7 (list 1): only in A" for a cue on one side only, which has no values
// to show, and just the item and its values for show-wide data.
std::string Difference::Line() const {
  std::string line;
  if (!cue.empty()) {
    line += "cue ";
    line += cue;
    line += " (list ";
    line += Number(list);
    line += "): ";
  }
  line += what;
  if (item != DifferenceItem::kCueOnlyInA && item != DifferenceItem::kCueOnlyInB) {
    line += ": ";
    line += a;
    line += " -> ";
    line += b;
  }
  return line;
}

std::size_t ShowComparison::changes() const {
  return static_cast<std::size_t>(
      std::count_if(differences.begin(), differences.end(), [](const Difference& d) { return !d.form_limit; }));
}

// Taken as the remainder, so that changes and form limits add up to the total.
std::size_t ShowComparison::form_limits() const { return differences.size() - changes(); }

ShowComparison CompareShows(const Show& a, const Show& b, const FormLimits& b_limits, const FormLimits& a_limits) {
  // The default limits may be temporaries; they live until the caller's full expression ends, and
  // the Comparer is gone by then.
  return Comparer(a, b, b_limits, a_limits).Run();
}

std::string ComparisonReport(const ShowComparison& comparison) {
  std::string out;
  for (const Difference& difference : comparison.differences) {
    // Goes over the differences twice, changes first and form limits second, each time in their
    // stored order. The heading is written only if there are form limits, so equal shows give an
    // empty text.
    if (!difference.form_limit) (out += difference.Line()) += '\n';
  }
  if (comparison.form_limits() != 0) {
    out += "what the form cannot hold:\n";
    for (const Difference& difference : comparison.differences) {
      if (difference.form_limit) (out += difference.Line()) += '\n';
    }
  }
  return out;
}

std::string ComparisonJson(const ShowComparison& comparison) {
  std::string out;
  {
    // The inner block ends the object's life before the line break is added, so the break comes
    // after the object.
    JsonObject object(out);
    object.Bool("same", comparison.same());
    object.Bool("plays_the_same", comparison.plays_the_same());
    object.Number("cue_lists", static_cast<unsigned>(comparison.cue_lists));
    object.Number("cues_compared", static_cast<unsigned>(comparison.cues_compared));
    object.Number("cues_same", static_cast<unsigned>(comparison.cues_same));
    // Both arrays are written even when empty, so a reader can count on finding the two keys.
    for (const bool form_limit : {false, true}) {
      std::string& list = object.Key(form_limit ? "form_limits" : "differences");
      list += '[';
      bool first = true;
      for (const Difference& difference : comparison.differences) {
        // Skipped entries must not touch the first flag, or the array would open with a comma.
        if (difference.form_limit != form_limit) continue;
        if (!first) list += ", ";
        first = false;
        AppendJsonDifference(list, difference);
      }
      list += ']';
    }
  }
  out += '\n';
  return out;
}

}  // namespace ustconv::show

/*
 * Each function here adds to the end of a string the caller passes in and keeps nothing between
 * calls, so the order of the calls is the order of the text. Lists of entries go through
 * AppendList and levels through AppendLevelLines, and both let EntryLines decide where a line
 * opens, while spot values count their own lines. A cue needs FindCueParts first; AppendCueValues
 * then takes that result, once with a null part and once for each part, and picks the values
 * belonging to that call. FillSpotTables stands apart: it writes no text but fills two arrays with
 * one element per spot.
 */
#include "show/dialect_writing.h"

#include <algorithm>

#include "showtext/formatting.h"

namespace ustconv::show::dialect {

namespace {

void AppendHex(std::string& out, unsigned value) {
  char digits[24];
  out.append(digits, PutHex(digits, value));
}

// number@level
void AppendLevelEntry(std::string& out, unsigned number, Level level, const EntryForm& form) {
  out += form.before;
  AppendDecimal(out, number, form.widths[0]);
  out += '@';
  AppendLevel(out, level, form.widths[1]);
  out += form.after;
}

// Puts out a list's opener before each entry that starts a line.
class EntryLines {
 public:
  EntryLines(std::string& out, const ListForm& form) : out_(out), form_(form) {}
  void BeginEntry() {
    // The count starts at 0, so the first entry gets an opener and an empty list writes nothing.
    // With three entries to a line, openers go before entries 0, 3 and 6. `per_line` must not be
    // 0, as it divides here.
    if (count_++ % form_.per_line == 0) out_ += form_.opener;
  }

 private:
  std::string& out_;
  const ListForm& form_;
  int count_ = 0;
};

// Which part each attribute value of a cue's spot fades in: the values are
// in the order of the text, part 0 first, then the parts in rising order.
std::vector<unsigned> PartsOfValues(const Cue& cue, const SpotValues& spot) {
  // Per attribute number, how many values each part has left to take.
  std::map<unsigned, std::vector<std::pair<unsigned, unsigned>>> left;
  for (const Part& part : cue.parts) {
    for (const SpotAttribute& value : part.spot_values) {
      if (value.spot != spot.spot) continue;
      auto& counts = left[value.attribute];
      // Comparing with the last pair only is enough because the parts are visited one after
      // another: a part that names the same attribute again raises its own count.
      if (counts.empty() || counts.back().first != part.number) counts.push_back({part.number, 0});
      ++counts.back().second;
    }
  }
  std::map<unsigned, unsigned> total;
  for (const NumberedLevel& value : spot.attributes) ++total[value.number];
  std::vector<unsigned> parts;
  parts.reserve(spot.attributes.size());
  std::map<unsigned, unsigned> seen;
  for (const NumberedLevel& value : spot.attributes) {
    auto counts = left.find(value.number);
    unsigned in_parts = 0;
    if (counts != left.end()) {
      for (const auto& [part, count] : counts->second) in_parts += count;
    }
    const unsigned index = seen[value.number]++;
    // The values the parts don't claim belong to part 0 and come first. With three values of
    // attribute 5, one claimed by part 1 and one by part 2, this is 3 - 2 = 1. The min keeps the
    // unsigned subtraction from wrapping when the parts claim more values than the spot has.
    const unsigned in_part_zero = total[value.number] - std::min(total[value.number], in_parts);
    unsigned part = 0;
    if (index >= in_part_zero && counts != left.end()) {
      // Walks through the parts' counts to the one this value falls in. In the same example index
      // 1 leaves rest 0 and goes to part 1; index 2 leaves rest 1, which passes over part 1's
      // single value and lands in part 2.
      unsigned rest = index - in_part_zero;
      for (const auto& [number, count] : counts->second) {
        if (rest < count) {
          part = number;
          break;
        }
        rest -= count;
      }
    }
    parts.push_back(part);
  }
  return parts;
}

// `numbers` with `marks` between them, one between each two, each number
// padded to its width.
template <std::size_t N>
void AppendNumbers(std::string& out, const std::array<unsigned, N>& numbers, std::string_view marks,
                   const std::array<int, 4>& widths) {
  static_assert(N <= 4, "an entry has at most four numbers");
  for (std::size_t i = 0; i < N; ++i) {
    // `marks` needs at least N - 1 characters: 1, 2, 101 and 1 with "=</" and no padding give
    // "1=2<101/1".
    if (i != 0) out += marks[i - 1];
    AppendDecimal(out, numbers[i], widths[i]);
  }
}

template <typename Item, typename AppendEntry>
void AppendList(std::string& out, const std::vector<Item>& items, const ListForm& form, AppendEntry&& append_entry) {
  EntryLines lines(out, form);
  for (const Item& item : items) {
    lines.BeginEntry();
    append_entry(item);
  }
}

// The levels that fade in a part (`in_part`: those in `members`) or outside
// parts (those not in `members`), but those at 0; `lead` goes out before the
// first of them, even one at 0. Returns whether it went out.
bool AppendLevelLines(std::string& out, const std::vector<NumberedLevel>& levels, const std::vector<unsigned>& members,
                      bool in_part, const ListForm& form, std::string_view lead) {
  bool lead_due = !lead.empty();
  EntryLines lines(out, form);
  for (const NumberedLevel& entry : levels) {
    // The binary search needs `members` in rising order. A part's own lists have it by the model's
    // rule, the merged lists because FindCueParts sorts them.
    const bool member = std::binary_search(members.begin(), members.end(), entry.number);
    if (member != in_part) continue;
    // This has to come before the test for 0, or a part whose only channel is at 0 would lose its
    // lead.
    if (lead_due) out += lead;
    lead_due = false;
    if (entry.level.value == 0) continue;
    lines.BeginEntry();
    AppendLevelEntry(out, entry.number, entry.level, form.entry);
  }
  return !lead.empty() && !lead_due;
}

void AppendSpotOpener(std::string& out, const SpotForm& form, unsigned spot, std::string_view after_number) {
  out += form.opener;
  AppendDecimal(out, spot, form.number_width);
  out += after_number;
}

void AppendPalettes(std::string& out, const SpotForm& form, const SpotValues& spot) {
  AppendSpotOpener(out, form, spot.spot, form.after_number_of_palettes);
  const PaletteReferences& palettes = spot.palettes;
  for (const auto& [palette, name] :
       {std::pair{palettes.position, "POS<"}, {palettes.gobo, "GOB<"}, {palettes.colour, "COL<"}}) {
    // Only references that are set are written: position 3 and colour 12 without a gobo give
    // "POS<03  COL<12  ". The caller makes sure at least one is set, as the opener is already out
    // by now.
    if (palette == 0) continue;
    out += name;
    AppendDecimal(out, palette, 2);
    out += "  ";
  }
}

// The values of the spots that fade in part `part` (0: outside parts; the
// part of each value in `value_parts`, all outside parts when it is empty),
// in the order of each spot's device; with `palettes`, a spot's palette
// references after them. `lead` goes out before the first line of values;
// returns whether it went out.
bool AppendSpotLines(std::string& out, const std::vector<SpotValues>& spots,
                     const std::vector<std::vector<unsigned>>& value_parts, unsigned part, bool palettes,
                     const SpotDevices& devices, const SpotForm& form, std::string_view lead) {
  bool lead_due = !lead.empty();
  for (std::size_t s = 0; s < spots.size(); ++s) {
    const SpotValues& spot = spots[s];
    int count = 0;
    for (std::size_t v : devices.TextOrder(spot)) {
      // `v` is an index into the spot's attributes as the model holds them, not a place in the
      // device's order, so it finds the right element of `value_parts`, which is laid out the same
      // way.
      const unsigned value_part = value_parts.empty() ? 0 : value_parts[s][v];
      if (value_part != part || (!form.writes_zeros && spot.attributes[v].level.value == 0)) continue;
      // Values passed over above don't count, so lines fill up with written values only, and a
      // spot with none gets no opener.
      if (count++ % form.per_line == 0) {
        if (lead_due) out += lead;
        lead_due = false;
        AppendSpotOpener(out, form, spot.spot, form.after_number);
      }
      AppendLevelEntry(out, spot.attributes[v].number, spot.attributes[v].level, form.value);
    }
    // A spot whose values the destination cannot hold keeps its palettes.
    if (count == 0 && !(part == 0 && spot.attributes.empty())) continue;
    // Reached in each part where the spot had a value written, so a spot with values both outside
    // parts and in part 2 has its references after both.
    if (palettes && spot.palettes != PaletteReferences{}) AppendPalettes(out, form, spot);
  }
  return !lead.empty() && !lead_due;
}

std::string_view LibraryKeyword(LibraryKind kind) {
  return kind == LibraryKind::kPosition ? "$LIB_P  " : kind == LibraryKind::kGobo ? "$LIB_G  " : "$LIB_C  ";
}

// "0.0" is how the model writes that there is no cue, so an empty number comes out in the same
// form.
void AppendNumberOrNone(std::string& out, std::string_view number) {
  out += number.empty() ? std::string_view("0.0") : number;
}

void AppendFadeTime(std::string& out, Tenths tenths, const CueHeadForm& form) {
  if (form.append_fade_time != nullptr) {
    form.append_fade_time(out, tenths);
  } else {
    AppendTime(out, tenths);
  }
}

void AppendHeadField(std::string& out, const Cue& cue, CueHeadField field, const CueHeadForm& form) {
  switch (field) {
    case CueHeadField::kUp:
    case CueHeadField::kDown: {
      const Timing& timing = field == CueHeadField::kUp ? cue.up : cue.down;
      // Only the up and down times and their delays go through the form's own writer; the extra
      // delay below always uses AppendTime.
      AppendFadeTime(out, timing.time, form);
      out += " , ";
      AppendFadeTime(out, timing.delay, form);
      break;
    }
    case CueHeadField::kDelay:
      AppendTime(out, cue.extra_delay);
      break;
    case CueHeadField::kLoop:
      AppendNumberOrNone(out, cue.loop_cue);
      out += " , H";
      AppendHex(out, cue.loop_count);
      break;
    case CueHeadField::kLink:
      AppendNumberOrNone(out, cue.link);
      break;
  }
}

std::uint16_t SpotPatchWord(const SpotPatchEntry& spot) {
  const unsigned line = std::max(spot.line, 1u) - 1;
  return static_cast<std::uint16_t>((spot.dimmer & 0x0FFF) | (line & 0xF) << 12);
}

}  // namespace

// 599 tenths give "59.9", and 605 give "1:00.5" with a width of 2 but "1:0.5" with 0. The width
// has no effect below a minute.
void AppendTime(std::string& out, Tenths tenths, int seconds_width) {
  const Tenths seconds = tenths / 10;
  if (seconds >= 60) {
    AppendDecimal(out, seconds / 60);
    out += ':';
    AppendDecimal(out, seconds % 60, seconds_width);
  } else {
    AppendDecimal(out, seconds);
  }
  out += '.';
  out += static_cast<char>('0' + tenths % 10);
}

void AppendTextLine(std::string& out, std::string_view opener, std::string_view text, std::string_view after) {
  if (text.empty()) return;
  out += opener;
  out += text;
  out += after;
}

void AppendCountLine(std::string& out, std::string_view name, unsigned value) {
  out += name;
  AppendDecimal(out, value);
  out += '\n';
}

void AppendPairEntry(std::string& out, unsigned first, unsigned second, const EntryForm& form) {
  out += form.before;
  AppendNumbers<2>(out, {first, second}, "<", form.widths);
  out += form.after;
}

void AppendPairs(std::string& out, const std::vector<NumberPair>& pairs, const ListForm& form) {
  AppendList(out, pairs, form,
             [&](const NumberPair& pair) { AppendPairEntry(out, pair.first, pair.second, form.entry); });
}

void AppendPatch(std::string& out, const std::vector<PatchEntry>& patch, const ListForm& form, bool levels) {
  const EntryForm& entry_form = form.entry;
  AppendList(out, patch, form, [&](const PatchEntry& entry) {
    out += entry_form.before;
    AppendNumbers<2>(out, {entry.channel, entry.dimmer}, "<", entry_form.widths);
    if (levels) {
      out += '@';
      // The third width is the level's, after those of channel and dimmer.
      AppendLevel(out, entry.level, entry_form.widths[2]);
    }
    out += entry_form.after;
  });
}

void AppendSpotPatch(std::string& out, const std::vector<SpotPatchEntry>& spots, const ListForm& form) {
  const EntryForm& entry_form = form.entry;
  AppendList(out, spots, form, [&](const SpotPatchEntry& spot) {
    out += entry_form.before;
    AppendNumbers<4>(out, {spot.spot, spot.device, spot.dimmer, spot.line}, "=</", entry_form.widths);
    out += entry_form.after;
  });
}

void AppendPartTimes(std::string& out, std::string_view opener, const Timing& timing, std::string_view separator) {
  out += opener;
  AppendTime(out, timing.time);
  out += separator;
  AppendTime(out, timing.delay);
}

void AppendCueHead(std::string& out, const Cue& cue, const CueHeadForm& form) {
  AppendTextLine(out, form.label_opener, cue.label, "\n");
  // Each of the five lines is written even when its value is 0 or none; only the label can be
  // missing. The form has to fill all five elements, because one left out would count as kUp with
  // an empty opener.
  for (const auto& [field, opener] : form.lines) {
    out += opener;
    AppendHeadField(out, cue, field, form);
    out += '\n';
  }
}

void FindCueParts(const Cue& cue, CueParts& parts) {
  parts.channels.clear();
  parts.scrollers.clear();
  parts.value_parts.clear();
  // The empty `value_parts` left here tells AppendSpotLines that all values fade outside parts.
  if (cue.parts.empty()) return;
  for (const Part& part : cue.parts) {
    parts.channels.insert(parts.channels.end(), part.channels.begin(), part.channels.end());
    parts.scrollers.insert(parts.scrollers.end(), part.scrollers.begin(), part.scrollers.end());
  }
  // Each part's numbers rise, but joined they may not: 1, 5 from one part and 3 from the next.
  std::sort(parts.channels.begin(), parts.channels.end());
  std::sort(parts.scrollers.begin(), parts.scrollers.end());
  // One element per spot, in the order of `cue.spots`, because AppendSpotLines looks them up by
  // the same index.
  for (const SpotValues& spot : cue.spots) parts.value_parts.push_back(PartsOfValues(cue, spot));
}

void AppendCueValues(std::string& out, const Cue& cue, const CueParts& parts, const Part* part,
                     const SpotDevices& devices, const CueValuesForm& form, std::string_view lead) {
  const bool in_part = part != nullptr;
  // Outside parts there is no PART line to write, so a lead passed in is dropped.
  if (!in_part) lead = {};
  const bool led =
      AppendLevelLines(out, cue.channels, in_part ? part->channels : parts.channels, in_part, form.channels, lead);
  // Channels and scrollers share one lead: the scrollers write it only if the channels didn't.
  AppendLevelLines(out, cue.scrollers, in_part ? part->scrollers : parts.scrollers, in_part, form.scrollers,
                   led ? std::string_view() : lead);
  // Part number 0 stands for the values outside parts, which is why real parts have to count from
  // 1.
  AppendSpotLines(out, cue.spots, parts.value_parts, in_part ? part->number : 0, true, devices, form.spots, lead);
}

void AppendLibraryEntry(std::string& out, const LibraryEntry& entry, std::string_view before,
                        const SpotDevices& devices, const SpotForm& form) {
  out += before;
  out += LibraryKeyword(entry.kind);
  out += entry.number;
  AppendTextLine(out, "\nTEXT    ", entry.label, "");
  // Nothing ends the number or TEXT line here, so the line break has to come from the spot form's
  // opener.
  AppendSpotLines(out, entry.spots, {}, 0, false, devices, form, {});
}

void FillSpotTables(const std::vector<SpotPatchEntry>& spot_patch,
                    const std::map<unsigned, std::size_t>& record_of_type, std::size_t spots, std::uint8_t no_device,
                    std::span<std::uint8_t> devices, std::span<std::uint16_t> words) {
  // Limits the count to the shorter table, so the index below stays inside both.
  spots = std::min({spots, devices.size(), words.size()});
  // Only the device table is reset, over its whole length. Words of spots the patch doesn't name
  // keep what the caller had in them.
  std::fill(devices.begin(), devices.end(), no_device);
  for (const SpotPatchEntry& spot : spot_patch) {
    // Spot 0 has to be passed over before 1 is subtracted, or the index would wrap.
    if (spot.spot < 1 || spot.spot > spots) continue;
    auto record = record_of_type.find(spot.device);
    const std::size_t index = spot.spot - 1;
    devices[index] = record == record_of_type.end() ? no_device : static_cast<std::uint8_t>(record->second);
    // The word is stored even when the device type has no record. If a spot is patched twice, the
    // later entry replaces both values.
    words[index] = SpotPatchWord(spot);
  }
}

}  // namespace ustconv::show::dialect

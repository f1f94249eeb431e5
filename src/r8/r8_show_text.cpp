#include "r8/r8_show_text.h"

#include <algorithm>

#include "r8/r8_files.h"
#include "r8/r8_levels.h"
#include "show/dialect_text.h"

namespace ustconv::r8 {

namespace {

// The R8 dialect as the reader of the model takes it.
constexpr show::dialect::Dialect kR8Dialect{
    .family = "R8",
    .device_entries_per_line = 0,
    .scroller_patch_has_levels = false,
};

using show::dialect::AppendLevel;
using show::dialect::AppendPadded;
using show::dialect::AppendTime;

// An up or down time: a one-decimal number of seconds, or minutes and
// seconds from 100 seconds on, where the import reads no one-decimal number.
void AppendUpDownTime(std::string& out, show::Tenths tenths) {
  constexpr show::Tenths kFirstInMinutes = 1000;
  if (tenths < kFirstInMinutes) {
    show::dialect::AppendOneDecimal(out, tenths);
    return;
  }
  const show::Tenths seconds = tenths / 10;
  AppendPadded(out, seconds / 60, 0);
  out += ':';
  AppendPadded(out, seconds % 60, 2);
  out += '.';
  out += static_cast<char>('0' + tenths % 10);
}

// The number of a count the text sets, 0 when it sets none.
unsigned CountOf(const show::Show& show, std::string_view keyword) {
  for (const show::HeaderCount& count : show.counts) {
    if (count.keyword == keyword) return count.value;
  }
  return 0;
}

class ShowTextWriting {
 public:
  explicit ShowTextWriting(const show::Show& show) : show_(show) {}

  WrittenShowText Write() {
    out_.reserve(64 * 1024);
    WriteHeader();
    WritePatch();
    WriteDevices();
    for (const show::CueList& list : show_.cue_lists) {
      for (const show::Cue& cue : list.cues) WriteCue(list.number, cue);
    }
    for (const show::LibraryEntry& entry : show_.libraries) WriteLibraryEntry(entry);
    out_ += "\n\nENDDATA";
    return {std::move(out_), not_carried_.Take()};
  }

 private:
  void WriteHeader() {
    out_ += "MANUFACTURER\t";
    out_ += show_.manufacturer.empty() ? std::string_view("KARDENTIS") : std::string_view(show_.manufacturer);
    out_ += "\nCONSOLE\tHALCYONR8\n";
    if (!show_.play_text.empty()) {
      out_ += "$PLAYTEXT\t ";
      out_ += show_.play_text;
      out_ += '\n';
    }
    Count("SET CHANNELS   ", show_.channels);
    Count("SET DIMMERS    ", show_.dimmers);
    Count("SET $SPOTS     ", show_.spots);
    Count("SET $SPOTS_S   ", CountOf(show_, "$SPOTS_S"));
    Count("SET $SPOTS_M   ", CountOf(show_, "$SPOTS_M"));
    Count("SET $SPOTS_L   ", CountOf(show_, "$SPOTS_L"));
    Count("SET $SPOTS_E   ", CountOf(show_, "$SPOTS_E"));
    Count("SET $INPUT     ", show_.inputs);
    Count("SET $SCROLLERS ", show_.scrollers);
    out_ += "SET $FRAMES    ";
    AppendPadded(out_, show_.frames, 0);
  }

  void Count(std::string_view name, unsigned value) {
    out_ += name;
    AppendPadded(out_, value, 0);
    out_ += '\n';
  }

  // Entries " %04d<%04d", four per line.
  void Pairs(std::string_view opener, unsigned first, unsigned second, int& count) {
    if (count++ % 4 == 0) out_ += opener;
    out_ += ' ';
    AppendPadded(out_, first, 4);
    out_ += '<';
    AppendPadded(out_, second, 4);
  }

  void WritePatch() {
    int count = 0;
    for (const show::PatchEntry& entry : show_.patch) {
      Pairs("\nPATCH 1       ", entry.channel, entry.dimmer, count);
      out_ += '@';
      AppendLevel(out_, entry.level, 0);
    }
    out_ += '\n';
    count = 0;
    for (const show::PatchEntry& entry : show_.scroller_patch) Pairs("\n$PATCHSCRLR 1 ", entry.channel, entry.dimmer, count);
    count = 0;
    for (const show::NumberPair& pair : show_.scroller_to_channel) Pairs("\n$SCRL2CHAN  ", pair.first, pair.second, count);
    if (show_.spot_xy.empty()) return;
    out_ += '\n';
    count = 0;
    for (const show::NumberPair& pair : show_.spot_xy) {
      if (count++ % 8 == 0) out_ += "\n$PATCHXY       ";
      AppendPadded(out_, pair.first, 3);
      out_ += '<';
      AppendPadded(out_, pair.second, 2);
      out_ += ' ';
    }
    out_ += '\n';
  }

  void WriteDevices() {
    // The opener comes back at every eighth step, a step being a section
    // position where the opener is due or a written entry.
    constexpr unsigned kStepsPerLine = 8;
    for (const show::Device& device : show_.devices) {
      unsigned count = 0;
      auto slot = device.slots.begin();
      for (int section = 1; section < kSectionCount; ++section) {
        if (section == kLevelSlot) continue;
        if (count % kStepsPerLine == 0) {
          out_ += "\n$DEVICEDEF     ";
          AppendPadded(out_, device.type, 3);
          out_ += "  ";
          ++count;
        }
        if (slot == device.slots.end() || slot->first != static_cast<unsigned>(section)) continue;
        AppendPadded(out_, slot->first, 2);
        out_ += '<';
        AppendPadded(out_, slot->second, 2);
        out_ += ' ';
        ++count;
        ++slot;
      }
    }
    out_ += '\n';
    int count = 0;
    for (const show::SpotPatchEntry& spot : show_.spot_patch) {
      if (count++ % 4 == 0) out_ += "\n$PATCHSPOT    ";
      AppendPadded(out_, spot.spot, 3);
      out_ += '=';
      AppendPadded(out_, spot.device, 3);
      out_ += '<';
      AppendPadded(out_, spot.dimmer, 2);
      out_ += '/';
      AppendPadded(out_, spot.line, 0);
      out_ += ' ';
    }
    out_ += '\n';
  }

  void LevelList(const std::vector<show::NumberedLevel>& levels, const std::vector<unsigned>* members, bool in_part,
                 std::string_view opener) {
    int count = 0;
    for (const show::NumberedLevel& entry : levels) {
      const bool member = members != nullptr && std::binary_search(members->begin(), members->end(), entry.number);
      if (member != in_part || entry.level.value == 0) continue;
      if (count++ % 5 == 0) out_ += opener;
      out_ += ' ';
      AppendPadded(out_, entry.number, 4);
      out_ += '@';
      AppendLevel(out_, entry.level, 3);
    }
  }

  void SpotOpener(unsigned spot, std::string_view after) {
    out_ += "\n  $$SPOT  ";
    AppendPadded(out_, spot, 2);
    out_ += after;
  }

  // The spot lines of part `part` (0: outside parts); `in_part(spot, value
  // index)` tells the part of a value.
  template <typename PartOf>
  void SpotLines(const std::vector<show::SpotValues>& spots, unsigned part, bool palettes, PartOf&& part_of) {
    for (const show::SpotValues& spot : spots) {
      int count = 0;
      for (std::size_t v = 0; v < spot.attributes.size(); ++v) {
        if (part_of(spot, v) != part) continue;
        if (count++ % 8 == 0) SpotOpener(spot.spot, " ");
        AppendPadded(out_, spot.attributes[v].number, 2);
        out_ += '@';
        AppendLevel(out_, spot.attributes[v].level, 3);
        out_ += "  ";
      }
      if (count == 0 || !palettes || spot.palettes == show::PaletteReferences{}) continue;
      SpotOpener(spot.spot, "  ");
      for (const auto& [palette, name] :
           {std::pair{spot.palettes.position, "POS<"}, {spot.palettes.gobo, "GOB<"}, {spot.palettes.colour, "COL<"}}) {
        if (palette == 0) continue;
        out_ += name;
        AppendPadded(out_, palette, 2);
        out_ += "  ";
      }
    }
  }

  void WriteCue(unsigned list, const show::Cue& cue) {
    out_ += "\n\n$QLIST   ";
    AppendPadded(out_, list, 0);
    out_ += "\nCUE        ";
    out_ += cue.number;
    out_ += '\n';
    if (!cue.label.empty()) {
      out_ += "  TEXT       ";
      out_ += cue.label;
      out_ += '\n';
    }
    out_ += "  UP         ";
    AppendUpDownTime(out_, cue.up.time);
    out_ += " , ";
    AppendUpDownTime(out_, cue.up.delay);
    out_ += "\n  DOWN       ";
    AppendUpDownTime(out_, cue.down.time);
    out_ += " , ";
    AppendUpDownTime(out_, cue.down.delay);
    out_ += "\n  LINK       ";
    out_ += cue.link.empty() ? std::string_view("0.0") : std::string_view(cue.link);
    out_ += "\n  $$DELAY    ";
    AppendTime(out_, cue.extra_delay);
    out_ += "\n  $$LOOP     ";
    out_ += cue.loop_cue.empty() ? std::string_view("0.0") : std::string_view(cue.loop_cue);
    out_ += " , H";
    show::dialect::AppendHex(out_, cue.loop_count);
    out_ += '\n';

    if (cue.parts.empty()) {
      LevelList(cue.channels, nullptr, false, "\n  CHAN      ");
      LevelList(cue.scrollers, nullptr, false, "\n  $$SCROLLER      ");
      SpotLines(cue.spots, 0, true, [](const show::SpotValues&, std::size_t) { return 0u; });
      return;
    }
    std::vector<unsigned> channels_in_parts;
    std::vector<unsigned> scrollers_in_parts;
    for (const show::Part& part : cue.parts) {
      channels_in_parts.insert(channels_in_parts.end(), part.channels.begin(), part.channels.end());
      scrollers_in_parts.insert(scrollers_in_parts.end(), part.scrollers.begin(), part.scrollers.end());
    }
    std::sort(channels_in_parts.begin(), channels_in_parts.end());
    std::sort(scrollers_in_parts.begin(), scrollers_in_parts.end());
    std::vector<std::vector<unsigned>> value_parts;
    for (const show::SpotValues& spot : cue.spots) value_parts.push_back(show::dialect::PartsOfValues(cue, spot));
    auto part_of = [&](const show::SpotValues& spot, std::size_t index) {
      return value_parts[static_cast<std::size_t>(&spot - cue.spots.data())][index];
    };
    LevelList(cue.channels, &channels_in_parts, false, "\n  CHAN      ");
    LevelList(cue.scrollers, &scrollers_in_parts, false, "\n  $$SCROLLER");
    SpotLines(cue.spots, 0, true, part_of);
    for (const show::Part& part : cue.parts) {
      out_ += "\n  PART ";
      AppendPadded(out_, part.number, 0);
      out_ += "\n  $$PTIME    ";
      AppendTime(out_, part.timing.time);
      out_ += "   ";
      AppendTime(out_, part.timing.delay);
      LevelList(cue.channels, &part.channels, true, "\n  CHAN      ");
      LevelList(cue.scrollers, &part.scrollers, true, "\n  $$SCROLLER");
      SpotLines(cue.spots, part.number, true, part_of);
    }
  }

  void WriteLibraryEntry(const show::LibraryEntry& entry) {
    out_ += entry.kind == show::LibraryKind::kPosition ? "\n\n$LIB_P  "
            : entry.kind == show::LibraryKind::kGobo   ? "\n\n$LIB_G  "
                                                       : "\n\n$LIB_C  ";
    out_ += entry.number;
    if (!entry.label.empty()) {
      out_ += "\nTEXT    ";
      out_ += entry.label;
    }
    SpotLines(entry.spots, 0, false, [](const show::SpotValues&, std::size_t) { return 0u; });
    out_ += '\n';
  }

  const show::Show& show_;
  std::string out_;
  show::dialect::NotCarried not_carried_;
};

}  // namespace

show::Show ReadShowText(std::string_view text) { return show::dialect::ReadText(text, kR8Dialect); }

WrittenShowText WriteShowText(const show::Show& show) { return ShowTextWriting(show).Write(); }

}  // namespace ustconv::r8

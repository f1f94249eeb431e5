#include "quill/quill_show_text.h"

#include <algorithm>
#include <map>
#include <optional>

#include "quill/quill_files.h"
#include "show/dialect_text.h"

namespace ustconv::quill {

namespace {

// The Quill dialect as the reader of the model takes it.
constexpr show::dialect::Dialect kQuillDialect{
    .family = "Quill",
    .device_entries_per_line = 11,
    .scroller_patch_has_levels = true,
};

}  // namespace

show::Show ReadShowText(std::string_view text) { return show::dialect::ReadText(text, kQuillDialect); }

}  // namespace ustconv::quill

namespace ustconv::quill {

namespace {

using show::dialect::AppendLevel;
using show::dialect::AppendPadded;
using show::dialect::AppendTime;

// A list of entries under an opener that starts again after `per_line` entries.
class EntryLine {
 public:
  EntryLine(std::string& out, std::string_view opener, int per_line)
      : out_(out), opener_(opener), per_line_(per_line) {}
  void BeginEntry() {
    if (count_++ % per_line_ == 0) out_ += opener_;
  }

 private:
  std::string& out_;
  std::string_view opener_;
  int per_line_;
  int count_ = 0;
};

class ShowTextWriting {
 public:
  explicit ShowTextWriting(const show::Show& show) : show_(show) {}

  WrittenShowText Write() {
    out_.reserve(64 * 1024);
    const unsigned disk_version = show_.disk_version.value_or(kFirstQuillDiskVersion);
    quill_show_ = disk_version >= kFirstQuillDiskVersion;
    WriteHeader(disk_version);
    WritePatch(disk_version);
    if (!show_.devices.empty() || !show_.spot_patch.empty()) WriteDevices();
    for (const show::CueList& list : show_.cue_lists) {
      for (const show::Cue& cue : list.cues) WriteCue(list.number, cue);
    }
    for (const show::LibraryEntry& entry : show_.libraries) WriteLibraryEntry(entry);
    out_ += "\n\nENDDATA\n";
    return {std::move(out_), not_carried_.Take()};
  }

 private:
  void WriteHeader(unsigned disk_version) {
    out_ += "MANUFACTURER\t ";
    out_ += show_.manufacturer.empty() ? std::string_view("KARDENTIS") : std::string_view(show_.manufacturer);
    out_ += quill_show_ ? "\nCONSOLE\t QUILL\n" : "\nCONSOLE\t MERIDIAN\n";
    out_ += "$DISKVER\t ";
    AppendPadded(out_, disk_version, 0);
    out_ += '\n';
    if (!show_.play_text.empty()) {
      out_ += "$PLAYTEXT\t ";
      out_ += show_.play_text;
      out_ += '\n';
    }
    Count("SET CHANNELS   ", show_.channels);
    if (disk_version >= 14) Count("SET DIMMERS    ", show_.dimmers);
    Count("SET $SPOTS     ", show_.spots);
    Count("SET $SPOTS_L   ", show_.spots);
    Count("SET $SCROLLERS ", show_.scrollers);
    Count("SET $FRAMES    ", show_.frames);
    Count("SET $INPUT     ", show_.inputs);
  }

  void Count(std::string_view name, unsigned value) {
    out_ += name;
    AppendPadded(out_, value, 0);
    out_ += '\n';
  }

  void Pairs(std::string_view opener, const std::vector<show::NumberPair>& pairs) {
    EntryLine list(out_, opener, 10);
    for (const show::NumberPair& pair : pairs) {
      list.BeginEntry();
      AppendPadded(out_, pair.first, 0);
      out_ += '<';
      AppendPadded(out_, pair.second, 0);
      out_ += ' ';
    }
  }

  void Patch(std::string_view opener, const std::vector<show::PatchEntry>& patch) {
    EntryLine list(out_, opener, 5);
    for (const show::PatchEntry& entry : patch) {
      list.BeginEntry();
      AppendPadded(out_, entry.channel, 0);
      out_ += '<';
      AppendPadded(out_, entry.dimmer, 0);
      out_ += '@';
      AppendLevel(out_, entry.level, 0);
      out_ += ' ';
    }
  }

  void WritePatch(unsigned disk_version) {
    Pairs("\n$PATCHXY       ", show_.spot_xy);
    if (show_.channels != 0 && disk_version <= 13) {
      out_ += "\nSET DIMMERS    ";
      AppendPadded(out_, show_.dimmers, 0);
    }
    Patch("\nPATCH          1  ", show_.patch);
    Patch("\n$PATCHSCRL     1  ", show_.scroller_patch);
    Pairs("\n$SCRL2CHAN     ", show_.scroller_to_channel);
    Pairs("\n$INP2CHAN      ", show_.input_to_channel);
    out_ += '\n';
  }

  void WriteDevices() {
    constexpr int kItemsPerLine = 12;  // the opener counts as one of them
    for (const show::Device& device : show_.devices) {
      int count = 0;
      auto opener = [&] {
        out_ += "\n$DEVICEDEF\t ";
        AppendPadded(out_, device.type, 2);
        out_ += "  ";
        ++count;
      };
      for (const show::NumberPair& slot : device.slots) {
        if (count % kItemsPerLine == 0) opener();
        AppendPadded(out_, slot.first, 2);
        out_ += '<';
        AppendPadded(out_, slot.second, 2);
        out_ += ' ';
        ++count;
      }
      if (count == 0) opener();
    }
    out_ += '\n';
    EntryLine list(out_, "\n$PATCHSPOT\t", 5);
    for (const show::SpotPatchEntry& spot : show_.spot_patch) {
      list.BeginEntry();
      AppendPadded(out_, spot.spot, 0);
      out_ += '=';
      AppendPadded(out_, spot.device, 0);
      out_ += '<';
      AppendPadded(out_, spot.dimmer, 0);
      out_ += '/';
      AppendPadded(out_, spot.line, 0);
      out_ += ' ';
    }
    out_ += '\n';
  }

  void LevelEntry(unsigned number, show::Level level) {
    AppendPadded(out_, number, 2);
    out_ += '@';
    AppendLevel(out_, level, 2);
    out_ += ' ';
  }

  void PartLine(unsigned part) {
    out_ += "\nPART  ";
    AppendPadded(out_, part, 0);
  }

  // The channel and scroller levels of one part of a cue (0: outside parts).
  void WriteLevelLines(const show::Cue& cue, const show::Part* part) {
    bool part_line_due = part != nullptr;
    auto write = [&](const std::vector<show::NumberedLevel>& levels, const std::vector<unsigned>* members,
                     std::string_view opener) {
      EntryLine list(out_, opener, 9);
      for (const show::NumberedLevel& entry : levels) {
        const bool member = members != nullptr && std::binary_search(members->begin(), members->end(), entry.number);
        if (member != (part != nullptr)) continue;
        if (part_line_due) PartLine(part->number);
        part_line_due = false;
        if (entry.level.value == 0) continue;
        list.BeginEntry();
        LevelEntry(entry.number, entry.level);
      }
    };
    if (part == nullptr) {
      write(cue.channels, &channels_in_parts_, "\nCHAN     ");
      write(cue.scrollers, &scrollers_in_parts_, "\n$$SCROLLER ");
    } else {
      write(cue.channels, &part->channels, "\nCHAN     ");
      write(cue.scrollers, &part->scrollers, "\n$$SCROLLER ");
    }
  }

  void WriteSpotLines(const show::Cue& cue, unsigned part) {
    bool part_line_due = part != 0;
    for (std::size_t s = 0; s < cue.spots.size(); ++s) {
      const show::SpotValues& spot = cue.spots[s];
      const std::vector<unsigned>& parts = value_parts_[s];
      int count = 0;
      for (std::size_t v = 0; v < spot.attributes.size(); ++v) {
        if (parts[v] != part || spot.attributes[v].level.value == 0) continue;
        if (count % kSpotValuesPerLine == 0) {
          if (part_line_due) PartLine(part);
          part_line_due = false;
          SpotOpener(spot.spot);
        }
        ++count;
        LevelEntry(spot.attributes[v].number, spot.attributes[v].level);
      }
      if (count == 0) continue;
      const show::PaletteReferences& palettes = spot.palettes;
      if (palettes == show::PaletteReferences{}) continue;
      SpotOpener(spot.spot);
      for (const auto& [palette, name] :
           {std::pair{palettes.position, "POS<"}, {palettes.gobo, "GOB<"}, {palettes.colour, "COL<"}}) {
        if (palette == 0) continue;
        out_ += name;
        AppendPadded(out_, palette, 2);
        out_ += "  ";
      }
    }
  }

  void SpotOpener(unsigned spot) {
    out_ += "\n$$SPOT ";
    AppendPadded(out_, spot, 2);
    out_ += "  ";
  }

  void WriteCue(unsigned list, const show::Cue& cue) {
    if (quill_show_) {
      out_ += "\n$QLIST\t";
      AppendPadded(out_, list, 2);
    }
    out_ += "\nCUE   \t";
    out_ += cue.number;

    channels_in_parts_.clear();
    scrollers_in_parts_.clear();
    for (const show::Part& part : cue.parts) {
      channels_in_parts_.insert(channels_in_parts_.end(), part.channels.begin(), part.channels.end());
      scrollers_in_parts_.insert(scrollers_in_parts_.end(), part.scrollers.begin(), part.scrollers.end());
    }
    std::sort(channels_in_parts_.begin(), channels_in_parts_.end());
    std::sort(scrollers_in_parts_.begin(), scrollers_in_parts_.end());
    value_parts_.clear();
    for (const show::SpotValues& spot : cue.spots) {
      value_parts_.push_back(cue.parts.empty() ? std::vector<unsigned>(spot.attributes.size(), 0)
                                               : show::dialect::PartsOfValues(cue, spot));
    }

    WriteLevelLines(cue, nullptr);
    WriteSpotLines(cue, 0);
    for (const show::Part& part : cue.parts) {
      WriteLevelLines(cue, &part);
      WriteSpotLines(cue, part.number);
      out_ += "\n$$PTIME    ";
      AppendTime(out_, part.timing.time);
      out_ += "  ,  ";
      AppendTime(out_, part.timing.delay);
      out_ += ' ';
    }
    out_ += '\n';
    if (!cue.label.empty()) {
      out_ += "TEXT    ";
      out_ += cue.label;
      out_ += '\n';
    }
    out_ += "UP      ";
    AppendTime(out_, cue.up.time);
    out_ += " , ";
    AppendTime(out_, cue.up.delay);
    out_ += "\nDOWN    ";
    AppendTime(out_, cue.down.time);
    out_ += " , ";
    AppendTime(out_, cue.down.delay);
    out_ += "\n$$DELAY ";
    AppendTime(out_, cue.extra_delay);
    out_ += "\n$$LOOP  ";
    out_ += cue.loop_cue.empty() ? std::string_view("0.0") : std::string_view(cue.loop_cue);
    out_ += " , H";
    show::dialect::AppendHex(out_, cue.loop_count);
    out_ += "\nLINK    ";
    out_ += cue.link.empty() ? std::string_view("0.0") : std::string_view(cue.link);
    out_ += '\n';
  }

  void WriteLibraryEntry(const show::LibraryEntry& entry) {
    out_ += entry.kind == show::LibraryKind::kPosition ? "\n$LIB_P  "
            : entry.kind == show::LibraryKind::kGobo   ? "\n$LIB_G  "
                                                       : "\n$LIB_C  ";
    out_ += entry.number;
    if (!entry.label.empty()) {
      out_ += "\nTEXT    ";
      out_ += entry.label;
    }
    for (const show::SpotValues& spot : entry.spots) {
      int count = 0;
      for (const show::NumberedLevel& value : spot.attributes) {
        if (value.level.value == 0) continue;
        if (count++ % kSpotValuesPerLine == 0) SpotOpener(spot.spot);
        LevelEntry(value.number, value.level);
      }
    }
  }

  static constexpr int kSpotValuesPerLine = 10;

  const show::Show& show_;
  std::string out_;
  show::dialect::NotCarried not_carried_;
  bool quill_show_ = true;
  std::vector<unsigned> channels_in_parts_;
  std::vector<unsigned> scrollers_in_parts_;
  std::vector<std::vector<unsigned>> value_parts_;  // per spot of the cue, the part of each value
};

}  // namespace

WrittenShowText WriteShowText(const show::Show& show) { return ShowTextWriting(show).Write(); }

}  // namespace ustconv::quill

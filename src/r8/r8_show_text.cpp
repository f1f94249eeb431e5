#include "r8/r8_show_text.h"

#include <algorithm>
#include <map>
#include <set>

#include "binary/byte_writer.h"
#include "r8/r8_export_show.h"
#include "r8/r8_files.h"
#include "r8/r8_import_model.h"
#include "r8/r8_levels.h"
#include "show/dialect_text.h"
#include "show/show_values.h"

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

// The count the text sets under `keyword`; none when it sets none.
const show::HeaderCount* CountOf(const show::Show& show, std::string_view keyword) {
  for (const show::HeaderCount& count : show.counts) {
    if (count.keyword == keyword) return &count;
  }
  return nullptr;
}

// What the R8 import does not read of any show: the input patch, library
// entry labels and parts above 8, in the order the text holds them.
void NameWhatTheImportSkips(const show::Show& show, show::dialect::NotCarried& not_carried) {
  if (!show.input_to_channel.empty() || show.inputs != 0) not_carried.Add("the input patch ($INP2CHAN)");
  for (const show::CueList& list : show.cue_lists) {
    for (const show::Cue& cue : list.cues) {
      if (!cue.parts.empty() && cue.parts.back().number > kHighestPart) {
        not_carried.Add("parts above " + std::to_string(kHighestPart));
      }
    }
  }
  for (const show::LibraryEntry& entry : show.libraries) {
    if (!entry.label.empty()) not_carried.Add("library entry labels");
  }
}

using show::dialect::ListOf;
using show::dialect::Plural;

// A show of another family made fit for the R8 import: spots whose device
// is none or has no definition would end that import, so their values are
// left out, and so are attributes their definition does not name (they
// would land on the spot's presence byte) or that lie above what the
// import reads.
show::Show FitFromOtherFamily(const show::Show& source, show::dialect::NotCarried& not_carried) {
  show::Show show = source;
  // The import fills one definition from consecutive lines of a type; the
  // identifiers of a type are those of its first definition.
  std::vector<unsigned> types;
  std::map<unsigned, std::set<unsigned>> identifiers;
  bool first_of_type = false;
  for (std::size_t d = 0; d < show.devices.size(); ++d) {
    const unsigned type = show.devices[d].type;
    if (d == 0 || show.devices[d - 1].type != type) {
      first_of_type = !identifiers.contains(type);
      types.push_back(type);
    }
    auto& numbers = identifiers[type];
    if (!first_of_type) continue;
    for (const show::NumberPair& slot : show.devices[d].slots) numbers.insert(slot.second);
  }
  const auto has_definition = [&](unsigned type) {
    if (std::find(types.begin(), types.end(), type) != types.end()) return true;
    return type == 0 && types.size() < kR8DeviceCount;
  };
  std::map<unsigned, unsigned> spot_type;
  for (const show::SpotPatchEntry& spot : show.spot_patch) spot_type[spot.spot] = spot.device;
  const unsigned highest_parameter = static_cast<unsigned>(kParameterMapSize) - 2;

  std::set<unsigned> spots_left_out;
  std::map<unsigned, std::set<unsigned>> attributes_left_out;  // by spot
  const auto fit_spots = [&](std::vector<show::SpotValues>& spots, show::Cue* cue) {
    std::erase_if(spots, [&](show::SpotValues& spot) {
      auto type = spot_type.find(spot.spot);
      const unsigned device_type = type == spot_type.end() ? 0 : type->second;
      if (!has_definition(device_type)) {
        spots_left_out.insert(spot.spot);
        return true;
      }
      const auto& named = identifiers[device_type];
      std::erase_if(spot.attributes, [&](const show::NumberedLevel& value) {
        if (named.contains(value.number) && value.number <= highest_parameter) return false;
        if (cue != nullptr) attributes_left_out[spot.spot].insert(value.number);
        return true;
      });
      return false;
    });
    if (cue != nullptr) show::dialect::DropLostPartMembers(*cue);
  };
  for (show::CueList& list : show.cue_lists) {
    for (show::Cue& cue : list.cues) fit_spots(cue.spots, &cue);
  }
  for (show::LibraryEntry& entry : show.libraries) fit_spots(entry.spots, nullptr);
  NameWhatTheImportSkips(source, not_carried);
  if (!spots_left_out.empty()) {
    not_carried.Add("the values of " + Plural("spot", spots_left_out.size()) + ListOf(spots_left_out) +
                    " (device none or undefined)");
  }
  for (const auto& [spot, attributes] : attributes_left_out) {
    not_carried.Add(Plural("attribute", attributes.size()) + ListOf(attributes) + " of spot " + std::to_string(spot) +
                    " (not in its device definition)");
  }
  return show;
}

// The 16-bit attribute slots of a Quill show, as its text numbers them.
constexpr int kQuillFirstWordSlot = 18;
constexpr int kQuillSecondWordSlot = 19;

// The show the R8 export shows of what the R8 import makes of the text of
// `written`; what the import does not keep is named.
show::Show ExpectedAfterImport(const show::Show& written, show::dialect::NotCarried& not_carried) {
  show::Show show = written;
  // The import reads neither the input patch nor the input count.
  show.input_to_channel.clear();
  show.inputs = 0;
  bool one_percent = false;
  for (show::CueList& list : show.cue_lists) {
    for (show::Cue& cue : list.cues) {
      std::erase_if(cue.parts, [](const show::Part& part) { return part.number > kHighestPart; });
      // A channel at 1 % comes back at 0.
      std::erase_if(cue.channels, [&](const show::NumberedLevel& entry) {
        const bool lost = !entry.level.is_byte && entry.level.value == 1;
        one_percent = one_percent || lost;
        return lost;
      });
      show::dialect::DropLostPartMembers(cue);
      if (cue.label.size() > kCueTextLimit) cue.label.resize(kCueTextLimit);
    }
  }
  if (one_percent) not_carried.Add("channel levels of 1 %");
  for (show::LibraryEntry& entry : show.libraries) entry.label.clear();
  if (show.play_text.size() > kPlayTextLimit) show.play_text.resize(kPlayTextLimit);
  show::dialect::ExpectFullPatchLevels(show, not_carried);
  for (show::PatchEntry& entry : show.scroller_patch) entry.level = show::Level{};
  // After a Quill console the import keeps the Quill slots 18 and 19 in the
  // two 16-bit sections, which the export shows.
  if (show.console == "QUILL" || show.console == "MERIDIAN") {
    for (show::Device& device : show.devices) {
      for (show::NumberPair& slot : device.slots) {
        if (slot.first == kQuillFirstWordSlot) slot.first = kFirstWordSection;
        else if (slot.first == kQuillSecondWordSlot) slot.first = kSecondWordSection;
      }
    }
  }
  show::dialect::DropEmptySpots(show);
  show::dialect::ExpectNoSpotPatch(show);
  return show;
}

// The mix file of a show with the devices and spot patch of `show`, as the
// import reads them from its text: consecutive definitions of one type are
// one device, at most 16; after a Quill console the import keeps the Quill
// slots 18 and 19 in the two 16-bit sections.
std::vector<std::uint8_t> MixFileOf(const show::Show& show) {
  const bool quill_numbering = show.console == "QUILL" || show.console == "MERIDIAN";
  MixTables mix = MixTables::WithoutDevices();
  mix.table_set_code = kMixCodeWithOneBlock;
  mix.spot_count = static_cast<std::uint16_t>(std::min<std::size_t>(show.spots, kMixMaxSpots));
  std::map<unsigned, std::size_t> record_of_type;
  std::size_t records = 0;
  bool run_kept = false;
  for (std::size_t d = 0; d < show.devices.size(); ++d) {
    const show::Device& device = show.devices[d];
    if (d == 0 || show.devices[d - 1].type != device.type) {
      run_kept = records < kMixDeviceRecordCount;
      if (!run_kept) continue;
      ++records;
      record_of_type.emplace(device.type, records - 1);
      mix.SetDevice(records - 1, static_cast<std::uint8_t>(device.type));
    } else if (!run_kept) {
      continue;
    }
    for (const show::NumberPair& slot : device.slots) {
      int section = static_cast<int>(slot.first);
      if (quill_numbering && section == kQuillFirstWordSlot) section = kFirstWordSection;
      else if (quill_numbering && section == kQuillSecondWordSlot) section = kSecondWordSection;
      if (section < 1 || section >= kSectionCount || section == kLevelSlot) continue;
      mix.SetParameter(records - 1, section, static_cast<std::uint8_t>(slot.second));
    }
  }
  std::fill(mix.spot_devices.begin(), mix.spot_devices.end(), kNoDevice);
  for (const show::SpotPatchEntry& spot : show.spot_patch) {
    if (spot.spot < 1 || spot.spot > mix.spot_count) continue;
    auto record = record_of_type.find(spot.device);
    const std::size_t index = spot.spot - 1;
    mix.spot_devices[index] = record == record_of_type.end() ? kNoDevice : static_cast<std::uint8_t>(record->second);
    mix.spot_patch[index] = show::dialect::SpotPatchWord(spot);
  }
  std::vector<std::uint8_t> bytes;
  ByteWriter writer(bytes);
  WriteMixFile(writer, R8FileHeader{}, mix);
  return bytes;
}

class ShowTextWriting {
 public:
  explicit ShowTextWriting(const show::Show& show) : show_(show), spot_devices_(show) {}

  show::dialect::WrittenText Write() {
    out_.reserve(64 * 1024);
    WriteHeader();
    WritePatch();
    WriteDevices();
    for (const show::CueList& list : show_.cue_lists) {
      for (const show::Cue& cue : list.cues) WriteCue(list.number, cue);
    }
    for (const show::LibraryEntry& entry : show_.libraries) WriteLibraryEntry(entry);
    out_ += "\n\nENDDATA";
    return {std::move(out_), {}, {}};
  }

 private:
  void WriteHeader() {
    out_ += "MANUFACTURER\t";
    out_ += show_.manufacturer.empty() ? std::string_view("KARDENTIS") : std::string_view(show_.manufacturer);
    // After a Quill console the import reads the Quill numbering of the
    // attribute slots.
    out_ += "\nCONSOLE\t";
    out_ += show_.console == "QUILL" || show_.console == "MERIDIAN" ? std::string_view(show_.console)
                                                                    : std::string_view("HALCYONR8");
    out_ += '\n';
    if (!show_.play_text.empty()) {
      out_ += "$PLAYTEXT\t ";
      out_ += show_.play_text;
      out_ += '\n';
    }
    Count("SET CHANNELS   ", show_.channels);
    Count("SET DIMMERS    ", show_.dimmers);
    Count("SET $SPOTS     ", show_.spots);
    // The spot classes as the text gives them.
    for (std::string_view spot_class : {"$SPOTS_S", "$SPOTS_M", "$SPOTS_L", "$SPOTS_E"}) {
      const show::HeaderCount* count = CountOf(show_, spot_class);
      if (count == nullptr) continue;
      out_ += "SET ";
      out_ += spot_class;
      out_ += "   ";
      AppendPadded(out_, count->value, 0);
      out_ += '\n';
    }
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
      for (std::size_t v : spot_devices_.TextOrder(spot)) {
        if (part_of(spot, v) != part) continue;
        if (count++ % 8 == 0) SpotOpener(spot.spot, " ");
        AppendPadded(out_, spot.attributes[v].number, 2);
        out_ += '@';
        AppendLevel(out_, spot.attributes[v].level, 3);
        out_ += "  ";
      }
      // A spot whose values the destination cannot hold keeps its palettes.
      if (count == 0 && !(part == 0 && spot.attributes.empty())) continue;
      if (!palettes || spot.palettes == show::PaletteReferences{}) continue;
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
  const show::dialect::SpotDevices spot_devices_;
  std::string out_;
};

}  // namespace

show::Show ReadShowText(std::string_view text) { return show::dialect::ReadText(text, kR8Dialect); }

show::dialect::WrittenText WriteShowText(const show::Show& show) {
  show::dialect::NotCarried not_carried;
  const auto written = [&](const show::Show& fitted) {
    show::dialect::WrittenText text = ShowTextWriting(fitted).Write();
    text.device_file = MixFileOf(fitted);
    text.expected = ExpectedAfterImport(fitted, not_carried);
    text.not_carried = not_carried.Take();
    return text;
  };
  if (show.family != "R8") return written(FitFromOtherFamily(show, not_carried));
  NameWhatTheImportSkips(show, not_carried);
  return written(show);
}

}  // namespace ustconv::r8

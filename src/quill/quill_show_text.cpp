#include "quill/quill_show_text.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>

#include "binary/byte_writer.h"
#include "quill/quill_files.h"
#include "quill/quill_import_model.h"
#include "show/dialect_text.h"
#include "show/dialect_writing.h"
#include "show/show_values.h"
#include "showtext/formatting.h"
#include "showtext/scanner.h"

namespace ustconv::quill {

namespace {

// The Quill dialect as the reader of the model takes it.
constexpr show::dialect::Dialect kQuillDialect{
    .family = "Quill",
    .scroller_patch_has_levels = true,
};

}  // namespace

show::Show ReadShowText(std::string_view text) { return show::dialect::ReadText(text, kQuillDialect); }

}  // namespace ustconv::quill

namespace ustconv::quill {

namespace {

using show::AppendDecimal;
using show::dialect::AppendTime;

using show::dialect::ListOf;
using show::dialect::Plural;

bool IsZeroCue(std::string_view number) { return number.find_first_not_of("0.:") == std::string_view::npos; }

// The Quill attribute slot of an R8 section: 1 to 17 are the same, the two
// 16-bit sections 21 and 22 of an R8 show are the Quill slots 18 and 19; the
// others have none.
std::optional<unsigned> QuillSlotOfR8Section(unsigned section) {
  constexpr unsigned kHighestEightBitSlot = kEightBitSlots - 1;
  constexpr unsigned kFirstWordSlot = kEightBitSlots;
  constexpr unsigned kSecondWordSlot = kEightBitSlots + 1;
  constexpr unsigned kR8FirstWordSection = 21;
  constexpr unsigned kR8SecondWordSection = 22;
  if (section >= 1 && section <= kHighestEightBitSlot) return section;
  if (section == kR8FirstWordSection) return kFirstWordSlot;
  if (section == kR8SecondWordSection) return kSecondWordSlot;
  return std::nullopt;
}

// What the Quill import does not read of any cue: its link and loop.
void NameLinkAndLoop(const show::Cue& cue, show::dialect::NotCarried& not_carried) {
  if (!IsZeroCue(cue.link)) not_carried.Add("cue links (LINK)");
  if (!IsZeroCue(cue.loop_cue) || cue.loop_count != 0) not_carried.Add("cue loops ($$LOOP)");
}

// Keeps of a rising list of levels those up to `highest`; the numbers left
// out go to `left_out`.
void KeepUpTo(std::vector<show::NumberedLevel>& levels, unsigned highest, std::set<unsigned>* left_out) {
  std::erase_if(levels, [&](const show::NumberedLevel& entry) {
    if (entry.number <= highest) return false;
    if (left_out != nullptr) left_out->insert(entry.number);
    return true;
  });
}

// The counts a Quill show keeps of another family's show.
struct KeptCounts {
  unsigned channels = 0;
  unsigned dimmers = 0;
  unsigned scrollers = 0;
  unsigned spots = 0;
  unsigned frames = 0;
};

// Cuts the show's counts to what a Quill show holds; names the rig it loses.
KeptCounts FitCounts(show::Show& show, show::dialect::NotCarried& not_carried) {
  const auto has_count = [&](std::string_view keyword) {
    return std::any_of(show.counts.begin(), show.counts.end(),
                       [&](const show::HeaderCount& count) { return count.keyword == keyword; });
  };
  const unsigned channels = has_count("CHANNELS") ? show.channels : static_cast<unsigned>(kMaxChannelIndices);
  const unsigned dimmers = has_count("DIMMERS") ? show.dimmers : static_cast<unsigned>(kMaxDimmers);
  KeptCounts kept;
  kept.scrollers = std::min(show.scrollers, static_cast<unsigned>(kMaxScrollers));
  kept.channels = std::min(channels, static_cast<unsigned>(kMaxChannelIndices) - kept.scrollers);
  kept.dimmers = std::min(dimmers, static_cast<unsigned>(kMaxDimmers));
  kept.spots = std::min(show.spots, static_cast<unsigned>(kMaxSpots));
  kept.frames = std::min(show.frames, static_cast<unsigned>(kMaxFrames));
  if (kept.scrollers < show.scrollers) not_carried.Add("scrollers above " + std::to_string(kept.scrollers));
  if (kept.frames < show.frames) not_carried.Add("scroller frames above " + std::to_string(kept.frames));
  if (kept.spots < show.spots) not_carried.Add("spots above " + std::to_string(kept.spots));
  show.channels = kept.channels;
  show.dimmers = kept.dimmers;
  show.scrollers = kept.scrollers;
  show.spots = kept.spots;
  show.frames = kept.frames;
  show.disk_version.reset();
  show.counts.clear();
  return kept;
}

// Leaves out the patch of what the counts no longer hold, noting the
// channels and dimmers it loses.
void FitPatch(show::Show& show, const KeptCounts& kept, std::set<unsigned>& channels_left_out,
              std::set<unsigned>& dimmers_left_out) {
  std::erase_if(show.patch, [&](show::PatchEntry& entry) {
    if (entry.dimmer > kept.dimmers) {
      if (entry.channel != 0) dimmers_left_out.insert(entry.dimmer);
      return true;
    }
    if (entry.channel > kept.channels) {
      channels_left_out.insert(entry.channel);
      entry.channel = 0;
    }
    return false;
  });
  std::erase_if(show.scroller_patch, [&](show::PatchEntry& entry) {
    if (entry.channel > kept.scrollers || entry.dimmer > kept.dimmers) {
      dimmers_left_out.insert(entry.dimmer);
      return true;
    }
    entry.level = show::Level{100, false};
    return false;
  });
  std::erase_if(show.scroller_to_channel, [&](const show::NumberPair& pair) {
    return pair.first > kept.scrollers || pair.second > kept.channels;
  });
  std::erase_if(show.spot_xy, [&](const show::NumberPair& pair) { return pair.first > kept.spots; });
  std::erase_if(show.spot_patch, [&](const show::SpotPatchEntry& spot) { return spot.spot > kept.spots; });
}

// Per device type, the section of each parameter, for the spot values;
// each device keeps the parameters that have a Quill attribute slot.
std::map<unsigned, std::map<unsigned, unsigned>> FitDevices(show::Show& show, show::dialect::NotCarried& not_carried) {
  std::map<unsigned, std::map<unsigned, unsigned>> section_of_parameter;
  for (show::Device& device : show.devices) {
    auto& sections = section_of_parameter[device.type];
    std::set<unsigned> parameters_left_out;
    std::vector<show::NumberPair> slots;
    for (const show::NumberPair& entry : device.slots) {
      sections[entry.second] = entry.first;
      const std::optional<unsigned> slot = QuillSlotOfR8Section(entry.first);
      if (!slot || entry.second >= kDeviceDefinitionEntries) {
        parameters_left_out.insert(entry.second);
        continue;
      }
      slots.push_back({*slot, entry.second});
    }
    device.slots = std::move(slots);
    if (!parameters_left_out.empty()) {
      not_carried.Add(Plural("parameter", parameters_left_out.size()) + ListOf(parameters_left_out) + " of device " +
                      std::to_string(device.type) + " (no Quill attribute slot)");
    }
  }
  return section_of_parameter;
}

// Keeps the values of each spot that a Quill spot can hold, and notes what
// it cannot.
class SpotValueFit {
 public:
  SpotValueFit(const show::Show& show, unsigned kept_spots,
               std::map<unsigned, std::map<unsigned, unsigned>> section_of_parameter)
      : kept_spots_(kept_spots),
        section_of_parameter_(std::move(section_of_parameter)),
        spot_type_(show::dialect::DeviceTypeOfSpots(show)) {}

  void Fit(std::vector<show::SpotValues>& spots, show::Cue* cue) {
    std::erase_if(spots, [&](const show::SpotValues& spot) { return spot.spot > kept_spots_; });
    for (show::SpotValues& spot : spots) {
      auto type = spot_type_.find(spot.spot);
      auto definition = section_of_parameter_.find(type == spot_type_.end() ? 0 : type->second);
      if (definition == section_of_parameter_.end()) {
        spots_without_definition_.insert(spot.spot);
        continue;
      }
      std::erase_if(spot.attributes, [&](show::NumberedLevel& value) { return LeavesOut(spot.spot, definition->second, value); });
    }
    if (cue != nullptr) show::dialect::DropLostPartMembers(*cue);
  }

  // What the spot values lost, after the channels and dimmers' losses.
  void NameWhatIsLeftOut(show::dialect::NotCarried& not_carried, const std::set<unsigned>& dimmers_left_out) const {
    if (!spots_above_full_.empty()) {
      not_carried.Add("values above 100 % of " + Plural("spot", spots_above_full_.size()) + ListOf(spots_above_full_) +
                      " (kept at 100 %)");
    }
    if (!dimmers_left_out.empty()) {
      not_carried.Add("the patch of " + Plural("dimmer", dimmers_left_out.size()) + ListOf(dimmers_left_out));
    }
    show::dialect::NameSpotValuesLeftOut(not_carried, spots_without_definition_, "device undefined",
                                         parameters_without_section_, "parameter");
  }

 private:
  bool LeavesOut(unsigned spot, const std::map<unsigned, unsigned>& sections, show::NumberedLevel& value) {
    auto section = sections.find(value.number);
    // A parameter without a section would land in the Quill spot's slot 0,
    // its presence count.
    if (section == sections.end()) {
      parameters_without_section_[spot].insert(value.number);
      return true;
    }
    if (!QuillSlotOfR8Section(section->second).has_value()) return true;
    // An R8 word section reaches 200 %; a Quill spot value holds 100 %.
    if (!value.level.is_byte && value.level.value > 100) {
      value.level.value = 100;
      spots_above_full_.insert(spot);
    }
    return false;
  }

  const unsigned kept_spots_;
  const std::map<unsigned, std::map<unsigned, unsigned>> section_of_parameter_;
  const std::map<unsigned, unsigned> spot_type_;
  std::set<unsigned> spots_without_definition_;
  std::map<unsigned, std::set<unsigned>> parameters_without_section_;  // by spot
  std::set<unsigned> spots_above_full_;
};

// A show of another family made fit for a Quill show: a QUILL show (with
// cue lists) of at most 192 spots, 1024 channels and scrollers and 1024
// dimmers, whose device definitions hold only the sections that have a
// Quill attribute slot. What is left out is named in `not_carried`.
show::Show FitFromOtherFamily(const show::Show& source, show::dialect::NotCarried& not_carried) {
  show::Show show = source;
  const KeptCounts kept = FitCounts(show, not_carried);
  std::set<unsigned> channels_left_out;
  std::set<unsigned> dimmers_left_out;
  FitPatch(show, kept, channels_left_out, dimmers_left_out);
  SpotValueFit spot_values(show, kept.spots, FitDevices(show, not_carried));

  for (show::CueList& list : show.cue_lists) {
    for (show::Cue& cue : list.cues) {
      if (cue.label.size() > kCueTextFieldSize) {
        not_carried.Add("cue texts past " + std::to_string(kCueTextFieldSize) + " characters");
      }
      NameLinkAndLoop(cue, not_carried);
      KeepUpTo(cue.channels, kept.channels, &channels_left_out);
      KeepUpTo(cue.scrollers, kept.scrollers, nullptr);
      spot_values.Fit(cue.spots, &cue);
    }
  }
  for (show::LibraryEntry& entry : show.libraries) {
    if (entry.label.size() > kMaxLabelLength) {
      not_carried.Add("library entry labels past " + std::to_string(kMaxLabelLength) + " characters");
    }
    spot_values.Fit(entry.spots, nullptr);
  }
  if (!channels_left_out.empty()) {
    not_carried.Add(Plural("channel", channels_left_out.size()) + ListOf(channels_left_out) + " (above " +
                    std::to_string(kept.channels) + ")");
  }
  spot_values.NameWhatIsLeftOut(not_carried, dimmers_left_out);
  return show;
}

// The spot values the Quill export shows of those the Quill import keeps:
// only those of attributes their spot's device names, a 16-bit slot's
// value as its low byte.
class ImportedSpotValues {
 public:
  explicit ImportedSpotValues(const show::Show& show) : spot_type_(show::dialect::DeviceTypeOfSpots(show)) {
    for (const show::Device& device : show.devices) {
      auto& slots = slot_of_attribute_[device.type];
      for (const show::NumberPair& slot : device.slots) slots[slot.second] = slot.first;
    }
  }

  void Expect(std::vector<show::SpotValues>& spots) {
    for (show::SpotValues& spot : spots) {
      auto type = spot_type_.find(spot.spot);
      auto definition = type == spot_type_.end() ? slot_of_attribute_.end() : slot_of_attribute_.find(type->second);
      if (definition == slot_of_attribute_.end()) {
        if (!spot.attributes.empty()) undefined_.insert(spot.spot);
        spot.attributes.clear();
        continue;
      }
      std::erase_if(spot.attributes,
                    [&](show::NumberedLevel& value) { return LeavesOut(spot.spot, definition->second, value); });
    }
  }

  void NameWhatIsLeftOut(show::dialect::NotCarried& not_carried) const {
    show::dialect::NameSpotValuesLeftOut(not_carried, undefined_, "device undefined", unnamed_);
  }

 private:
  bool LeavesOut(unsigned spot, const std::map<unsigned, unsigned>& slots, show::NumberedLevel& value) {
    auto slot = slots.find(value.number);
    if (slot == slots.end()) {
      unnamed_[spot].insert(value.number);
      return true;
    }
    // The export shows the low byte of a 16-bit slot.
    if (slot->second >= kEightBitSlots && !value.level.is_byte && value.level.value > 100) {
      value.level.value = static_cast<std::uint16_t>(LevelToPercent(PercentToLevel(value.level.value) & 0xFF));
    }
    return false;
  }

  const std::map<unsigned, unsigned> spot_type_;
  std::map<unsigned, std::map<unsigned, unsigned>> slot_of_attribute_;  // by device type
  std::set<unsigned> undefined_;
  std::map<unsigned, std::set<unsigned>> unnamed_;  // by spot
};

// The show the Quill export shows of what the Quill import makes of the
// text of `written`; what the import does not keep is named.
show::Show ExpectedAfterImport(const show::Show& written, show::dialect::NotCarried& not_carried) {
  show::Show show = written;
  ImportedSpotValues spot_values(show);
  for (show::CueList& list : show.cue_lists) {
    for (show::Cue& cue : list.cues) {
      cue.link = "0.0";
      cue.loop_cue = "0.0";
      cue.loop_count = 0;
      if (cue.label.size() > kCueTextFieldSize) cue.label.resize(kCueTextFieldSize);
      spot_values.Expect(cue.spots);
    }
  }
  for (show::LibraryEntry& entry : show.libraries) {
    if (entry.label.size() > kMaxLabelLength) entry.label.resize(kMaxLabelLength);
    spot_values.Expect(entry.spots);
  }
  if (show.play_text.size() > kMaxPlayTextLength) show.play_text.resize(kMaxPlayTextLength);
  show::dialect::ExpectFullPatchLevels(show, not_carried);
  for (show::PatchEntry& entry : show.scroller_patch) entry.level = show::Level{100, false};
  show::dialect::DropEmptySpots(show);
  show::dialect::ExpectNoSpotPatch(show);
  spot_values.NameWhatIsLeftOut(not_carried);
  return show;
}

// A device as the import reads it from the text: consecutive definitions
// of one type are one device, at most 16.
struct Definition {
  unsigned type = 0;
  std::vector<show::NumberPair> slots;
};

std::vector<Definition> DefinitionsOf(const show::Show& show) {
  std::vector<Definition> definitions;
  for (const show::Device& device : show.devices) {
    if (definitions.empty() || definitions.back().type != device.type) {
      if (definitions.size() == kDeviceRecords) continue;
      definitions.push_back({device.type, {}});
    }
    auto& slots = definitions.back().slots;
    slots.insert(slots.end(), device.slots.begin(), device.slots.end());
  }
  return definitions;
}

// The record of each definition. A type byte of 0x20 or more shows as its
// high four bits and the record index: such a device goes to the record
// that gives its type back; the others take the free records in turn.
std::vector<std::size_t> RecordsOf(const std::vector<Definition>& definitions) {
  std::vector<std::optional<std::size_t>> record_of(definitions.size());
  std::array<bool, kDeviceRecords> taken{};
  for (std::size_t d = 0; d < definitions.size(); ++d) {
    const unsigned type = definitions[d].type;
    const std::size_t wanted = type & 0x0F;
    if (type >= 0x20 && type != kNoDevice && !taken[wanted]) {
      record_of[d] = wanted;
      taken[wanted] = true;
    }
  }
  std::vector<std::size_t> records;
  for (std::size_t d = 0; d < definitions.size(); ++d) {
    if (!record_of[d]) {
      auto free = std::find(taken.begin(), taken.end(), false);
      record_of[d] = static_cast<std::size_t>(free - taken.begin());
      *free = true;
    }
    records.push_back(*record_of[d]);
  }
  return records;
}

// The device file of a show with the devices and spot patch of `show`, as
// the import reads them from its text.
std::vector<std::uint8_t> DeviceFileOf(const show::Show& show) {
  const std::vector<Definition> definitions = DefinitionsOf(show);
  const std::vector<std::size_t> records = RecordsOf(definitions);
  DeviceFile file = DeviceFile::WithoutDevices();
  std::map<unsigned, std::size_t> record_of_type;
  for (std::size_t d = 0; d < definitions.size(); ++d) {
    const std::size_t record = records[d];
    record_of_type.emplace(definitions[d].type, record);
    file.SetDevice(record, static_cast<std::uint8_t>(definitions[d].type));
    for (const show::NumberPair& slot : definitions[d].slots) {
      if (slot.first >= kFunctionTable.size()) continue;
      file.SetAttributeNumber(record, kFunctionTable[slot.first], static_cast<std::uint8_t>(slot.second));
    }
  }
  const std::size_t spots = std::min<std::size_t>(show.spots, kMaxSpots);
  show::dialect::FillSpotTables(show.spot_patch, record_of_type, spots, kNoDevice, file.spot_device, file.spot_patch);
  QuillFileHeader header;
  header.spots = static_cast<std::uint8_t>(spots);
  std::vector<std::uint8_t> bytes;
  ByteWriter writer(bytes);
  WriteDeviceFile(writer, header, file, spots);
  return bytes;
}

// The Quill dialect as the Quill export writes it.
constexpr show::dialect::ListForm PairList(std::string_view opener) { return {opener, 10, {"", {0, 0}, " "}}; }
constexpr show::dialect::ListForm PatchList(std::string_view opener) { return {opener, 5, {"", {0, 0, 0}, " "}}; }
constexpr show::dialect::ListForm kSpotPatchList{"\n$PATCHSPOT\t", 5, {"", {0, 0, 0, 0}, " "}};
constexpr show::dialect::EntryForm kDeviceSlot{"", {2, 2}, " "};
constexpr show::dialect::EntryForm kLevelEntry{"", {2, 2}, " "};
constexpr show::dialect::SpotForm kSpotLines{
    .opener = "\n$$SPOT ",
    .number_width = 2,
    .after_number = "  ",
    .after_number_of_palettes = "  ",
    .per_line = 10,
    .value = kLevelEntry,
    .writes_zeros = false,
};
constexpr show::dialect::CueValuesForm kCueValues{
    .channels = {"\nCHAN     ", 9, kLevelEntry},
    .scrollers = {"\n$$SCROLLER ", 9, kLevelEntry},
    .spots = kSpotLines,
};
constexpr show::dialect::CueHeadForm kCueHead{
    .label_opener = "TEXT    ",
    .lines = {{{show::dialect::CueHeadField::kUp, "UP      "},
               {show::dialect::CueHeadField::kDown, "DOWN    "},
               {show::dialect::CueHeadField::kDelay, "$$DELAY "},
               {show::dialect::CueHeadField::kLoop, "$$LOOP  "},
               {show::dialect::CueHeadField::kLink, "LINK    "}}},
};

// The list number as the import reads it: hexadecimal, at least two digits.
void AppendListNumber(std::string& out, unsigned value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  if (digits.size() < 2) out += '0';
  out += digits;
}

class ShowTextWriting {
 public:
  explicit ShowTextWriting(const show::Show& show) : show_(show), spot_devices_(show) {}

  show::dialect::WrittenText Write() {
    out_.reserve(64 * 1024);
    const unsigned disk_version = show_.disk_version.value_or(kFirstQuillDiskVersion);
    quill_show_ = disk_version >= kFirstQuillDiskVersion;
    WriteHeader(disk_version);
    WritePatch(disk_version);
    if (!show_.devices.empty() || !show_.spot_patch.empty()) {
      show::dialect::AppendDevices(out_, show_, kSpotPatchList,
                                 [this](const show::Device& device) { WriteDevice(device); });
    }
    for (const show::CueList& list : show_.cue_lists) {
      for (const show::Cue& cue : list.cues) WriteCue(list.number, cue);
    }
    for (const show::LibraryEntry& entry : show_.libraries) {
      show::dialect::AppendLibraryEntry(out_, entry, "\n", spot_devices_, kSpotLines);
    }
    out_ += "\n\nENDDATA\n";
    return {std::move(out_), {}, {}};
  }

 private:
  void WriteHeader(unsigned disk_version) {
    out_ += "MANUFACTURER\t ";
    out_ += show_.manufacturer.empty() ? std::string_view("KARDENTIS") : std::string_view(show_.manufacturer);
    out_ += quill_show_ ? "\nCONSOLE\t QUILL\n" : "\nCONSOLE\t MERIDIAN\n";
    out_ += "$DISKVER\t ";
    AppendDecimal(out_, disk_version);
    out_ += '\n';
    show::dialect::AppendTextLine(out_, "$PLAYTEXT\t ", show_.play_text, "\n");
    using show::dialect::AppendCountLine;
    AppendCountLine(out_, "SET CHANNELS   ", show_.channels);
    if (disk_version >= 14) AppendCountLine(out_, "SET DIMMERS    ", show_.dimmers);
    AppendCountLine(out_, "SET $SPOTS     ", show_.spots);
    AppendCountLine(out_, "SET $SPOTS_L   ", show_.spots);
    AppendCountLine(out_, "SET $SCROLLERS ", show_.scrollers);
    AppendCountLine(out_, "SET $FRAMES    ", show_.frames);
    AppendCountLine(out_, "SET $INPUT     ", show_.inputs);
  }

  void WritePatch(unsigned disk_version) {
    show::dialect::AppendPairs(out_, show_.spot_xy, PairList("\n$PATCHXY       "));
    if (show_.channels != 0 && disk_version <= 13) {
      out_ += "\nSET DIMMERS    ";
      AppendDecimal(out_, show_.dimmers);
    }
    show::dialect::AppendPatch(out_, show_.patch, PatchList("\nPATCH          1  "));
    show::dialect::AppendPatch(out_, show_.scroller_patch, PatchList("\n$PATCHSCRL     1  "));
    show::dialect::AppendPairs(out_, show_.scroller_to_channel, PairList("\n$SCRL2CHAN     "));
    show::dialect::AppendPairs(out_, show_.input_to_channel, PairList("\n$INP2CHAN      "));
    out_ += '\n';
  }

  // The opener comes back at the slot where the line is full, whether or
  // not the slot has an attribute; slots a spot does not have follow.
  void WriteDevice(const show::Device& device) {
    constexpr int kItemsPerLine = 12;  // the opener counts as one of them
    int count = 0;
    const auto opener_when_due = [&] {
      if (count % kItemsPerLine != 0) return;
      out_ += "\n$DEVICEDEF\t ";
      AppendDecimal(out_, device.type, 2);
      out_ += "  ";
      ++count;
    };
    std::vector<bool> written(device.slots.size(), false);
    const auto entry = [&](std::size_t i) {
      opener_when_due();
      show::dialect::AppendPairEntry(out_, device.slots[i].first, device.slots[i].second, kDeviceSlot);
      written[i] = true;
      ++count;
    };
    for (unsigned position = 1; position < kSlotsPerSpot; ++position) {
      opener_when_due();
      for (std::size_t i = 0; i < device.slots.size(); ++i) {
        if (!written[i] && device.slots[i].first == position) entry(i);
      }
    }
    for (std::size_t i = 0; i < device.slots.size(); ++i) {
      if (!written[i]) entry(i);
    }
  }

  void WriteCue(unsigned list, const show::Cue& cue) {
    if (quill_show_) {
      // The import reads the list number in hexadecimal; the export writes
      // it in decimal, the same for lists 1 to 9.
      out_ += "\n$QLIST\t";
      AppendListNumber(out_, list);
    }
    out_ += "\nCUE   \t";
    out_ += cue.number;
    show::dialect::FindCueParts(cue, parts_);
    show::dialect::AppendCueValues(out_, cue, parts_, nullptr, spot_devices_, kCueValues);
    for (const show::Part& part : cue.parts) {
      // Each section of the part opens with a PART line.
      part_line_ = "\nPART  ";
      AppendDecimal(part_line_, part.number);
      show::dialect::AppendCueValues(out_, cue, parts_, &part, spot_devices_, kCueValues, part_line_);
      show::dialect::AppendPartTimes(out_, "\n$$PTIME    ", part.timing, "  ,  ");
      out_ += ' ';
    }
    out_ += '\n';
    show::dialect::AppendCueHead(out_, cue, kCueHead);
  }

  const show::Show& show_;
  const show::dialect::SpotDevices spot_devices_;
  std::string out_;
  bool quill_show_ = true;
  show::dialect::CueParts parts_;
  std::string part_line_;
};

}  // namespace

show::dialect::WrittenText WriteShowText(const show::Show& show) {
  show::dialect::NotCarried not_carried;
  const auto written = [&](const show::Show& fitted) {
    show::dialect::WrittenText text = ShowTextWriting(fitted).Write();
    text.device_file = DeviceFileOf(fitted);
    text.expected = ExpectedAfterImport(fitted, not_carried);
    text.not_carried = not_carried.Take();
    return text;
  };
  if (show.family != "Quill") return written(FitFromOtherFamily(show, not_carried));
  for (const show::CueList& list : show.cue_lists) {
    for (const show::Cue& cue : list.cues) NameLinkAndLoop(cue, not_carried);
  }
  return written(show);
}

}  // namespace ustconv::quill

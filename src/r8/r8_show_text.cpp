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
#include "show/dialect_writing.h"
#include "show/show_values.h"

namespace ustconv::r8 {

namespace {

// The R8 dialect as the reader of the model takes it.
constexpr show::dialect::Dialect kR8Dialect{
    .family = "R8",
    .scroller_patch_has_levels = false,
};

using show::AppendDecimal;
using show::dialect::AppendTime;

// An up or down time: a one-decimal number of seconds, or minutes and
// seconds from 100 seconds on, where the import reads no one-decimal number.
void AppendUpDownTime(std::string& out, show::Tenths tenths) {
  constexpr show::Tenths kFirstInMinutes = 1000;
  if (tenths < kFirstInMinutes) {
    show::AppendSeconds(out, tenths);
  } else {
    AppendTime(out, tenths, 2);
  }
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

// The device definitions as the R8 import reads them: it fills one
// definition from consecutive lines of a type; the identifiers of a type
// are those of its first definition.
class ImportedDefinitions {
 public:
  explicit ImportedDefinitions(const show::Show& show) {
    bool first_of_type = false;
    for (std::size_t d = 0; d < show.devices.size(); ++d) {
      const unsigned type = show.devices[d].type;
      if (d == 0 || show.devices[d - 1].type != type) {
        first_of_type = !identifiers_.contains(type);
        types_.push_back(type);
      }
      auto& numbers = identifiers_[type];
      if (!first_of_type) continue;
      for (const show::NumberPair& slot : show.devices[d].slots) numbers.insert(slot.second);
    }
  }

  // Type 0 has a definition while the import has one free.
  bool Has(unsigned type) const {
    if (std::find(types_.begin(), types_.end(), type) != types_.end()) return true;
    return type == 0 && types_.size() < kR8DeviceCount;
  }
  bool Names(unsigned type, unsigned identifier) const {
    auto numbers = identifiers_.find(type);
    return numbers != identifiers_.end() && numbers->second.contains(identifier);
  }

 private:
  std::vector<unsigned> types_;
  std::map<unsigned, std::set<unsigned>> identifiers_;
};

// A show of another family made fit for the R8 import: spots whose device
// is none or has no definition would end that import, so their values are
// left out, and so are attributes their definition does not name (they
// would land on the spot's presence byte) or that lie above what the
// import reads.
show::Show FitFromOtherFamily(const show::Show& source, show::dialect::NotCarried& not_carried) {
  show::Show show = source;
  const ImportedDefinitions definitions(show);
  const std::map<unsigned, unsigned> spot_type = show::dialect::DeviceTypeOfSpots(show);
  const unsigned highest_parameter = static_cast<unsigned>(kParameterMapSize) - 2;

  std::set<unsigned> spots_left_out;
  std::map<unsigned, std::set<unsigned>> attributes_left_out;  // by spot
  const auto fit_spots = [&](std::vector<show::SpotValues>& spots, show::Cue* cue) {
    std::erase_if(spots, [&](show::SpotValues& spot) {
      auto type = spot_type.find(spot.spot);
      const unsigned device_type = type == spot_type.end() ? 0 : type->second;
      if (!definitions.Has(device_type)) {
        spots_left_out.insert(spot.spot);
        return true;
      }
      std::erase_if(spot.attributes, [&](const show::NumberedLevel& value) {
        if (definitions.Names(device_type, value.number) && value.number <= highest_parameter) return false;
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
  show::dialect::NameSpotValuesLeftOut(not_carried, spots_left_out, "device none or undefined", attributes_left_out);
  return show;
}

// After a Quill console the import reads the Quill numbering of the
// attribute slots.
bool HasQuillNumbering(const show::Show& show) { return show.console == "QUILL" || show.console == "MERIDIAN"; }

// The section the import keeps a slot of the text in: with the Quill
// numbering, the 16-bit Quill slots 18 and 19 are the two 16-bit sections.
unsigned SectionOfSlot(unsigned slot, bool quill_numbering) {
  constexpr unsigned kQuillFirstWordSlot = 18;
  constexpr unsigned kQuillSecondWordSlot = 19;
  if (quill_numbering && slot == kQuillFirstWordSlot) return kFirstWordSection;
  if (quill_numbering && slot == kQuillSecondWordSlot) return kSecondWordSection;
  return slot;
}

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
  // The export shows the sections the import kept the slots in.
  const bool quill_numbering = HasQuillNumbering(show);
  for (show::Device& device : show.devices) {
    for (show::NumberPair& slot : device.slots) slot.first = SectionOfSlot(slot.first, quill_numbering);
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
  const bool quill_numbering = HasQuillNumbering(show);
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
      const int section = static_cast<int>(SectionOfSlot(slot.first, quill_numbering));
      if (section < 1 || section >= kSectionCount || section == kLevelSlot) continue;
      mix.SetParameter(records - 1, section, static_cast<std::uint8_t>(slot.second));
    }
  }
  show::dialect::FillSpotTables(show.spot_patch, record_of_type, mix.spot_count, kNoDevice, mix.spot_devices,
                                mix.spot_patch);
  std::vector<std::uint8_t> bytes;
  ByteWriter writer(bytes);
  WriteMixFile(writer, R8FileHeader{}, mix);
  return bytes;
}

// The R8 dialect as the R8 export writes it.
constexpr show::dialect::EntryForm kWidePair{" ", {4, 4}, ""};
constexpr show::dialect::EntryForm kDeviceSlot{"", {2, 2}, " "};
constexpr show::dialect::ListForm kPatchList{"\nPATCH 1       ", 4, {" ", {4, 4, 0}, ""}};
constexpr show::dialect::ListForm kScrollerPatchList{"\n$PATCHSCRLR 1 ", 4, kWidePair};
constexpr show::dialect::ListForm kScrollerToChannelList{"\n$SCRL2CHAN  ", 4, kWidePair};
constexpr show::dialect::ListForm kSpotXyList{"\n$PATCHXY       ", 8, {"", {3, 2}, " "}};
constexpr show::dialect::ListForm kSpotPatchList{"\n$PATCHSPOT    ", 4, {"", {3, 3, 2, 0}, " "}};
constexpr show::dialect::EntryForm kChannelEntry{" ", {4, 3}, ""};
constexpr show::dialect::SpotForm kSpotLines{
    .opener = "\n  $$SPOT  ",
    .number_width = 2,
    .after_number = " ",
    .after_number_of_palettes = "  ",
    .per_line = 8,
    .value = {"", {2, 3}, "  "},
    .writes_zeros = true,
};
constexpr show::dialect::CueValuesForm kCueValues{
    .channels = {"\n  CHAN      ", 5, kChannelEntry},
    .scrollers = {"\n  $$SCROLLER", 5, kChannelEntry},
    .spots = kSpotLines,
};
// The export lines up the scrollers of a cue without parts with its channels.
constexpr show::dialect::CueValuesForm kValuesOfCueWithoutParts{
    .channels = kCueValues.channels,
    .scrollers = {"\n  $$SCROLLER      ", 5, kChannelEntry},
    .spots = kSpotLines,
};
constexpr show::dialect::CueHeadForm kCueHead{
    .label_opener = "  TEXT       ",
    .lines = {{{show::dialect::CueHeadField::kUp, "  UP         "},
               {show::dialect::CueHeadField::kDown, "  DOWN       "},
               {show::dialect::CueHeadField::kLink, "  LINK       "},
               {show::dialect::CueHeadField::kDelay, "  $$DELAY    "},
               {show::dialect::CueHeadField::kLoop, "  $$LOOP     "}}},
    .append_fade_time = AppendUpDownTime,
};

class ShowTextWriting {
 public:
  explicit ShowTextWriting(const show::Show& show) : show_(show), spot_devices_(show) {}

  show::dialect::WrittenText Write() {
    out_.reserve(64 * 1024);
    WriteHeader();
    WritePatch();
    show::dialect::AppendDevices(out_, show_, kSpotPatchList,
                                 [this](const show::Device& device) { WriteDevice(device); });
    for (const show::CueList& list : show_.cue_lists) {
      for (const show::Cue& cue : list.cues) WriteCue(list.number, cue);
    }
    for (const show::LibraryEntry& entry : show_.libraries) {
      show::dialect::AppendLibraryEntry(out_, entry, "\n\n", spot_devices_, kSpotLines);
      out_ += '\n';
    }
    out_ += "\n\nENDDATA";
    return {std::move(out_), {}, {}};
  }

 private:
  void WriteHeader() {
    out_ += "MANUFACTURER\t";
    out_ += show_.manufacturer.empty() ? std::string_view("KARDENTIS") : std::string_view(show_.manufacturer);
    out_ += "\nCONSOLE\t";
    out_ += HasQuillNumbering(show_) ? std::string_view(show_.console) : std::string_view("HALCYONR8");
    out_ += '\n';
    show::dialect::AppendTextLine(out_, "$PLAYTEXT\t ", show_.play_text, "\n");
    using show::dialect::AppendCountLine;
    AppendCountLine(out_, "SET CHANNELS   ", show_.channels);
    AppendCountLine(out_, "SET DIMMERS    ", show_.dimmers);
    AppendCountLine(out_, "SET $SPOTS     ", show_.spots);
    // The spot classes as the text gives them.
    for (std::string_view spot_class : {"$SPOTS_S", "$SPOTS_M", "$SPOTS_L", "$SPOTS_E"}) {
      const show::HeaderCount* count = CountOf(show_, spot_class);
      if (count == nullptr) continue;
      out_ += "SET ";
      out_ += spot_class;
      AppendCountLine(out_, "   ", count->value);
    }
    AppendCountLine(out_, "SET $INPUT     ", show_.inputs);
    AppendCountLine(out_, "SET $SCROLLERS ", show_.scrollers);
    out_ += "SET $FRAMES    ";
    AppendDecimal(out_, show_.frames);
  }

  void WritePatch() {
    show::dialect::AppendPatch(out_, show_.patch, kPatchList);
    out_ += '\n';
    show::dialect::AppendPatch(out_, show_.scroller_patch, kScrollerPatchList, false);
    show::dialect::AppendPairs(out_, show_.scroller_to_channel, kScrollerToChannelList);
    if (show_.spot_xy.empty()) return;
    out_ += '\n';
    show::dialect::AppendPairs(out_, show_.spot_xy, kSpotXyList);
    out_ += '\n';
  }

  // The opener comes back at every eighth step, a step being a section
  // position where the opener is due or a written entry.
  void WriteDevice(const show::Device& device) {
    constexpr unsigned kStepsPerLine = 8;
    unsigned count = 0;
    auto slot = device.slots.begin();
    for (int section = 1; section < kSectionCount; ++section) {
      if (section == kLevelSlot) continue;
      if (count % kStepsPerLine == 0) {
        out_ += "\n$DEVICEDEF     ";
        AppendDecimal(out_, device.type, 3);
        out_ += "  ";
        ++count;
      }
      if (slot == device.slots.end() || slot->first != static_cast<unsigned>(section)) continue;
      show::dialect::AppendPairEntry(out_, slot->first, slot->second, kDeviceSlot);
      ++count;
      ++slot;
    }
  }

  void WriteCue(unsigned list, const show::Cue& cue) {
    out_ += "\n\n$QLIST   ";
    AppendDecimal(out_, list);
    out_ += "\nCUE        ";
    out_ += cue.number;
    out_ += '\n';
    show::dialect::AppendCueHead(out_, cue, kCueHead);
    show::dialect::FindCueParts(cue, parts_);
    const show::dialect::CueValuesForm& form = cue.parts.empty() ? kValuesOfCueWithoutParts : kCueValues;
    show::dialect::AppendCueValues(out_, cue, parts_, nullptr, spot_devices_, form);
    for (const show::Part& part : cue.parts) {
      out_ += "\n  PART ";
      AppendDecimal(out_, part.number);
      show::dialect::AppendPartTimes(out_, "\n  $$PTIME    ", part.timing, "   ");
      show::dialect::AppendCueValues(out_, cue, parts_, &part, spot_devices_, kCueValues);
    }
  }

  const show::Show& show_;
  const show::dialect::SpotDevices spot_devices_;
  std::string out_;
  show::dialect::CueParts parts_;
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

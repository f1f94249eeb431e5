#include "quill/quill_import_parser.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "binary/zero_bytes.h"
#include "showtext/line_values.h"

namespace ustconv::quill {

namespace {

std::uint8_t LowByte(std::uint32_t value) { return static_cast<std::uint8_t>(value & 0xFF); }
std::uint16_t LowWord(std::uint32_t value) { return static_cast<std::uint16_t>(value & 0xFFFF); }

// Index from a 1-based number, or `limit` when it lies outside 1 to limit.
std::size_t ZeroBased(std::uint16_t number, std::size_t limit) {
  return number >= 1 && number <= limit ? number - 1u : limit;
}

// Part numbers the part mask holds.
constexpr std::uint16_t kMaxPartNumber = 32;
// Fields of one byte: the cue list, palette numbers, the disk version.
constexpr std::uint32_t kMaxByte = 0xFF;

// The tokens of the current line as text.
class LineTokens {
 public:
  explicit LineTokens(const TextScanner& scanner) : scanner_(scanner) {}

  std::size_t count() const { return scanner_.token_count(); }
  bool Present(std::size_t i) const { return !scanner_.token_text(i).empty(); }
  std::string_view Text(std::size_t i) const { return scanner_.token_text(i); }
  std::uint16_t CueNumber(std::size_t i) const { return ParseCueNumber(scanner_.token_text(i)); }

 private:
  const TextScanner& scanner_;
};

class LineParser {
 public:
  LineParser(TextScanner& scanner, ImportModel& model, RecordWriter& writer)
      : scanner_(scanner),
        tokens_(scanner),
        values_(scanner, model.account),
        model_(model),
        header_(model.header),
        writer_(writer) {}

  void Parse() {
    const std::string_view word = tokens_.Text(0);
    bool read = true;
    const ShowTextKeyword keyword = ShowTextKeywordOf(word);
    const KeywordClass keyword_class = KeywordClassOf(keyword);
    if (keyword_class != KeywordClass::kNone) model_.read_show_line = true;
    switch (keyword_class) {
      case KeywordClass::kHeader:
        account_.BlockEnded();
        // Leaving the record section: content lines no longer reach the open
        // record. ENDDATA still writes it; the next record line drops it.
        model_.section = SectionState::kHeader;
        model_.last_section_keyword = keyword;
        HeaderLine(keyword);
        break;
      case KeywordClass::kRecord:
        account_.BlockEnded();
        if (model_.section != SectionState::kRecord) {
          EnterRecordSection();
        } else {
          writer_.WriteOpenRecord(model_);
        }
        model_.last_section_keyword = keyword;
        RecordLine(keyword, word);
        break;
      case KeywordClass::kContent:
        read = model_.section == SectionState::kRecord && model_.record.pending && ContentLine(keyword);
        break;
      case KeywordClass::kNone:
        read = false;
        ForeignLine(word);
        break;
    }
    account_.Line(scanner_.line_number(), keyword, scanner_.first_word(), scanner_.line(), read);
  }

 private:
  void ForeignLine(std::string_view keyword) {
    if (model_.ForeignLine(keyword, scanner_.line_number(), scanner_.line())) writer_.WriteOpenRecord(model_);
  }

  void BeyondLimits(std::string_view what) { account_.BeyondLimits(scanner_.line_number(), what); }

  // Header-class lines.

  void HeaderLine(ShowTextKeyword keyword) {
    switch (keyword) {
      case ShowTextKeyword::kConsole:
        model_.console_extension_entries =
            tokens_.Text(1) == "QUILL" ? kQuillExtensionEntries : kMeridianExtensionEntries;
        break;
      case ShowTextKeyword::kSet:
        SetLine();
        break;
      case ShowTextKeyword::kPatch:
        PatchLine(false);
        break;
      case ShowTextKeyword::kPatchScroller:
        PatchLine(true);
        break;
      case ShowTextKeyword::kScrollerToChannel:
        PairsToTable(model_.scroller_to_channel, "$SCRL2CHAN scroller", "$SCRL2CHAN channel");
        break;
      case ShowTextKeyword::kInputToChannel:
        PairsToTable(model_.input_to_channel, "$INP2CHAN input", "$INP2CHAN channel");
        break;
      case ShowTextKeyword::kPatchXy:
        for (std::size_t i = 1; i + 1 < tokens_.count(); i += 2) {
          const std::optional<std::uint16_t> spot = values_.Number(i, "$PATCHXY spot");
          const std::optional<std::uint16_t> value = spot ? values_.Number(i + 1, "$PATCHXY value") : std::nullopt;
          if (!value) {
            if (values_.OutOfStep(i + 2)) break;
            continue;
          }
          const std::size_t index = ZeroBased(*spot, kMaxSpots);
          if (index < kMaxSpots) model_.xy_settings[index] = LowByte(*value - 1u);
        }
        break;
      case ShowTextKeyword::kPatchSpot:
        PatchSpotLine();
        break;
      case ShowTextKeyword::kDeviceDefinition:
        DeviceDefinitionLine();
        break;
      case ShowTextKeyword::kPlayText: {
        std::string_view text = TextAfterFirstWord(scanner_.line(), false);
        model_.play_text.assign(text.substr(0, kMaxPlayTextLength));
        break;
      }
      case ShowTextKeyword::kDiskVersion:
        if (const std::optional<std::uint16_t> version = values_.Number(1, "$DISKVER", kMaxByte)) {
          header_.disk_version = LowByte(*version);
        }
        break;
      case ShowTextKeyword::kEndData:
        writer_.WriteOpenRecord(model_);
        model_.stop = true;
        break;
      default:  // MANUFACTURER: the maker's name is not examined.
        break;
    }
  }

  // Counts beyond the layout's limits are limited to them. The channels,
  // scrollers and spots of records already written stay; an open record
  // whose tables were made for other spots is dropped.
  void SetLine() {
    std::string_view name = tokens_.Text(1);
    if (name != "CHANNELS" && name != "DIMMERS" && name != "$SPOTS" && name != "$SPOTS_L" && name != "$SCROLLERS" &&
        name != "$FRAMES" && name != "$INPUT") {
      return;
    }
    // A count beyond 16 bits is beyond every limit below, which names it.
    const FieldValue read = scanner_.ReadTokenNumber(2);
    if (read.reading == ValueReading::kNotANumber) {
      account_.ValueLeftOut(scanner_.line_number(), "SET " + std::string(name), scanner_.written_token(2),
                            read.reading);
      return;
    }
    const auto value = static_cast<std::uint16_t>(read.value);
    auto limited = [this, name, value](std::size_t limit) {
      if (value > limit) BeyondLimits("SET " + std::string(name));
      return static_cast<std::uint16_t>(std::min<std::size_t>(value, limit));
    };
    const bool record_layout = name == "CHANNELS" || name == "$SCROLLERS" || name == "$SPOTS" || name == "$SPOTS_L";
    if (record_layout && model_.records_written) return;
    if ((name == "$SPOTS" || name == "$SPOTS_L") && limited(kMaxSpots) != model_.record_spots) {
      model_.record.pending = false;
    }
    if (name == "CHANNELS") {
      header_.channels = limited(kMaxChannelIndices - header_.scrollers);
    } else if (name == "DIMMERS") {
      header_.dimmers = limited(kMaxDimmers);
    } else if (name == "$SPOTS") {
      header_.spots = LowByte(limited(kMaxSpots));
      header_.declared_spots = header_.spots;
      CreateDeviceTables(header_.spots);
    } else if (name == "$SPOTS_L") {
      header_.spots = LowByte(limited(kMaxSpots));
    } else if (name == "$SCROLLERS") {
      header_.scrollers = limited(std::min(kMaxScrollers, kMaxChannelIndices - header_.channels));
    } else if (name == "$FRAMES") {
      header_.frames_per_scroller = LowByte(limited(kMaxFrames));
    } else if (name == "$INPUT") {
      header_.inputs = limited(kMaxInputs);
    }
  }

  void CreateDeviceTables(std::size_t spots) {
    model_.device_tables = true;
    model_.device_spots = spots;
    for (auto& definition : model_.devices) definition.fill(0);
    for (auto& info : model_.spot_device_info) info.fill(0);
    model_.current_device = 0;
    model_.any_device_definition = false;
  }

  // Page 1 only: triples of channel (or scroller), dimmer and an unread level.
  void PatchLine(bool scrollers) {
    if (values_.Number(1, scrollers ? "$PATCHSCRL page" : "PATCH page") != 1) return;
    for (std::size_t i = 2; i + 2 < tokens_.count(); i += 3) {
      const std::optional<std::uint16_t> target =
          values_.Number(i, scrollers ? "$PATCHSCRL scroller" : "PATCH channel");
      const std::optional<std::uint16_t> dimmer_number =
          target ? values_.Number(i + 1, scrollers ? "$PATCHSCRL dimmer" : "PATCH dimmer") : std::nullopt;
      if (!dimmer_number) {
        if (values_.OutOfStep(i + 3)) break;
        continue;
      }
      std::size_t dimmer = ZeroBased(*dimmer_number, kMaxDimmers);
      if (dimmer == kMaxDimmers) {
        BeyondLimits(scrollers ? "$PATCHSCRL dimmer" : "PATCH dimmer");
        continue;
      }
      if (!scrollers) {
        if (*target > kMaxChannelIndices) {
          BeyondLimits("PATCH channel");
          continue;
        }
        model_.patch_words[dimmer] |= LowWord(0x1000u | *target);
        continue;
      }
      std::size_t scroller = ZeroBased(*target, kScrollerTableSize);
      if (scroller == kScrollerTableSize) {
        BeyondLimits("$PATCHSCRL scroller");
        continue;
      }
      std::uint16_t& word = model_.patch_words[dimmer];
      word |= LowWord(0x1000u | (header_.channels + *target));
      word |= 0x9000;
      model_.scroller_patch[scroller] = LowWord(header_.spots * (kSlotsPerSpot + 2) + header_.channels + scroller);
    }
  }

  // Pairs of a 1-based index and a 1-based channel: entry index - 1 = channel - 1.
  void PairsToTable(std::array<std::uint16_t, kScrollerTableSize>& table, std::string_view entry_field,
                    std::string_view channel_field) {
    for (std::size_t i = 1; i + 1 < tokens_.count(); i += 2) {
      const std::optional<std::uint16_t> number = values_.Number(i, entry_field);
      const std::optional<std::uint16_t> channel = number ? values_.Number(i + 1, channel_field) : std::nullopt;
      if (!channel) {
        if (values_.OutOfStep(i + 2)) break;
        continue;
      }
      std::size_t entry = ZeroBased(*number, table.size());
      if (entry < table.size()) table[entry] = LowWord(*channel - 1u);
    }
  }

  // Groups of spot, device type and two more numbers.
  void PatchSpotLine() {
    if (!model_.device_tables) return;
    for (std::size_t i = 1; i + 3 < tokens_.count(); i += 4) {
      const std::optional<std::uint16_t> number = values_.Number(i, "$PATCHSPOT spot");
      std::array<std::uint8_t, 3> info{};
      bool whole = number.has_value();
      for (std::size_t k = 0; k < info.size() && whole; ++k) {
        // The address the dialect writes has 12 bits; the table keeps its low byte.
        const std::optional<std::uint16_t> value = values_.Number(i + 1 + k, "$PATCHSPOT value");
        whole = value.has_value();
        info[k] = LowByte(value.value_or(0));
      }
      if (!whole && values_.OutOfStep(i + 4)) break;
      std::size_t spot = ZeroBased(*number, model_.device_spots);
      if (whole && spot < model_.device_spots) model_.spot_device_info[spot] = info;
    }
  }

  // A device type and pairs of attribute slot x and device attribute y:
  // entry y of the type's definition = x. A new type moves to the next
  // definition; a seventeenth type has nowhere to go and is ignored.
  void DeviceDefinitionLine() {
    if (!model_.device_tables) return;
    const std::optional<std::uint16_t> type_number = values_.Number(1, "$DEVICEDEF type", kMaxByte);
    if (!type_number) return;
    const std::uint8_t type = LowByte(*type_number);
    if (model_.current_device < kDeviceDefinitions && model_.any_device_definition &&
        model_.devices[model_.current_device][0] != type) {
      ++model_.current_device;
    }
    if (model_.current_device >= kDeviceDefinitions) return;
    auto& definition = model_.devices[model_.current_device];
    definition[0] = type;
    for (std::size_t i = 2; i + 1 < tokens_.count(); i += 2) {
      const std::optional<std::uint16_t> slot = values_.Number(i, "$DEVICEDEF slot", kMaxByte);
      const std::optional<std::uint16_t> attribute =
          slot ? values_.Number(i + 1, "$DEVICEDEF attribute") : std::nullopt;
      if (!attribute) {
        if (values_.OutOfStep(i + 2)) break;
        continue;
      }
      if (*attribute < kDeviceDefinitionEntries) definition[*attribute] = LowByte(*slot);
    }
    model_.any_device_definition = true;
  }

  // Record-class lines.

  // The record tables are made afresh for the spots the header holds now;
  // the records' extension table size is fixed by the first record section.
  void EnterRecordSection() {
    model_.section = SectionState::kRecord;
    if (model_.extension_entries == 0) {
      model_.extension_entries =
          model_.console_extension_entries != 0 ? model_.console_extension_entries : kMeridianExtensionEntries;
    }
    model_.record_spots = header_.spots;
    ResetOpenRecord(model_.record);
  }

  void RecordLine(ShowTextKeyword keyword, std::string_view word) {
    if (keyword == ShowTextKeyword::kCueList) {
      // A cue list the show cannot number would merge into another: its
      // cues are left out.
      const std::optional<std::uint16_t> list = values_.Number(1, "$QLIST", kMaxByte);
      model_.cue_list_left_out = !list.has_value();
      if (list) model_.cue_list = LowByte(*list);
      return;
    }
    std::uint8_t type = keyword == ShowTextKeyword::kCue               ? kCueRecord
                        : keyword == ShowTextKeyword::kPositionLibrary ? kPositionLibraryRecord
                        : keyword == ShowTextKeyword::kGoboLibrary     ? kGoboLibraryRecord
                                                                    : kColourLibraryRecord;
    OpenRecord& record = model_.record;
    ResetOpenRecord(record);
    model_.part_left_out = false;
    if (type == kCueRecord && model_.cue_list_left_out) return;
    if (type == kCueRecord) {
      account_.CueFound(model_.cue_list);
    } else {
      account_.LibraryEntryFound();
    }
    // A number the show files cannot store would wrap onto another cue or
    // entry: the record is left out, its content lines with it.
    if (!IsStorableCueNumber(tokens_.Text(1))) {
      if (type == kCueRecord) {
        account_.CueNumberNotStorable(scanner_.line_number(), TokenOfLine(1));
      } else {
        BeyondLimits(std::string(word) + " number");
      }
      return;
    }
    record.pending = true;
    record.header.type = type;
    record.header.number = tokens_.CueNumber(1);
    record.header.cue_list = model_.cue_list;
  }

  // Token i of the raw line, as written and whole.
  std::string_view TokenOfLine(std::size_t i) const {
    std::string_view rest = scanner_.line();
    for (std::size_t k = 0; k < i; ++k) rest = TextAfterFirstWord(rest, true);
    return FirstWordOf(rest);
  }

  // Content-class lines, for the pending record. False for a line left out.

  bool ContentLine(ShowTextKeyword keyword) {
    OpenRecord& record = model_.record;
    if (model_.part_left_out && keyword != ShowTextKeyword::kPart) return false;
    // This dialect follows each part's levels with its $$PTIME line and
    // writes the cue's own lines after its parts. In another console's cue,
    // the UP line of a part gives the part's time, and its DOWN and TEXT
    // lines have no place in the show.
    if (record.current_part != 0 && !record.current_part_timed &&
        (keyword == ShowTextKeyword::kUp || keyword == ShowTextKeyword::kDown || keyword == ShowTextKeyword::kText)) {
      if (keyword != ShowTextKeyword::kUp || record.current_part >= kPartTimingEntries) return false;
      TimeAndDelay(record.part_body.timing[record.current_part].time,
                   record.part_body.timing[record.current_part].delay, "UP time", "UP delay");
      return true;
    }
    switch (keyword) {
      case ShowTextKeyword::kText: {
        std::string_view text = TextAfterFirstWord(scanner_.line(), true);
        if (model_.last_section_keyword == ShowTextKeyword::kCue) {
          writer_.WriteTextRecord(model_, text);
        } else {
          record.body.SetLabel(text);
        }
        break;
      }
      case ShowTextKeyword::kChannel:
        LevelPairs(0, "CHAN channel", "CHAN level");
        break;
      case ShowTextKeyword::kScroller:
        LevelPairs(header_.channels, "$$SCROLLER scroller", "$$SCROLLER level");
        break;
      case ShowTextKeyword::kPart:
        PartLine();
        break;
      case ShowTextKeyword::kPartTime:
        record.current_part_timed = true;
        if (record.has_part_record && record.current_part < kPartTimingEntries) {
          TimeAndDelay(record.part_body.timing[record.current_part].time,
                       record.part_body.timing[record.current_part].delay, "$$PTIME time", "$$PTIME delay");
        }
        break;
      case ShowTextKeyword::kUp:
        TimeAndDelay(record.body.up_time, record.body.up_delay, "UP time", "UP delay");
        break;
      case ShowTextKeyword::kDown:
        TimeAndDelay(record.body.down_time, record.body.down_delay, "DOWN time", "DOWN delay");
        break;
      case ShowTextKeyword::kDelay:
        if (tokens_.Present(1)) {
          if (const std::optional<std::uint16_t> delay = values_.Time(1, "$$DELAY")) record.body.cue_delay = *delay;
        }
        break;
      case ShowTextKeyword::kSpot:
        SpotLine();
        break;
      default:
        break;
    }
    return true;
  }

  void TimeAndDelay(std::uint16_t& time, std::uint16_t& delay, std::string_view time_field,
                    std::string_view delay_field) {
    if (tokens_.Present(1)) {
      if (const std::optional<std::uint16_t> value = values_.Time(1, time_field)) time = *value;
    }
    if (tokens_.Present(2)) {
      if (const std::optional<std::uint16_t> value = values_.Time(2, delay_field)) delay = *value;
    }
  }

  // Pairs of a 1-based number and a level, at channel index first + number - 1.
  // A channel beyond the show's channels would land on a scroller: it is left out.
  void LevelPairs(std::size_t first, std::string_view number_field, std::string_view level_field) {
    OpenRecord& record = model_.record;
    const std::size_t items = first == 0 ? header_.channels : kMaxChannelIndices - first;
    // Read once: the byte stores below would make every member read again.
    const std::size_t count = tokens_.count();
    const std::uint8_t part = record.current_part;
    std::uint8_t* const levels = record.channel_levels.data();
    std::uint8_t* const part_of_channel = record.part_data.data() + model_.record_spots * kSlotsPerSpot;
    for (std::size_t i = 1; i + 1 < count; i += 2) {
      const std::optional<std::uint16_t> number = values_.Number(i, number_field);
      const std::optional<std::uint16_t> level = number ? values_.Level(i + 1, level_field) : std::nullopt;
      if (!level) {
        if (values_.OutOfStep(i + 2)) break;
        continue;
      }
      if (*number == 0 || *number > items) {
        BeyondLimits(number_field);
        continue;
      }
      std::size_t index = first + *number - 1;
      levels[index] = LowByte(*level);
      MarkIndex(record.marked_channels, index);
      if (part != 0) part_of_channel[index] = part;
    }
  }

  void PartLine() {
    OpenRecord& record = model_.record;
    // A part the mask cannot hold would merge into another: its lines are
    // left out up to the next PART.
    const std::optional<std::uint16_t> number = values_.Number(1, "PART", kMaxPartNumber);
    model_.part_left_out = !number.has_value();
    if (model_.part_left_out) return;
    const std::uint16_t part = *number;
    if (!record.has_part_record) {
      record.has_part_record = true;
      record.body.companion_flags |= kHasPart;
      record.part_body = PartBody{};
      record.part_data.fill(0);
    }
    record.current_part = LowByte(part);
    record.current_part_timed = false;
    record.part_body.part_mask |= 1u << ((part - 1u) & 31u);
  }

  void SpotLine() {
    OpenRecord& record = model_.record;
    const std::optional<std::uint16_t> spot_number = values_.Number(1, "$$SPOT spot");
    if (!spot_number) return;
    std::size_t spot = ZeroBased(*spot_number, std::min(model_.record_spots, model_.device_spots));
    if (!model_.device_tables || spot >= std::min(model_.record_spots, model_.device_spots)) return;
    std::uint8_t type = model_.spot_device_info[spot][0];
    auto definition = std::find_if(model_.devices.begin(), model_.devices.end(),
                                   [type](const auto& candidate) { return candidate[0] == type; });
    if (definition == model_.devices.end()) return;

    for (std::size_t i = 2; i + 1 < tokens_.count(); i += 2) {
      const std::string_view name = tokens_.Text(i);
      if (name == "POS" || name == "GOB" || name == "COL") {
        // A palette reference, whose value is the palette number.
        const std::optional<std::uint16_t> palette = values_.Number(i + 1, "$$SPOT palette", kMaxByte);
        if (!palette) {
          if (values_.OutOfStep(i + 2)) break;
          continue;
        }
        const std::size_t kind = name == "POS" ? kPosition : name == "GOB" ? kGobo : kColour;
        record.references[kind][spot] = LowByte(*palette);
        continue;
      }
      const std::optional<std::uint16_t> attribute = values_.Number(i, "$$SPOT attribute");
      const std::optional<std::uint16_t> level = attribute ? values_.Level(i + 1, "$$SPOT level") : std::nullopt;
      if (!level) {
        if (values_.OutOfStep(i + 2)) break;
        continue;
      }
      const std::uint32_t value = *level;
      if (*attribute >= kDeviceDefinitionEntries) continue;
      std::uint8_t slot = (*definition)[*attribute];
      if (slot >= kSlotsPerSpot) continue;
      if (slot >= kEightBitSlots) {
        record.sixteen_bit[spot * kSixteenBitSlots + slot - kEightBitSlots] = LowWord(value * 128u);
      } else {
        record.eight_bit[spot * kEightBitSlots + slot] = LowByte(value);
      }
      MarkIndex(record.marked_spots, spot);
      // Slot 0 is the presence count, never listed under a part: marking it
      // would make the part appear in the text without its PART line.
      if (record.current_part != 0 && slot != 0)
        record.part_data[slot * model_.record_spots + spot] = record.current_part;
    }
  }

  TextScanner& scanner_;
  LineTokens tokens_;
  LineValues values_;
  ImportModel& model_;
  ImportAccount& account_ = model_.account;
  QuillFileHeader& header_;
  RecordWriter& writer_;
};

}  // namespace

namespace {
using K = ShowTextKeyword;
// The keywords of each class: header, record, content.
constexpr KeywordClasses kKeywordClasses(
    {K::kManufacturer, K::kConsole, K::kSet, K::kPatch, K::kPatchScroller, K::kScrollerToChannel, K::kPatchSpot,
     K::kPatchXy, K::kDeviceDefinition, K::kInputToChannel, K::kPlayText, K::kDiskVersion, K::kEndData},
    {K::kCue, K::kPositionLibrary, K::kColourLibrary, K::kGoboLibrary, K::kCueList},
    {K::kText, K::kChannel, K::kPart, K::kSpot, K::kScroller, K::kUp, K::kDown, K::kPartTime, K::kDelay});
}  // namespace

KeywordClass KeywordClassOf(ShowTextKeyword keyword) { return kKeywordClasses[keyword]; }

ConversionStatus ParseLine(TextScanner& scanner, ImportModel& model, RecordWriter& writer) {
  scanner.ReadAndSplitLine();
  scanner.UpperCaseTokens();
  LineParser(scanner, model, writer).Parse();
  return kStatusSuccess;
}

ConversionStatus FinishShowText(ImportModel& model, RecordWriter& writer) {
  if (model.stop) return kStatusSuccess;
  model.account.EndDataMissing();
  writer.WriteOpenRecord(model);
  return kStatusSuccess;
}

}  // namespace ustconv::quill

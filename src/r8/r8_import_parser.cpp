#include "r8/r8_import_parser.h"

#include <algorithm>
#include <array>
#include <new>
#include <span>

#include "binary/zero_bytes.h"
#include "core/ascii_case.h"
#include "showtext/line_values.h"

namespace ustconv::r8 {

namespace {


constexpr std::uint8_t Low8(std::uint32_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

constexpr std::uint32_t kMaxPatchValue = kPatchValueMask;
constexpr std::uint32_t kHighestDefinedSection = kSectionMapSize - 2;      // 33
constexpr std::uint32_t kHighestDefinedParameter = kParameterMapSize - 2;  // 34
constexpr std::uint32_t kHighestSpotSection = kSectionCount - 1;           // 31
// Part numbers the part mask holds.
constexpr std::uint16_t kMaxPartNumber = 32;
// Fields of one byte: the cue list, palette numbers, device types, loop counts.
constexpr std::uint32_t kMaxByte = 0xFF;
// The two word sections of a spot keep the whole level: up to 200 percent.
constexpr std::uint16_t kMaxWordPercent = 200;
constexpr std::uint16_t kMaxWordLevel = 0x1FF;  // the nine bits the export lists

// One line being applied to the model.
class LineParser {
 public:
  LineParser(TextScanner& scanner, ImportModel& model, RecordWriter& writer)
      : scanner_(scanner), values_(scanner, model.account), model_(model), writer_(writer) {}

  ConversionStatus Run() {
    bool read = true;
    const ShowTextKeyword keyword = ShowTextKeywordOf(scanner_.token_text(0));
    ConversionStatus status = Dispatch(keyword, read);
    model_.account.Line(scanner_.line_number(), keyword, scanner_.first_word(), scanner_.line(), read);
    return status;
  }

 private:
  ConversionStatus Dispatch(ShowTextKeyword keyword, bool& read) {
    const KeywordClass keyword_class = KeywordClassOf(keyword);
    if (keyword_class != KeywordClass::kNone) model_.read_show_line = true;
    switch (keyword_class) {
      case KeywordClass::kNone:
        read = false;
        ForeignLine();
        return kStatusSuccess;
      case KeywordClass::kHeader:
        model_.account.BlockEnded();
        model_.section = SectionState::kHeader;
        model_.last_section_keyword = keyword;
        HandleHeaderLine(keyword);
        return kStatusSuccess;
      case KeywordClass::kRecord:
        model_.account.BlockEnded();
        if (model_.section != SectionState::kRecord) {
          model_.section = SectionState::kRecord;
          if (ConversionStatus status = CreateRecordTables(); status != kStatusSuccess) return status;
        } else {
          writer_.WriteOpenRecord(model_);
        }
        model_.last_section_keyword = keyword;
        HandleRecordLine(keyword);
        return kStatusSuccess;
      case KeywordClass::kContent:
        // Content before the first CUE or $LIB_ line of the section has no record.
        read = model_.section == SectionState::kRecord && model_.record_open;
        if (!read) return kStatusSuccess;
        if (model_.part_left_out && keyword != ShowTextKeyword::kPart) {
          read = false;
          return kStatusSuccess;
        }
        if (InUntimedPart() && (keyword == ShowTextKeyword::kDown || keyword == ShowTextKeyword::kText)) {
          read = false;
          return kStatusSuccess;
        }
        return HandleContentLine(keyword);
    }
    return kStatusSuccess;
  }

  void ForeignLine() {
    if (model_.ForeignLine(scanner_.token_text(0), scanner_.line_number(), scanner_.line())) {
      writer_.WriteOpenRecord(model_);
    }
  }

  void BeyondLimits(std::string_view what) { model_.account.BeyondLimits(scanner_.line_number(), what); }

  // Token i of the raw line, as written and whole.
  std::string_view TokenOfLine(std::size_t i) const {
    std::string_view rest = scanner_.line();
    for (std::size_t k = 0; k < i; ++k) rest = TextAfterFirstWord(rest, true);
    return FirstWordOf(rest);
  }

  std::size_t count() const { return scanner_.token_count(); }
  bool Empty(std::size_t i) const { return scanner_.token_text(i).empty(); }
  std::string_view Text(std::size_t i) const { return scanner_.token_text(i); }

  std::uint16_t CueNumber(std::size_t i) { return ParseCueNumber(Text(i)); }
  // The values of the line, each read by its field's form; what is not
  // such a value is left out and counted.
  std::optional<std::uint16_t> Number(std::size_t i, std::string_view field, std::uint32_t limit = kMaxFieldNumber) {
    return values_.Number(i, field, limit);
  }
  // Sets `time` from token i when it is present and a time.
  void SetTime(std::size_t i, std::string_view field, std::uint16_t& time) {
    if (Empty(i)) return;
    if (const std::optional<std::uint16_t> value = values_.Time(i, field)) time = *value;
  }

  // Calls visit(i) for each group of `size` tokens from `first` whose first
  // `needed` tokens are present; an incomplete last group is ignored. A word
  // in a group puts the rest of the line out of step: the groups end there.
  template <typename Visit>
  void ForEachGroup(std::size_t first, std::size_t size, std::size_t needed, Visit visit) {
    for (std::size_t i = first; i + needed <= count(); i += size) {
      visit(i);
      if (values_.OutOfStep(i + size)) break;
    }
  }

  // --- header class ---

  void HandleHeaderLine(ShowTextKeyword keyword) {
    switch (keyword) {
      case ShowTextKeyword::kConsole:
        HandleConsole();
        break;
      case ShowTextKeyword::kSet:
        HandleSet();
        break;
      case ShowTextKeyword::kPatch:
        HandlePatch();
        break;
      case ShowTextKeyword::kPatchScroller:
        HandleScrollerPatch();
        break;
      case ShowTextKeyword::kScrollerToChannel:
        ForEachGroup(1, 2, 2, [&](std::size_t i) {
          const std::optional<std::uint16_t> scroller = Number(i, "$SCRL2CHAN scroller");
          if (!scroller) return;
          const std::optional<std::uint16_t> channel = Number(i + 1, "$SCRL2CHAN channel");
          if (!channel || *scroller == 0 || *scroller > model_.scroller_channels.size()) return;
          model_.scroller_channels[*scroller - 1u] = static_cast<std::uint16_t>(*channel - 1u);
        });
        break;
      case ShowTextKeyword::kPlayText:
        // The first word is what stands before the first separator, even
        // when that is nothing (an indented line).
        model_.play_text = std::string(TextAfterFirstWord(scanner_.line(), false).substr(0, kPlayTextLimit));
        break;
      case ShowTextKeyword::kDeviceDefinition:
        HandleDeviceDefinition();
        break;
      case ShowTextKeyword::kPatchSpot:
        ForEachGroup(1, 4, 4, [&](std::size_t i) {
          const std::optional<std::uint16_t> spot = Number(i, "$PATCHSPOT spot");
          if (!spot) return;
          const std::optional<std::uint16_t> type = Number(i + 1, "$PATCHSPOT type", kMaxByte);
          if (!type || *spot == 0 || *spot > model_.spot_device_types.size()) return;
          model_.spot_device_types[*spot - 1u] = Low8(*type);
        });
        break;
      case ShowTextKeyword::kPatchXy:
        ForEachGroup(1, 2, 2, [&](std::size_t i) {
          const std::optional<std::uint16_t> spot = Number(i, "$PATCHXY spot");
          if (!spot) return;
          const std::optional<std::uint16_t> value = Number(i + 1, "$PATCHXY value");
          if (!value || *spot == 0 || *spot > model_.xy.size()) return;
          model_.xy[*spot - 1u] = Low8(*value - 1u);
        });
        break;
      case ShowTextKeyword::kEndData:
        writer_.WriteOpenRecord(model_);
        model_.stop = true;
        break;
      default:  // MANUFACTURER: the maker's name is not examined
        break;
    }
  }

  void HandleConsole() {
    const std::string_view model_name = Text(1);
    if (model_name == "MERIDIAN" || model_name == "QUILL") {
      model_.first_word_section = 18;
      model_.second_word_section = 19;
    } else if (model_name == "HALCYON") {
      model_.first_word_section = kFirstWordSection;
      model_.second_word_section = kSecondWordSection;
    }
  }

  void HandleSet() {
    const std::string_view name = Text(1);
    if (name != "DIMMERS" && name != "$FRAMES" && name != "CHANNELS" && name != "$SCROLLERS" && name != "$SPOTS" &&
        name != "$SPOTS_S" && name != "$SPOTS_M" && name != "$SPOTS_L" && name != "$SPOTS_E") {
      return;
    }
    // A count beyond 16 bits is kept at 65535, beyond every limit of the
    // show, which the import then names.
    const FieldValue read = scanner_.ReadTokenNumber(2);
    if (read.reading != ValueReading::kRead) {
      const std::string field = "SET " + std::string(name);
      if (read.reading == ValueReading::kNotANumber) {
        model_.account.ValueLeftOut(scanner_.line_number(), field, scanner_.written_token(2), read.reading);
        return;
      }
      model_.account.ValueKeptAtLimit(scanner_.line_number(), field, scanner_.written_token(2));
    }
    const auto value = static_cast<std::uint16_t>(read.value);
    R8FileHeader& header = model_.header;
    R8Counts& counts = model_.counts;
    if (name == "DIMMERS") {
      header.dimmers = value;
    } else if (name == "$FRAMES") {
      model_.frames_given = value;
      header.frames_per_scroller = Low8(value);
    } else if (model_.layout_computed) {
      // The records already follow the layout: a count that changed it now
      // would leave the sheader disagreeing with them.
      return;
    } else if (name == "CHANNELS") {
      counts.channels = header.channels = value;
    } else if (name == "$SCROLLERS") {
      counts.scrollers = header.scrollers = value;
    } else if (name == "$SPOTS") {
      header.spots = value;
      model_.spots_line = scanner_.line_number();
      CreateSpotTables(value);
    } else if (name == "$SPOTS_S") {
      counts.small_spots = header.small_spots = value;
    } else if (name == "$SPOTS_M") {
      counts.medium_spots = value;
      header.medium_spots = Low8(value);
    } else if (name == "$SPOTS_L") {
      counts.large_spots = header.large_spots = value;
    } else if (name == "$SPOTS_E") {
      counts.extended_spots = header.extended_spots = value;
    }
  }

  void CreateSpotTables(std::uint16_t spots) {
    model_.devices = {};
    model_.current_device = 0;
    model_.device_line_read = false;
    model_.spot_device_types.assign(spots, 0);
    model_.xy.assign(spots, 0);
    model_.spot_tables_created = true;
  }

  void SetDimmerPatch(std::uint16_t dimmer, std::uint16_t kind, std::uint32_t value) {
    if (dimmer == 0 || dimmer > model_.dimmer_patch.size() || value > kMaxPatchValue) {
      BeyondLimits(kind == kPatchKindChannel ? "PATCH entry" : "$PATCHSCRL entry");
      return;
    }
    model_.dimmer_patch[dimmer - 1u] = static_cast<std::uint16_t>(kind | value);
  }

  void HandlePatch() {
    if (Number(1, "PATCH page") != 1) return;  // only page 1
    // Triples of channel, dimmer and a level that is not read.
    ForEachGroup(2, 3, 2, [&](std::size_t i) {
      const std::optional<std::uint16_t> channel = Number(i, "PATCH channel");
      if (!channel) return;
      const std::optional<std::uint16_t> dimmer = Number(i + 1, "PATCH dimmer");
      if (dimmer) SetDimmerPatch(*dimmer, kPatchKindChannel, *channel);
    });
  }

  // $PATCHSCRLR, as the R8 export writes it, lists pairs of scroller and
  // dimmer; $PATCHSCRL, as the Quill export writes it, triples with a level.
  void HandleScrollerPatch() {
    if (Number(1, "$PATCHSCRL page") != 1) return;
    const std::size_t group = EqualsUpperCase(FirstWordOf(scanner_.line()), "$PATCHSCRLR") ? 2 : 3;
    ForEachGroup(2, group, 2, [&](std::size_t i) {
      const std::optional<std::uint16_t> scroller = Number(i, "$PATCHSCRL scroller");
      if (!scroller) return;
      const std::optional<std::uint16_t> dimmer = Number(i + 1, "$PATCHSCRL dimmer");
      if (dimmer) SetDimmerPatch(*dimmer, kPatchKindScroller, std::uint32_t{model_.header.channels} + *scroller);
    });
  }

  void HandleDeviceDefinition() {
    if (!model_.spot_tables_created) return;
    const std::optional<std::uint16_t> type_number = Number(1, "$DEVICEDEF type", kMaxByte);
    if (!type_number) return;
    const std::uint8_t type = Low8(*type_number);
    if (model_.device_line_read && model_.devices[model_.current_device].type() != type) {
      if (model_.current_device + 1 >= model_.devices.size()) return;  // all 16 are taken
      ++model_.current_device;
    }
    R8DeviceDefinition& device = model_.devices[model_.current_device];
    device.section_to_parameter[0] = type;
    device.parameter_to_section[0] = type;
    ForEachGroup(2, 2, 2, [&](std::size_t i) {
      const std::optional<std::uint16_t> section = Number(i, "$DEVICEDEF section");
      if (!section) return;
      const std::optional<std::uint16_t> parameter = Number(i + 1, "$DEVICEDEF parameter");
      if (!parameter || *section > kHighestDefinedSection || *parameter > kHighestDefinedParameter) return;
      device.section_to_parameter[*section + 1u] = static_cast<std::uint8_t>(*parameter);
      device.parameter_to_section[*parameter + 1u] = static_cast<std::uint8_t>(*section);
    });
    model_.device_line_read = true;
  }

  // --- record class ---

  // At the first record-class line after header lines: the layout from the
  // counts as they stand, and cleared record tables. A record left open by
  // header lines in between is dropped.
  ConversionStatus CreateRecordTables() {
    if (!model_.layout_computed) {
      model_.layout = ComputeR8Layout(model_.counts);
      model_.count_problem = LayoutCountProblem(model_.layout);
      if (model_.count_problem != CountProblem::kNone) return kStatusFailure;
      model_.layout_computed = true;
    }
    const R8Layout& layout = model_.layout;
    model_.levels.assign(layout.level_buffer_size, 0);
    model_.marked_items.assign((std::size_t{layout.counts.channels} + layout.counts.scrollers + 63) / 64, 0);
    model_.part_table.assign(layout.part_table_size, 0);
    model_.positions.assign(layout.spot_count, 0);
    model_.gobos.assign(layout.spot_count, 0);
    model_.colours.assign(layout.spot_count, 0);
    model_.record_open = false;
    return kStatusSuccess;
  }

  // A number the show files cannot store would wrap onto another cue or
  // entry: the record is left out, its content lines with it.
  void BeginRecordIfStorable(std::uint8_t type) {
    model_.part_left_out = false;
    if (type == kCueRecord && model_.cue_list_left_out) {
      model_.record_open = false;
      return;
    }
    if (type == kCueRecord) {
      model_.account.CueFound(model_.cue_list);
    } else {
      model_.account.LibraryEntryFound();
    }
    if (IsStorableCueNumber(Text(1))) {
      BeginRecord(model_, type, CueNumber(1));
      return;
    }
    model_.record_open = false;
    if (type == kCueRecord) {
      model_.account.CueNumberNotStorable(scanner_.line_number(), TokenOfLine(1));
    } else {
      model_.account.BeyondLimits(scanner_.line_number(), std::string(scanner_.token_text(0)) + " number");
    }
  }

  void HandleRecordLine(ShowTextKeyword keyword) {
    switch (keyword) {
      case ShowTextKeyword::kCue:
        BeginRecordIfStorable(kCueRecord);
        break;
      case ShowTextKeyword::kPositionLibrary:
        BeginRecordIfStorable(kPositionLibraryRecord);
        break;
      case ShowTextKeyword::kGoboLibrary:
        BeginRecordIfStorable(kGoboLibraryRecord);
        break;
      case ShowTextKeyword::kColourLibrary:
        BeginRecordIfStorable(kColourLibraryRecord);
        break;
      case ShowTextKeyword::kCueList: {
        // A cue list the show cannot number would merge into another: its
        // cues are left out.
        const std::optional<std::uint16_t> list = Number(1, "$QLIST", kMaxByte);
        model_.cue_list_left_out = !list.has_value();
        if (list) model_.cue_list = Low8(*list);
        break;
      }
      default:
        break;
    }
  }

  // --- content class ---

  // A part of another console's cue: a PART line without the $$PTIME line
  // this dialect writes after it. Its UP line gives the part's times; its
  // DOWN and TEXT lines have no place in the show.
  bool InUntimedPart() const { return model_.current_part != 0 && !model_.current_part_timed; }

  ConversionStatus HandleContentLine(ShowTextKeyword keyword) {
    CueBody& fixed = model_.open_record.fixed;
    switch (keyword) {
      case ShowTextKeyword::kText:
        // Library entries keep no text.
        if (model_.last_section_keyword == ShowTextKeyword::kCue) {
          writer_.WriteTextRecord(model_, TextAfterFirstWord(scanner_.line(), true));
        }
        break;
      case ShowTextKeyword::kChannel:
        SetLevels("CHAN channel", "CHAN level", model_.layout.counts.channels, 0);
        break;
      case ShowTextKeyword::kScroller:
        SetLevels("$$SCROLLER scroller", "$$SCROLLER level", model_.layout.counts.scrollers,
                  model_.layout.counts.channels);
        break;
      case ShowTextKeyword::kLink:
        if (Empty(1)) {
          fixed.link_cue = 0;
        } else if (const std::optional<std::uint16_t> cue = values_.CueNumber(1, "LINK")) {
          fixed.link_cue = *cue;
        }
        break;
      case ShowTextKeyword::kUp:
        if (InUntimedPart()) {
          SetPartTimes("UP time", "UP delay");
          break;
        }
        SetTime(1, "UP time", model_.pending_up_time);
        SetTime(2, "UP delay", model_.pending_up_delay);
        break;
      case ShowTextKeyword::kDown:
        SetTime(1, "DOWN time", model_.pending_down_time);
        SetTime(2, "DOWN delay", model_.pending_down_delay);
        break;
      case ShowTextKeyword::kLoop:
        if (Empty(1)) {
          fixed.loop_cue = 0;
        } else if (const std::optional<std::uint16_t> cue = values_.CueNumber(1, "$$LOOP cue")) {
          fixed.loop_cue = *cue;
        }
        // An absent count leaves 0.
        if (!Empty(2)) {
          if (const std::optional<std::uint16_t> count = values_.Number(2, "$$LOOP count", kMaxByte)) {
            fixed.loop_count = Low8(*count);
          }
        }
        break;
      case ShowTextKeyword::kDelay:
        SetTime(1, "$$DELAY", fixed.cue_delay);
        break;
      case ShowTextKeyword::kPart:
        HandlePart();
        break;
      case ShowTextKeyword::kPartTime:
        SetPartTimes("$$PTIME time", "$$PTIME delay");
        model_.current_part_timed = true;
        break;
      case ShowTextKeyword::kSpot:
        return HandleSpot();
      default:
        break;
    }
    return kStatusSuccess;
  }

  // Pairs of item number (1 to `items`) and level, for the level items
  // (channels, then scrollers) from `first_item` on. The tables are reached
  // through locals: each byte stored would otherwise have every model field
  // read again.
  void SetLevels(std::string_view number_field, std::string_view level_field, std::uint16_t items,
                 std::uint32_t first_item) {
    const R8Layout& layout = model_.layout;
    std::uint8_t* const levels = model_.levels.data() + layout.ChannelLevelIndex(first_item);
    const std::span<std::uint64_t> marks(model_.marked_items);
    // Once a record has parts, every item set belongs to the current one.
    std::uint8_t* const parts =
        model_.part_record_started ? model_.part_table.data() + layout.ChannelPartIndex(first_item) : nullptr;
    const std::uint8_t part = model_.current_part;
    ForEachGroup(1, 2, 2, [&](std::size_t i) {
      const std::optional<std::uint16_t> item = values_.Number(i, number_field);
      if (!item) return;
      const std::optional<std::uint16_t> level = values_.Level(i + 1, level_field);
      if (!level) return;
      if (*item == 0 || *item > items) {
        BeyondLimits(number_field);
        return;
      }
      const std::uint32_t k = *item - 1u;
      levels[k] = Low8(*level);
      MarkIndex(marks, first_item + k);
      if (parts != nullptr) parts[k] = part;
    });
  }

  void SetPartTimes(std::string_view time_field, std::string_view delay_field) {
    if (model_.current_part >= model_.part_body.timing.size()) return;
    PartTiming& timing = model_.part_body.timing[model_.current_part];
    SetTime(1, time_field, timing.time);
    SetTime(2, delay_field, timing.delay);
  }

  // Once a record has parts, every item set belongs to the current one.
  void MarkPart(std::size_t part_index) {
    if (model_.part_record_started) model_.part_table[part_index] = model_.current_part;
  }

  void HandlePart() {
    // A part the mask cannot hold would merge into another: its lines are
    // left out up to the next PART.
    const std::optional<std::uint16_t> number = Number(1, "PART", kMaxPartNumber);
    model_.part_left_out = !number.has_value();
    if (model_.part_left_out) return;
    if (!model_.part_record_started) StartPartRecord(model_);
    const std::uint8_t part = Low8(*number);
    model_.current_part = part;
    model_.current_part_timed = false;
    if (part >= 1) model_.part_body.part_mask |= std::uint32_t{1} << ((part - 1u) % 32u);
  }

  ConversionStatus HandleSpot() {
    const R8Layout& layout = model_.layout;
    const std::optional<std::uint16_t> spot_number = Number(1, "$$SPOT spot");
    if (!spot_number) return kStatusSuccess;
    const std::uint16_t number = *spot_number;
    if (number == 0 || number > layout.spot_count || number > model_.spot_device_types.size()) return kStatusSuccess;
    const std::uint32_t spot = number - 1u;

    const std::uint8_t type = model_.spot_device_types[spot];
    const auto device = std::find_if(model_.devices.begin(), model_.devices.end(),
                                     [type](const R8DeviceDefinition& d) { return d.type() == type; });
    if (device == model_.devices.end()) return kStatusFailure;

    ForEachGroup(2, 2, 2, [&](std::size_t i) {
      const std::string_view first = Text(i);
      if (first == "POS" || first == "GOB" || first == "COL") {
        std::vector<std::uint8_t>& palettes = first == "POS"   ? model_.positions
                                              : first == "GOB" ? model_.gobos
                                                               : model_.colours;
        if (const std::optional<std::uint16_t> palette = Number(i + 1, "$$SPOT palette", kMaxByte)) {
          palettes[spot] = Low8(*palette);
        }
        return;
      }
      const std::optional<std::uint16_t> parameter = Number(i, "$$SPOT parameter");
      if (!parameter) return;
      const bool word = [&] {
        if (*parameter > kHighestDefinedParameter) return false;
        const int s = device->parameter_to_section[*parameter + 1u];
        return s == model_.first_word_section || s == model_.second_word_section;
      }();
      const std::optional<std::uint16_t> level =
          word ? values_.Level(i + 1, "$$SPOT level", kMaxWordPercent, kMaxWordLevel)
               : values_.Level(i + 1, "$$SPOT level");
      if (!level || *parameter > kHighestDefinedParameter) return;
      const int section = device->parameter_to_section[*parameter + 1u];
      if (section == model_.second_word_section + 1) return;

      std::size_t part_index;
      if (section == model_.first_word_section || section == model_.second_word_section) {
        const int word_section = section == model_.first_word_section ? kFirstWordSection : kSecondWordSection;
        // The whole level is kept: up to 510 for 200 percent.
        const auto value = static_cast<std::uint16_t>(*level << 7);
        StoreLevelWord(model_.levels, layout.WordLevelIndex(word_section, spot), value);
        part_index = layout.WordPartIndex(word_section, spot);
      } else {
        if (section > static_cast<int>(kHighestSpotSection) || !layout.SpotHasByteSection(section, spot)) return;
        part_index = layout.ByteSectionIndex(section, spot);
        model_.levels[part_index] = Low8(*level);
      }
      // The presence byte counts the values the record gives the spot, and
      // never wraps back to "absent".
      std::uint8_t& presence = model_.levels[layout.ByteSectionIndex(0, spot)];
      if (presence == 0) presence = 1;
      if (presence < 0xFF) ++presence;
      MarkPart(part_index);
    });
    return kStatusSuccess;
  }

  TextScanner& scanner_;
  LineValues values_;
  ImportModel& model_;
  RecordWriter& writer_;
};

}  // namespace

namespace {
using K = ShowTextKeyword;
// The keywords of each class: header, record, content.
constexpr KeywordClasses kKeywordClasses({K::kManufacturer, K::kConsole, K::kSet, K::kPatch, K::kPatchScroller,
                                          K::kScrollerToChannel, K::kPlayText, K::kEndData, K::kDeviceDefinition,
                                          K::kPatchXy, K::kPatchSpot},
                                         {K::kCue, K::kPositionLibrary, K::kColourLibrary, K::kGoboLibrary,
                                          K::kCueList},
                                         {K::kText, K::kChannel, K::kPart, K::kScroller, K::kLink, K::kUp, K::kDown,
                                          K::kPartTime, K::kDelay, K::kLoop, K::kSpot});
}  // namespace

KeywordClass KeywordClassOf(ShowTextKeyword keyword) { return kKeywordClasses[keyword]; }

ConversionStatus ParseLine(TextScanner& scanner, ImportModel& model, RecordWriter& writer) {
  scanner.ReadAndSplitLine();
  scanner.UpperCaseTokens();
  try {
    return LineParser(scanner, model, writer).Run();
  } catch (const std::bad_alloc&) {
    return kStatusOutOfMemory;
  }
}

ConversionStatus FinishShowText(ImportModel& model, RecordWriter& writer) {
  if (model.stop) return kStatusSuccess;
  model.account.EndDataMissing();
  model.last_section_keyword = ShowTextKeyword::kEndData;
  model.stop = true;
  try {
    writer.WriteOpenRecord(model);
  } catch (const std::bad_alloc&) {
    return kStatusOutOfMemory;
  }
  return kStatusSuccess;
}

}  // namespace ustconv::r8

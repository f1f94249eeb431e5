#include "r8/r8_import_model.h"

#include <algorithm>
#include <cstring>

namespace ustconv::r8 {

namespace {

// Sparse entries of sections 5 to 31 carry an 8-bit index.
constexpr std::uint32_t kMaxIndexedSpots = 256;
constexpr std::uint32_t kMaxMediumSpots = 0xFF;
constexpr std::uint32_t kMaxFieldValue = 0xFFFF;
constexpr std::uint32_t kMaxFramesPerScroller = kMaxFrameValues;
// The scroller frame block (70 bytes per scroller) stays within 32767 bytes.
constexpr std::uint32_t kMaxScrollers = 0x7FFF / kScrollerFrameRecordSize;

// Dimmer d + 1 on channel d + 1, as a show is patched until a PATCH line
// says otherwise. Made once: every conversion starts from a copy.
constexpr std::array<std::uint16_t, kR8PatchTableSize> kOneToOnePatch = [] {
  std::array<std::uint16_t, kR8PatchTableSize> patch{};
  for (std::size_t d = 0; d < patch.size(); ++d) patch[d] = static_cast<std::uint16_t>(kPatchKindChannel + d + 1);
  return patch;
}();

}  // namespace

ImportModel::ImportModel()
    : dimmer_patch(kOneToOnePatch.begin(), kOneToOnePatch.end()),
      scroller_channels(kR8PatchTableSize, kNoScrollerChannel) {
  counts.channels = header.channels;  // 1024 until SET CHANNELS says otherwise
}

CountProblem LayoutCountProblem(const R8Layout& layout) {
  const R8Counts& counts = layout.counts;
  if (counts.medium_spots > kMaxMediumSpots) return CountProblem::kMediumSpots;
  const std::uint32_t indexed = std::uint32_t{counts.medium_spots} + counts.large_spots + counts.extended_spots;
  if (indexed > kMaxIndexedSpots) return CountProblem::kIndexedSpots;
  // The longest record: cue body, every section dense, extension descriptors.
  const std::uint32_t longest_record = kBodySize + layout.level_buffer_size + 4 * layout.extension_count;
  if (longest_record > kMaxFieldValue) return CountProblem::kRecordSize;
  if (counts.scrollers > kMaxScrollers) return CountProblem::kScrollers;
  return CountProblem::kNone;
}

CountProblem ShowCountProblem(const ImportModel& model) {
  const R8Layout layout = model.layout_computed ? model.layout : ComputeR8Layout(model.counts);
  if (CountProblem problem = LayoutCountProblem(layout); problem != CountProblem::kNone) return problem;
  if (model.frames_given > kMaxFramesPerScroller) return CountProblem::kFramesPerScroller;
  if (model.header.dimmers > kR8PatchTableSize) return CountProblem::kDimmers;
  if (model.cue_file_record_count > kMaxFieldValue || model.library_record_count > kMaxFieldValue) {
    return CountProblem::kRecordCount;
  }
  return CountProblem::kNone;
}

void FitSpotCountToTheRecords(ImportModel& model) {
  if (!model.layout_computed || model.header.spots == model.layout.spot_count) return;
  if (model.spots_line != 0) model.account.BeyondLimits(model.spots_line, "SET $SPOTS");
  model.header.spots = static_cast<std::uint16_t>(model.layout.spot_count);  // checked against the record size
  model.xy.resize(model.layout.spot_count, 0);
}

void BeginRecord(ImportModel& model, std::uint8_t type, std::uint16_t number) {
  LevelRecord& record = model.open_record;
  record.head = RecordHeader{};
  record.head.type = type;
  record.head.number = number;
  record.head.cue_list = model.cue_list;
  record.fixed = CueBody{};  // all 0 but the up time of 4.0 s
  record.packed_data.clear();
  record.has_extension = false;
  record.extension_descriptors = {};
  model.record_open = true;

  model.pending_up_time = 0x0040;
  model.pending_down_time = 0;
  model.pending_up_delay = 0;
  model.pending_down_delay = 0;
  model.current_part = 0;
  model.current_part_timed = false;
  model.part_record_started = false;
}

void StartPartRecord(ImportModel& model) {
  model.part_body = PartBody{};
  model.part_body.data_size = static_cast<std::uint16_t>(model.layout.part_table_size);
  std::fill(model.part_table.begin(), model.part_table.end(), 0);
  model.open_record.fixed.companion_flags |= kHasPart;
  model.part_record_started = true;
}

void ClearRecordValues(ImportModel& model) {
  // Up to 64 KB per table after every record: one memset each, even in
  // instrumented builds. The part table is only written once a PART line
  // began the part record, which clears it.
  for (std::vector<std::uint8_t>* table : {&model.levels, &model.positions, &model.gobos, &model.colours}) {
    if (!table->empty()) std::memset(table->data(), 0, table->size());
  }
  if (model.part_record_started && !model.part_table.empty()) {
    std::memset(model.part_table.data(), 0, model.part_table.size());
  }
  std::fill(model.marked_items.begin(), model.marked_items.end(), 0);
}

}  // namespace ustconv::r8

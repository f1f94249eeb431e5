#include "r8/r8_import_model.h"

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

R8ShowModel::R8ShowModel()
    : dimmer_patch(kOneToOnePatch.begin(), kOneToOnePatch.end()),
      scroller_channels(kR8PatchTableSize, kNoScrollerChannel) {
  counts.channels = header.channels;  // 1024 until SET CHANNELS says otherwise
}

R8CountProblem LayoutCountProblem(const R8Layout& layout) {
  const R8Counts& counts = layout.counts;
  if (counts.medium_spots > kMaxMediumSpots) return R8CountProblem::kMediumSpots;
  const std::uint32_t indexed = std::uint32_t{counts.medium_spots} + counts.large_spots + counts.extended_spots;
  if (indexed > kMaxIndexedSpots) return R8CountProblem::kIndexedSpots;
  // The longest record: cue body, every section dense, extension descriptors.
  const std::uint32_t longest_record = kBodySize + layout.level_buffer_size + 4 * layout.extension_count;
  if (longest_record > kMaxFieldValue) return R8CountProblem::kRecordSize;
  if (counts.scrollers > kMaxScrollers) return R8CountProblem::kScrollers;
  return R8CountProblem::kNone;
}

R8CountProblem ShowCountProblem(const R8ShowModel& model) {
  const R8Layout layout = model.layout_computed ? model.layout : ComputeR8Layout(model.counts);
  if (R8CountProblem problem = LayoutCountProblem(layout); problem != R8CountProblem::kNone) return problem;
  if (model.frames_given > kMaxFramesPerScroller) return R8CountProblem::kFramesPerScroller;
  if (model.header.dimmers > kR8PatchTableSize) return R8CountProblem::kDimmers;
  if (model.cue_file_record_count > kMaxFieldValue || model.library_record_count > kMaxFieldValue) {
    return R8CountProblem::kRecordCount;
  }
  return R8CountProblem::kNone;
}

void FitSpotCountToTheRecords(R8ShowModel& model) {
  if (!model.layout_computed || model.header.spots == model.layout.spot_count) return;
  if (model.spots_line != 0) model.account.BeyondLimits(model.spots_line, "SET $SPOTS");
  model.header.spots = static_cast<std::uint16_t>(model.layout.spot_count);  // checked against the record size
  model.xy.resize(model.layout.spot_count, 0);
}

}  // namespace ustconv::r8

#include "r8/r8_export_cues.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "binary/zero_bytes.h"
#include "showtext/formatting.h"

namespace ustconv::r8 {

namespace {

std::uint32_t LookupKey(std::uint8_t type, const RecordHeader& cue) {
  return (std::uint32_t{type} << 24) | (std::uint32_t{cue.number} << 8) | cue.cue_list;
}

// The cue body of a record, zero-filled where the data is shorter.
CueBody CueBodyOf(std::span<const std::uint8_t> data) {
  std::array<std::uint8_t, kBodySize> copy{};
  std::copy_n(data.begin(), std::min(data.size(), copy.size()), copy.begin());
  ByteReader reader(copy);
  return ReadCueBody(reader);
}

// Cleared once per record: one memset, not a loop over up to 65535 bytes.
void ClearBuffer(std::vector<std::uint8_t>& buffer) {
  if (!buffer.empty()) std::memset(buffer.data(), 0, buffer.size());
}

std::uint8_t PaletteOf(std::span<const std::uint8_t> table, std::size_t spot, bool flagged) {
  if (!flagged || spot >= table.size() || table[spot] == 0xFF) return 0;
  return table[spot];
}

}  // namespace

R8ShowWalker::R8ShowWalker(ShowTextWriter& out, MessageSink& messages, const CueFileShape& shape, const MixTables& mix,
                           std::span<const std::uint8_t> cue_file, std::span<const std::uint8_t> library_file)
    : out_(out),
      messages_(messages),
      shape_(shape),
      layout_(shape.layout),
      mix_(mix),
      cue_file_(cue_file),
      library_file_(library_file),
      cue_walk_(cue_file),
      position_handle_(cue_file),
      gobo_handle_(cue_file),
      colour_handle_(cue_file) {
  for (std::size_t level = 0; level < percent_.size(); ++level) {
    percent_[level] = static_cast<std::uint16_t>(LevelToPercent(static_cast<std::uint16_t>(level)));
  }
  for (ShowFileCursor* cursor : {&cue_walk_, &position_handle_, &gobo_handle_, &colour_handle_}) {
    cursor->SeekTo(kFileHeaderSize);
  }
  IndexLookupRecords();
}

bool R8ShowWalker::AllocateBuffers() {
  static constexpr const char* kMessage = "Not enough memory to allocate buffer\n line:%d, file:%s\n";
  return AllocateBuffer(part_table_, shape_.part_data_len, messages_, kMessage) &&
         AllocateBuffer(levels_, layout_.level_buffer_size, messages_, kMessage);
}

void R8ShowWalker::IndexLookupRecords() {
  ShowFileCursor walk(cue_file_);
  walk.SeekTo(kFileHeaderSize);
  for (;;) {
    const std::size_t head_offset = walk.position();
    const auto head = walk.ReadHead();
    if (!head) break;
    if (head->type == kCueTextRecord || head->type == kPartRecord) {
      lookup_index_.emplace_back(LookupKey(head->type, *head), head_offset);
    }
    walk.Skip(head->body_length);
  }
  std::sort(lookup_index_.begin(), lookup_index_.end());
}

std::size_t R8ShowWalker::FindIndexedRecord(std::uint8_t type, const RecordHeader& cue, std::size_t from) const {
  const auto found =
      std::lower_bound(lookup_index_.begin(), lookup_index_.end(), std::pair{LookupKey(type, cue), from});
  if (found == lookup_index_.end() || found->first != LookupKey(type, cue)) return 0;
  return found->second;
}

bool R8ShowWalker::FindCueText(const RecordHeader& cue, std::string& text) const {
  const std::size_t head_offset = FindIndexedRecord(kCueTextRecord, cue, cue_walk_.position());
  if (head_offset == 0) return false;
  ShowFileCursor record(cue_file_);
  record.SeekTo(head_offset + kRecordHeaderSize);
  text = CueTextOf(record.Read(kBodySize));
  return true;
}

R8ShowWalker::PartLookup R8ShowWalker::FindPartRecord(const RecordHeader& cue) {
  const std::size_t head_offset = FindIndexedRecord(kPartRecord, cue, cue_walk_.position());
  if (head_offset == 0) return {};
  ShowFileCursor record(cue_file_);
  record.SeekTo(head_offset + kRecordHeaderSize);
  std::array<std::uint8_t, kBodySize> block{};
  const auto block_bytes = record.Read(block.size());
  std::copy(block_bytes.begin(), block_bytes.end(), block.begin());
  ByteReader fields(block);
  const PartBody part = ReadPartBody(fields);
  if (part.part_data_len != shape_.part_data_len) return {true, false};
  const auto table = record.Read(part.part_data_len);
  std::copy(table.begin(), table.end(), part_table_.begin());
  part_times_ = part.times;
  return {true, true, table.size()};
}

void R8ShowWalker::LoadSpotData(ShowFileCursor& handle, std::uint16_t cue_number, std::uint8_t type,
                                std::span<std::uint8_t> table) {
  while (const auto head = handle.ReadHead()) {
    if (head->type == type && head->number == cue_number) {
      ReadPaletteReferences(handle.Read(head->body_length), shape_.spot_count, table);
      return;
    }
    handle.Skip(head->body_length);
  }
}

void R8ShowWalker::ClearSpotTables() {
  positions_.fill(0);
  gobos_.fill(0);
  colours_.fill(0);
}

void R8ShowWalker::UnpackIntoLevels(std::span<const std::uint8_t> record) {
  ClearBuffer(levels_);
  UnpackR8Record(layout_, record, levels_);
  // Unpacking sets nothing for a slot whose stored count (signed) is not
  // above 0. A record that stores no levels or no spot data has nothing to
  // list there, however many channels or spots the show has.
  auto stores = [&record](int slot) {
    return static_cast<std::int16_t>(LoadU16LittleEndian(record, FindSectionDescriptor(record, slot))) > 0;
  };
  record_has_levels_ = layout_.counts.channels != 0 && stores(kLevelSlot);
  record_has_spot_data_ = false;
  if (layout_.spot_count != 0) {
    record_has_spot_data_ = stores(kFirstWordSection) || stores(kSecondWordSection);
    for (int a = 0; a < kSectionCount && layout_.entries[a] != 0 && !record_has_spot_data_; ++a) {
      record_has_spot_data_ = layout_.entries[a] != kMarkerEntries && stores(a);
    }
  }
}

ConversionStatus R8ShowWalker::WriteR8Cues() {
  for (;;) {
    ClearSpotTables();
    const std::size_t head_offset = cue_walk_.position();
    const auto head = cue_walk_.ReadHead();
    if (!head) break;
    // Reading from memory, a short record can only be the file's last.
    const auto data = cue_walk_.Read(head->body_length);
    const bool whole = data.size() == head->body_length;
    if (head->type != kCueRecord) break;  // the records of the cues follow all cue records
    const auto record = cue_file_.subspan(head_offset, kRecordHeaderSize + data.size());
    if (const ConversionStatus status = WriteCueBlock(*head, CueBodyOf(data), record); status != kStatusSuccess)
      return status;
    if (!whole || head->body_length == 0) break;
  }
  return kStatusSuccess;
}

ConversionStatus R8ShowWalker::WriteCueBlock(const RecordHeader& head, const CueBody& fixed,
                                             std::span<const std::uint8_t> record) {
  cue_flags_ = fixed.companion_flags;
  if (cue_flags_ & kHasPositionPalettes)
    LoadSpotData(position_handle_, head.number, kPositionPaletteRecord, positions_);
  if (cue_flags_ & kHasGoboPalettes) LoadSpotData(gobo_handle_, head.number, kGoboPaletteRecord, gobos_);
  if (cue_flags_ & kHasColourPalettes) LoadSpotData(colour_handle_, head.number, kColourPaletteRecord, colours_);

  out_.Print("\n\n$QLIST   %d\n", head.cue_list);
  out_.Print("CUE        %s\n", FormatOneDecimal(head.number).c_str());
  std::string text;
  if (FindCueText(head, text)) out_.Print("  TEXT       %s\n", text.c_str());
  out_.Print("  UP         %s , %s\n", FormatOneDecimal(fixed.up_time).c_str(),
             FormatOneDecimal(fixed.up_delay).c_str());
  out_.Print("  DOWN       %s , %s\n", FormatOneDecimal(fixed.down_time).c_str(),
             FormatOneDecimal(fixed.down_delay).c_str());
  out_.Print("  LINK       %s\n", FormatOneDecimal(fixed.link_cue).c_str());
  out_.Print("  $$DELAY    %s\n", FormatTime(fixed.cue_delay).c_str());
  out_.Print("  $$LOOP     %s , H%x\n", FormatOneDecimal(fixed.loop_cue).c_str(), unsigned{fixed.loop_count});

  ClearBuffer(part_table_);
  if ((cue_flags_ & kHasPart) == 0) {
    UnpackIntoLevels(record);
    SortLevelsIntoParts();
    WriteLevelLists(0, "\n  $$SCROLLER      ");
    WriteR8SpotLines(0, false);
    return kStatusSuccess;
  }

  used_parts_.fill(false);
  const PartLookup part = FindPartRecord(head);
  if (part.found && !part.length_matches) {
    messages_.Show(MessageKind::kError, "wrong part_data_len");
    return kStatusBadFile;
  }
  // Parts that hold any item at all, so that the lists skip the others.
  std::array<bool, kPartTimeCount> present{};
  present[0] = true;
  // What the file did not hold of the table stays 0: part 0, present already.
  for (std::size_t i = 0; i < part.table_bytes; ++i) {
    const std::uint8_t number = part_table_[i];
    if (number > kHighestPart) continue;
    present[number] = true;
    // The first N bytes are the parts of the presence bytes: they mark no part.
    if (i >= shape_.spot_count) used_parts_[number] = true;
  }
  UnpackIntoLevels(record);
  SortLevelsIntoParts();
  for (int p = 0; p < kPartTimeCount; ++p) {
    if (p >= 1 && used_parts_[p]) {
      out_.Print("\n  PART %d", p);
      out_.Print("\n  $$PTIME    %s", FormatTime(part_times_[p][0]).c_str());
      out_.Print("   %s", FormatTime(part_times_[p][1]).c_str());
    }
    if (!present[p]) continue;
    WriteLevelLists(p, "\n  $$SCROLLER");
    WriteR8SpotLines(p, false);
  }
  return kStatusSuccess;
}

std::uint8_t R8ShowWalker::PartAt(std::size_t index) const {
  return index < part_table_.size() ? part_table_[index] : 0;
}

void R8ShowWalker::SortLevelsIntoParts() {
  for (auto& bucket : channels_by_part_) bucket.clear();
  for (auto& bucket : scrollers_by_part_) bucket.clear();
  if (!record_has_levels_) return;
  const std::uint32_t channels = layout_.counts.channels;
  const std::uint32_t scrollers = layout_.counts.scrollers;
  // Channel and scroller parts lie at the end of the part table.
  const std::size_t channel_parts =
      shape_.part_data_len - std::min<std::size_t>(shape_.part_data_len, channels + scrollers);
  const std::size_t scroller_parts = shape_.part_data_len - std::min<std::size_t>(shape_.part_data_len, scrollers);
  // A cue sets few of the channels: the unset ones are passed over eight at a time.
  const auto channel_levels = std::span<const std::uint8_t>(levels_).subspan(layout_.ChannelLevelIndex(0), channels);
  ForEachNonZeroByte(channel_levels, [&](std::size_t i, std::uint8_t) {
    const std::uint8_t part = PartAt(channel_parts + i);
    if (part <= kHighestPart) channels_by_part_[part].push_back(static_cast<std::uint32_t>(i));
  });
  const auto scroller_levels = std::span<const std::uint8_t>(levels_).subspan(layout_.ScrollerLevelIndex(0), scrollers);
  ForEachNonZeroByte(scroller_levels, [&](std::size_t j, std::uint8_t) {
    const std::uint8_t part = PartAt(scroller_parts + j);
    if (part <= kHighestPart) scrollers_by_part_[part].push_back(static_cast<std::uint32_t>(j));
  });
}

void R8ShowWalker::WriteLevelLists(int part, const char* scroller_opener) {
  EntryList channel_list(out_, "\n  CHAN      ", 5);
  for (const std::uint32_t i : channels_by_part_[part]) {
    channel_list.BeginEntry();
    WriteLevelEntry(out_, i + 1, percent_[levels_[layout_.ChannelLevelIndex(i)]]);
  }
  EntryList scroller_list(out_, scroller_opener, 5);
  for (const std::uint32_t j : scrollers_by_part_[part]) {
    scroller_list.BeginEntry();
    WriteLevelEntry(out_, j + 1, percent_[levels_[layout_.ScrollerLevelIndex(j)]]);
  }
}

void R8ShowWalker::WriteR8SpotLines(int part, bool all_spots) {
  // A spot beyond the mix tables has no device record, hence no parameter
  // to show its sections under: the walk stops there, which keeps a record
  // of a show with thousands of spots from costing thousands of steps.
  const std::uint32_t spots = record_has_spot_data_ ? std::min<std::uint32_t>(layout_.spot_count, kMixMaxSpots) : 0;
  for (std::uint32_t s = 0; s < spots; ++s) {
    if (!all_spots && levels_[layout_.ByteSectionIndex(0, s)] == 0) continue;
    const std::size_t device = mix_.DeviceRecordOf(s);
    const int spot_number = static_cast<int>(s + 1);
    EntryList attributes(out_, "\n  $$SPOT  %02d ", spot_number, 8);
    for (int a = 1; a < kSectionCount; ++a) {
      if (a == kLevelSlot) continue;
      std::uint16_t value = 0;
      std::uint8_t value_part = 0;
      if (a == kFirstWordSection || a == kSecondWordSection) {
        value = static_cast<std::uint16_t>(LoadLevelWord(levels_, layout_.WordLevelIndex(a, s)) >> 7);
        value_part = PartAt(layout_.WordPartIndex(a, s));
      } else {
        if (!layout_.SpotHasByteSection(a, s)) continue;
        const std::size_t index = layout_.ByteSectionIndex(a, s);
        value = levels_[index];
        value_part = PartAt(index);
      }
      const std::uint8_t parameter = mix_.Parameter(device, a);
      if (parameter == kNoParameter || value == 0 || value_part != part) continue;
      attributes.BeginEntry();
      WriteAttributeEntry(out_, parameter, percent_[value]);
    }
    if (attributes.entry_count() == 0) continue;

    const std::uint8_t position = PaletteOf(positions_, s, cue_flags_ & kHasPositionPalettes);
    const std::uint8_t gobo = PaletteOf(gobos_, s, cue_flags_ & kHasGoboPalettes);
    const std::uint8_t colour = PaletteOf(colours_, s, cue_flags_ & kHasColourPalettes);
    if (position == 0 && gobo == 0 && colour == 0) continue;
    out_.Print("\n  $$SPOT  %02d  ", spot_number);
    if (position != 0) out_.Print("POS<%02d  ", int{position});
    if (gobo != 0) out_.Print("GOB<%02d  ", int{gobo});
    if (colour != 0) out_.Print("COL<%02d  ", int{colour});
  }
}

ConversionStatus R8ShowWalker::WriteR8Libraries() {
  // Palette references belong to cues only.
  ClearSpotTables();
  cue_flags_ = 0;
  ClearBuffer(part_table_);

  // The converter has refused a library file cut short, its sheader included.
  ShowFileCursor library(library_file_);
  library.SeekTo(kFileHeaderSize);
  while (!library.at_end()) {
    const std::size_t head_offset = library.position();
    const auto head = library.ReadHead();
    if (!head) continue;
    const int read_line = __LINE__ + 1;
    const auto data = library.Read(head->body_length);
    if (library.at_end() || head->body_length == 0 || data.size() < head->body_length) {
      messages_.Show(MessageKind::kError, FormatLineMessage("\nerror reading lib tail&data line: %d", read_line));
    }
    const auto record = library_file_.subspan(head_offset, kRecordHeaderSize + data.size());
    const std::string text = LibraryEntryText(record, kLibraryTextLimit);
    const std::string number = FormatOneDecimal(head->number);
    switch (head->type) {
      case kPositionLibraryRecord:
        out_.Print("\n\n$LIB_P  %s", number.c_str());
        break;
      case kGoboLibraryRecord:
        out_.Print("\n\n$LIB_G  %s", number.c_str());
        break;
      case kColourLibraryRecord:
        out_.Print("\n\n$LIB_C  %s", number.c_str());
        break;
      default:
        break;
    }
    if (!text.empty()) out_.Print("\nTEXT    %s", text.c_str());
    UnpackIntoLevels(record);
    WriteR8SpotLines(0, true);
    out_.Write("\n");
  }
  return kStatusSuccess;
}

}  // namespace ustconv::r8

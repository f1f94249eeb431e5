/*
 * Turns the cue and library records of an R8 show, held whole in memory, into the cue and library
 * blocks of the show text. The constructor builds the number, percentage and parameter tables and
 * indexes the text, part and palette records; AllocateBuffers must then succeed before a block is
 * written. A record is unpacked into one shared level image, its set values are gathered once
 * together with their parts, and the channel, scroller and spot lists draw on what was gathered.
 * Image, part table and palette tables are reused, so what one record left is cleared before the
 * next one counts on zeros.
 */
#include "r8/r8_export_cues.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <string>

#include "binary/fields.h"
#include "binary/zero_bytes.h"
#include "r8/r8_failures.h"
#include "showtext/formatting.h"

namespace ustconv::r8 {

namespace {

// Type in the top byte, cue number in the middle two, cue list in the lowest, so that one integer
// comparison covers all three. Number 25 in list 1 gives 25 * 256 + 1 = 6401 below the type byte.
// The cue list must fit in eight bits or it would run into the number.
std::uint32_t LookupKey(std::uint8_t type, const RecordHeader& cue) {
  return (std::uint32_t{type} << 24) | (std::uint32_t{cue.number} << 8) | cue.cue_list;
}

// The fields of a cue that its block shows, zero where the data is shorter.
CueFields CueFieldsOf(std::span<const std::uint8_t> data) {
  // The field offsets count from the start of the record, but `data` begins after its header,
  // hence the subtraction.
  constexpr std::size_t kFrom = kCueFieldsOffset - kRecordHeaderSize;
  constexpr std::size_t kSize = kFlagsOffset + 4 - kCueFieldsOffset;  // to the cue delay
  // Zero-filled before the copy, so a record that ends early gives 0 for the fields it lacks
  // instead of making the field reader run out of bytes.
  std::array<std::uint8_t, kSize> copy{};
  ByteReader record(data);
  record.Skip(kFrom);
  const auto fields_read = record.ReadUpTo(copy.size());
  std::copy(fields_read.begin(), fields_read.end(), copy.begin());
  ByteReader reader(copy);
  FieldReader io(reader);
  CueFields fields;
  Fields(io, fields);
  return fields;
}

// Cleared once per record: one memset, not a loop over up to 65535 bytes.
void ClearBuffer(std::vector<std::uint8_t>& buffer) {
  // An empty vector may give a null data pointer, which memset must not be handed even for a
  // length of 0.
  if (!buffer.empty()) std::memset(buffer.data(), 0, buffer.size());
}

// 0 is the answer for "no palette", and callers leave the entry out on it. An entry of 0xFF counts
// as none too, as does a spot past the end of the table.
std::uint8_t PaletteOf(std::span<const std::uint8_t> table, std::size_t spot, bool flagged) {
  if (!flagged || spot >= table.size() || table[spot] == 0xFF) return 0;
  return table[spot];
}

// Show text written in place, at a position that has room for it. An empty
// view may have no data at all: copied without memcpy.
char* Put(char* out, std::string_view text) { return std::copy(text.begin(), text.end(), out); }

// Room for the longest piece written at once: a cue's head (its text at
// most 130 characters) or one entry with its line's opener. The entries
// are written as they go to the file, their line breaks as CR LF.
constexpr std::size_t kPieceRoom = 512;

}  // namespace

// The writer, message sink, shape, mix tables and both file spans are kept by reference or view,
// and `layout_` refers into `shape`: all of them must outlive the exporter.
RecordExporter::RecordExporter(ShowTextWriter& out, MessageSink& messages, const CueFileShape& shape,
                               const MixTables& mix, std::span<const std::uint8_t> cue_file,
                               std::span<const std::uint8_t> library_file)
    : out_(out),
      messages_(messages),
      shape_(shape),
      layout_(shape.layout),
      mix_(mix),
      cue_file_(cue_file),
      library_file_(library_file),
      cue_walk_(cue_file) {
  // A list entry shows its level by indexing these tables with the raw value, so no percentage is
  // worked out or formatted while the lists are written.
  for (std::size_t level = 0; level < percent_.size(); ++level) {
    percent_[level] = static_cast<std::uint16_t>(LevelToPercent(static_cast<std::uint16_t>(level)));
    char* text = percent_text_[level].data();
    *text = '@';
    // The '@' and three digits fill the four bytes exactly, with no terminator; the lists copy
    // them as a fixed block of four.
    PutDecimal(text + 1, percent_[level], 3);  // at most 200: three digits
  }
  // Channels and scrollers are both numbered from 1, so one table as long as the larger count
  // serves both. It stops at 9999, the last number that fits four digits; WriteLevelList formats
  // higher ones itself.
  number_text_.resize(
      std::min<std::size_t>(kNumberTextLimit, std::max(layout_.counts.channels, layout_.counts.scrollers)));
  for (std::size_t index = 0; index < number_text_.size(); ++index) {
    PutDecimal(number_text_[index].data(), index + 1, 4);
  }
  // Which parameter a section stands for depends on the spot's device record, not on the cue, so
  // it is looked up once here and merely read for every value gathered later.
  for (std::size_t spot = 0; spot < kMixMaxSpots; ++spot) {
    for (int a = 0; a < kSectionCount; ++a) {
      parameters_[spot][static_cast<std::size_t>(a)] = mix_.Parameter(mix_.DeviceRecordOf(spot), a);
    }
  }
  // The index pass below walks with a cursor of its own, so this one stays on the first record for
  // WriteCueBlocks.
  cue_walk_.SeekTo(kFileHeaderSize);
  IndexLookupRecords();
}

// The second test keeps the part table size, the buffer less two bytes a spot, from wrapping below
// zero. With 96 spots, 192 bytes pass and leave an empty table, while 191 are refused.
bool LevelBufferMatchesLayout(const R8FileHeader& header, const R8Layout& layout) {
  return header.level_buffer_size == layout.level_buffer_size && header.level_buffer_size >= 2u * header.spots;
}

bool RecordExporter::AllocateBuffers() {
  static constexpr const char* kMessage = "Not enough memory to allocate buffer\n line:%d, file:%s\n";
  // The set-byte lists have room for the eight offsets a list writes at once.
  const std::size_t items = std::size_t{layout_.counts.channels} + layout_.counts.scrollers;
  // The chain stops at the first buffer that cannot be had. The part table gets exactly
  // `part_data_len` bytes, the length FindPartRecord demands before it copies into it.
  if (!AllocateBuffer(part_table_, shape_.part_data_len, messages_, kMessage) ||
      !AllocateBuffer(levels_, layout_.level_buffer_size, messages_, kMessage) ||
      !AllocateBuffer(set_items_, items + 8, messages_, kMessage) ||
      !AllocateBuffer(set_spot_bytes_, layout_.byte_sections_size + 8, messages_, kMessage) ||
      !AllocateBuffer(section_of_, layout_.byte_sections_size, messages_, kMessage)) {
    return false;
  }
  // Writes each section's number over its own range of offsets, so that GatherSpotBytes learns the
  // section of a set byte from a single read rather than a search through the section starts.
  for (int a = 0; a < kSectionCount; ++a) {
    if (!layout_.HasByteSection(a)) continue;
    const auto start = section_of_.begin() + layout_.start[static_cast<std::size_t>(a)];
    std::fill(start, start + layout_.entries[static_cast<std::size_t>(a)], static_cast<std::uint8_t>(a));
  }
  return true;
}

// Reads headers and steps over bodies until no further header can be read. Text and part records
// go into one sorted index, while palette records stay in file order because LoadSpotData takes
// them in turn.
void RecordExporter::IndexLookupRecords() {
  ShowFileCursor walk(cue_file_);
  walk.SeekTo(kFileHeaderSize);
  for (;;) {
    const std::size_t head_offset = walk.position();
    const auto head = walk.ReadHead();
    if (!head) break;
    switch (head->type) {
      case kCueTextRecord:
      case kPartRecord:
        lookup_index_.emplace_back(LookupKey(head->type, *head), head_offset);
        break;
      case kPositionPaletteRecord:
        position_records_.records.emplace_back(head->number, head_offset);
        break;
      case kGoboPaletteRecord:
        gobo_records_.records.emplace_back(head->number, head_offset);
        break;
      case kColourPaletteRecord:
        colour_records_.records.emplace_back(head->number, head_offset);
        break;
      default:
        break;
    }
    walk.Skip(head->body_length);
  }
  // Pairs compare by key and then by offset, so records with equal keys stand in file order.
  // FindIndexedRecord's binary search depends on this.
  std::sort(lookup_index_.begin(), lookup_index_.end());
}

// Searching for the pair of key and `from` lands on the first record of that key not before
// `from`. With one key at offsets 500 and 900, a search from 600 gives 900, and one from 950 meets
// another key or the end and gives 0. 0 cannot be a real offset, since indexed records lie after
// the file header.
std::size_t RecordExporter::FindIndexedRecord(std::uint8_t type, const RecordHeader& cue, std::size_t from) const {
  const auto found =
      std::lower_bound(lookup_index_.begin(), lookup_index_.end(), std::pair{LookupKey(type, cue), from});
  if (found == lookup_index_.end() || found->first != LookupKey(type, cue)) return 0;
  return found->second;
}

std::optional<std::string_view> RecordExporter::FindCueText(const RecordHeader& cue) const {
  // WriteCueBlocks has already read the cue's data, so the walk stands just behind the cue and
  // only records that follow it can match.
  const std::size_t head_offset = FindIndexedRecord(kCueTextRecord, cue, cue_walk_.position());
  if (head_offset == 0) return std::nullopt;
  ShowFileCursor record(cue_file_);
  record.SeekTo(head_offset + kRecordHeaderSize);
  return CueRecordText(record.Read(kBodySize), kCueTextFieldSize);
}

// Expects the part table to be all 0 on entry. When no record is found the table stays that way,
// so every item falls in part 0; the timings of an earlier cue stay in `part_timing_`, but no part
// is then marked as used and they are not printed.
RecordExporter::PartLookup RecordExporter::FindPartRecord(const RecordHeader& cue) {
  const std::size_t head_offset = FindIndexedRecord(kPartRecord, cue, cue_walk_.position());
  if (head_offset == 0) return {};
  ShowFileCursor record(cue_file_);
  record.SeekTo(head_offset + kRecordHeaderSize);
  std::array<std::uint8_t, kBodySize> block{};
  const auto block_bytes = record.Read(block.size());
  std::copy(block_bytes.begin(), block_bytes.end(), block.begin());
  ByteReader fields(block);
  const PartBody part = ReadPartBody(fields);
  // Must come before the copy: the table buffer holds `part_data_len` bytes, and a longer record
  // would overrun it.
  if (part.data_size != shape_.part_data_len) return {true, false};
  const auto table = record.Read(part.data_size);
  std::copy(table.begin(), table.end(), part_table_.begin());
  part_table_loaded_ = true;
  part_timing_ = part.timing;
  // The size actually read is passed back, since the file may end inside the table.
  return {true, true, table.size()};
}

// The search only moves forward, so the palette records must come in the order of their cues. With
// records 10, 20 and 30, cue 20 passes over 10, takes the second and leaves the next search to
// start at 30.
void RecordExporter::LoadSpotData(SpotDataRecords& records, std::uint16_t cue_number, std::span<std::uint8_t> table) {
  for (; records.next < records.records.size(); ++records.next) {
    const auto& [number, head_offset] = records.records[records.next];
    if (number != cue_number) continue;
    // Stepping past the record before it is used keeps a later cue with the same number, say in
    // another cue list, from taking it again: that cue gets the next record of the number.
    ++records.next;
    ShowFileCursor record(cue_file_);
    record.SeekTo(head_offset);
    // The header is dereferenced unchecked because the index pass has already read it at this very
    // offset.
    const auto head = record.ReadHead();
    ReadPaletteReferences(record.Read(head->body_length), shape_.spot_count, table);
    spot_tables_loaded_ = true;
    return;
  }
}

// The flag spares cues without palettes the three fills. Whatever writes to these tables has to
// set it, or the references would carry over into the next cue.
void RecordExporter::ClearSpotTables() {
  if (!spot_tables_loaded_) return;
  positions_.fill(0);
  gobos_.fill(0);
  colours_.fill(0);
  spot_tables_loaded_ = false;
}

void RecordExporter::ClearPartTable() {
  if (!part_table_loaded_) return;
  ClearBuffer(part_table_);
  part_table_loaded_ = false;
}

// Works from the lists and slot bits of the previous record, so it must run before either is
// replaced; the counts are reset only once the bytes they lead to are 0.
void RecordExporter::ClearSetValues() {
  std::uint8_t* const levels = levels_.data();
  std::uint8_t* const items = levels + layout_.ChannelLevelIndex(0);
  for (std::size_t k = 0; k < set_item_count_; ++k) items[set_items_[k]] = 0;
  for (std::size_t k = 0; k < set_spot_byte_count_; ++k) levels[set_spot_bytes_[k]] = 0;
  // The 16-bit sections are cleared whole, two bytes a spot, because no list of their set words is
  // kept.
  for (int a : {kFirstWordSection, kSecondWordSection}) {
    // A show without spots may have no level buffer at all.
    if (SlotStored(a) && layout_.spot_count != 0) {
      std::memset(levels + layout_.WordLevelIndex(a, 0), 0, 2 * std::size_t{layout_.spot_count});
    }
  }
  set_item_count_ = 0;
  set_channel_count_ = 0;
  set_spot_byte_count_ = 0;
  stored_slots_ = 0;
}

// The order matters: clear what the last record set, unpack, then gather. Gathering also stamps
// each spot value with its part, so the part table must already be loaded, or cleared, when this
// is called.
void RecordExporter::UnpackIntoLevels(std::span<const std::uint8_t> record) {
  ClearSetValues();
  // Unpacking sets nothing for a slot whose stored count (signed) is not
  // above 0. A record that stores no levels or no spot data has nothing to
  // list there, however many channels or spots the show has.
  stored_slots_ = UnpackR8Record(layout_, record, levels_);
  record_has_levels_ = layout_.counts.channels != 0 && SlotStored(kLevelSlot);
  record_has_spot_data_ = false;
  if (layout_.spot_count != 0) {
    record_has_spot_data_ = SlotStored(kFirstWordSection) || SlotStored(kSecondWordSection);
    // Looked through only while neither 16-bit section is stored. One stored 8-bit section is
    // enough, and the loop ends there.
    for (int a = 0; a < kSectionCount && layout_.entries[a] != 0 && !record_has_spot_data_; ++a) {
      record_has_spot_data_ = layout_.entries[a] != kMarkerEntries && SlotStored(a);
    }
  }
  GatherSetValues();
}

ConversionStatus RecordExporter::WriteCueBlocks() {
  for (;;) {
    // A cue that loads no palette data, or a shorter table than the cue before it, must not show
    // the earlier cue's references.
    ClearSpotTables();
    const std::size_t head_offset = cue_walk_.position();
    // Noted before anything is read, so that after a failure `record_offset` gives the start of
    // the cue at fault.
    record_offset_ = head_offset;
    const auto head = cue_walk_.ReadHead();
    if (!head) break;
    // Reading from memory, a short record can only be the file's last.
    const auto data = cue_walk_.Read(head->body_length);
    const bool whole = data.size() == head->body_length;
    if (head->type != kCueRecord) break;  // the records of the cues follow all cue records
    // The unpacker gets the record with its header. The length comes from the bytes actually read,
    // not from the header's claim, so a record cut short stays inside the file.
    const auto record = ByteReader(cue_file_).SubReaderAt(head_offset, kRecordHeaderSize + data.size()).data();
    if (const ConversionStatus status = WriteCueBlock(*head, CueFieldsOf(data), record); status != kStatusSuccess)
      return status;
    // A cue cut short, or one without a body, is still written from what there is and then ends
    // the walk.
    if (!whole || head->body_length == 0) break;
  }
  return kStatusSuccess;
}

void RecordExporter::WriteCueHead(const RecordHeader& head, const CueFields& fixed) {
  // One reservation covers the whole head, and nothing below checks for space: a line added here
  // must still fit kPieceRoom. The head uses plain line feeds with Room and Advance, whereas the
  // lists write CR LF through RawRoom and RawAdvance.
  char* out = out_.Room(kPieceRoom);
  out = PutLiteral(out, "\n\n$QLIST   ");
  out = PutDecimal(out, head.cue_list);
  out = PutLiteral(out, "\nCUE        ");
  out = PutOneDecimal(out, head.number);
  // Without a text record the TEXT line is left out altogether; a record with an empty text still
  // gets its line.
  if (const std::optional<std::string_view> text = FindCueText(head)) {
    out = PutLiteral(out, "\n  TEXT       ");
    out = PutLineText(out, *text);
  }
  // A fade's time and delay: "%s , %s".
  auto put_fade = [&out](std::uint16_t time, std::uint16_t delay) {
    out = PutOneDecimal(out, time);
    out = PutLiteral(out, " , ");
    out = PutOneDecimal(out, delay);
  };
  out = PutLiteral(out, "\n  UP         ");
  put_fade(fixed.up_time, fixed.up_delay);
  out = PutLiteral(out, "\n  DOWN       ");
  put_fade(fixed.down_time, fixed.down_delay);
  out = PutLiteral(out, "\n  LINK       ");
  out = PutOneDecimal(out, fixed.link_cue);
  out = PutLiteral(out, "\n  $$DELAY    ");
  out = PutTime(out, fixed.cue_delay);
  out = PutLiteral(out, "\n  $$LOOP     ");
  out = PutOneDecimal(out, fixed.loop_cue);
  out = PutLiteral(out, " , H");
  out = PutHex(out, fixed.loop_count);
  *out++ = '\n';
  out_.Advance(out);
}

ConversionStatus RecordExporter::WriteCueBlock(const RecordHeader& head, const CueFields& fixed,
                                             std::span<const std::uint8_t> record) {
  // Kept in a member because WriteSpotLines tests the same flags again when it decides which
  // palettes to show.
  cue_flags_ = fixed.companion_flags;
  if (cue_flags_ & kHasPositionPalettes) LoadSpotData(position_records_, head.number, positions_);
  if (cue_flags_ & kHasGoboPalettes) LoadSpotData(gobo_records_, head.number, gobos_);
  if (cue_flags_ & kHasColourPalettes) LoadSpotData(colour_records_, head.number, colours_);

  WriteCueHead(head, fixed);

  // Needed on both paths: without parts every item must read as part 0, and with them
  // FindPartRecord may fill only the front of the table.
  ClearPartTable();
  if ((cue_flags_ & kHasPart) == 0) {
    UnpackIntoLevels(record);
    WriteLevelLists(0, "\r\n  $$SCROLLER      ");
    WriteSpotLines(0, false);
    return kStatusSuccess;
  }

  used_parts_.fill(false);
  // Looked up before the levels are unpacked, since gathering copies each spot value's part out of
  // the table.
  const PartLookup part = FindPartRecord(head);
  if (part.found && !part.length_matches) {
    return Report(messages_, Direction::kExport, Failure::kPartDoesNotMatch);
  }
  // Parts that hold any item at all, so that the lists skip the others.
  std::array<bool, kPartTimeCount> present{};
  // Part 0 takes whatever the table does not assign elsewhere, so its lists are always tried.
  present[0] = true;
  // What the file did not hold of the table stays 0: part 0, present already.
  ByteReader(part_table_).ReadEntries<1>(part.table_bytes, [&](std::size_t i, ByteEntry<1> entry) {
    const std::uint8_t number = entry.U8<0>();
    // Keeps a number from the file from indexing past the two arrays. The return leaves only the
    // lambda: the entry is skipped and the scan goes on.
    if (number > kHighestPart) return;
    present[number] = true;
    // The first N bytes are the parts of the presence bytes: they mark no part.
    if (i >= shape_.spot_count) used_parts_[number] = true;
  });
  UnpackIntoLevels(record);
  for (int p = 0; p < kPartTimeCount; ++p) {
    // Part 0 has no heading of its own. A used part 3 gets "PART 3" and its $$PTIME line, followed
    // by its channels, scrollers and spots.
    if (p >= 1 && used_parts_[p]) {
      char* out = out_.RawRoom(kPieceRoom);
      out = PutLiteral(out, "\r\n  PART ");
      out = PutDecimal(out, static_cast<unsigned>(p));
      out = PutLiteral(out, "\r\n  $$PTIME    ");
      out = PutTime(out, part_timing_[p].time);
      out = PutLiteral(out, "   ");
      out = PutTime(out, part_timing_[p].delay);
      out_.RawAdvance(out);
    }
    if (!present[p]) continue;
    WriteLevelLists(p, "\r\n  $$SCROLLER");
    WriteSpotLines(p, false);
  }
  return kStatusSuccess;
}

std::uint8_t RecordExporter::PartAt(std::size_t index) const {
  // 0 beyond the table, as the reader's load gives.
  return ByteReader(part_table_).U8At(index);
}

void RecordExporter::GatherSetValues() {
  // What the slots that store nothing leave is 0 (see UnpackIntoLevels), so
  // these lists hold every byte the record set.
  if (record_has_levels_) {
    const std::uint32_t channels = layout_.counts.channels;
    const std::size_t items = std::size_t{channels} + layout_.counts.scrollers;
    set_item_count_ =
        ListNonZeroBytes(std::span(levels_).subspan(layout_.ChannelLevelIndex(0), items), set_items_.data());
    // The offsets ascend with channels before scrollers, so one binary search finds the border.
    // With 100 channels and set items 4, 99, 100 and 103 it gives 2: the last two are scrollers 1
    // and 4.
    set_channel_count_ = static_cast<std::size_t>(
        std::lower_bound(set_items_.begin(), set_items_.begin() + static_cast<std::ptrdiff_t>(set_item_count_),
                         channels) -
        set_items_.begin());
  }
  GatherSpotValues();
}

void RecordExporter::GatherSpotValues() {
  // A spot with a count above 0 is marked, so resetting the marked ones is enough. This comes
  // before the early return, or a record without spot data would list the values of the one
  // before.
  TakeMarkedIndices(spots_with_values_, [this](std::size_t spot) { spot_value_counts_[spot] = 0; });
  if (!record_has_spot_data_) return;
  // Few spot values are set, mostly eight zero bytes in a row: passed over at once.
  ForEachNonZeroByte(std::span(levels_).first(layout_.byte_sections_size), [this](std::size_t i, std::uint8_t) {
    set_spot_bytes_[set_spot_byte_count_++] = static_cast<std::uint32_t>(i);
  });
  // A spot beyond the mix tables has no device record, hence no parameter
  // to show its sections under: its values are not gathered.
  const std::uint32_t spots = std::min<std::uint32_t>(layout_.spot_count, kMixMaxSpots);
  // Each spot's values in section order: the 8-bit sections after the
  // presence bytes up to 20, the 16-bit sections 21 and 22, the 8-bit
  // sections of extended spots.
  const auto set = std::span<const std::uint32_t>(set_spot_bytes_).first(set_spot_byte_count_);
  // Offsets below this belong to section 0, the presence bytes. They are not values to list, but
  // they stay in the set list so that ClearSetValues zeroes them.
  const auto first = std::lower_bound(set.begin(), set.end(), layout_.entries[0]);
  const auto extended = layout_.HasByteSection(kFirstExtendedSection)
                            ? std::lower_bound(first, set.end(), layout_.start[kFirstExtendedSection])
                            : set.end();
  GatherSpotBytes(std::span(first, extended), spots);
  GatherSpotWords(kFirstWordSection, spots);
  GatherSpotWords(kSecondWordSection, spots);
  GatherSpotBytes(std::span(extended, set.end()), spots);
}

// The entry is written at the current count even when it is not kept, so there must always be a
// free place. That holds because a section adds at most one value per spot, and kSpotValueLimit
// covers them all.
void RecordExporter::AddSpotValue(std::uint32_t spot, int a, std::uint16_t value, std::uint8_t part) {
  const std::uint8_t parameter = parameters_[spot][static_cast<std::size_t>(a)];
  // Stored in any case, kept only with a parameter: no branch on it.
  spot_values_[spot][spot_value_counts_[spot]] = {parameter, part, value};
  const bool shown = parameter != kNoParameter;
  spot_value_counts_[spot] = static_cast<std::uint8_t>(spot_value_counts_[spot] + (shown ? 1 : 0));
  // One bit a spot in 64-bit words: spot 70 is bit 6 of word 1.
  spots_with_values_[spot / 64] |= std::uint64_t{shown} << (spot % 64);
}

void RecordExporter::GatherSpotBytes(std::span<const std::uint32_t> offsets, std::uint32_t spots) {
  for (const std::uint32_t offset : offsets) {
    const int a = section_of_[offset];
    const auto section = static_cast<std::size_t>(a);
    // A section need not begin at spot 0. If it starts at offset 192 with first spot 96, offset
    // 200 is spot 104.
    const std::uint32_t spot = layout_.first_spot[section] + (offset - layout_.start[section]);
    // The bound comes first because the tables behind AddSpotValue end at kMixMaxSpots. The part
    // table follows the layout of the 8-bit sections, so the same offset finds the part.
    if (spot < spots) AddSpotValue(spot, a, levels_[offset], PartAt(offset));
  }
}

void RecordExporter::GatherSpotWords(int a, std::uint32_t spots) {
  if (!SlotStored(a)) return;
  // A word lists its top nine bits: bits 7 to 15 of each of four words.
  constexpr std::uint64_t kShownBits = 0xFF80FF80FF80FF80ULL;
  const std::uint8_t* words = levels_.data() + layout_.WordLevelIndex(a, 0);
  auto add = [&](std::uint32_t spot) {
    // Low byte first: bytes 0x80 and 0x7F make 0x7F80, which shifted by 7 is 255. A word below
    // 0x80 gives 0 and is not listed.
    const auto value = static_cast<std::uint16_t>((words[2 * spot] | words[2 * spot + 1] << 8) >> 7);
    if (value != 0) AddSpotValue(spot, a, value, PartAt(layout_.WordPartIndex(a, spot)));
  };
  std::uint32_t s = 0;
  // Four words are tested at once, and only while four remain, so the eight-byte load stays within
  // the spots. With 98 spots this loop covers 0 to 95 and the one below takes 96 and 97.
  for (; s + 4 <= spots; s += 4) {
    if ((LoadEightBytes(words + 2 * s) & kShownBits) == 0) continue;
    for (std::uint32_t t = s; t < s + 4; ++t) add(t);
  }
  for (; s < spots; ++s) add(s);
}

// The opener is written only when an entry needs a line, so a part without matching items leaves
// no trace. Seven matches give a line of five and a line of two. An entry for channel 12 at 100
// percent reads " 0012@100".
void RecordExporter::WriteLevelList(std::span<const std::uint32_t> items, std::size_t first, std::size_t parts, int part,
                                  std::string_view opener) {
  constexpr int kEntriesPerLine = 5;
  const std::uint8_t* const levels = levels_.data() + layout_.ChannelLevelIndex(0);
  int line_room = 0;  // entries the current line still takes
  for (const std::uint32_t item : items) {
    const std::size_t index = item - first;
    if (PartAt(parts + index) != part) continue;
    char* out = out_.RawRoom(kPieceRoom);
    if (line_room == 0) {
      out = Put(out, opener);
      line_room = kEntriesPerLine;
    }
    --line_room;
    *out++ = ' ';
    if (index < number_text_.size()) {
      std::memcpy(out, number_text_[index].data(), 4);
      out += 4;
    } else {
      out = PutDecimal(out, index + 1, 4);
    }
    std::memcpy(out, percent_text_[levels[item]].data(), 4);
    out_.RawAdvance(out + 4);
  }
}

void RecordExporter::WriteLevelLists(int part, std::string_view scroller_opener) {
  const std::size_t channels = layout_.counts.channels;
  const std::size_t scrollers = layout_.counts.scrollers;
  // Channel and scroller parts lie at the end of the part table.
  const std::size_t parts = shape_.part_data_len;
  // Counted back from the end of the table: with 1000 bytes, 100 channels and 24 scrollers,
  // channel parts start at 876 and scroller parts at 976. The minimum keeps a table smaller than
  // the counts from giving a negative start.
  const std::size_t channel_parts = parts - std::min(parts, channels + scrollers);
  const std::size_t scroller_parts = parts - std::min(parts, scrollers);
  const auto set = std::span<const std::uint32_t>(set_items_).first(set_item_count_);
  WriteLevelList(set.first(set_channel_count_), 0, channel_parts, part, "\r\n  CHAN      ");
  WriteLevelList(set.subspan(set_channel_count_), channels, scroller_parts, part, scroller_opener);
}

void RecordExporter::WriteSpotLines(int part, bool all_spots) {
  constexpr int kEntriesPerLine = 8;
  for (std::size_t w = 0; w < spots_with_values_.size(); ++w) {
    // Clearing the lowest set bit each time visits the marked spots in ascending order and skips
    // the others.
    for (std::uint64_t bits = spots_with_values_[w]; bits != 0; bits &= bits - 1) {
      const std::size_t s = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
      // A cue lists a spot only if its presence byte is set; for library entries the caller asks
      // for all spots and the byte is not consulted.
      if (!all_spots && levels_[layout_.ByteSectionIndex(0, static_cast<std::uint32_t>(s))] == 0) continue;
      const auto spot_number = static_cast<unsigned>(s + 1);
      int written = 0;
      int line_room = 0;
      for (std::size_t v = 0; v < spot_value_counts_[s]; ++v) {
        const SpotValue& value = spot_values_[s][v];
        if (value.part != part) continue;
        char* out = out_.RawRoom(kPieceRoom);
        if (line_room == 0) {
          out = PutLiteral(out, "\r\n  $$SPOT  ");
          out = PutDecimal(out, spot_number, 2);
          *out++ = ' ';
          line_room = kEntriesPerLine;
        }
        --line_room;
        ++written;
        out = PutDecimal(out, value.parameter, 2);
        std::memcpy(out, percent_text_[value.value].data(), 4);
        out = PutLiteral(out + 4, "  ");
        out_.RawAdvance(out);
      }
      // Palettes are shown only below values, so a spot with nothing to list in this part gets no
      // palette line, and one with values in two parts gets it under both.
      if (written == 0) continue;

      const std::uint8_t position = PaletteOf(positions_, s, cue_flags_ & kHasPositionPalettes);
      const std::uint8_t gobo = PaletteOf(gobos_, s, cue_flags_ & kHasGoboPalettes);
      const std::uint8_t colour = PaletteOf(colours_, s, cue_flags_ & kHasColourPalettes);
      if (position == 0 && gobo == 0 && colour == 0) continue;
      char* out = out_.RawRoom(kPieceRoom);
      out = PutLiteral(out, "\r\n  $$SPOT  ");
      out = PutDecimal(out, spot_number, 2);
      out = PutLiteral(out, "  ");
      // "<kind><%02d  " for each palette the spot takes.
      for (const auto& [palette, kind] : {std::pair{position, "POS<"}, {gobo, "GOB<"}, {colour, "COL<"}}) {
        // Spot 3 with position 7 and colour 12 but no gobo ends up as "$$SPOT  03  POS<07  COL<12
        // ".
        if (palette == 0) continue;
        out = Put(out, std::string_view(kind, 4));
        out = PutDecimal(out, palette, 2);
        out = PutLiteral(out, "  ");
      }
      out_.RawAdvance(out);
    }
  }
}

ConversionStatus RecordExporter::WriteLibraryBlocks() {
  // Palette references belong to cues only.
  ClearSpotTables();
  // The spot writer is shared with the cues and would otherwise go by the flags of the last cue.
  // Likewise the cleared part table puts all library values in part 0, the one part asked for
  // below.
  cue_flags_ = 0;
  ClearPartTable();

  // The converter has refused a library file cut short, its sheader included.
  ShowFileCursor library(library_file_);
  library.SeekTo(kFileHeaderSize);
  while (!library.at_end()) {
    const std::size_t head_offset = library.position();
    const auto head = library.ReadHead();
    if (!head) continue;
    // The error message names the place of the read in the next statement, so nothing may be put
    // between the two.
    const int read_line = __LINE__ + 1;
    const auto data = library.Read(head->body_length);
    if (library.at_end() || head->body_length == 0 || data.size() < head->body_length) {
      messages_.Show(MessageKind::kError, FormatLineMessage("\nerror reading lib tail&data line: %d", read_line));
    }
    const auto record = ByteReader(library_file_).SubReaderAt(head_offset, kRecordHeaderSize + data.size()).data();
    // An own copy, because ShowControlBytes changes the text in place.
    std::string text(LibraryEntryText(record));
    ShowControlBytes(text);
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
    // Library entries list spot values only; channel and scroller levels in the record are
    // unpacked but not written.
    WriteSpotLines(0, true);
    out_.Write("\n");
  }
  return kStatusSuccess;
}

}  // namespace ustconv::r8

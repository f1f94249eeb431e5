#include "quill/quill_export_records.h"

#include <algorithm>
#include <cstring>

#include "binary/zero_bytes.h"
#include "quill/quill_text.h"
#include "showfile/record_chain.h"
#include "showtext/formatting.h"

namespace ustconv::quill {

namespace {

// The work buffer's first size; it grows for larger records.
constexpr std::size_t kWorkBufferSize = 4096;
// The part data area; a show whose part data is larger gets a larger one.
constexpr std::size_t kPartDataAreaSize = 4096;
// Largest palette reference block a cue may carry.
constexpr std::size_t kMaxReferenceBlock = 4096;
constexpr std::uint8_t kReferenceRecordTypes[3] = {kPositionPaletteRecord, kGoboPaletteRecord, kColourPaletteRecord};
constexpr std::uint16_t kReferenceFlags[3] = {kHasPositionPalettes, kHasGoboPalettes, kHasColourPalettes};
constexpr std::string_view kReferenceNames[3] = {"POS<", "GOB<", "COL<"};
constexpr std::size_t kMaxParts = kPartTimingEntries - 1;
constexpr int kChannelsPerLine = 9;
constexpr int kSpotValuesPerLine = 10;
// Room for any one entry with the line openers before it.
constexpr std::size_t kEntryRoom = 96;
// Room for a whole line of entries with its opener (and a part line before it).
constexpr std::size_t kLineRoom = 512;
// Room for the lines that begin and end a cue block.
constexpr std::size_t kCueLinesRoom = 160;

// "\r\nPART  " and a part number.
char* PutPartLine(char* out, std::size_t part) { return PutDecimal(PutLiteral(out, "\r\nPART  "), part); }
static_assert(kLineRoom >= 32 + 16 + std::max(kChannelsPerLine, kSpotValuesPerLine) * kLevelEntryRoom);

}  // namespace

bool HeaderWithinLimits(const QuillFileHeader& header) {
  return header.spots <= kMaxSpots && header.slots_per_spot <= kFunctionTable.size() &&
         header.slots_per_spot <= header.eight_bit_slots + 2u && header.parts <= kMaxParts;
}

RecordExporter::RecordExporter(const QuillFileHeader& header, const DeviceFile& devices, ShowTextWriter& out)
    : header_(header),
      extension_entries_(ExtensionEntriesFor(header.disk_version)),
      quill_show_(IsQuillDiskVersion(header.disk_version)),
      devices_(devices),
      out_(out),
      work_(kWorkBufferSize),
      extension_(extension_entries_),
      part_data_(std::max(kPartDataAreaSize, PartDataSize(header))) {
  for (std::size_t spot = 0; spot < kMaxSpots; ++spot) {
    for (std::size_t slot = 0; slot < kFunctionTable.size(); ++slot) {
      spot_attributes_[spot * kFunctionTable.size() + slot] = devices_.SpotAttributeNumber(spot, slot);
    }
  }
}


// Every table is zero again afterwards; only the bytes a record may have
// written are cleared, so that a run of small records costs no more than
// their size whatever the buffers have grown to.
void RecordExporter::ClearWorkTables() {
  spot_values_.Clear();
  std::fill_n(part_data_.begin(), std::min(part_data_used_, part_data_.size()), 0);
  part_data_used_ = 0;
  parts_present_.fill(false);
  parts_present_[0] = true;
  // The work buffer is cleared when the next record has been read into it,
  // past what that record fills.
  stale_work_ = std::max(stale_work_, work_used_);
  work_used_ = 0;
  extension_.ClearEntries();
  for (std::size_t kind = 0; kind < references_.size(); ++kind) {
    if (references_used_[kind]) references_[kind].fill(0);
    references_used_[kind] = false;
  }
}

void RecordExporter::ClearStaleWork(std::size_t from) {
  if (stale_work_ > from) std::fill(work_.begin() + from, work_.begin() + std::min(stale_work_, work_.size()), 0);
  stale_work_ = 0;
}

void RecordExporter::GrowWorkBuffer(std::size_t size) {
  if (work_.size() < size) work_.resize(size, 0);
}

std::span<std::uint8_t> RecordExporter::WorkArea(std::size_t offset, std::size_t length) {
  work_used_ = std::max(work_used_, offset + length);
  return std::span<std::uint8_t>(work_).subspan(offset, length);
}

bool RecordExporter::RestoreWordBlock(std::size_t word_block_offset) {
  // The copy writes L bytes at the offset the block names.
  if (!ApplyWordBlock(work_, word_block_offset)) return false;
  ByteReader block(work_);
  const std::size_t length = block.U16LittleEndianAt(word_block_offset);
  const std::size_t target = block.U16LittleEndianAt(word_block_offset + 2);
  work_used_ = std::max(work_used_, target + length);
  return true;
}

// ---------------------------------------------------------------------------
// The cue walk

bool RecordExporter::WriteCueBlocks(std::span<const std::uint8_t> cue_file,
                                                const CompanionIndex& companions, ProgressSink& progress) {
  text_cursor_ = CompanionCursor(companions, kCueTextRecord);
  part_cursor_ = CompanionCursor(companions, kPartRecord);
  for (std::size_t kind = 0; kind < 3; ++kind) {
    reference_cursors_[kind] = CompanionCursor(companions, kReferenceRecordTypes[kind]);
  }

  ByteReader main(cue_file);
  main.Skip(kFileHeaderSize);
  for (;;) {
    progress.Step();
    ClearWorkTables();
    record_offset_ = main.offset();
    // Fewer bytes than a record header: the read meets the end of the file.
    if (main.remaining() < kRecordHeaderSize) return true;
    RecordHeader header = ReadRecordHeader(main);
    if (header.type != kCueRecord) {
      main.Skip(header.body_length);  // the records of a whole cue file end with it
      continue;
    }
    if (!ReadCueBlock(main, header)) return false;
    WriteCueBlock(header);
    if (!out_.ok()) return true;  // the caller reports the failed write
  }
}

bool RecordExporter::ReadCueBlock(ByteReader& main, const RecordHeader& header) {
  if (header.body_length < kBodySize) return false;
  // A record above the first size takes a buffer of its body length; one
  // below keeps the buffer as it is.
  if (header.body_length > kWorkBufferSize) {
    work_.assign(header.body_length, 0);
    work_used_ = 0;
    stale_work_ = 0;
  }
  cue_body_ = ReadCueBody(main);
  const std::size_t data_length = header.body_length - kBodySize;
  if (!main.ReadInto(WorkArea(0, data_length))) return false;
  ClearStaleWork(data_length);

  text_.clear();
  const std::uint16_t flags = cue_body_.companion_flags;
  if ((flags & kHasCueText) != 0 && !ReadCueText(header.number)) return false;
  if ((flags & kHasPart) != 0 && !ReadPartRecord(header.number)) return false;
  for (std::size_t kind = 0; kind < 3; ++kind) {
    if ((flags & kReferenceFlags[kind]) != 0 && !ReadPaletteReferences(kind, header.number)) return false;
  }

  if (!CopyExtensionTable()) return false;
  if (extension_.HasSixteenBitValues() &&
      !RestoreWordBlock(std::size_t{cue_body_.data_size} + extension_.byte_size())) {
    return false;
  }
  return DecodeSpotValues() && DecodeChannels();
}

bool RecordExporter::ReadCueText(std::uint16_t number) {
  auto found = text_cursor_.Find(number);
  if (!found) return true;
  text_.assign(CueRecordText(found->body, kCueTextFieldSize));
  ShowControlBytes(text_);
  return true;
}

bool RecordExporter::ReadPartRecord(std::uint16_t number) {
  auto found = part_cursor_.Find(number);
  if (!found) return true;
  ByteReader body(found->body);
  part_body_ = ReadPartBody(body);
  part_data_used_ = PartDataSize(header_);
  if (!body.ReadInto(std::span<std::uint8_t>(part_data_).first(part_data_used_))) return false;
  parts_present_.fill(false);
  // The rest of the area is 0.
  if (part_data_used_ < part_data_.size()) parts_present_[0] = true;
  for (const std::uint8_t part : ByteReader(part_data_).ReadBytes(part_data_used_)) parts_present_[part] = true;
  return true;
}

bool RecordExporter::ReadPaletteReferences(std::size_t kind, std::uint16_t number) {
  auto found = reference_cursors_[kind].Find(number);
  if (!found) return true;
  if (found->body.size() > kMaxReferenceBlock) return false;
  references_used_[kind] = true;
  return DecodePaletteReferences(found->body, header_.spots, references_[kind]);
}

bool RecordExporter::CopyExtensionTable() {
  ByteReader reader = ByteReader(work_).SubReaderAt(cue_body_.extension_offset, extension_.byte_size());
  if (!reader.ok()) return false;
  extension_ = ReadExtensionTable(reader, extension_entries_);
  return reader.ok();
}

bool RecordExporter::DecodeSpotValues() {
  const std::size_t eight_bit_slots = header_.eight_bit_slots;
  for (std::size_t slot = 0; slot < header_.slots_per_spot; ++slot) {
    const BlockDescriptor* descriptor;
    if (slot < kCueBodyDescriptors) {
      descriptor = &cue_body_.descriptors[slot];
    } else if (slot < eight_bit_slots) {
      descriptor = &extension_.entry(slot - kCueBodyDescriptors);
    } else {
      descriptor = &extension_.sixteen_bit_slot(slot - eight_bit_slots);
    }
    // Most slots of a cue hold no value.
    if (descriptor->count != 0 && !DecodeSlotBlock(*descriptor, work_, header_.spots, slot, spot_values_)) {
      return false;
    }
  }
  return true;
}

bool RecordExporter::DecodeChannels() {
  channel_entries_.clear();
  if (header_.channels == 0) return true;
  return DecodeChannelEntries(extension_.channels(), work_, std::size_t{header_.channels} + header_.scrollers,
                              channel_entries_);
}

std::uint8_t RecordExporter::PartOf(std::size_t part_index) const {
  // 0 beyond the area, as the reader's load gives.
  return ByteReader(part_data_).U8At(part_index);
}

void RecordExporter::WriteCueBlock(const RecordHeader& header) {
  char* out = out_.RawRoom(kCueLinesRoom);
  if (quill_show_) {
    out = PutLiteral(out, "\r\n$QLIST\t");
    out = PutTwoDigitsOrMore(out, header.cue_list);
  }
  out = PutOneDecimal(PutLiteral(out, "\r\nCUE   \t"), header.number);
  out_.RawAdvance(out);
  for (std::size_t part = 0; part <= header_.parts; ++part) {
    if (!PartOccurs(part)) continue;
    if (header_.channels != 0) WriteChannelLines(part);
    if (header_.spots != 0) WriteSpotLines(part, Mode::kCue);
    if (part != 0) WritePartTime(part);
  }
  out_.Write("\n");
  if (!text_.empty()) out_.Print("TEXT    %s\n", text_);
  out = out_.RawRoom(kCueLinesRoom);
  out = PutTime(PutLiteral(out, "UP      "), cue_body_.up_time);
  out = PutTime(PutLiteral(out, " , "), cue_body_.up_delay);
  out = PutTime(PutLiteral(out, "\r\nDOWN    "), cue_body_.down_time);
  out = PutTime(PutLiteral(out, " , "), cue_body_.down_delay);
  out = PutTime(PutLiteral(out, "\r\n$$DELAY "), cue_body_.cue_delay);
  out = PutOneDecimal(PutLiteral(out, "\r\n$$LOOP  "), cue_body_.loop_cue);
  out = PutHex(PutLiteral(out, " , H"), cue_body_.loop_count);
  out = PutOneDecimal(PutLiteral(out, "\r\nLINK    "), cue_body_.link_cue);
  out_.RawAdvance(PutLiteral(out, "\r\n"));
}

void RecordExporter::WriteChannelLines(std::size_t part) {
  const std::size_t channels = header_.channels;
  const std::size_t part_base = std::size_t{header_.spots} * header_.slots_per_spot;
  // Without a part record every index is in part 0.
  const bool parted = part_data_used_ != 0 || part != 0;
  bool first = true;
  bool scrollers = false;
  int left_on_line = 0;   // 0: the next entry begins a line
  char* line = nullptr;   // the end of the open line, in the writer's room for it
  for (const ChannelEntry& entry : channel_entries_) {
    if (parted && PartOf(part_base + entry.index) != part) continue;
    if (first && part != 0) out_.RawAdvance(PutPartLine(out_.RawRoom(kEntryRoom), part));
    first = false;
    if (!scrollers && entry.index >= channels) {
      scrollers = true;
      left_on_line = 0;
    }
    if (entry.level == 0) continue;
    if (left_on_line == 0) {
      if (line != nullptr) out_.RawAdvance(line);
      line = out_.RawRoom(kLineRoom);
      line = scrollers ? PutLiteral(line, "\r\n$$SCROLLER ") : PutLiteral(line, "\r\nCHAN     ");
      left_on_line = kChannelsPerLine;
    }
    --left_on_line;
    const int number = scrollers ? static_cast<int>(entry.index) - static_cast<int>(channels) : entry.index;
    line = PutLevelEntry(line, static_cast<unsigned>(number + 1), entry.level);
  }
  if (line != nullptr) out_.RawAdvance(line);
}

void RecordExporter::WriteSpotLines(std::size_t part, Mode mode) {
  const std::size_t spots = header_.spots;
  const std::size_t slots = header_.slots_per_spot;
  const std::size_t first_slot = mode == Mode::kCue ? 1 : 0;
  const bool parted = mode == Mode::kCue && (part_data_used_ != 0 || part != 0);
  bool part_line_due = mode == Mode::kCue && part != 0;
  // A spot without any value writes nothing.
  spot_values_.ForEachUsedSpot(spots, [&](std::size_t spot) {
    const std::uint8_t* attributes = &spot_attributes_[spot * kFunctionTable.size()];
    int count = 0;
    int left_on_line = 0;  // 0: the next value begins a line
    char* line = nullptr;  // the end of the open line, in the writer's room for it
    const auto values = spot_values_.spot(spot).subspan(first_slot, slots - first_slot);
    ForEachNonZeroByte(values, [&](std::size_t index, std::uint8_t value) {
      const std::size_t slot = first_slot + index;
      if (parted && PartOf(slot * spots + spot) != part) return;
      if (left_on_line == 0) {
        if (line != nullptr) out_.RawAdvance(line);
        line = out_.RawRoom(kLineRoom);
        if (part_line_due) {
          line = PutPartLine(line, part);
          part_line_due = false;
        }
        line = PutLiteral(PutTwoDigitsOrMore(PutLiteral(line, "\r\n$$SPOT "), spot + 1), "  ");
        left_on_line = kSpotValuesPerLine;
      }
      --left_on_line;
      ++count;
      if (attributes[slot] != kNoAttribute) line = PutLevelEntry(line, attributes[slot], value);
    });
    if (line != nullptr) out_.RawAdvance(line);
    if (mode != Mode::kCue || count == 0) return;

    std::array<std::uint8_t, 3> reference{};
    for (std::size_t kind = 0; kind < 3; ++kind) {
      if ((cue_body_.companion_flags & kReferenceFlags[kind]) == 0) continue;
      const std::uint8_t stored = references_[kind][spot];
      reference[kind] = stored == 0xFF ? 0 : stored;
    }
    if (reference == std::array<std::uint8_t, 3>{}) return;
    char* out = out_.RawRoom(kEntryRoom);
    out = PutLiteral(PutTwoDigitsOrMore(PutLiteral(out, "\r\n$$SPOT "), spot + 1), "  ");
    for (std::size_t kind = 0; kind < 3; ++kind) {
      if (reference[kind] == 0) continue;
      std::memcpy(out, kReferenceNames[kind].data(), kReferenceNames[kind].size());
      out = PutLiteral(PutTwoDigitsOrMore(out + kReferenceNames[kind].size(), reference[kind]), "  ");
    }
    out_.RawAdvance(out);
  });
}

void RecordExporter::WritePartTime(std::size_t part) {
  const PartTiming& timing = part_body_.timing[part];
  char* out = out_.RawRoom(kEntryRoom);
  out = PutTime(PutLiteral(out, "\r\n$$PTIME    "), timing.time);
  out = PutTime(PutLiteral(out, "  ,  "), timing.delay);
  out_.RawAdvance(PutLiteral(out, " "));
}

// ---------------------------------------------------------------------------
// The library walk

bool RecordExporter::WriteLibraryBlocks(std::span<const std::uint8_t> library_file) {
  // The walk ends where fewer bytes than an entry's header are left. A file
  // shorter than its own header, a tail that is not copy padding, or fewer
  // entries than the header counts: the file has been cut short.
  ByteReader library(library_file);
  header_ = ReadFileHeader(library);
  if (!library.ok() || !HeaderWithinLimits(header_)) return false;
  for (std::size_t entries = 0;; ++entries) {
    ClearWorkTables();
    record_offset_ = library.offset();
    if (library.remaining() < kRecordHeaderSize) {
      const bool whole = IsCopyPadding(library.ReadBytes(library.remaining())) && entries >= header_.file_word;
      return whole;
    }
    RecordHeader header = ReadRecordHeader(library);
    if (!ReadLibraryEntry(library, header)) return false;

    switch (header.type) {
      case kPositionLibraryRecord:
        out_.Print("\n$LIB_P  %s", FormatOneDecimal(header.number).c_str());
        break;
      case kGoboLibraryRecord:
        out_.Print("\n$LIB_G  %s", FormatOneDecimal(header.number).c_str());
        break;
      case kColourLibraryRecord:
        out_.Print("\n$LIB_C  %s", FormatOneDecimal(header.number).c_str());
        break;
      default:
        break;
    }
    if (!text_.empty()) out_.Print("\nTEXT    %s", text_.c_str());
    WriteSpotLines(0, Mode::kLibrary);
    if (!out_.ok()) return true;  // the caller reports the failed write
  }
}

bool RecordExporter::ReadLibraryEntry(ByteReader& library, const RecordHeader& header) {
  ClearStaleWork(0);
  cue_body_ = ReadCueBody(library);
  if (!library.ok()) return false;
  // The text runs on from the label at most to the end of the body.
  static_assert(kLibraryTextOffset + kLibraryTextLimit == kRecordHeaderSize + kBodySize);
  text_.assign(LibraryEntryText(library.SubReaderAt(record_offset_, kRecordHeaderSize + kBodySize).data()));
  ShowControlBytes(text_);

  const bool position_entry = header.type == kPositionLibraryRecord;
  const std::size_t size = std::size_t{cue_body_.extension_offset} + extension_.byte_size();
  GrowWorkBuffer(std::max<std::size_t>(header.body_length, size + (position_entry ? 2 : 0)));
  if (!library.ReadInto(WorkArea(0, size))) return false;
  if (position_entry) {
    // The word block: u16 length L, then the offset word and L bytes of data.
    if (!library.ReadInto(WorkArea(size, 2))) return false;
    const std::size_t length = ByteReader(work_).U16LittleEndianAt(size);
    GrowWorkBuffer(size + 4 + length);
    if (!library.ReadInto(WorkArea(size + 2, length + 2))) return false;
  }

  if (!CopyExtensionTable()) return false;
  if (position_entry && extension_.HasSixteenBitValues() && !RestoreWordBlock(size)) return false;
  return DecodeSpotValues();
}

}  // namespace ustconv::quill

// What the show files of both console families lay out alike: the counts
// of a show's rig in the file headers, the record kinds of the cue and
// library files, the flags by which a cue names its
// companion records, the fields of a part record, the run of cue fields from the up time to the cue
// delay, the body of a cue record or library entry, the text of a cue text
// record and of a library entry, the scroller frame record of the patch
// files and the palette references of a cue.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include <string_view>

#include "binary/byte_reader.h"
#include "binary/byte_writer.h"

namespace ustconv {

// The first word of a show file saved compressed by the console.
inline constexpr std::uint16_t kCompressedFileMark = 0x72E0;

// The counts of a show's rig, ten bytes laid out alike in both families'
// file headers. Each family's header gives its own defaults.
struct RigCounts {
  std::uint8_t parts = 8;
  std::uint16_t channels = 0;
  std::uint16_t scrollers = 0;
  std::uint8_t frames_per_scroller = 0;
  std::uint16_t dimmers = 0;
  std::uint16_t inputs = 0;

  friend bool operator==(const RigCounts&, const RigCounts&) = default;
};

template <typename Io>
void Fields(Io& io, RigCounts& counts) {
  io(counts.parts);
  io(counts.channels);
  io(counts.scrollers);
  io(counts.frames_per_scroller);
  io(counts.dimmers);
  io(counts.inputs);
}

// True when two file headers of a family count the same rig and the same
// spots (each family's header gives its spot counts with SpotCounts()):
// files of one show.
template <typename Header>
bool SameCounts(const Header& first, const Header& second) {
  return static_cast<const RigCounts&>(first) == second && first.SpotCounts() == second.SpotCounts();
}

// Whether the header of `companion` counts otherwise than the cue file's,
// both read with `read_header`: the export refuses such a file as one of
// another show. False when either header cannot be read (that is damage of
// its own).
template <typename ReadHeader>
bool HeaderCountsDisagree(std::span<const std::uint8_t> cue_file, std::span<const std::uint8_t> companion,
                          ReadHeader read_header) {
  ByteReader cue_reader(cue_file);
  ByteReader companion_reader(companion);
  const auto cue_header = read_header(cue_reader);
  const auto own = read_header(companion_reader);
  return cue_reader.ok() && companion_reader.ok() && !SameCounts(own, cue_header);
}

// Every record of a cue or library file begins with a 16-byte header.
inline constexpr std::size_t kRecordHeaderSize = 16;

// Record kinds (byte 0 of the record header).
inline constexpr std::uint8_t kCueRecord = 0x00;
inline constexpr std::uint8_t kPartRecord = 0x30;
inline constexpr std::uint8_t kPositionPaletteRecord = 0xA8;
inline constexpr std::uint8_t kGoboPaletteRecord = 0xA9;
inline constexpr std::uint8_t kColourPaletteRecord = 0xAA;
inline constexpr std::uint8_t kCueTextRecord = 0xF0;
inline constexpr std::uint8_t kPositionLibraryRecord = 0xF8;
inline constexpr std::uint8_t kGoboLibraryRecord = 0xF9;
inline constexpr std::uint8_t kColourLibraryRecord = 0xFA;

// A cue record or a library entry: the records that hold levels.
constexpr bool IsLevelRecord(std::uint8_t type) {
  return type == kCueRecord || type == kPositionLibraryRecord || type == kGoboLibraryRecord ||
         type == kColourLibraryRecord;
}

// Companion flags of a cue: the records of its number that follow it.
inline constexpr std::uint16_t kHasCueText = 0x0002;
inline constexpr std::uint16_t kHasPart = 0x0004;
inline constexpr std::uint16_t kHasPositionPalettes = 0x0020;
inline constexpr std::uint16_t kHasGoboPalettes = 0x0040;
inline constexpr std::uint16_t kHasColourPalettes = 0x0080;

// The first and second time of a part, BCD tenths.
struct PartTiming {
  std::uint16_t time = 0x0040;
  std::uint16_t delay = 0;
  friend bool operator==(const PartTiming&, const PartTiming&) = default;
};

// The fields of a part record's body, laid out alike in both families with
// a timing for part 0 and for each part a family's cues can have.
template <std::size_t Timings>
struct PartFields {
  std::uint16_t data_size = 0;              // bytes of the part table after the body
  std::uint32_t part_mask = 0;              // bit p - 1 for every part p used
  std::uint8_t entry_count = 0x24;          // 24 in packed BCD
  std::array<PartTiming, Timings> timing{};  // index = part number

  friend bool operator==(const PartFields&, const PartFields&) = default;
};

template <typename Io, std::size_t Timings>
void Fields(Io& io, PartFields<Timings>& part) {
  io(part.data_size);
  io(part.part_mask);
  io(part.entry_count);
  for (PartTiming& timing : part.timing) {
    io(timing.time);
    io(timing.delay);
  }
}

// The four bytes in front of the text of a cue text record.
inline constexpr std::array<std::uint8_t, 4> kCueTextLead = {0x00, 0x00, 0x0B, 0x00};

// The text of a cue text record's body: the bytes after its lead in a field
// of `field_size` bytes (cut where the body ends), up to the first NUL.
std::string_view CueRecordText(std::span<const std::uint8_t> body, std::size_t field_size);

// The text of a library entry starts at record offset 20, four bytes into
// its body, and the exports read at most 99 bytes of it.
inline constexpr std::size_t kLibraryTextOffset = 20;
inline constexpr std::size_t kLibraryTextLimit = 99;

// The text of a library entry: the bytes of `record` (its header included)
// from offset 20 up to the first NUL, at most 99, cut where the record
// ends. A label that fills its field goes on into the fields after it.
std::string_view LibraryEntryText(std::span<const std::uint8_t> record);

// The fields of a cue or library record from its up time to its cue delay,
// 19 bytes laid out alike in both families.
struct CueFields {
  std::uint16_t up_time = 0x0040;  // BCD tenths
  std::uint16_t down_time = 0;
  std::uint16_t up_delay = 0;
  std::uint16_t down_delay = 0;
  std::uint8_t loop_count = 0;
  std::uint16_t loop_cue = 0;  // BCD
  std::uint16_t link_cue = 0;  // BCD
  std::uint16_t reserved = 0;
  std::uint16_t companion_flags = 0;
  std::uint16_t cue_delay = 0;  // BCD tenths

  friend bool operator==(const CueFields&, const CueFields&) = default;
};

template <typename Io>
void Fields(Io& io, CueFields& cue) {
  io(cue.up_time);
  io(cue.down_time);
  io(cue.up_delay);
  io(cue.down_delay);
  io(cue.loop_count);
  io(cue.loop_cue);
  io(cue.link_cue);
  io(cue.reserved);
  io(cue.companion_flags);
  io(cue.cue_delay);
}

// The text area of a cue body: 16 bytes at record offset 18, a library
// entry's text (at kLibraryTextOffset) starting 2 bytes into it.
inline constexpr std::size_t kTextAreaSize = 16;
inline constexpr std::size_t kLibraryTextInTextArea = kLibraryTextOffset - kRecordHeaderSize - 2;

// The body of a cue record or library entry, laid out alike in both
// families from record offset 16: a size word, the text area, the
// CueFields, the offset of the descriptors that follow the data, and the
// descriptors the body holds, `Descriptors` of the family's `Descriptor`.
// Each family gives the words its own rules (see its CueBody).
template <typename Descriptor, std::size_t Descriptors>
struct CueBodyFields : CueFields {
  std::uint16_t data_size = 0;                          // 16: bytes of the data after the body
  std::array<std::uint8_t, kTextAreaSize> text_area{};  // 18
  std::uint16_t extension_offset = 0;                   // 53: where the descriptors after the data begin in it
  std::array<Descriptor, Descriptors> descriptors{};    // 55

  friend bool operator==(const CueBodyFields&, const CueBodyFields&) = default;
};

template <typename Io, typename Descriptor, std::size_t Descriptors>
void Fields(Io& io, CueBodyFields<Descriptor, Descriptors>& body) {
  io(body.data_size);
  io(body.text_area);
  Fields(io, static_cast<CueFields&>(body));
  io(body.extension_offset);
  for (Descriptor& descriptor : body.descriptors) Fields(io, descriptor);
}

// ---------------------------------------------------------------------------
// Scroller frame record of the patch files.

inline constexpr std::size_t kScrollerFrameRecordSize = 70;
inline constexpr std::uint16_t kScrollerFrameMark = 0x0B19;
// A scroller frame record holds its mark and at most this many frame values.
inline constexpr std::size_t kMaxFrameValues = kScrollerFrameRecordSize - 2;

// The record of one scroller with `frames` frames: the mark, then frame k =
// low 8 bits of 1 + k * (255 / (frames - 1)), then zeros. One frame gives the
// single value 1; more than 68 frames keep the first 68 values.
std::array<std::uint8_t, kScrollerFrameRecordSize> ScrollerFrameRecord(std::uint8_t frames);

// ---------------------------------------------------------------------------
// Palette references of a cue: one palette number per spot (0 = none),
// stored as a u16 count of spots with one, then either every spot's number
// (when count > spots / 3) or count entries of u16 spot index and u8 number
// in rising spot order.

std::size_t PaletteReferencesSize(std::span<const std::uint8_t> palette_per_spot);
void WritePaletteReferences(ByteWriter& writer, std::span<const std::uint8_t> palette_per_spot);

// Calls visit(spot, palette) for the stored references of `spots` spots in
// the order stored, and stops at the first that `data` does not hold whole.
// False when it stopped early (the count word included).
template <typename Visit>
bool ForEachPaletteReference(std::span<const std::uint8_t> data, std::size_t spots, Visit visit) {
  ByteReader reader(data);
  const std::size_t count = reader.ReadU16LittleEndian();
  if (!reader.ok()) return false;
  if (count > spots / 3) {
    return reader.ReadEntries<1>(spots, [&](std::size_t spot, ByteEntry<1> entry) { visit(spot, entry.U8<0>()); });
  }
  return reader.ReadEntries<3>(count, [&](std::size_t, ByteEntry<3> entry) {
    visit(std::size_t{entry.U16LittleEndian<0>()}, entry.U8<2>());
  });
}

}  // namespace ustconv

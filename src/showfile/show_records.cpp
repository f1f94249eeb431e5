/*
 * Builds and reads record pieces that both console families share: scroller frames, record texts
 * and palette references. PaletteReferencesSize and WritePaletteReferences use the same count and
 * the same StoredWhole test, so the size given matches the bytes written. ForEachPaletteReference
 * repeats that test when reading, so the three must change together.
 */
#include "showfile/show_records.h"

#include <algorithm>

#include "binary/zero_bytes.h"

namespace ustconv {

std::array<std::uint8_t, kScrollerFrameRecordSize> ScrollerFrameRecord(std::uint8_t frames) {
  std::array<std::uint8_t, kScrollerFrameRecordSize> record{};
  record[0] = static_cast<std::uint8_t>(kScrollerFrameMark & 0xFF);
  record[1] = static_cast<std::uint8_t>(kScrollerFrameMark >> 8);
  // Five frames give step 63 and the values 1, 64, 127, 190, 253. Two give step 255, and the
  // second value, 256, wraps to 0 in the cast below.
  const unsigned step = frames > 1 ? 255u / (frames - 1u) : 0u;
  const std::size_t values = std::min<std::size_t>(frames, kMaxFrameValues);
  for (std::size_t k = 0; k < values; ++k) record[2 + k] = static_cast<std::uint8_t>(1 + k * step);
  return record;
}

std::string_view CueRecordText(std::span<const std::uint8_t> body, std::size_t field_size) {
  ByteReader reader(body);
  reader.Skip(kCueTextLead.size());
  return reader.ReadNulEndedText(field_size);
}

std::string_view LibraryEntryText(std::span<const std::uint8_t> record) {
  ByteReader reader(record);
  reader.Skip(kLibraryTextOffset);
  return reader.ReadNulEndedText(kLibraryTextLimit);
}

namespace {

std::size_t CountSet(std::span<const std::uint8_t> palette_per_spot) { return CountNonZeroBytes(palette_per_spot); }

// An entry takes three bytes against one per spot: of 10 spots, 3 set take 9 bytes as entries,
// while 4 are stored whole in 10.
bool StoredWhole(std::size_t set, std::size_t spots) { return set > spots / 3; }

}  // namespace

std::size_t PaletteReferencesSize(std::span<const std::uint8_t> palette_per_spot) {
  const std::size_t set = CountSet(palette_per_spot);
  return 2 + (StoredWhole(set, palette_per_spot.size()) ? palette_per_spot.size() : 3 * set);
}

void WritePaletteReferences(ByteWriter& writer, std::span<const std::uint8_t> palette_per_spot) {
  const std::size_t set = CountSet(palette_per_spot);
  // Written in both forms, since the reader picks the form from this count.
  writer.WriteU16LittleEndian(static_cast<std::uint16_t>(set));
  if (StoredWhole(set, palette_per_spot.size())) {
    writer.WriteBytes(palette_per_spot);
    return;
  }
  ForEachNonZeroByte(palette_per_spot, [&](std::size_t spot, std::uint8_t palette) {
    writer.WriteU16LittleEndian(static_cast<std::uint16_t>(spot));
    writer.WriteU8(palette);
  });
}

}  // namespace ustconv

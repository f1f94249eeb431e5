/*
 * Builds byte images of a small lighting show's files in memory for tests and writes them to disk.
 * The Put helpers append little-endian fields to a byte vector, FileHeader lays down a fixed
 * 84-byte start, and the record functions add a 16-byte header in front of a body. Level data
 * takes a longer path: a DataArea collects blocks, Build turns them into descriptors with offsets,
 * and the cue and library writers serialise the result. Lengths and offsets are computed from the
 * bytes already gathered, so the order of the appends is part of the format. ExampleShow ties the
 * pieces together into one set of files keyed by extension, which WriteShow saves.
 */
#include "quill/quill_fixture_writer.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace ustconv::testing::quill_fixture {

void PutU8(Bytes& out, std::uint8_t value) { out.push_back(value); }

// Low byte first, whatever the host byte order: 0x0125 is stored as 25 01.
void PutU16(Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutU32(Bytes& out, std::uint32_t value) {
  PutU16(out, static_cast<std::uint16_t>(value & 0xFFFF));
  PutU16(out, static_cast<std::uint16_t>(value >> 16));
}

// Writes exactly width bytes, so fields after the text keep their offsets. Short text is padded
// with zeros and longer text is cut; text that fills the width has no terminating zero.
void PutText(Bytes& out, const std::string& text, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// Callers set file_word before calling, because its meaning changes with the file: CueFile stores
// a record count, PatchFile a set of section flags and PlayTextFile the text length.
Bytes FileHeader(const Header& h) {
  static const std::uint8_t kSlots[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                          0x08, 0x0B, 0x12, 0x18, 0x19, 0x1A, 0x1B, 0x1C};
  static const std::uint8_t kAttributes[32] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x12, 0x13,
                                               0x09, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0A, 0xFF, 0xFF, 0xFF,
                                               0xFF, 0xFF, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0xFF, 0x11};
  Bytes out;
  PutU16(out, h.header_size);  // 0
  PutU16(out, h.file_word);    // 2
  PutU16(out, 119);            // 4
  PutU16(out, 103);            // 6
  PutU8(out, h.disk_version);  // 8
  PutU8(out, h.spots);         // 9
  PutU8(out, h.slots_per_spot);
  PutU8(out, h.eight_bit_slots);
  // An explicit level_image_size wins, which lets a test declare a size that disagrees with the
  // other fields. Otherwise it is derived, with two bytes for each slot of each spot plus one for
  // each channel and scroller.
  PutU16(out, h.level_image_size.value_or(
                  static_cast<std::uint16_t>(h.channels + 2 * h.slots_per_spot * h.spots + h.scrollers)));  // 12
  out.insert(out.end(), kSlots, kSlots + 16);                                                               // 14
  out.insert(out.end(), kAttributes, kAttributes + 32);                                                     // 30
  PutU8(out, h.parts);                                                                                      // 62
  PutU16(out, h.channels);                                                                                  // 63
  PutU16(out, h.scrollers);                                                                                 // 65
  PutU8(out, h.frames);                                                                                     // 67
  PutU16(out, h.dimmers);                                                                                   // 68
  PutU16(out, h.inputs);                                                                                    // 70
  out.insert(out.end(), 3, 0);                                                                              // 72
  PutU8(out, h.declared_spots);                                                                             // 75
  out.insert(out.end(), 8, 0);                                                                              // 76
  // The offsets noted above hold only while the fields add up to 84 bytes, so a field added or
  // widened by mistake fails here rather than shifting the data behind the header.
  if (out.size() != 84) throw std::logic_error("file header size");
  return out;
}

// ---------------------------------------------------------------------------
// Data areas

DataArea& DataArea::EightBitFull(std::size_t slot, std::vector<std::uint8_t> value_per_spot) {
  // The count covers non-zero values, not the block length. Padding up to spots_ adds only zeros
  // and so leaves it unchanged: {7, 0, 9} with four spots gives count 2 and four bytes.
  std::size_t set = std::count_if(value_per_spot.begin(), value_per_spot.end(), [](auto v) { return v != 0; });
  value_per_spot.resize(spots_, 0);
  eight_bit_[slot] = Block{0x80, static_cast<std::uint8_t>(set), Bytes(value_per_spot.begin(), value_per_spot.end())};
  return *this;
}

// Each entry is stored as value then spot, two bytes, and the count is the number of entries. Zero
// values passed in are kept and counted, unlike in the full form. Setting the same slot again
// replaces its earlier block.
DataArea& DataArea::EightBitSparse(std::size_t slot, std::vector<std::pair<std::uint8_t, std::uint8_t>> value_spot) {
  Block block{0x40, static_cast<std::uint8_t>(value_spot.size()), {}};
  for (auto [value, spot] : value_spot) {
    PutU8(block.bytes, value);
    PutU8(block.bytes, spot);
  }
  eight_bit_[slot] = block;
  return *this;
}

// As in the 8-bit full form, but with two bytes per spot, so the block takes 2 * spots_ bytes. The
// index w is 0 or 1 and selects one of two descriptors that Build reserves near the end of the
// extension table.
DataArea& DataArea::SixteenBitFull(std::size_t w, std::vector<std::uint16_t> value_per_spot) {
  std::size_t set = std::count_if(value_per_spot.begin(), value_per_spot.end(), [](auto v) { return v != 0; });
  value_per_spot.resize(spots_, 0);
  Block block{0x20, static_cast<std::uint8_t>(set), {}};
  for (std::uint16_t value : value_per_spot) PutU16(block.bytes, value);
  sixteen_bit_[w] = block;
  return *this;
}

// Each entry takes three bytes: the 16-bit value, low byte first, then the spot.
DataArea& DataArea::SixteenBitSparse(std::size_t w, std::vector<std::pair<std::uint16_t, std::uint8_t>> value_spot) {
  Block block{0x10, static_cast<std::uint8_t>(value_spot.size()), {}};
  for (auto [value, spot] : value_spot) {
    PutU16(block.bytes, value);
    PutU8(block.bytes, spot);
  }
  sixteen_bit_[w] = block;
  return *this;
}

// The count byte stops at 255 while the block may hold more non-zero levels, so the count is a
// lower bound in that case. The vector is stored as passed, with no padding; the caller supplies a
// level for each channel and then each scroller.
DataArea& DataArea::ChannelsFull(std::vector<std::uint8_t> levels) {
  std::size_t set = std::count_if(levels.begin(), levels.end(), [](auto v) { return v != 0; });
  channels_ =
      Block{0x08, static_cast<std::uint8_t>(std::min<std::size_t>(set, 255)), Bytes(levels.begin(), levels.end())};
  return *this;
}

// Entries are a level byte followed by a 16-bit index, because channel numbers can pass 255. The
// count has a single byte, which is why ChannelsAuto turns to the full form above 255 entries.
DataArea& DataArea::ChannelsSparse(std::vector<std::pair<std::uint8_t, std::uint16_t>> level_index) {
  Block block{0x04, static_cast<std::uint8_t>(level_index.size()), {}};
  for (auto [level, index] : level_index) {
    PutU8(block.bytes, level);
    PutU16(block.bytes, index);
  }
  channels_ = block;
  return *this;
}

DataArea& DataArea::EightBitAuto(std::size_t slot, const std::vector<std::uint8_t>& value_per_spot) {
  std::vector<std::pair<std::uint8_t, std::uint8_t>> pairs;
  for (std::size_t s = 0; s < value_per_spot.size(); ++s) {
    if (value_per_spot[s] != 0) pairs.emplace_back(value_per_spot[s], static_cast<std::uint8_t>(s));
  }
  // With nothing set, the slot is left untouched, so Build emits its empty default descriptor
  // unless an earlier call already stored a block here.
  if (pairs.empty()) return *this;
  // A pair costs two bytes against one per spot in the full form, so half the spots is the
  // break-even point. With four spots, two values stay sparse at four bytes and three switch to a
  // full block.
  if (pairs.size() > spots_ / 2) return EightBitFull(slot, value_per_spot);
  return EightBitSparse(slot, pairs);
}

DataArea& DataArea::SixteenBitAuto(std::size_t w, const std::vector<std::uint16_t>& value_per_spot) {
  std::vector<std::pair<std::uint16_t, std::uint8_t>> triples;
  for (std::size_t s = 0; s < value_per_spot.size(); ++s) {
    if (value_per_spot[s] != 0) triples.emplace_back(value_per_spot[s], static_cast<std::uint8_t>(s));
  }
  if (triples.empty()) return *this;
  // The switch comes at a third of the spots, using integer division: with 12 spots four values
  // stay sparse and five go full, and with four spots the second value already selects the full
  // form.
  if (triples.size() > spots_ / 3) return SixteenBitFull(w, value_per_spot);
  return SixteenBitSparse(w, triples);
}

DataArea& DataArea::ChannelsAuto(const std::vector<std::uint8_t>& levels) {
  std::vector<std::pair<std::uint8_t, std::uint16_t>> triples;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (levels[i] != 0) triples.emplace_back(levels[i], static_cast<std::uint16_t>(i));
  }
  if (triples.empty()) return *this;
  // Three bytes per entry against one per level puts break-even at a third of the levels. For 26
  // levels the limit is 8, so 12 lit channels produce a full block. The 255 test keeps the count
  // within its byte.
  if (triples.size() > levels.size() / 3 || triples.size() > 255) return ChannelsFull(levels);
  return ChannelsSparse(triples);
}

namespace {

// The four bytes are kind, count and a little-endian offset. Only 16 bits of the offset are kept,
// so blocks have to start below 65536.
std::array<std::uint8_t, 4> Descriptor(std::uint8_t kind, std::uint8_t count, std::size_t offset) {
  return {kind, count, static_cast<std::uint8_t>(offset & 0xFF), static_cast<std::uint8_t>(offset >> 8)};
}

}  // namespace

// Assigns offsets by appending blocks in turn: each descriptor takes the current size of
// spot_block before its own bytes are added. The area itself is not changed, so Build can be
// called repeatedly with the same result.
DataArea::Built DataArea::Build() const {
  Built built;
  for (auto& d : built.body_descriptors) d = Descriptor(0x40, 0, 0);
  // Unused entries still need a kind, so the table is first filled with empty descriptors. The
  // last three are reserved for the two 16-bit words and the channel block, which means entries_
  // must be at least 3.
  built.extension.assign(entries_, Descriptor(0x40, 0, 0));
  built.extension[entries_ - 3] = Descriptor(0x10, 0, 0);
  built.extension[entries_ - 2] = Descriptor(0x10, 0, 0);
  built.extension[entries_ - 1] = Descriptor(0x04, 0, 0);

  for (const auto& [slot, block] : eight_bit_) {
    auto descriptor = Descriptor(block.kind, block.count, built.spot_block.size());
    // Slots 0 to 15 have their descriptors in the cue body and higher ones in the extension, so
    // slot 18 lands in entry 2. A slot must stay below 16 + entries_ - 3 or it would overwrite the
    // reserved entries.
    if (slot < 16) {
      built.body_descriptors[slot] = descriptor;
    } else {
      built.extension[slot - 16] = descriptor;
    }
    Append(built.spot_block, block.bytes);
  }
  // Must be taken after the 8-bit blocks and before the 16-bit ones, since it marks the boundary
  // between them. Three sparse 8-bit blocks of one pair each give 6.
  built.sixteen_bit_start = static_cast<std::uint16_t>(built.spot_block.size());
  for (const auto& [w, block] : sixteen_bit_) {
    built.extension[entries_ - 3 + w] = Descriptor(block.kind, block.count, built.spot_block.size());
    Append(built.spot_block, block.bytes);
    // The 16-bit bytes are kept twice: in spot_block, where the descriptors point, and on their
    // own for the copy that WordBlock writes.
    Append(built.sixteen_bit_data, block.bytes);
    // Depends on the count rather than on the block being present, so a full block of zeros does
    // not cause CueRecord to add a word block.
    built.has_sixteen_bit = built.has_sixteen_bit || block.count != 0;
  }
  if (channels_) {
    // The channel bytes are held apart, yet the offset is the end of spot_block. That is correct
    // only because DataAreaBytes writes channel_block directly behind it.
    built.extension[entries_ - 1] = Descriptor(channels_->kind, channels_->count, built.spot_block.size());
    built.channel_block = channels_->bytes;
  }
  return built;
}

// ---------------------------------------------------------------------------
// Records

Bytes RecordHeaderBytes(std::uint8_t type, std::uint16_t number, std::uint16_t body_length, std::uint8_t cue_list) {
  Bytes out;
  PutU8(out, type);
  PutU16(out, number);
  PutU8(out, 0xE5);
  PutU16(out, body_length);
  out.insert(out.end(), 8, 0);
  PutU8(out, 0xA8);
  PutU8(out, cue_list);
  return out;
}

namespace {

// Writes the 103 fixed bytes that come before the data area: 39 bytes of fields and 16 descriptors
// of four bytes. data_size is passed in separately from built because library entries may count
// extra bytes in it.
Bytes CueBodyBytes(const CueFields& f, std::uint16_t data_size, const DataArea::Built& built) {
  Bytes out;
  PutU16(out, data_size);  // 0
  PutU16(out, 0);          // 2
  PutText(out, f.label, 14);
  PutU16(out, f.up_time);     // 18
  PutU16(out, f.down_time);   // 20
  PutU16(out, f.up_delay);    // 22
  PutU16(out, f.down_delay);  // 24
  PutU8(out, f.loop_count);   // 26
  PutU16(out, f.loop_cue);    // 27
  PutU16(out, f.link_cue);    // 29
  PutU16(out, 0);             // 31
  PutU16(out, f.companion_flags);
  PutU16(out, f.extra_delay);                                                              // 35
  PutU16(out, built.block_size());                                                         // 37
  for (const auto& d : built.body_descriptors) out.insert(out.end(), d.begin(), d.end());  // 39
  // Catches a changed field width or descriptor count, either of which would make the literal 103
  // in the record lengths wrong.
  if (out.size() != 103) throw std::logic_error("cue body size");
  return out;
}

// The order is spot blocks, channel block, extension table. Descriptor offsets count from the
// start of this sequence, so nothing may be put in front of the spot blocks.
Bytes DataAreaBytes(const DataArea::Built& built) {
  Bytes out = built.spot_block;
  Append(out, built.channel_block);
  for (const auto& d : built.extension) out.insert(out.end(), d.begin(), d.end());
  return out;
}

// A four-byte prefix holds the length of the copied 16-bit data and its starting offset within the
// spot blocks. One sparse entry for each of two words gives a length of 6 and a block of 10 bytes.
Bytes WordBlock(const DataArea::Built& built) {
  Bytes out;
  PutU16(out, static_cast<std::uint16_t>(built.sixteen_bit_data.size()));
  PutU16(out, built.sixteen_bit_start);
  Append(out, built.sixteen_bit_data);
  return out;
}

}  // namespace

// The word block is appended before the record length is computed, so the header counts it, while
// the size in the cue body stays at block_size(). LibraryEntry does the opposite on both points.
Bytes CueRecord(std::uint16_t number, const CueFields& fields, const DataArea& area, std::uint8_t cue_list) {
  DataArea::Built built = area.Build();
  Bytes data = DataAreaBytes(built);
  if (built.has_sixteen_bit) Append(data, WordBlock(built));
  Bytes out = RecordHeaderBytes(0x00, number, static_cast<std::uint16_t>(103 + data.size()), cue_list);
  Append(out, CueBodyBytes(fields, built.block_size(), built));
  Append(out, data);
  return out;
}

Bytes LibraryEntry(std::uint8_t type, std::uint16_t number, const CueFields& fields, const DataArea& area) {
  DataArea::Built built = area.Build();
  Bytes data = DataAreaBytes(built);
  // Computed before the word block is added, so the header length leaves it out; data_size
  // includes it instead. Moving this line below the branch would change the format.
  std::uint16_t body_length = static_cast<std::uint16_t>(103 + data.size());
  std::uint16_t data_size = built.block_size();
  // Type 0xF8 gets a word block even when there is no 16-bit data, in which case it is just the
  // four-byte prefix.
  if (type == 0xF8) {
    Bytes word = WordBlock(built);
    data_size = static_cast<std::uint16_t>(data_size + word.size());
    Append(data, word);
  }
  Bytes out = RecordHeaderBytes(type, number, body_length);
  Append(out, CueBodyBytes(fields, data_size, built));
  Append(out, data);
  return out;
}

// The fixed part is again 103 bytes: 2 for the size, 4 for the mask, 1 constant and 24 timing
// pairs of 4 bytes. Parts missing from timing get the default pair, and keys outside 0 to 23 are
// ignored.
Bytes PartRecord(std::uint16_t number, const std::map<int, std::pair<std::uint16_t, std::uint16_t>>& timing,
                 const Bytes& part_data, std::uint32_t part_mask, std::uint8_t cue_list) {
  Bytes out = RecordHeaderBytes(0x30, number, static_cast<std::uint16_t>(103 + part_data.size()), cue_list);
  PutU16(out, static_cast<std::uint16_t>(part_data.size()));
  PutU32(out, part_mask);
  PutU8(out, 0x24);
  for (int p = 0; p < 24; ++p) {
    auto it = timing.find(p);
    PutU16(out, it == timing.end() ? 0x0040 : it->second.first);
    PutU16(out, it == timing.end() ? 0 : it->second.second);
  }
  Append(out, part_data);
  return out;
}

// One byte per element: all slots of all spots first, then channels, then scrollers. The two index
// functions below address this same layout and must change with it.
Bytes EmptyPartData(const Header& h) {
  return Bytes(std::size_t{h.spots} * h.slots_per_spot + h.channels + h.scrollers, 0);
}

// Grouped by slot, with the spots side by side: with four spots, slot 18 of spot 0 is at 72.
std::size_t PartIndexOfSlot(const Header& h, std::size_t slot, std::size_t spot) { return slot * h.spots + spot; }

// The index is zero-based and runs on into the scrollers, so with 24 channels index 24 is the
// first scroller.
std::size_t PartIndexOfChannel(const Header& h, std::size_t index) {
  return std::size_t{h.spots} * h.slots_per_spot + index;
}

// Four constant bytes and 99 of text make up the 103-byte body; longer text is cut.
Bytes TextRecord(std::uint16_t number, const std::string& text, std::uint8_t cue_list) {
  Bytes out = RecordHeaderBytes(0xF0, number, 103, cue_list);
  Append(out, Bytes{0x00, 0x00, 0x0B, 0x00});
  PutText(out, text, 99);
  return out;
}

// The count is written as given and not checked against the vector, so a test can make the two
// differ. The record length follows the bytes really present.
Bytes ReferenceRecordFull(std::uint8_t type, std::uint16_t number, std::uint16_t count,
                          const std::vector<std::uint8_t>& reference_per_spot) {
  Bytes block;
  PutU16(block, count);
  block.insert(block.end(), reference_per_spot.begin(), reference_per_spot.end());
  Bytes out = RecordHeaderBytes(type, number, static_cast<std::uint16_t>(block.size()));
  Append(out, block);
  return out;
}

// Here the spot comes first and takes 16 bits, the reverse of the value-then-spot order in the
// data area blocks.
Bytes ReferenceRecordSparse(std::uint8_t type, std::uint16_t number,
                            const std::vector<std::pair<std::uint16_t, std::uint8_t>>& spot_reference) {
  Bytes block;
  PutU16(block, static_cast<std::uint16_t>(spot_reference.size()));
  for (auto [spot, reference] : spot_reference) {
    PutU16(block, spot);
    PutU8(block, reference);
  }
  Bytes out = RecordHeaderBytes(type, number, static_cast<std::uint16_t>(block.size()));
  Append(out, block);
  return out;
}

// The header is a copy, so the caller's one can serve for several files. Without an override the
// file word is the number of records; passing one lets a test declare a different count.
Bytes CueFile(Header header, const std::vector<Bytes>& records, std::optional<std::uint16_t> file_word) {
  header.file_word = file_word.value_or(static_cast<std::uint16_t>(records.size()));
  Bytes out = FileHeader(header);
  for (const Bytes& record : records) Append(out, record);
  return out;
}

Bytes LibraryFile(Header header, const std::vector<Bytes>& entries) { return CueFile(header, entries); }

// ---------------------------------------------------------------------------
// Patch, play text, devices

Bytes PatchFile(const Header& h, const PatchTables& t) {
  Header header = h;
  // The flags for scrollers and inputs follow the same conditions as the optional sections below
  // and have to stay in step with them. With channels, scrollers and inputs all present the word
  // is 0x3B.
  header.file_word = 0x01;
  if (h.channels != 0) header.file_word |= 0x02;
  if (h.scrollers != 0) header.file_word |= 0x08;
  if (h.inputs != 0) header.file_word |= 0x30;
  Bytes out = FileHeader(header);
  // Tables may be shorter than the show: missing entries take the fallback, so a test fills in
  // only the ones it cares about.
  auto u16_at = [](const std::vector<std::uint16_t>& table, std::size_t i, std::uint16_t fallback) {
    return i < table.size() ? table[i] : fallback;
  };
  // The prefix is the number of spots, although two bytes per spot follow: a one-based number for
  // each, then a setting for each.
  PutU16(out, h.spots);
  for (std::size_t s = 0; s < h.spots; ++s) PutU8(out, static_cast<std::uint8_t>(s + 1));
  for (std::size_t s = 0; s < h.spots; ++s) PutU8(out, s < t.xy_settings.size() ? t.xy_settings[s] : 0);
  PutU16(out, static_cast<std::uint16_t>(4 * h.spots));
  out.insert(out.end(), 4 * std::size_t{h.spots}, 0);
  // This prefix counts dimmers, not bytes: 30 dimmers are followed by 60 bytes. The scroller and
  // input sections below give their lengths in bytes.
  PutU16(out, h.dimmers);
  for (std::size_t d = 0; d < h.dimmers; ++d) PutU16(out, u16_at(t.dimmer_patch, d, 0));
  if (h.scrollers != 0) {
    PutU16(out, static_cast<std::uint16_t>(2 * h.channels));
    for (std::size_t c = 0; c < h.channels; ++c) PutU16(out, u16_at(t.scroller_patch, c, 0));
    PutU16(out, static_cast<std::uint16_t>(2 * h.scrollers));
    for (std::size_t s = 0; s < h.scrollers; ++s) PutU16(out, u16_at(t.scroller_to_channel, s, 0));
    PutU16(out, static_cast<std::uint16_t>(70 * h.scrollers));
    for (std::size_t s = 0; s < h.scrollers; ++s) {
      Bytes frame(70, 0);
      frame[0] = 0x19;
      frame[1] = 0x0B;
      // Positions are spread evenly with integer division: eight frames step by 255 / 7 = 36,
      // giving 1, 37 and so on up to 253. A single frame uses step 0, which avoids dividing by
      // zero, and the limit of 68 keeps writes inside the 70 bytes.
      for (std::size_t k = 0; k < h.frames && k < 68; ++k) {
        frame[2 + k] = static_cast<std::uint8_t>(1 + k * (h.frames > 1 ? 255 / (h.frames - 1) : 0));
      }
      Append(out, frame);
    }
  }
  if (h.inputs != 0) {
    // The section appears only when there are inputs, but its table has one word per channel.
    // Channels not listed map to themselves.
    PutU16(out, static_cast<std::uint16_t>(2 * h.channels));
    for (std::size_t c = 0; c < h.channels; ++c)
      PutU16(out, u16_at(t.input_to_channel, c, static_cast<std::uint16_t>(c)));
    for (int copy = 0; copy < 2; ++copy) {
      PutU16(out, static_cast<std::uint16_t>(4 * h.inputs));
      out.insert(out.end(), 4 * std::size_t{h.inputs}, 0);
    }
  }
  return out;
}

Bytes PlayTextFile(const Header& h, const std::string& text) {
  Header header = h;
  header.file_word = 41;
  Bytes out = FileHeader(header);
  PutU16(out, 41);
  PutText(out, text, 41);
  return out;
}

Bytes DeviceFile(const std::vector<DeviceRecord>& devices, const std::vector<std::uint8_t>& spot_device,
                 const std::vector<std::uint16_t>& spot_patch, std::uint16_t skipped) {
  // The first 84 bytes are zeros, as long as the header of the other files but without its fields.
  Bytes out(84, 0);
  PutU16(out, 16 * 213);
  // The table has 16 records whatever the number of devices: missing ones are written from a
  // default DeviceRecord and those past the sixteenth are dropped.
  for (std::size_t d = 0; d < 16; ++d) {
    Bytes record(213, 0);
    DeviceRecord device = d < devices.size() ? devices[d] : DeviceRecord{};
    record[20] = device.type_byte;
    for (int k = 0; k < 32; ++k) {
      auto it = device.attribute_of_function.find(k);
      // Each function has a six-byte cell of which only the first byte is set, with 0xFF for no
      // attribute. The last one, k = 31, falls at 211, inside the 213-byte record.
      record[25 + 6 * k] = it == device.attribute_of_function.end() ? 0xFF : it->second;
    }
    Append(out, record);
  }
  PutU16(out, static_cast<std::uint16_t>(spot_device.size()));
  Append(out, Bytes(spot_device.begin(), spot_device.end()));
  PutU16(out, skipped);
  // The gap depends on the count just written: 2 gives 62 bytes. Since the filler is not zero, a
  // reader that stops short of the gap's end picks up 0xEEEE as the next length instead of a
  // plausible zero.
  out.insert(out.end(), 16 * std::size_t{skipped} + 30, 0xEE);
  PutU16(out, static_cast<std::uint16_t>(2 * spot_patch.size()));
  for (std::uint16_t word : spot_patch) PutU16(out, word);
  return out;
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state, so this one test covers both opening and
  // writing.
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace ustconv::testing::quill_fixture

namespace ustconv::testing::quill_fixture {

ShowFiles ExampleShow() {
  Header h;
  h.disk_version = 60;
  h.spots = 4;
  h.channels = 24;
  h.scrollers = 2;
  h.frames = 8;
  h.dimmers = 30;
  h.inputs = 2;
  h.declared_spots = 4;
  // The data areas below all take this entry count and h.spots, so their tables and full blocks
  // agree with the header that the cue and library files share.
  const std::uint8_t n = h.extension_entries();
  const std::size_t channel_indices = h.channels + h.scrollers;

  // Cue 1: channels 1 to 12 at full (full channel block), a text.
  std::vector<std::uint8_t> levels(channel_indices, 0);
  for (int c = 0; c < 12; ++c) levels[c] = 255;
  DataArea cue1(n, h.spots);
  cue1.ChannelsAuto(levels);
  CueFields fields1;
  fields1.up_time = 0x0030;
  fields1.down_time = 0x0050;
  fields1.companion_flags = 0x0002;

  // Cue 2: channel 4 at full outside parts, channel 3 at half and scroller 1
  // in part 2; spot 1 with intensity and pan/tilt in part 2; references.
  DataArea cue2(n, h.spots);
  // Pairs are value first, then a zero-based spot or channel index: {128, 2} is channel 3 at half
  // and {64, 24} is scroller 1. The three 8-bit pairs fill 6 bytes and the two 16-bit entries
  // another 6, so the channel block starts at offset 12.
  cue2.EightBitSparse(0, {{4, 0}})
      .EightBitSparse(1, {{255, 0}})
      .EightBitSparse(5, {{100, 0}})
      .SixteenBitSparse(0, {{32640, 0}})
      .SixteenBitSparse(1, {{16384, 0}})
      .ChannelsSparse({{128, 2}, {255, 3}, {64, 24}});
  Bytes part_data = EmptyPartData(h);
  part_data[PartIndexOfChannel(h, 2)] = 2;
  part_data[PartIndexOfChannel(h, 24)] = 2;
  for (std::size_t slot : {0, 1, 18, 19}) part_data[PartIndexOfSlot(h, slot, 0)] = 2;
  CueFields fields2;
  fields2.up_delay = 0x0015;
  fields2.companion_flags = 0x0004 | 0x0020 | 0x0040;

  // Cue 2.5: colour on every spot (full block), colour references in the full form.
  DataArea cue25(n, h.spots);
  cue25.EightBitFull(0, {2, 2, 2, 2}).EightBitFull(5, {10, 20, 30, 40});
  CueFields fields25;
  fields25.companion_flags = 0x0080 | 0x0002;
  fields25.extra_delay = 0x0650;

  // Cue 10: a blackout that loops back and links to cue 1.
  DataArea cue10(n, h.spots);
  CueFields fields10;
  fields10.up_time = 0x0100;
  fields10.down_time = 0x0905;
  fields10.loop_count = 3;
  fields10.loop_cue = 0x0010;
  fields10.link_cue = 0x0010;

  // Cue numbers are read as decimal digits with the last one as tenths, so 0x0025 is cue 2.5 and
  // 0x0100 is cue 10. Part, reference and text records are tied to a cue only by carrying its
  // number. The ten records also set the file word.
  std::vector<Bytes> records = {
      CueRecord(0x0010, fields1, cue1),
      CueRecord(0x0020, fields2, cue2),
      CueRecord(0x0025, fields25, cue25),
      CueRecord(0x0100, fields10, cue10),
      PartRecord(0x0020, {{2, {0x0125, 0x0000}}}, part_data, 0x2),
      ReferenceRecordSparse(0xA8, 0x0020, {{0, 3}}),
      ReferenceRecordSparse(0xA9, 0x0020, {{0, 2}}),
      ReferenceRecordFull(0xAA, 0x0025, 4, {1, 2, 0xFF, 4}),
      TextRecord(0x0010, "House to half"),
      TextRecord(0x0025, "Storm, colours"),
  };

  DataArea centre(n, h.spots);
  centre.EightBitSparse(0, {{3, 0}}).SixteenBitSparse(0, {{16320, 0}}).SixteenBitSparse(1, {{8192, 0}});
  DataArea breakup(n, h.spots);
  breakup.EightBitSparse(0, {{2, 1}}).EightBitSparse(9, {{40, 1}});
  DataArea blue(n, h.spots);
  blue.EightBitFull(0, {2, 2, 2, 2}).EightBitFull(5, {200, 200, 200, 200});
  CueFields centre_fields;
  centre_fields.label = "Centre";
  CueFields breakup_fields;
  breakup_fields.label = "Breakup";
  CueFields blue_fields;
  blue_fields.label = "Blue";
  std::vector<Bytes> entries = {LibraryEntry(0xF8, 0x0010, centre_fields, centre),
                                LibraryEntry(0xF9, 0x0020, breakup_fields, breakup),
                                LibraryEntry(0xFA, 0x0030, blue_fields, blue)};

  PatchTables patch;
  patch.xy_settings = {0, 1, 0, 2};
  // The low part of each word is one-based here, giving 0x1001 to 0x1018, so scroller 1 below is
  // 25 although cue 2 addresses it as index 24. Only 27 of the 30 dimmers are listed; PatchFile
  // writes 0 for the rest.
  for (std::uint16_t d = 0; d < 24; ++d) patch.dimmer_patch.push_back(static_cast<std::uint16_t>(0x1000 + d + 1));
  patch.dimmer_patch.push_back(0);                  // dimmer 25 unpatched
  patch.dimmer_patch.push_back(0x9000 | (24 + 1));  // dimmer 26 to scroller 1
  patch.dimmer_patch.push_back(0x9000 | (24 + 2));  // dimmer 27 to scroller 2
  patch.scroller_patch = {static_cast<std::uint16_t>(4 * 22 + 24), static_cast<std::uint16_t>(4 * 22 + 25)};
  patch.scroller_to_channel = {4, 5};
  patch.input_to_channel = {0, 1};

  DeviceRecord moving_head{0x21, {{1, 1}, {5, 5}, {0x0B, 11}, {0x09, 9}, {0x0A, 10}}};
  DeviceRecord colour_changer{0x05, {{1, 1}, {5, 5}}};

  ShowFiles show;
  show[".cue"] = CueFile(h, records);
  show[".lib"] = LibraryFile(h, entries);
  show[".pat"] = PatchFile(h, patch);
  show[".txt"] = PlayTextFile(h, "THE TEMPEST");
  show[".MIX"] = DeviceFile({moving_head, colour_changer}, {0, 0, 1, 1}, {0x0001, 0x0011, 0x1021, 0x1031}, 2);
  return show;
}

// The keys already contain the dot, so base is a path without an extension. A failed write throws
// and leaves the files written before it in place.
void WriteShow(const std::string& base, const ShowFiles& show) {
  for (const auto& [extension, bytes] : show) WriteBytes(base + extension, bytes);
}

}  // namespace ustconv::testing::quill_fixture

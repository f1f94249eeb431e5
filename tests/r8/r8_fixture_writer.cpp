/*
 * Builds the bytes of complete r8 show files from plain values, using its own small little-endian
 * helpers. FixtureLayout works out from the spot and channel counts where each section lies in the
 * unpacked tables, and LevelImage uses it to fill those tables with levels and parts.
 * LevelRecordBytes packs one image into a record, BuildShowFiles joins the records and headers
 * into cue, library, patch and mix files, and WriteShowFiles puts them on disk. The layout has to
 * be fixed before images are made from it, because an image sizes its tables once and keeps a
 * pointer to the layout.
 */
#include "r8_fixture_writer.h"

#include <algorithm>
#include <fstream>

namespace ustconv::r8::fixture {

namespace {

// Only the low 8 bits are kept; U16 likewise drops whatever lies above 16 bits.
void U8(Bytes& out, std::uint32_t value) { out.push_back(static_cast<std::uint8_t>(value)); }
void U16(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}
void U32(Bytes& out, std::uint32_t value) {
  U16(out, value & 0xFFFF);
  U16(out, value >> 16);
}
void Zeros(Bytes& out, std::size_t count) { out.insert(out.end(), count, 0); }
void Append(Bytes& out, const Bytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }
// Overwrites two existing bytes and never grows the vector, so offset + 1 must already be inside
// it.
void PutU16At(Bytes& out, std::size_t offset, std::uint32_t value) {
  out[offset] = static_cast<std::uint8_t>(value & 0xFF);
  out[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// The 16-byte record header: type, number, cue list, length, then the constants.
void RecordHeader(Bytes& out, std::uint8_t type, std::uint16_t number, std::uint8_t cue_list, std::size_t length) {
  U8(out, type);
  U16(out, number);
  U8(out, cue_list);
  // The length counts only the body that follows these 16 bytes.
  U16(out, static_cast<std::uint32_t>(length));
  U32(out, 0xFFFFFFFF);
  U32(out, 0xFFFFFFFF);
  U8(out, 0xA8);
  U8(out, 0);
}

// BuildShowFiles repeats these ten bytes four times to fill the 40-byte block that opens the patch
// file.
constexpr std::uint8_t kLeadPattern[10] = {0x00, 0x1C, 0x38, 0x54, 0x70, 0x8C, 0xA8, 0xC4, 0xE0, 0xFF};

}  // namespace

// The fields take 31 bytes and zeros fill the rest up to 128. The output has 128 bytes whatever
// head_size says, so a header can state a size that differs from its real one.
Bytes ShowHeaderBytes(const HeaderValues& v) {
  Bytes out;
  U16(out, static_cast<std::uint16_t>(v.head_size));
  U16(out, v.file_word);
  U16(out, 151);
  U16(out, 135);
  U8(out, v.table_set_code);
  U8(out, v.counts.medium_spots);
  U16(out, v.level_buffer_size);
  U8(out, 8);
  U16(out, v.counts.channels);
  U16(out, v.counts.scrollers);
  U8(out, v.frames);
  U16(out, v.dimmers);
  U16(out, v.inputs);
  // The total is a value of its own, not the sum of the four spot counts written around it, so the
  // two can disagree.
  U16(out, v.spots);
  U16(out, v.counts.large_spots);
  U16(out, v.counts.small_spots);
  U8(out, 3);
  U16(out, v.counts.extended_spots);
  Zeros(out, 128 - out.size());
  return out;
}

// Spots are numbered small, medium, large, extended, and a section covers the tail of that order
// from first_ on. With 2 small, 1 medium and 1 large spot, sections 0 to 4 hold 4 entries each, 5
// to 10 hold 2 and 11 to 20 hold 1, so the 8-bit part takes 20 + 12 + 10 = 42 bytes. Section 21
// then starts at 42, section 22 at 50, and the spot data ends at 58.
FixtureLayout::FixtureLayout(const ShowCounts& counts) : counts_(counts) {
  const std::uint32_t n = counts.spots();
  const std::uint32_t s = counts.small_spots, m = counts.medium_spots, l = counts.large_spots,
                      e = counts.extended_spots;
  auto set_range = [&](int from, int to, std::uint32_t entries, std::uint32_t first) {
    for (int a = from; a <= to; ++a) {
      entries_[a] = entries;
      first_[a] = first;
      // Below this many set values the sparse form is shorter: a value with a one-byte index costs
      // 2 bytes against 1 byte per entry in the dense form.
      threshold_[a] = entries / 2;
    }
  };
  if (n > 0) {
    set_range(0, 4, n, 0);
    // This replaces the thresholds set_range has just stored, so it must come after it. Bit 15
    // marks two-byte indexes, which raise the sparse cost to 3 bytes per value; 300 spots give 100
    // | 0x8000.
    for (int a = 0; a <= 4; ++a) threshold_[a] = n < 256 ? n / 2 : (n / 3) | 0x8000;
    set_range(5, 10, m + l + e, s);
    set_range(11, 20, l + e, s + m);
    set_range(24, 31, e, s + m + l);
  }
  std::uint32_t offset = 0;
  for (int a = 0; a < 32; ++a) {
    // Sections 21 and 22 get their entries only after this loop; set earlier, they would be
    // counted here at one byte per entry.
    if (entries_[a] == 0) continue;
    start_[a] = offset;
    offset += entries_[a];
  }
  if (n > 0) {
    // The two 16-bit sections follow the 8-bit ones.
    entries_[21] = entries_[22] = n;
    first_[21] = first_[22] = 0;
    start_[21] = offset;
    start_[22] = offset + 2 * n;
    // A word costs 2 bytes dense and 3 sparse, or 4 with a two-byte index, hence two thirds and
    // one half of the spots.
    threshold_[21] = threshold_[22] = n < 256 ? (2 * n) / 3 : (n / 2) | 0x8000;
    spot_data_size_ = offset + 4 * n;
  }
}

// Spots count from 1. Spot 0 wraps to the largest unsigned index and fails the last comparison. If
// a section starts at index 2 with 2 entries, spots 3 and 4 have it.
bool FixtureLayout::SpotHas(int section, int spot) const {
  const std::uint32_t index = static_cast<std::uint32_t>(spot - 1);
  return entries_[section] > 0 && index >= first_[section] && index - first_[section] < entries_[section];
}

// The part table keeps one byte per 16-bit value, so section 22 follows section 21 after n
// entries, where the level table needs 2 * n bytes.
std::size_t FixtureLayout::WordPartIndex(int section, int spot) const {
  return start_[21] + (section == 22 ? counts_.spots() : 0) + std::size_t(spot - 1);
}

// All levels and parts start at zero. Only the address of the layout is stored, so the layout must
// outlive the image.
LevelImage::LevelImage(const FixtureLayout& layout)
    : layout_(&layout), levels_(layout.level_buffer_size(), 0), parts_(layout.part_table_size(), 0) {}

// Levels and parts are separate tables with separate indexes for the same channel. An index
// outside either table makes at() throw, and the returned reference lets calls be chained.
LevelImage& LevelImage::Channel(int channel, std::uint8_t level, std::uint8_t part) {
  levels_.at(layout_->ChannelIndex(channel)) = level;
  parts_.at(layout_->ChannelPartIndex(channel)) = part;
  return *this;
}

LevelImage& LevelImage::Scroller(int scroller, std::uint8_t level, std::uint8_t part) {
  levels_.at(layout_->ScrollerIndex(scroller)) = level;
  parts_.at(layout_->ScrollerPartIndex(scroller)) = part;
  return *this;
}

// Sections 21 and 22 store the full 16-bit value; in the other sections only its low 8 bits
// survive, and one index serves both tables.
LevelImage& LevelImage::Spot(int section, int spot, std::uint16_t value, std::uint8_t part) {
  if (section == 21 || section == 22) {
    PutU16At(levels_, layout_->WordIndex(section, spot), value);
    parts_.at(layout_->WordPartIndex(section, spot)) = part;
  } else {
    levels_.at(layout_->ByteIndex(section, spot)) = static_cast<std::uint8_t>(value);
    parts_.at(layout_->ByteIndex(section, spot)) = part;
  }
  return *this;
}

// Packs the sections in the order 0 to 20, 24 to 31, 21, 22, and last the channels and scrollers
// as 23. Each descriptor holds a count and an offset into the packed data. A sparse count always
// stays below the threshold and a dense one never does, so the count also tells the form. A
// section with nothing set normally keeps a zero descriptor and adds no data.
Bytes LevelRecordBytes(const FixtureLayout& layout, const LevelImage& image, const RecordFields& fields,
                       bool library_record, PackForm form) {
  const Bytes& levels = image.levels();
  const ShowCounts& counts = layout.counts();
  const std::uint32_t n = counts.spots();
  std::array<std::pair<std::uint16_t, std::uint16_t>, 32> descriptors{};
  Bytes packed;
  auto describe = [&](int slot, std::size_t count, std::size_t at) {
    descriptors[slot] = {static_cast<std::uint16_t>(count), static_cast<std::uint16_t>(at)};
  };

  if (n > 0) {
    for (int a = 0; a < 32; ++a) {
      if (a >= 21 && a <= 23) continue;
      // Library records leave out section 0, so its descriptor stays zero even when the image has
      // values there.
      if (!layout.Exists(a) || (a == 0 && library_record)) continue;
      const std::size_t at = packed.size();
      const auto begin = levels.begin() + layout.start(a);
      const Bytes values(begin, begin + layout.entries(a));
      const auto set =
          static_cast<std::size_t>(std::count_if(values.begin(), values.end(), [](auto v) { return v != 0; }));
      // With 10 entries the threshold is 5: five set values are written as 10 plain bytes, four as
      // 8 bytes of value and index. A section with one entry has threshold 0 and is therefore
      // written dense even when it is zero.
      if (form == PackForm::kDense || set >= (layout.threshold(a) & 0x7FFF)) {
        describe(a, values.size(), at);
        Append(packed, values);
      } else if (set > 0) {
        describe(a, set, at);
        for (std::size_t i = 0; i < values.size(); ++i) {
          if (values[i] == 0) continue;
          U8(packed, values[i]);
          if (layout.threshold(a) & 0x8000) {
            U16(packed, static_cast<std::uint32_t>(i));
          } else {
            U8(packed, static_cast<std::uint32_t>(i));
          }
        }
      }
    }
    // The word sections follow all the 8-bit ones, including 24 to 31, just as they do in the
    // unpacked table.
    for (int a : {21, 22}) {
      const std::size_t at = packed.size();
      std::vector<std::uint16_t> words(n);
      for (std::uint32_t i = 0; i < n; ++i) {
        const std::size_t offset = layout.start(a) + 2 * i;
        words[i] = static_cast<std::uint16_t>(levels[offset] | (levels[offset + 1] << 8));
      }
      const auto set =
          static_cast<std::size_t>(std::count_if(words.begin(), words.end(), [](auto v) { return v != 0; }));
      // With 9 spots the threshold is 6, where both forms need 18 bytes; five set words take 15
      // bytes sparse.
      if (form == PackForm::kDense || set >= (layout.threshold(a) & 0x7FFF)) {
        describe(a, n, at);
        for (auto word : words) U16(packed, word);
      } else if (set > 0) {
        describe(a, set, at);
        for (std::uint32_t i = 0; i < n; ++i) {
          if (words[i] == 0) continue;
          U16(packed, words[i]);
          if (layout.threshold(a) & 0x8000) {
            U16(packed, i);
          } else {
            U8(packed, i);
          }
        }
      }
    }
  }
  if (counts.channels > 0) {
    const std::size_t at = packed.size();
    const std::uint32_t items = layout.items();
    // A channel level of 1 counts as unset and is written as 0 even in the dense form, while items
    // behind the channels keep a 1.
    auto stored = [&](std::uint32_t i) {
      const std::uint8_t value = levels[layout.ChannelIndex(1) + i];
      return (i < counts.channels ? value > 1 : value > 0) ? value : std::uint8_t{0};
    };
    std::size_t set = 0;
    for (std::uint32_t i = 0; i < items; ++i) set += stored(i) != 0;
    // Indexes are always two bytes here, so a sparse item costs 3 bytes. Of 12 items, four set
    // ones are written dense and three sparse.
    if (form == PackForm::kDense || set >= items / 3) {
      describe(23, items, at);
      for (std::uint32_t i = 0; i < items; ++i) U8(packed, stored(i));
    } else if (set > 0) {
      describe(23, set, at);
      for (std::uint32_t i = 0; i < items; ++i) {
        if (stored(i) == 0) continue;
        U8(packed, stored(i));
        U16(packed, i);
      }
    }
  }

  const bool extended = counts.extended_spots > 0;
  const std::size_t packed_size = packed.size();
  Bytes out;
  // With extended spots, eight more descriptors of 4 bytes follow the packed data. These 32 bytes
  // count in the record length but not in the data size at 16.
  RecordHeader(out, fields.type, fields.number, fields.cue_list, 135 + packed_size + (extended ? 32 : 0));
  U16(out, static_cast<std::uint32_t>(packed_size));  // 16
  Bytes reserved(16, 0);                              // 18, entry text at 20
  // At most 13 characters are copied from index 2 on, so the last of the 16 bytes stays zero and
  // ends the text.
  std::copy_n(fields.library_text.begin(), std::min<std::size_t>(fields.library_text.size(), 13), reserved.begin() + 2);
  Append(out, reserved);
  U16(out, fields.up_time);                                          // 34
  U16(out, fields.down_time);                                        // 36
  U16(out, fields.up_delay);                                         // 38
  U16(out, fields.down_delay);                                       // 40
  U8(out, fields.loop_count);                                        // 42
  U16(out, fields.loop_cue);                                         // 43
  U16(out, fields.link_cue);                                         // 45
  U16(out, 0);                                                       // 47
  U16(out, fields.flags);                                            // 49
  U16(out, fields.cue_delay);                                        // 51
  U16(out, extended ? static_cast<std::uint32_t>(packed_size) : 0);  // 53
  // The 24 descriptors fill bytes 55 to 150 and so complete the 135-byte fixed part; 24 to 31 have
  // no room here and go behind the data.
  for (int slot = 0; slot < 24; ++slot) {
    U16(out, descriptors[slot].first);
    U16(out, descriptors[slot].second);
  }
  Append(out, packed);
  if (extended) {
    for (int slot = 24; slot < 32; ++slot) {
      U16(out, descriptors[slot].first);
      U16(out, descriptors[slot].second);
    }
  }
  return out;
}

namespace {

// The first device with the type wins if several share it, and 0xFF stands for no match.
std::size_t DeviceRecordIndex(const MixFileValues& values, std::uint8_t type) {
  for (std::size_t i = 0; i < values.devices.size(); ++i) {
    if (values.devices[i].type == type) return i;
  }
  return 0xFF;
}

// The values are written plainly if more than a third are set, otherwise as triples. The index
// comes before the value here, the reverse of the order in LevelRecordBytes, and exactly one third
// still counts as sparse.
Bytes SpotDataRecord(std::uint8_t type, const RecordFields& cue, const Bytes& palettes) {
  const std::size_t n = palettes.size();
  const auto set =
      static_cast<std::size_t>(std::count_if(palettes.begin(), palettes.end(), [](auto v) { return v != 0; }));
  Bytes data;
  U16(data, static_cast<std::uint32_t>(set));
  if (set > n / 3) {
    Append(data, palettes);
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      if (palettes[i] == 0) continue;
      U16(data, static_cast<std::uint32_t>(i));
      U8(data, palettes[i]);
    }
  }
  Bytes out;
  RecordHeader(out, type, cue.number, cue.cue_list, data.size());
  Append(out, data);
  return out;
}

// Decides both whether a palette record is written and whether its flag is set; an empty list
// counts as unset.
bool AnySet(const Bytes& palettes) {
  return std::any_of(palettes.begin(), palettes.end(), [](auto v) { return v != 0; });
}

}  // namespace

Bytes MixFileBytes(const MixFileValues& values) {
  HeaderValues header;
  header.table_set_code = values.table_set_code;
  header.spots = values.spot_count.value_or(static_cast<std::uint16_t>(values.spots.size()));
  Bytes out = ShowHeaderBytes(header);

  // The device table has a fixed size: 50 leading bytes and 16 records of 255, together 4130
  // bytes.
  Bytes devices(50 + 16 * 255, 0);
  for (std::size_t record = 0; record < 16; ++record) {
    Bytes::iterator base = devices.begin() + 50 + 255 * record;
    if (record >= values.devices.size()) {
      // The first byte of a record holds the device type, and 0xFF there marks an unused record.
      base[0] = 0xFF;
      continue;
    }
    base[0] = values.devices[record].type;
    // Every section first gets 0xFF; the loop below then overwrites the ones that have a
    // parameter, so the order matters.
    for (int a = 1; a <= 31; ++a) base[5 + 6 * a] = 0xFF;
    for (const auto& [section, parameter] : values.devices[record].parameters) {
      base[5 + 6 * section] = static_cast<std::uint8_t>(parameter);
    }
  }
  U16(out, static_cast<std::uint32_t>(devices.size()));
  Append(out, devices);

  U16(out, static_cast<std::uint32_t>(values.spots.size()));
  // Each spot refers to its device by the record's position in the table above, not by the type
  // itself.
  for (const MixSpot& spot : values.spots)
    U8(out, static_cast<std::uint32_t>(DeviceRecordIndex(values, spot.device_type)));

  // These filler blocks carry their own length, so a reader has to step over 16 of them for table
  // set 21 and over one otherwise to reach the dimmer words.
  const int skipped = values.table_set_code == 21 ? 16 : 1;
  for (int block = 0; block < skipped; ++block) {
    U16(out, 3);
    Append(out, {0xEE, 0xEE, 0xEE});
  }

  U16(out, static_cast<std::uint32_t>(2 * values.spots.size()));
  for (const MixSpot& spot : values.spots) U16(out, (spot.dimmer & 0x0FFF) | ((spot.line - 1u) & 0xF) << 12);
  return out;
}

// The cue is built from the show's layout as it is now, so the layout must be final before the
// first cue is added.
FixtureCue& FixtureShow::AddCue(std::uint16_t number) {
  cues.emplace_back(layout);
  cues.back().fields.number = number;
  return cues.back();
}

// The type should be 0xF8, 0xF9 or 0xFA, the ones BuildShowFiles writes out.
FixtureLibraryEntry& FixtureShow::AddLibraryEntry(std::uint8_t type, std::uint16_t number, std::string text) {
  library.emplace_back(layout);
  library.back().fields.type = type;
  library.back().fields.number = number;
  library.back().fields.library_text = std::move(text);
  return library.back();
}

namespace {

// The sheader values every file of the show shares.
HeaderValues HeaderOf(const FixtureShow& show) {
  HeaderValues header;
  header.counts = show.counts;
  header.frames = show.frames;
  header.dimmers = show.dimmers;
  header.inputs = show.inputs;
  // An override replaces the real total in the header only; the layout and the packed records
  // still follow the counts.
  header.spots = show.header_spots.value_or(static_cast<std::uint16_t>(show.counts.spots()));
  header.level_buffer_size =
      show.level_buffer_size.value_or(static_cast<std::uint16_t>(show.layout.level_buffer_size()));
  return header;
}

}  // namespace

// Overrides in the show replace computed flags, sizes and counts one by one, so a file can be made
// inconsistent at a chosen point while the rest stays regular.
ShowFiles BuildShowFiles(const FixtureShow& show) {
  const ShowCounts& counts = show.counts;
  const std::uint32_t n = counts.spots();
  const HeaderValues header = HeaderOf(show);
  ShowFiles files;

  // Cue file: cue records, part records, position, gobo and colour records, text records.
  std::vector<Bytes> groups(6);
  // Records are gathered by kind and joined later, so the file holds all cue records first, then
  // all part records and so on, each group in cue order.
  for (const FixtureCue& cue : show.cues) {
    RecordFields fields = cue.fields;
    std::uint16_t flags = 0;
    if (cue.text) flags |= 0x0002;
    if (cue.has_part_record) flags |= 0x0004;
    if (AnySet(cue.positions)) flags |= 0x0020;
    if (AnySet(cue.gobos)) flags |= 0x0040;
    if (AnySet(cue.colours)) flags |= 0x0080;
    // The flags are computed from what the cue contains unless an override is given; the records
    // written below follow the contents, not the flags.
    fields.flags = cue.flags.value_or(flags);
    Append(groups[0], LevelRecordBytes(show.layout, cue.levels, fields, false, cue.form));
    if (cue.has_part_record) {
      const Bytes& table = cue.levels.parts();
      Bytes& out = groups[1];
      RecordHeader(out, 0x30, fields.number, fields.cue_list, 135 + table.size());
      U16(out, cue.part_data_len.value_or(static_cast<std::uint16_t>(table.size())));
      std::uint32_t mask = 0;
      // The first n entries belong to section 0 and are left out of the mask. Parts 1 and 3 among
      // the rest give binary 101, and values outside 1 to 8 add nothing.
      for (std::size_t i = n; i < table.size(); ++i) {
        if (table[i] >= 1 && table[i] <= 8) mask |= 1u << (table[i] - 1);
      }
      U32(out, mask);
      U8(out, 0x24);
      // The fixed 135 bytes need exactly nine pairs here: 7 + 9 * 4 + 92.
      for (const auto& [first, second] : cue.part_times) {
        U16(out, first);
        U16(out, second);
      }
      Zeros(out, 92);
      Append(out, table);
    }
    if (AnySet(cue.positions)) Append(groups[2], SpotDataRecord(0xA8, fields, cue.positions));
    if (AnySet(cue.gobos)) Append(groups[3], SpotDataRecord(0xA9, fields, cue.gobos));
    if (AnySet(cue.colours)) Append(groups[4], SpotDataRecord(0xAA, fields, cue.colours));
    if (cue.text) {
      Bytes& out = groups[5];
      RecordHeader(out, 0xF0, fields.number, fields.cue_list, 135);
      Append(out, {0x00, 0x00, 0x0B, 0x00});
      Bytes field(131, 0);
      // At most 130 characters are copied into the 131 bytes, so a NUL always ends the field.
      std::copy_n(cue.text->begin(), std::min<std::size_t>(cue.text->size(), 130), field.begin());
      Append(out, field);
    }
  }
  HeaderValues cue_header = header;
  cue_header.head_size = show.cue_head_size;
  cue_header.file_word = 0;  // the number of records that follow
  for (const FixtureCue& cue : show.cues) {
    // These conditions must match the ones that fill the groups above, or the count in the header
    // no longer fits the records.
    cue_header.file_word += 1 + (cue.has_part_record ? 1 : 0) + (AnySet(cue.positions) ? 1 : 0) +
                            (AnySet(cue.gobos) ? 1 : 0) + (AnySet(cue.colours) ? 1 : 0) + (cue.text ? 1 : 0);
  }
  files.cue = ShowHeaderBytes(cue_header);
  for (const Bytes& group : groups) Append(files.cue, group);
  // The tail is added as it is and does not count as a record.
  Append(files.cue, show.cue_file_tail);

  // Library file.
  HeaderValues library_header = header;
  library_header.file_word = static_cast<std::uint16_t>(show.library.size());
  files.library = ShowHeaderBytes(library_header);
  // One pass per type puts the entries in type order and keeps their order of adding within a
  // type.
  for (int type : {0xF8, 0xF9, 0xFA}) {
    for (const FixtureLibraryEntry& entry : show.library) {
      if (entry.fields.type != type) continue;
      Append(files.library, LevelRecordBytes(show.layout, entry.levels, entry.fields, true, entry.form));
    }
  }

  // Patch file.
  const PatchValues& patch = show.patch;
  std::uint16_t flags = 0x04;
  if (header.spots != 0) flags |= 0x01;
  if (counts.channels != 0) flags |= 0x02;
  if (counts.scrollers != 0) flags |= 0x08;
  HeaderValues patch_header = header;
  patch_header.head_size = show.patch_head_size;
  patch_header.file_word = patch.flags.value_or(flags);
  files.patch = ShowHeaderBytes(patch_header);
  Bytes& out = files.patch;
  U16(out, 40);
  for (int copy = 0; copy < 4; ++copy) out.insert(out.end(), std::begin(kLeadPattern), std::end(kLeadPattern));
  // The blocks follow the flags actually written, an override included, so clearing a bit also
  // removes its block.
  if (patch_header.file_word & 0x01) {
    const Bytes xy = patch.xy.value_or(Bytes(header.spots, 0));
    U16(out, static_cast<std::uint32_t>(xy.size()));
    Append(out, xy);
  }
  if (patch_header.file_word & 0x02) {
    // This length counts words, whereas the one for the scroller channels below counts bytes.
    U16(out, static_cast<std::uint32_t>(patch.dimmer_patch.size()));
    for (auto word : patch.dimmer_patch) U16(out, word);
    U16(out, static_cast<std::uint32_t>(patch.dimmer_levels.size()));
    Append(out, patch.dimmer_levels);
  }
  if (patch_header.file_word & 0x08) {
    U16(out, static_cast<std::uint32_t>(2 * patch.scroller_channels.size()));
    for (auto word : patch.scroller_channels) U16(out, word);
    // Each scroller gets 70 bytes, a 2-byte word and 68 zeros.
    U16(out, 70u * static_cast<std::uint32_t>(patch.scroller_channels.size()));
    for (std::size_t s = 0; s < patch.scroller_channels.size(); ++s) {
      U16(out, 0x0B19);
      Zeros(out, 68);
    }
  }

  files.mix = MixFileBytes(show.mix);
  return files;
}

// The text is cut to 40 characters so that the 41-byte field ends in a NUL. The field size also
// goes into the header's file word.
Bytes PlayTextFileBytes(const FixtureShow& show, const std::string& play_text) {
  HeaderValues header = HeaderOf(show);
  header.file_word = 41;
  Bytes out = ShowHeaderBytes(header);
  U16(out, 41);
  Bytes field(41, 0);
  std::copy_n(play_text.begin(), std::min<std::size_t>(play_text.size(), 40), field.begin());
  Append(out, field);
  return out;
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  // Binary mode keeps a byte 0x0A from being expanded to two bytes on Windows, which would shift
  // every later offset.
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The base is a path without extension. The upper-case .MIX matters on file systems that tell case
// apart.
void WriteShowFiles(const std::string& base, const ShowFiles& files) {
  WriteBytes(base + ".cue", files.cue);
  WriteBytes(base + ".pat", files.patch);
  WriteBytes(base + ".lib", files.library);
  WriteBytes(base + ".MIX", files.mix);
}

}  // namespace ustconv::r8::fixture

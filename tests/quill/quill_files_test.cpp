/*
 * Checks the Quill writers byte for byte against a second writer, the fixture in fx, and the
 * readers against files and blocks that fixture or a test builds by hand. Encoding tests fill
 * plain spot and channel tables, derive presence counts, encode them into a data area and append
 * it as a record. Decoding tests go the other way, from descriptors and raw bytes back to tables.
 * Further tests search companion records and read patch, play text and device files, both whole
 * and cut short at every size. The tests share no state beyond constants and helpers, so they can
 * run in any order.
 */
#include "quill/quill_files.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "binary/zero_bytes.h"
#include "quill/quill_fixture_writer.h"

namespace ustconv::quill {
namespace {

namespace fx = ustconv::testing::quill_fixture;
using Bytes = std::vector<std::uint8_t>;

// ---------------------------------------------------------------------------
// Headers

TEST(QuillFileHeaderTest, DefaultsMatchTheLayoutAndReadBack) {
  Bytes written;
  ByteWriter writer(written);
  QuillFileHeader header;
  header.file_word = 7;
  WriteFileHeader(writer, header);
  fx::Header expected;
  expected.file_word = 7;
  EXPECT_EQ(written, fx::FileHeader(expected));
  EXPECT_EQ(LevelImageSize(header), 1152);

  // The values differ from one another except for the two spot counts, so fields read in the wrong
  // order would show up below. A swap of spots and declared_spots would not, as both are 24.
  fx::Header other;
  other.disk_version = 60;
  other.spots = 24;
  other.channels = 300;
  other.scrollers = 12;
  other.frames = 9;
  other.dimmers = 700;
  other.inputs = 5;
  other.declared_spots = 24;
  Bytes bytes = fx::FileHeader(other);
  ByteReader reader(bytes);
  QuillFileHeader read = ReadFileHeader(reader);
  ASSERT_TRUE(reader.ok());
  // The reader must stop right behind the 84 header bytes, because whatever follows in a file is
  // read from there.
  EXPECT_EQ(reader.offset(), 84u);
  EXPECT_EQ(read.disk_version, 60);
  EXPECT_EQ(read.spots, 24);
  EXPECT_EQ(read.channels, 300);
  EXPECT_EQ(read.scrollers, 12);
  EXPECT_EQ(read.frames_per_scroller, 9);
  EXPECT_EQ(read.dimmers, 700);
  EXPECT_EQ(read.inputs, 5);
  EXPECT_EQ(read.declared_spots, 24);
  // One byte per channel, 2 * 20 bytes per spot and one per scroller: 300 + 960 + 12 = 1272.
  EXPECT_EQ(read.level_image_size, 300 + 2 * 20 * 24 + 12);
  EXPECT_EQ(PatchContentFlags(read), 0x01 | 0x02 | 0x08 | 0x30);
  // The disk version decides how many extension entries a record carries: 23 for version 60, 5 for
  // version 50. The encoding cases below use both counts.
  EXPECT_EQ(ExtensionEntriesFor(read.disk_version), 23);
  EXPECT_EQ(ExtensionEntriesFor(50), 5);
}

TEST(QuillFileHeaderTest, ShortHeaderFailsTheReader) {
  Bytes bytes = fx::FileHeader({});
  // 60 bytes end inside the 84-byte header. The failure is reported through the reader's ok()
  // state, so a caller has to test that before using the returned header.
  bytes.resize(60);
  ByteReader reader(bytes);
  ReadFileHeader(reader);
  EXPECT_FALSE(reader.ok());
}

// ---------------------------------------------------------------------------
// Encoding: the library's records against the fixture writer's

struct SpotTables {
  explicit SpotTables(std::size_t spots, std::size_t channel_indices)
      : spots(spots),
        eight_bit(spots * kEightBitSlots),
        sixteen_bit(spots * kSixteenBitSlots),
        levels(channel_indices) {}
  std::size_t spots;
  std::vector<std::uint8_t> eight_bit;
  std::vector<std::uint16_t> sixteen_bit;
  std::vector<std::uint8_t> levels;

  // The view refers to the vectors of this object, so it must not outlive them, and a later change
  // to the tables shows through it.
  RecordValueTables View() const { return {spots, eight_bit, sixteen_bit, levels}; }
  // Gathers one slot across the spots, since the fixture writer takes a slot at a time while the
  // tables are ordered by spot.
  std::vector<std::uint8_t> Slot(std::size_t slot) const {
    std::vector<std::uint8_t> out(spots);
    for (std::size_t s = 0; s < spots; ++s) out[s] = eight_bit[s * kEightBitSlots + slot];
    return out;
  }
  std::vector<std::uint16_t> Word(std::size_t w) const {
    std::vector<std::uint16_t> out(spots);
    for (std::size_t s = 0; s < spots; ++s) out[s] = sixteen_bit[s * kSixteenBitSlots + w];
    return out;
  }
  // The same record through the fixture writer, forms chosen by the same thresholds.
  fx::DataArea FixtureArea(std::uint8_t entries) const {
    // The fixture works out block forms and offsets by itself from the plain values. Slot 0 is
    // copied as it stands, so SetPresenceCounts must have run first or the presence counts would
    // be missing here.
    fx::DataArea area(entries, spots);
    for (std::size_t slot = 0; slot < kEightBitSlots; ++slot) area.EightBitAuto(slot, Slot(slot));
    for (std::size_t w = 0; w < kSixteenBitSlots; ++w) area.SixteenBitAuto(w, Word(w));
    area.ChannelsAuto(levels);
    return area;
  }
};

struct EncodingCase {
  // Becomes part of the test's name through the generator at the end of the suite, so it must be
  // unique and hold only letters, digits and underscores.
  const char* name;
  std::uint8_t type;
  std::uint8_t entries;
  std::size_t spots;
  std::size_t channel_indices;
  // A plain function pointer, so the lambdas in the case table cannot capture anything. It is
  // called twice, on two fresh tables, and must set the same values both times.
  void (*fill)(SpotTables&);
  // The length written in the record, worked out by hand. It is checked apart from the bytes, so
  // an error that the library and the fixture had in common would still show.
  std::size_t expected_body_length;
};
// googletest finds this overload by argument lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const EncodingCase& c, std::ostream* out) { *out << c.name; }

class EncodingTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingTest, RecordBytesMatchTheLayout) {
  const EncodingCase& c = GetParam();
  SpotTables tables(c.spots, c.channel_indices);
  c.fill(tables);
  // Must come after fill and before encoding: it writes slot 0 from the other slots, and slot 0 is
  // then encoded like any other 8-bit slot.
  SetPresenceCounts(tables.spots, tables.eight_bit, tables.sixteen_bit);

  EncodedDataArea area;
  EncodeDataArea(tables.View(), c.entries, area);
  RecordHeader header;
  header.type = c.type;
  header.number = 0x0125;
  CueBody body;
  body.SetLabel(c.type == kCueRecord ? "" : "WASH");
  Bytes written;
  ByteWriter writer(written);
  AppendDataRecord(writer, header, body, area);

  fx::CueFields fields;
  fields.label = c.type == kCueRecord ? "" : "WASH";
  Bytes expected = c.type == kCueRecord ? fx::CueRecord(0x0125, fields, tables.FixtureArea(c.entries))
                                        : fx::LibraryEntry(c.type, 0x0125, fields, tables.FixtureArea(c.entries));
  EXPECT_EQ(written, expected);
  // The body length is a 16-bit little-endian word at offset 4 of the record header.
  EXPECT_EQ(ByteReader(written).U16LittleEndianAt(4), c.expected_body_length);

  // Marks give the same record: every set level and every spot with a value
  // marked, and marks on levels of 0, on empty spots and on indices past the
  // tables, which must count for nothing.
  SpotTables marked_tables(c.spots, c.channel_indices);
  c.fill(marked_tables);
  ChannelMarks channel_marks{};
  for (std::size_t i = 0; i < marked_tables.levels.size(); ++i) {
    // Marks may name more than is set but must not leave out a set value, because an encoder
    // guided by them could pass over it. Every fifth index is therefore marked even where its
    // level is 0.
    if (marked_tables.levels[i] != 0 || i % 5 == 0) MarkIndex(channel_marks, i);
  }
  MarkIndex(channel_marks, kMaxChannelIndices - 1);
  SpotMarks spot_marks{};
  for (std::size_t spot = 0; spot < c.spots; ++spot) {
    // The spot marks are built before presence counts are set, so slot 0 is still 0 here and a
    // spot counts as used only through its real values. Every third spot is marked regardless.
    bool any = spot % 3 == 0;
    for (std::size_t slot = 0; slot < kEightBitSlots; ++slot) any |= marked_tables.eight_bit[spot * kEightBitSlots + slot] != 0;
    for (std::size_t w = 0; w < kSixteenBitSlots; ++w) any |= marked_tables.sixteen_bit[spot * kSixteenBitSlots + w] != 0;
    if (any) MarkIndex(spot_marks, spot);
  }
  MarkIndex(spot_marks, kMaxSpots - 1);
  SetPresenceCounts(marked_tables.spots, marked_tables.eight_bit, marked_tables.sixteen_bit, &spot_marks);
  // An extra mark on an empty spot must leave its slot 0 at 0 and not turn it into a count of 1.
  EXPECT_EQ(marked_tables.eight_bit, tables.eight_bit);
  // One channel index fewer than the table holds: the last mark lies past it.
  RecordValueTables marked = marked_tables.View();
  // With 512 levels the view now ends at index 510. In the case that sets levels[511], its mark
  // stays while the level is out of view, so the encoder has to check marks against the size of
  // the table.
  marked.levels = marked.levels.first(marked.levels.size() - 1);
  RecordValueTables unmarked = marked;
  marked.marked_levels = &channel_marks;
  marked.marked_spots = &spot_marks;
  EncodedDataArea marked_area;
  EncodeDataArea(marked, c.entries, marked_area);
  // Encodes the shortened view again without marks, as the first record still covered the full
  // table. The area is used a second time, so encoding must replace what it held before.
  EncodeDataArea(unmarked, c.entries, area);
  Bytes with_marks;
  ByteWriter marked_writer(with_marks);
  AppendDataRecord(marked_writer, header, body, marked_area);
  Bytes without_marks;
  ByteWriter unmarked_writer(without_marks);
  AppendDataRecord(unmarked_writer, header, body, area);
  EXPECT_EQ(with_marks, without_marks);
}

// Body length of a record with 23 extension entries of 4 bytes each, which make the 92. The
// argument is the size of the data block. Cases with 5 entries write the sum out with 20 in place
// of 92.
std::size_t Quill(std::size_t block) { return 103 + block + 92; }

INSTANTIATE_TEST_SUITE_P(Blocks, EncodingTest,
                         ::testing::Values(
                             EncodingCase{"EmptyCue", kCueRecord, 23, 16, 512, [](SpotTables&) {}, Quill(0)},
                             EncodingCase{"ThreeOf512ChannelsSparse", kCueRecord, 23, 16, 512,
                                          [](SpotTables& t) { t.levels[0] = t.levels[2] = t.levels[511] = 255; },
                                          Quill(9)},
                             EncodingCase{"OneHundredSeventyChannelsStaySparse", kCueRecord, 23, 16, 512,
                                          [](SpotTables& t) {
                                            // A sparse channel takes 3 bytes, so 170 of them need
                                            // 510, still below the 512 of the full form. 512 / 3
                                            // is 170 in whole numbers, and only a count above that
                                            // goes full.
                                            for (int i = 0; i < 170; ++i) t.levels[i * 3] = 7;
                                          },
                                          Quill(510)},
                             EncodingCase{"OneHundredSeventyOneChannelsGoFull", kCueRecord, 23, 16, 512,
                                          [](SpotTables& t) {
                                            // One channel more: 171 * 3 = 513 bytes would exceed
                                            // 512, so the block holds one byte for every channel
                                            // index.
                                            for (int i = 0; i < 171; ++i) t.levels[i * 3] = 7;
                                          },
                                          Quill(512)},
                             EncodingCase{"ThreeHundredOf1024FullCountCapped", kCueRecord, 23, 16, 1024,
                                          [](SpotTables& t) {
                                            // 300 sparse entries would take 900 bytes, less than
                                            // the 1024 of the full form, yet the full form is
                                            // expected. The descriptor keeps its count in one
                                            // byte, which cannot hold 300.
                                            for (int i = 0; i < 300; ++i) t.levels[i] = 1;
                                          },
                                          Quill(1024)},
                             // Slot 5 on 8 of 16 spots: sparse pairs; slot 0 counts 1 + 1 per spot.
                             EncodingCase{"EightBitSlotOnHalfTheSpotsSparse", kCueRecord, 23, 16, 512,
                                          [](SpotTables& t) {
                                            // A pair takes 2 bytes, so 8 pairs equal the 16 bytes
                                            // of the full form, and on a tie the sparse form wins.
                                            // Slot 0 is set on the same 8 spots and adds the
                                            // second 16.
                                            for (int s = 0; s < 8; ++s) t.eight_bit[s * 18 + 5] = 99;
                                          },
                                          Quill(16 + 16)},
                             EncodingCase{"EightBitSlotOnNineSpotsFull", kCueRecord, 23, 16, 512,
                                          [](SpotTables& t) {
                                            // Nine pairs would take 18 bytes against 16, so slot 5
                                            // goes full. Slot 0 is now set on nine spots too and
                                            // goes full with it.
                                            for (int s = 0; s < 9; ++s) t.eight_bit[s * 18 + 5] = 99;
                                          },
                                          Quill(16 + 16)},
                             EncodingCase{"SlotsSixteenAndSeventeenInTheExtension", kCueRecord, 5, 16, 512,
                                          [](SpotTables& t) {
                                            // Two different spots are used, so slot 0 holds two
                                            // pairs (4 bytes), and slots 16 and 17 hold one pair
                                            // each (2 + 2). The final 20 is the 5 extension
                                            // entries of 4 bytes.
                                            t.eight_bit[3 * 18 + 16] = 1;
                                            t.eight_bit[4 * 18 + 17] = 2;
                                          },
                                          103 + 4 + 2 + 2 + 20},
                             // 6 > 16 / 3: full 16-bit block, word block counted in the body length.
                             EncodingCase{"SixteenBitOnSixSpotsFullWithWordBlock", kCueRecord, 23, 16, 512,
                                          [](SpotTables& t) {
                                            // Slot 0 has 6 pairs, 12 bytes, and the full 16-bit
                                            // block has 2 bytes for each of 16 spots, 32 in all.
                                            // The word block repeats those 32 bytes behind a
                                            // 4-byte head.
                                            for (int s = 0; s < 6; ++s) t.sixteen_bit[s * 2] = 40000;
                                          },
                                          Quill(12 + 32) + 4 + 32},
                             EncodingCase{"SixteenBitSparseBothSlotsMeridian", kCueRecord, 5, 16, 512,
                                          [](SpotTables& t) {
                                            // Spots 2 and 7 give slot 0 two pairs (4 bytes). Then
                                            // come one 3-byte entry per 16-bit slot and one
                                            // channel entry. A single word block covers both
                                            // 16-bit slots: 4 bytes of head and 3 + 3 of data.
                                            t.sixteen_bit[2 * 2] = 300;
                                            t.sixteen_bit[7 * 2 + 1] = 65535;
                                            t.levels[4] = 9;
                                          },
                                          103 + (4 + 3 + 3 + 3) + 20 + 4 + 6},
                             EncodingCase{"PositionEntryWithoutSixteenBitHasEmptyWordBlock", kPositionLibraryRecord, 23,
                                          16, 512, [](SpotTables& t) { t.eight_bit[1 * 18 + 2] = 128; }, Quill(4)},
                             EncodingCase{"PositionEntryWithSixteenBit", kPositionLibraryRecord, 23, 16, 512,
                                          [](SpotTables& t) { t.sixteen_bit[1 * 2 + 1] = 1234; }, Quill(2 + 3)},
                             EncodingCase{"GoboEntryNeverHasAWordBlock", kGoboLibraryRecord, 23, 16, 512,
                                          [](SpotTables& t) {
                                            // Both values sit on spot 0, so slot 0 needs just one
                                            // pair: 2 + 2 + 3 bytes. The library entries' expected
                                            // lengths count no word block, unlike the cues', so
                                            // whether one is present shows only in the byte
                                            // comparison.
                                            t.sixteen_bit[0] = 500;
                                            t.eight_bit[9] = 1;
                                          },
                                          Quill(2 + 2 + 3)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EncodingTest, PresenceCountsAndBlockSizes) {
  SpotTables tables(16, 512);
  tables.eight_bit[4 * 18 + 3] = 10;  // spot 4, only slot 3
  tables.sixteen_bit[5 * 2 + 1] = 7;  // spot 5, only slot 19
  SetPresenceCounts(16, tables.eight_bit, tables.sixteen_bit);
  // A presence count is one more than the number of slots in use: one 8-bit or one 16-bit value
  // gives 2. A spot without values stays at 0, so it gets no pair in slot 0.
  EXPECT_EQ(tables.eight_bit[4 * 18], 2);
  EXPECT_EQ(tables.eight_bit[5 * 18], 2);
  EXPECT_EQ(tables.eight_bit[0], 0);

  EncodedDataArea area;
  EncodeDataArea(tables.View(), 23, area);
  // Offsets follow from the block sizes: two pairs for slot 0 fill bytes 0 to 3, the pair for slot
  // 3 fills 4 and 5, and the 3-byte entry for slot 19 starts at 6, which makes 9 bytes. Unused
  // slots keep a sparse kind with count 0 and offset 0.
  EXPECT_EQ(area.body_descriptors[0], (BlockDescriptor{kSparseEightBitBlock, 2, 0}));
  EXPECT_EQ(area.body_descriptors[3], (BlockDescriptor{kSparseEightBitBlock, 1, 4}));
  EXPECT_EQ(area.extension.sixteen_bit_slot(1), (BlockDescriptor{kSparseSixteenBitBlock, 1, 6}));
  EXPECT_EQ(area.extension.sixteen_bit_slot(0), (BlockDescriptor{kSparseSixteenBitBlock, 0, 0}));
  EXPECT_EQ(area.extension.channels(), (BlockDescriptor{kSparseChannelBlock, 0, 0}));
  Bytes word_block;
  ByteWriter word_writer(word_block);
  area.WriteWordBlock(word_writer);
  // Length 3, target offset 6, then the sparse entry itself: the value 7 in two bytes, low byte
  // first, and spot 5.
  EXPECT_EQ(word_block, (Bytes{3, 0, 6, 0, 7, 0, 5}));
  EXPECT_EQ(area.block_size(), 9);
}

TEST(RecordTest, PartTextAndReferenceRecordsMatchTheLayout) {
  RecordHeader header;
  header.number = 0x0030;
  header.cue_list = 2;

  Bytes part_data(16 * 20 + 512, 0);
  // The data holds 20 bytes for each of 16 spots and then 512 more, of which this sets the third.
  part_data[16 * 20 + 2] = 3;
  PartBody part;
  part.part_mask = 0x4;
  part.timing[3] = {0x0125, 0x0010};
  Bytes written;
  ByteWriter writer(written);
  AppendPartRecord(writer, header, part, part_data);
  EXPECT_EQ(written, fx::PartRecord(0x0030, {{3, {0x0125, 0x0010}}}, part_data, 0x4, 2));

  std::string ninety_nine(99, 'x');
  // The writer appends to this same vector, so clearing it is enough to start the next record.
  written.clear();
  AppendCueTextRecord(writer, header, ninety_nine + "cut");
  EXPECT_EQ(written, fx::TextRecord(0x0030, ninety_nine, 2));
  // 16 bytes of record header and a body of 103, in which 99 characters follow 4 other bytes. Text
  // is cut at 99, and at that length it fills the body to the last byte with no NUL behind it.
  EXPECT_EQ(written.size(), 16u + 103u);
  EXPECT_EQ(written.back(), 'x');

  // 12 spots: count 5 > 12 / 3 takes the full form, count 4 the triples.
  header.cue_list = 1;
  std::vector<std::uint8_t> five(12, 0);
  for (int s : {0, 2, 4, 6, 11}) five[s] = static_cast<std::uint8_t>(s + 1);
  written.clear();
  AppendPaletteRecord(writer, header, kPositionPaletteRecord, five);
  EXPECT_EQ(written, fx::ReferenceRecordFull(0xA8, 0x0030, 5, five));
  std::vector<std::uint8_t> four = five;
  // Leaves the references on spots 0, 2, 4 and 6, which brings the count down to 4 = 12 / 3, no
  // longer above the limit.
  four[11] = 0;
  written.clear();
  AppendPaletteRecord(writer, header, kColourPaletteRecord, four);
  EXPECT_EQ(written, fx::ReferenceRecordSparse(0xAA, 0x0030, {{0, 1}, {2, 3}, {4, 5}, {6, 7}}));
}

// ---------------------------------------------------------------------------
// Decoding

TEST(DecodeTest, SixteenBitValuesBecomeSpotBytes) {
  struct Case {
    std::uint16_t value;
    std::uint8_t byte;
  };
  // The rows fit value / 128 with the low byte kept: 256 gives 2 and 32640 gives 255, while 32768
  // gives 256, which wraps to 0, and 65535 gives 511, which wraps to 255. Small values other than
  // 0 are raised to 1, so 100 does not vanish.
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{100, 1}, Case{128, 1}, Case{129, 1}, Case{256, 2}, Case{32640, 255},
                 Case{32768, 0}, Case{65535, 255}}) {
    EXPECT_EQ(SixteenBitToSpotValue(c.value), c.byte) << c.value;
  }
}

TEST(DecodeTest, EveryKindDecodesThroughItsDescriptor) {
  fx::DataArea fixture(23, 4);
  // Sparse entries name the value first and the spot or channel index second: {5, 1} is value 5 on
  // spot 1, and {128, 513} is level 128 on channel index 513.
  fixture.EightBitFull(1, {10, 0, 30, 40})
      .EightBitSparse(2, {{5, 1}, {6, 3}})
      .SixteenBitFull(0, {0, 256, 0, 32640})
      .SixteenBitSparse(1, {{129, 2}})
      .ChannelsSparse({{255, 0}, {128, 513}});
  auto built = fixture.Build();
  Bytes area = built.spot_block;
  // Descriptor offsets count from the start of the spot block through the channel block, so the
  // two must be joined in this order before decoding.
  fx::Append(area, built.channel_block);
  auto descriptor = [](const std::array<std::uint8_t, 4>& d) {
    return BlockDescriptor{d[0], d[1], static_cast<std::uint16_t>(d[2] | d[3] << 8)};
  };

  SpotValueTable values;
  // The calls fill one shared table, each only for the slot it is given. 16-bit slots 0 and 1 are
  // table slots 18 and 19, and their descriptors are extension entries 20 and 21. Entry 22
  // describes the channels.
  EXPECT_TRUE(DecodeSlotBlock(descriptor(built.body_descriptors[1]), area, 4, 1, values));
  EXPECT_TRUE(DecodeSlotBlock(descriptor(built.body_descriptors[2]), area, 4, 2, values));
  EXPECT_TRUE(DecodeSlotBlock(descriptor(built.extension[20]), area, 4, 18, values));
  EXPECT_TRUE(DecodeSlotBlock(descriptor(built.extension[21]), area, 4, 19, values));
  EXPECT_EQ((std::vector<std::uint8_t>{values.at(0, 1), values.at(1, 1), values.at(2, 1), values.at(3, 1)}),
            (std::vector<std::uint8_t>{10, 0, 30, 40}));
  EXPECT_EQ(values.at(1, 2), 5);
  EXPECT_EQ(values.at(3, 2), 6);
  // 16-bit values are stored already reduced to a byte: 256 becomes 2, 32640 becomes 255 and 129
  // becomes 1.
  EXPECT_EQ(values.at(1, 18), 2);
  EXPECT_EQ(values.at(3, 18), 255);
  EXPECT_EQ(values.at(2, 19), 1);

  std::vector<ChannelEntry> entries;
  EXPECT_TRUE(DecodeChannelEntries(descriptor(built.extension[22]), area, 600, entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].index, 513);
  EXPECT_EQ(entries[1].level, 128);

  Bytes full(6, 0);
  full[4] = 77;
  // The full form gives one entry per channel index, including those at level 0, whatever count
  // the descriptor holds.
  EXPECT_TRUE(DecodeChannelEntries({kFullChannelBlock, 1, 0}, full, 6, entries));
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries[4].level, 77);
  // This kind yields no channels but is not an error. The list must come back empty, without the
  // six entries of the call before.
  EXPECT_TRUE(DecodeChannelEntries({0x55, 3, 0}, full, 6, entries));
  EXPECT_TRUE(entries.empty());
}

TEST(DecodeTest, BrokenBlocksAreRefusedWithoutReadingOutside) {
  // Filled with 1, which is a valid spot and a small channel index, so the refusals up to the pair
  // test come from block length alone. They miss the 10 bytes narrowly: 5 + 6 and 11 need 11,
  // while 6 * 2 and 4 * 3 need 12.
  Bytes area(10, 1);
  SpotValueTable values;
  std::vector<ChannelEntry> entries;
  EXPECT_FALSE(DecodeSlotBlock({kFullEightBitBlock, 1, 5}, area, 6, 1, values));
  EXPECT_FALSE(DecodeSlotBlock({kSparseEightBitBlock, 6, 0}, area, 16, 1, values));
  EXPECT_FALSE(DecodeSlotBlock({kFullSixteenBitBlock, 1, 0}, area, 6, 18, values));
  EXPECT_FALSE(DecodeSlotBlock({kSparseSixteenBitBlock, 4, 0}, area, 6, 18, values));
  EXPECT_FALSE(DecodeChannelEntries({kSparseChannelBlock, 4, 0}, area, 512, entries));
  EXPECT_FALSE(DecodeChannelEntries({kFullChannelBlock, 1, 0}, area, 11, entries));
  // The second byte of a pair is the spot. The table has room for spots 0 to 191, so 192 would be
  // written outside it.
  Bytes pair = {9, 192};  // spot index beyond the table
  EXPECT_FALSE(DecodeSlotBlock({kSparseEightBitBlock, 1, 0}, pair, 16, 1, values));
  pair[1] = 191;  // beyond the show's spots but inside the table: kept
  EXPECT_TRUE(DecodeSlotBlock({kSparseEightBitBlock, 1, 0}, pair, 16, 1, values));
  EXPECT_EQ(values.at(191, 1), 9);
  EXPECT_TRUE(DecodeSlotBlock({kSparseEightBitBlock, 0, 60000}, area, 16, 1, values));  // count 0: nothing read
}

TEST(DecodeTest, WordBlockRestoresItsDataInPlace) {
  // 16-bit data at 2..5 clobbered; word block at 8: L = 4, offset 2, the data.
  Bytes area = {1, 2, 0, 0, 0, 0, 9, 9, 4, 0, 2, 0, 0xAA, 0xBB, 0xCC, 0xDD};
  EXPECT_TRUE(ApplyWordBlock(area, 8));
  EXPECT_EQ(area, (Bytes{1, 2, 0xAA, 0xBB, 0xCC, 0xDD, 9, 9, 4, 0, 2, 0, 0xAA, 0xBB, 0xCC, 0xDD}));
  // Overlapping ranges copy like memmove.
  Bytes overlap = {3, 0, 1, 0, 7, 8, 9};
  EXPECT_TRUE(ApplyWordBlock(overlap, 0));
  EXPECT_EQ(overlap, (Bytes{3, 7, 8, 9, 7, 8, 9}));
  // Claims 9 bytes of data where 2 are left.
  Bytes too_long = {9, 0, 0, 0, 1, 2};
  EXPECT_FALSE(ApplyWordBlock(too_long, 0));
  // The data is complete, but writing 2 bytes at offset 5 would run past the 6-byte area. Starting
  // at offset 4 instead, the 4-byte head does not fit.
  Bytes bad_target = {2, 0, 5, 0, 1, 2};
  EXPECT_FALSE(ApplyWordBlock(bad_target, 0));
  EXPECT_FALSE(ApplyWordBlock(bad_target, 4));
}

TEST(DecodeTest, ReferenceBlocksInBothForms) {
  std::array<std::uint8_t, kMaxSpots> references{};
  // No kind is stored here. The form follows from the leading 16-bit count and the number of
  // spots: 5 is above 12 / 3, so twelve plain values follow, one per spot.
  Bytes full = {5, 0, 1, 0, 3, 0, 5, 0, 7, 0, 0, 0, 0, 12};
  EXPECT_TRUE(DecodePaletteReferences(full, 12, references));
  EXPECT_EQ(references[0], 1);
  EXPECT_EQ(references[11], 12);
  references.fill(0);
  // Count 2 means triples of a 16-bit spot and a value: spot 3 gets 9 and spot 191 gets 4. A spot
  // above the 12 in use is still kept as long as the table has room for it.
  Bytes sparse = {2, 0, 3, 0, 9, 191, 0, 4};
  EXPECT_TRUE(DecodePaletteReferences(sparse, 12, references));
  EXPECT_EQ(references[3], 9);
  EXPECT_EQ(references[191], 4);
  EXPECT_FALSE(DecodePaletteReferences(Bytes{1, 0, 192, 0, 4}, 12, references));  // spot beyond the table
  EXPECT_FALSE(DecodePaletteReferences(Bytes{2, 0, 3, 0, 9}, 12, references));    // triples past the block
  EXPECT_FALSE(DecodePaletteReferences(Bytes{5, 0, 1, 2}, 12, references));       // full form past the block
  // One byte cannot hold the 16-bit count.
  EXPECT_FALSE(DecodePaletteReferences(Bytes{0}, 12, references));
}

// ---------------------------------------------------------------------------
// Companion search

TEST(CompanionCursorTest, SearchesOnlyForward) {
  // The numbers are out of order on purpose of the search: finding 0x0010 has to step over 0x0020,
  // which then lies behind the cursor.
  Bytes file =
      fx::CueFile({}, {fx::TextRecord(0x0020, "two"), fx::TextRecord(0x0010, "one"), fx::TextRecord(0x0030, "three")});
  const CompanionIndex index(file);
  CompanionCursor cursor(index, kCueTextRecord);
  auto one = cursor.Find(0x0010);
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(one->header.type, kCueTextRecord);
  EXPECT_EQ(one->header.number, 0x0010);
  EXPECT_EQ(one->header.body_length, 103);
  EXPECT_EQ(one->body.size(), 103u);
  EXPECT_EQ(one->body[4], 'o');
  EXPECT_FALSE(cursor.Find(0x0020).has_value());  // passed, and now at the end
  // 0x0030 does lie after 0x0010, but the failed search for 0x0020 just before ran through it to
  // the end, so it is lost to this cursor.
  EXPECT_FALSE(cursor.Find(0x0030).has_value());

  // Each type has its own cursor: a failed search of one moves no other.
  CompanionCursor parts(index, kPartRecord);
  EXPECT_FALSE(parts.Find(0x0010).has_value());
  // A new cursor on the same index starts again at the first record, which shows that the position
  // belongs to the cursor and not to the index.
  CompanionCursor texts(index, kCueTextRecord);
  EXPECT_EQ(texts.Find(0x0030)->body[4], 't');
  EXPECT_FALSE(texts.Find(0x0010).has_value());
}

TEST(CompanionCursorTest, PassesOverRecordsOfOtherTypes) {
  Bytes part_record = fx::TextRecord(0x0010, "part");
  // Byte 0 of a record is its type, so this turns a text record into a part record with the same
  // number and layout.
  part_record[0] = kPartRecord;
  Bytes file = fx::CueFile({}, {fx::TextRecord(0x0010, "one"), part_record, fx::TextRecord(0x0020, "two")});
  const CompanionIndex index(file);
  CompanionCursor texts(index, kCueTextRecord);
  CompanionCursor parts(index, kPartRecord);
  // The search passes both records numbered 0x0010, one of each type. The part cursor is
  // unaffected and still finds its record afterwards.
  EXPECT_EQ(texts.Find(0x0020)->body[4], 't');
  EXPECT_EQ(parts.Find(0x0010)->body[4], 'p');
  EXPECT_FALSE(parts.Find(0x0010).has_value());
  EXPECT_FALSE(CompanionCursor(index, kColourPaletteRecord).Find(0x0010).has_value());
}

TEST(CompanionCursorTest, TruncatedRecordEndsTheSearch) {
  Bytes file = fx::CueFile({}, {fx::TextRecord(0x0010, "one"), fx::TextRecord(0x0020, "two")});
  // Takes the last byte of the second record's body. Its header still declares 103 bytes, so users
  // of a found record must go by body.size() and not by body_length.
  file.resize(file.size() - 1);
  const CompanionIndex index(file);
  CompanionCursor cursor(index, kCueTextRecord);
  EXPECT_TRUE(cursor.Find(0x0010).has_value());
  // The wanted record is cut short: found with what is there, and nothing after it.
  auto two = cursor.Find(0x0020);
  ASSERT_TRUE(two.has_value());
  EXPECT_EQ(two->header.body_length, 103);
  EXPECT_EQ(two->body.size(), 102u);
  EXPECT_EQ(two->body[4], 't');
  EXPECT_FALSE(cursor.Find(0x0030).has_value());
  // Another record cut short ends the search.
  CompanionCursor other(index, kCueTextRecord);
  // The cut record is not the one wanted, so the search runs out on it, and a later search for
  // that very record fails as well.
  EXPECT_FALSE(other.Find(0x0030).has_value());
  EXPECT_FALSE(other.Find(0x0020).has_value());
  // A record cut short ends the walk for every type.
  Bytes part_record = fx::TextRecord(0x0010, "part");
  part_record[0] = kPartRecord;
  Bytes cut = fx::CueFile({}, {fx::TextRecord(0x0010, "one"), part_record});
  cut.resize(cut.size() - 1);
  cut.insert(cut.end(), part_record.begin(), part_record.end());
  const CompanionIndex cut_index(cut);
  CompanionCursor parts(cut_index, kPartRecord);
  // The declared length reaches one byte into the appended record, so this body has its full size.
  // The appended part record then starts before the point where the found one ends and is not
  // found as a second match.
  EXPECT_EQ(parts.Find(0x0010)->body.size(), part_record.size() - kRecordHeaderSize);
  EXPECT_FALSE(parts.Find(0x0010).has_value());
  // Shorter even than a file header, so there is no place where a record could start.
  Bytes tiny(10, 0);
  const CompanionIndex tiny_index(tiny);
  CompanionCursor short_file(tiny_index, kCueTextRecord);
  EXPECT_FALSE(short_file.Find(0).has_value());
}

// ---------------------------------------------------------------------------
// Patch, play text, devices

TEST(PatchFileTest, WrittenTablesMatchTheLayout) {
  // The bindings are spots, scrollers, inputs and frames in that order. The sets cover a show
  // without scrollers and inputs, one with both, and one without spots.
  for (auto [spots, scrollers, inputs, frames] :
       {std::array<int, 4>{16, 0, 0, 0}, std::array<int, 4>{3, 4, 2, 9}, std::array<int, 4>{0, 1, 0, 1}}) {
    QuillFileHeader header;
    header.spots = static_cast<std::uint8_t>(spots);
    header.channels = 20;
    header.dimmers = 24;
    header.scrollers = static_cast<std::uint16_t>(scrollers);
    header.inputs = static_cast<std::uint16_t>(inputs);
    header.frames_per_scroller = static_cast<std::uint8_t>(frames);
    // Has to be set after the counts it is computed from, since assigning those fields does not
    // update it.
    header.level_image_size = LevelImageSize(header);
    // The fixture is given neither spot numbers nor a spot patch, so these must equal what it
    // writes unasked: numbers from 1 upward and a patch of zeros.
    std::vector<std::uint8_t> numbers(spots), xy(spots), spot_patch(4 * spots);
    for (int s = 0; s < spots; ++s) {
      numbers[s] = static_cast<std::uint8_t>(s + 1);
      xy[s] = static_cast<std::uint8_t>(s % 3);
    }
    std::vector<std::uint16_t> dimmers = {0x1001, 0, 0x1007};  // channels 1 and 7
    // Two entries against 0, 4 or 1 scrollers: the file follows the header's count, so the list is
    // left out, filled up or cut. The three dimmer words are likewise filled up to 24.
    std::vector<std::uint16_t> scroller_to_channel = {4, 5};
    std::vector<std::uint16_t> input_to_channel(20);
    for (int c = 0; c < 20; ++c) input_to_channel[c] = static_cast<std::uint16_t>(c);
    input_to_channel[1] = 9;
    Bytes written;
    ByteWriter writer(written);
    WritePatchFile(writer, header, {numbers, xy, spot_patch, dimmers, {}, scroller_to_channel, input_to_channel});

    fx::Header fixture;
    fixture.spots = header.spots;
    fixture.channels = 20;
    fixture.dimmers = 24;
    fixture.scrollers = header.scrollers;
    fixture.inputs = header.inputs;
    fixture.frames = header.frames_per_scroller;
    fx::PatchTables tables{xy, dimmers, {}, scroller_to_channel, input_to_channel};
    Bytes expected = fx::PatchFile(fixture, tables);
    EXPECT_EQ(written, expected) << spots << " spots";

    std::optional<PatchFileContents> read = ReadPatchFile(expected, header);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->xy_settings, xy);
    EXPECT_EQ(read->dimmer_count, 24);
    ASSERT_EQ(read->dimmer_patch.size(), 24u);
    EXPECT_EQ(read->dimmer_patch[2], 0x1007);
    EXPECT_EQ(read->scroller_to_channel.size(), static_cast<std::size_t>(scrollers));
    // The input table has one entry per channel, not per input, and is present only when the
    // header has inputs.
    EXPECT_EQ(read->input_to_channel.size(), inputs != 0 ? 20u : 0u);
    if (inputs != 0) {
      EXPECT_EQ(read->input_to_channel[1], 9);
    }
  }
}

// Whatever block the end of the file falls in, including the tables no
// list is made from, the file is not read.
TEST(PatchFileTest, FileCutShortAnywhereIsNotRead) {
  fx::Header fixture;
  fixture.spots = 2;
  fixture.channels = 6;
  fixture.dimmers = 10;
  fixture.scrollers = 2;
  fixture.inputs = 3;
  // ReadPatchFile is handed the counts apart from the file bytes, so this header has to agree with
  // the fixture's.
  QuillFileHeader header;
  header.spots = 2;
  header.channels = 6;
  header.scrollers = 2;
  header.inputs = 3;
  const Bytes file = fx::PatchFile(fixture, {});
  // Without this check the loop could pass merely because the file is refused at full size too.
  ASSERT_TRUE(ReadPatchFile(file, header).has_value());
  for (std::size_t size = 0; size < file.size(); ++size) {
    EXPECT_FALSE(ReadPatchFile(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size)), header))
        << "cut at " << size;
  }
}

TEST(PatchFileTest, PatchWords) {
  EXPECT_EQ(PatchWordChannel(0x1005), 5);
  // The channel is taken from the low bits of the word: 0x205 is 517. A top digit of F gives 0
  // even though the low bits hold 5.
  EXPECT_EQ(PatchWordChannel(0x9205), 0x205);
  EXPECT_EQ(PatchWordChannel(0xF005), 0);
  EXPECT_EQ(PatchWordChannel(0), 0);
}

TEST(PlayTextFileTest, WritesFortyCharactersAndReadsUpToTheNul) {
  Bytes written;
  ByteWriter writer(written);
  std::string long_text(45, 'p');
  WritePlayTextFile(writer, QuillFileHeader{}, long_text);
  EXPECT_EQ(written, fx::PlayTextFile({}, std::string(40, 'p')));
  EXPECT_EQ(ReadPlayText(written), std::string(40, 'p'));
  EXPECT_EQ(ReadPlayText(fx::PlayTextFile({}, "HAMLET")), "HAMLET");

  // A length beyond the field and no NUL: at most 99 characters.
  Bytes raw(84, 0);
  // The text length is a 16-bit word right after the 84 header bytes. All 500 characters are
  // really there, so the result is held to 99 by the reader's limit and not by the end of the
  // file.
  fx::PutU16(raw, 500);
  raw.insert(raw.end(), 500, 'q');
  EXPECT_EQ(ReadPlayText(raw), std::string(99, 'q'));
}

TEST(PlayTextFileTest, FileCutShortIsNotRead) {
  const Bytes file = fx::PlayTextFile({}, "HAMLET");
  for (std::size_t size = 0; size < file.size(); ++size) {
    EXPECT_FALSE(ReadPlayText(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size))))
        << "cut at " << size;
  }
}

TEST(DeviceFileTest, TypesAttributeNumbersAndSpotTables) {
  // The first number of a pair is the function and the second its attribute number, so {0x1F, 31}
  // gives function 0x1F the number 31.
  fx::DeviceRecord wash{0x25, {{0, 0}, {1, 7}, {0x1F, 31}, {0x0A, 12}}};
  fx::DeviceRecord plain{0x03, {{2, 4}}};
  Bytes file = fx::DeviceFile({wash, plain}, {0, 1, 16}, {0x1005, 0x2006, 0x0001}, 3);
  ASSERT_TRUE(ReadDeviceFile(file).has_value());
  DeviceFile device = *ReadDeviceFile(file);
  EXPECT_EQ(device.DeviceType(0), 0x20);  // high nibble and the record index
  // The type 0x03 has a high nibble of 0 and comes back unchanged, without the record index 1 put
  // in.
  EXPECT_EQ(device.DeviceType(1), 0x03);
  EXPECT_EQ(device.DeviceType(2), 0xFF);
  EXPECT_EQ(device.DeviceType(16), 0xFF);
  EXPECT_EQ(device.AttributeNumber(0, 1), 7);
  EXPECT_EQ(device.SpotAttributeNumber(0, 0), 0);
  // The lookup goes from spot to device record through spot_device, then from slot to function,
  // then to the number. Spot 0 uses record 0, and spot 1 uses record 1, where function 2 has
  // number 4.
  EXPECT_EQ(device.SpotAttributeNumber(0, 17), 31);  // slot 17 is function 0x1F
  EXPECT_EQ(device.SpotAttributeNumber(0, 19), 12);  // slot 19 is function 0x0A
  EXPECT_EQ(device.SpotAttributeNumber(1, 2), 4);
  EXPECT_EQ(device.SpotAttributeNumber(2, 2), 0xFF);  // record index 16 names no device
  EXPECT_EQ(device.spot_patch[1], 0x2006);
  EXPECT_EQ(device.spot_device[2], 16);
  // The file describes three spots, and entries after them stay 0.
  EXPECT_EQ(device.spot_device[3], 0);

  // Sections of length 0: the tables stay 0.
  Bytes empty_sections(84, 0);
  empty_sections.resize(84 + 6 + 30 + 2, 0);
  std::optional<DeviceFile> empty = ReadDeviceFile(empty_sections);
  ASSERT_TRUE(empty.has_value());
  // With no device section read, the answer is 0 and not the 0xFF that marks an absent record
  // above.
  EXPECT_EQ(empty->DeviceType(0), 0);
  EXPECT_EQ(empty->SpotAttributeNumber(0, 1), 0);
}

TEST(DeviceFileTest, FileCutShortIsNotRead) {
  const Bytes file = fx::DeviceFile({fx::DeviceRecord{0x25, {{1, 7}}}}, {0, 0}, {0x1005, 0x2006}, 2);
  ASSERT_TRUE(ReadDeviceFile(file).has_value());
  for (std::size_t size = 0; size < file.size(); ++size) {
    EXPECT_FALSE(ReadDeviceFile(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size))))
        << "cut at " << size;
  }
}

}  // namespace
}  // namespace ustconv::quill

/*
 * Checks the byte layout that the r8 file writers produce and the readers that go with them. Most
 * tests fill a header, record or patch structure, let a ByteWriter write it into a vector and
 * compare bytes at fixed offsets; several then run a ByteReader over the same vector and compare
 * fields. Offsets count from the start of the vector, so a record body begins at 16, behind the
 * record head, and file blocks begin at 128, behind the file header. Expected bytes are spelled
 * out as literals, low byte first.
 */
#include "r8/r8_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ustconv::r8 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads a word at an absolute offset through a fresh ByteReader, so the checks share no read
// position.
std::uint16_t U16At(const Bytes& bytes, std::size_t offset) { return ByteReader(bytes).U16LittleEndianAt(offset); }

// Nearly every byte differs from the others, so two swapped fields or a reversed byte order show
// up as a mismatch.
R8FileHeader DistinctHeader() {
  R8FileHeader header;
  header.file_word = 0x0201;
  header.table_set_code = 13;
  header.medium_spots = 0x09;
  header.level_buffer_size = 0x0A0B;
  header.channels = 0x0D0E;
  header.scrollers = 0x0F10;
  header.frames_per_scroller = 0x11;
  header.dimmers = 0x1213;
  header.inputs = 0x1415;
  header.spots = 0x1617;
  header.large_spots = 0x1819;
  header.small_spots = 0x1A1B;
  header.extended_spots = 0x1D1E;
  return header;
}

TEST(ShowHeaderTest, FieldsLieAtTheirOffsets) {
  Bytes bytes;
  ByteWriter writer(bytes);
  WriteFileHeader(writer, DistinctHeader());
  ASSERT_EQ(bytes.size(), 128u);
  EXPECT_EQ(U16At(bytes, 0), 128);
  EXPECT_EQ(U16At(bytes, 2), 0x0201);
  EXPECT_EQ(U16At(bytes, 4), 151);
  EXPECT_EQ(U16At(bytes, 6), 135);
  EXPECT_EQ(bytes[8], 13);
  EXPECT_EQ(bytes[9], 0x09);
  EXPECT_EQ(U16At(bytes, 10), 0x0A0B);
  EXPECT_EQ(bytes[12], 8);
  EXPECT_EQ(U16At(bytes, 13), 0x0D0E);
  EXPECT_EQ(U16At(bytes, 15), 0x0F10);
  EXPECT_EQ(bytes[17], 0x11);
  EXPECT_EQ(U16At(bytes, 18), 0x1213);
  EXPECT_EQ(U16At(bytes, 20), 0x1415);
  EXPECT_EQ(U16At(bytes, 22), 0x1617);
  EXPECT_EQ(U16At(bytes, 24), 0x1819);
  EXPECT_EQ(U16At(bytes, 26), 0x1A1B);
  EXPECT_EQ(bytes[28], 3);
  EXPECT_EQ(U16At(bytes, 29), 0x1D1E);
  // The fields end at byte 30, the high byte of extended_spots; the other 97 bytes must be zero
  // padding.
  for (std::size_t i = 31; i < 128; ++i) EXPECT_EQ(bytes[i], 0) << i;

  ByteReader reader(bytes);
  const R8FileHeader read = ReadFileHeader(reader);
  EXPECT_TRUE(reader.ok());
  // Reading must consume the padding as well, so that the block behind the header is read from
  // 128.
  EXPECT_EQ(reader.offset(), 128u);
  EXPECT_EQ(read.channels, 0x0D0E);
  EXPECT_EQ(read.medium_spots, 0x09);
  EXPECT_EQ(read.extended_spots, 0x1D1E);
  EXPECT_EQ(read.small_spots, 0x1A1B);
}

TEST(ShowHeaderTest, ShortInputFailsTheReader) {
  // One byte short of a full header is the smallest shortfall the reader has to notice.
  Bytes bytes(127, 0);
  ByteReader reader(bytes);
  ReadFileHeader(reader);
  EXPECT_FALSE(reader.ok());
}

TEST(ShowHeaderTest, PatchContentFlags) {
  R8FileHeader header;
  header.spots = 0;
  header.channels = 10;
  header.scrollers = 0;
  // Bit 0x04 is set in all three cases, while 0x01 follows spots, 0x02 channels and 0x08
  // scrollers. Channels alone give 0x02 + 0x04 = 0x06.
  EXPECT_EQ(PatchContentFlags(header), 0x06);
  header.spots = 3;
  header.scrollers = 2;
  EXPECT_EQ(PatchContentFlags(header), 0x0F);
  header.channels = 0;
  EXPECT_EQ(PatchContentFlags(header), 0x0D);
}

TEST(RecordTest, HeadAndFixedPartBytes) {
  LevelRecord record;
  record.head = {kGoboLibraryRecord, 0x0125, 3, 0};
  record.fixed.data_size = 2;
  // The text area starts at byte 18 of the record, so index 2 lands at byte 20, where the entry
  // text begins.
  record.fixed.text_area[2] = 'A';
  record.fixed.up_time = 0x0905;
  record.fixed.down_time = 0x0011;
  record.fixed.up_delay = 0x0022;
  record.fixed.down_delay = 0x0033;
  record.fixed.loop_count = 0x44;
  record.fixed.loop_cue = 0x0055;
  record.fixed.link_cue = 0x0066;
  record.fixed.companion_flags = kHasPart | kHasColourPalettes;
  record.fixed.cue_delay = 0x0077;
  record.fixed.descriptors[0] = {2, 0};
  record.fixed.descriptors[23] = {0x1234, 0x5678};
  record.packed_data = {0xAB, 0xCD};
  // The length covers the 135 fixed bytes and the packed data but not the 16-byte head.
  record.head.body_length = 135 + 2;
  Bytes bytes;
  ByteWriter writer(bytes);
  WriteLevelRecord(writer, record);
  ASSERT_EQ(bytes.size(), 16u + 137u);
  const Bytes head(bytes.begin(), bytes.begin() + 16);
  EXPECT_EQ(head, (Bytes{0xF9, 0x25, 0x01, 3, 137, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xA8, 0}));
  EXPECT_EQ(U16At(bytes, 16), 2);
  EXPECT_EQ(bytes[20], 'A');
  EXPECT_EQ(U16At(bytes, 34), 0x0905);
  EXPECT_EQ(U16At(bytes, 36), 0x0011);
  EXPECT_EQ(U16At(bytes, 38), 0x0022);
  EXPECT_EQ(U16At(bytes, 40), 0x0033);
  EXPECT_EQ(bytes[42], 0x44);
  EXPECT_EQ(U16At(bytes, 43), 0x0055);
  EXPECT_EQ(U16At(bytes, 45), 0x0066);
  EXPECT_EQ(U16At(bytes, 49), 0x0084);
  EXPECT_EQ(U16At(bytes, 51), 0x0077);
  EXPECT_EQ(U16At(bytes, 55), 2);
  // Descriptors take four bytes each from byte 55, so number 23 lies at 55 + 23 * 4 = 147 and the
  // packed data follows at 151.
  EXPECT_EQ(U16At(bytes, 147), 0x1234);
  EXPECT_EQ(U16At(bytes, 149), 0x5678);
  EXPECT_EQ(bytes[151], 0xAB);
  EXPECT_EQ(LibraryEntryText(bytes), "A");

  ByteReader reader(bytes);
  const RecordHeader read_head = ReadRecordHeader(reader);
  const CueBody read_fixed = ReadCueBody(reader);
  EXPECT_TRUE(reader.ok());
  EXPECT_EQ(read_head.type, kGoboLibraryRecord);
  EXPECT_EQ(read_head.number, 0x0125);
  EXPECT_EQ(read_head.cue_list, 3);
  EXPECT_EQ(read_head.body_length, 137);
  EXPECT_EQ(read_fixed.loop_cue, 0x0055);
  EXPECT_EQ(read_fixed.descriptors[23].offset, 0x5678);
}

TEST(RecordTest, PartRecordLayout) {
  // The length 999 belongs to the cue record and must not leak into the part record, which gets
  // its own: 135 + 5 = 140.
  RecordHeader cue_head{kCueRecord, 0x0030, 2, 999};
  PartBody part;
  part.data_size = 5;
  part.part_mask = 0x00000003;
  part.timing[2] = {0x0125, 0x0010};
  const Bytes table = {0, 1, 2, 0, 8};
  Bytes bytes;
  ByteWriter writer(bytes);
  WritePartRecord(writer, cue_head, part, table);
  ASSERT_EQ(bytes.size(), 16u + 135u + 5u);
  EXPECT_EQ(bytes[0], 0x30);
  EXPECT_EQ(U16At(bytes, 1), 0x0030);
  EXPECT_EQ(bytes[3], 2);
  EXPECT_EQ(U16At(bytes, 4), 140);
  EXPECT_EQ(U16At(bytes, 16), 5);
  ByteReader mask(bytes);
  mask.Skip(18);
  EXPECT_EQ(mask.ReadU32LittleEndian(), 3u);
  EXPECT_EQ(bytes[22], 0x24);
  EXPECT_EQ(U16At(bytes, 16 + 7), 0x0040);  // part 0 first time
  EXPECT_EQ(U16At(bytes, 16 + 7 + 8), 0x0125);
  EXPECT_EQ(U16At(bytes, 16 + 9 + 8), 0x0010);
  EXPECT_EQ(U16At(bytes, 16 + 7 + 32), 0x0040);  // part 8
  // Nine pairs of times fill body bytes 7 to 42 (7 + 9 * 4 = 43); the rest of the fixed part stays
  // zero.
  for (std::size_t i = 16 + 43; i < 16 + 135; ++i) EXPECT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(Bytes(bytes.end() - 5, bytes.end()), table);

  // The part body is read from behind the record head, and reading must stop at 135, where the
  // part table begins.
  ByteReader reader(std::span<const std::uint8_t>(bytes).subspan(16));
  const PartBody read = ReadPartBody(reader);
  EXPECT_TRUE(reader.ok());
  EXPECT_EQ(read.data_size, 5);
  EXPECT_EQ(read.part_mask, 3u);
  EXPECT_EQ(read.timing[2].time, 0x0125);
  EXPECT_EQ(reader.offset(), 135u);
}

TEST(RecordTest, CueTextFieldKeepsItsLastByteNul) {
  RecordHeader cue_head{kCueRecord, 0x0010, 1, 0};
  // The text field has 131 bytes, so 130 characters is the longest text that leaves room for the
  // NUL; 150 checks the cut.
  for (std::size_t length : {0u, 5u, 130u, 150u}) {
    const std::string text(length, 'T');
    Bytes bytes;
    ByteWriter writer(bytes);
    WriteCueTextRecord(writer, cue_head, text);
    ASSERT_EQ(bytes.size(), 151u);
    EXPECT_EQ(bytes[0], 0xF0);
    EXPECT_EQ(U16At(bytes, 4), 135);
    EXPECT_EQ(Bytes(bytes.begin() + 16, bytes.begin() + 20), (Bytes{0, 0, 0x0B, 0}));
    EXPECT_EQ(bytes[150], 0);
    EXPECT_EQ(CueRecordText(std::span<const std::uint8_t>(bytes).subspan(16), kCueTextFieldSize), text.substr(0, 130));
  }
}

TEST(SpotDataTest, SparseAndDenseForms) {
  RecordHeader cue_head{kCueRecord, 0x0020, 1, 0};
  Bytes palettes = {0, 3, 0, 0, 7, 0, 0, 0, 9};  // 3 of 9: not above 9 / 3
  Bytes bytes;
  ByteWriter writer(bytes);
  WritePaletteRecord(writer, cue_head, kPositionPaletteRecord, palettes);
  EXPECT_EQ(bytes[0], 0xA8);
  EXPECT_EQ(U16At(bytes, 4), 11);
  EXPECT_EQ(Bytes(bytes.begin() + 16, bytes.end()), (Bytes{3, 0, 1, 0, 3, 4, 0, 7, 8, 0, 9}));
  // Both forms take 11 bytes here, 2 + 3 * 3 sparse and 2 + 9 dense, so only the count tells a
  // reader which one it has.
  EXPECT_EQ(PaletteReferencesSize(palettes), 11u);

  palettes[0] = 2;  // 4 of 9: dense
  // The writer goes on appending to this vector, so it is emptied to let the second record start
  // at offset 0.
  bytes.clear();
  WritePaletteRecord(writer, cue_head, kGoboPaletteRecord, palettes);
  EXPECT_EQ(U16At(bytes, 4), 11);
  Bytes dense = {4, 0};
  dense.insert(dense.end(), palettes.begin(), palettes.end());
  EXPECT_EQ(Bytes(bytes.begin() + 16, bytes.end()), dense);

  Bytes table(9, 0);
  ReadPaletteReferences(dense, 9, table);
  EXPECT_EQ(table, palettes);
}

TEST(SpotDataTest, ReadingIgnoresEntriesOutsideTheTable) {
  Bytes table(4, 0);
  // Sparse: index 2 ok, index 9 beyond the table, index -1, then data cut short.
  ReadPaletteReferences(Bytes{4, 0, 2, 0, 5, 9, 0, 6, 0xFF, 0xFF, 7, 3}, 12, table);
  // With 12 spots a count of 4 is not above 12 / 3, so the data is read as triples of index and
  // value.
  EXPECT_EQ(table, (Bytes{0, 0, 5, 0}));
  // Dense with more spots than the table and fewer bytes than spots.
  Bytes dense_table(3, 0);
  ReadPaletteReferences(Bytes{5, 0, 1, 2, 3, 4}, 10, dense_table);
  // A count of 5 is above 10 / 3 and selects the dense form; the copy must stop at the three
  // entries of the table.
  EXPECT_EQ(dense_table, (Bytes{1, 2, 3}));
}

TEST(PatchFileTest, TwoDimmersNoSpotsNoScrollers) {
  R8FileHeader header;
  header.channels = 4;
  header.dimmers = 2;
  Bytes bytes;
  ByteWriter writer(bytes);
  WritePatchFile(writer, header, PatchTables{});
  ASSERT_EQ(bytes.size(), 128u + 42u + 2u + 4u + 2u + 2u);
  EXPECT_EQ(U16At(bytes, 2), 0x06);
  EXPECT_EQ(U16At(bytes, 128), 40);
  for (int copy = 0; copy < 4; ++copy) {
    EXPECT_EQ(Bytes(bytes.begin() + 130 + 10 * copy, bytes.begin() + 140 + 10 * copy),
              (Bytes{0x00, 0x1C, 0x38, 0x54, 0x70, 0x8C, 0xA8, 0xC4, 0xE0, 0xFF}));
  }
  // With empty tables the dimmers get the words 0x1001 and 0x1002 and the level 0xFF. The first
  // length counts words, so it is 2 for four bytes.
  EXPECT_EQ(Bytes(bytes.begin() + 170, bytes.end()), (Bytes{2, 0, 0x01, 0x10, 0x02, 0x10, 2, 0, 0xFF, 0xFF}));
}

TEST(PatchFileTest, XyAndScrollerBlocks) {
  R8FileHeader header;
  header.channels = 4;
  header.dimmers = 1;
  header.spots = 2;
  header.scrollers = 2;
  header.frames_per_scroller = 3;
  PatchTables tables;
  tables.xy = {4, 0};
  tables.dimmer_patch = {0x9005};
  // One channel is given for two scrollers; the second must come out as 0xFFFF.
  tables.scroller_channels = {1};
  Bytes bytes;
  ByteWriter writer(bytes);
  WritePatchFile(writer, header, tables);
  EXPECT_EQ(U16At(bytes, 2), 0x0F);
  std::size_t at = 128 + 42;
  EXPECT_EQ(Bytes(bytes.begin() + at, bytes.begin() + at + 4), (Bytes{2, 0, 4, 0}));
  at += 4;
  EXPECT_EQ(Bytes(bytes.begin() + at, bytes.begin() + at + 7), (Bytes{1, 0, 0x05, 0x90, 1, 0, 0xFF}));
  at += 7;
  // This length counts bytes, unlike the one before the dimmer words: two scrollers give 4.
  EXPECT_EQ(Bytes(bytes.begin() + at, bytes.begin() + at + 6), (Bytes{4, 0, 1, 0, 0xFF, 0xFF}));
  at += 6;
  EXPECT_EQ(U16At(bytes, at), 140);
  at += 2;
  ASSERT_EQ(bytes.size(), at + 140);
  // Each scroller takes 70 bytes. Its three frames are spread from 1 to 255 with 128 in the
  // middle, and the byte behind them is zero.
  EXPECT_EQ(Bytes(bytes.begin() + at, bytes.begin() + at + 6), (Bytes{0x19, 0x0B, 1, 128, 255, 0}));
  EXPECT_EQ(Bytes(bytes.begin() + at + 70, bytes.begin() + at + 75), (Bytes{0x19, 0x0B, 1, 128, 255}));
}

TEST(PlayTextFileTest, FieldOfFortyOneBytes) {
  R8FileHeader header;
  Bytes bytes;
  ByteWriter writer(bytes);
  // The 45 characters are cut to 40, which leaves the last byte of the field for the NUL.
  WritePlayTextFile(writer, header, std::string(45, 'p'));
  ASSERT_EQ(bytes.size(), 128u + 2u + 41u);
  EXPECT_EQ(U16At(bytes, 2), 41);
  EXPECT_EQ(U16At(bytes, 128), 41);
  EXPECT_EQ(bytes[130 + 39], 'p');
  EXPECT_EQ(bytes[130 + 40], 0);
}

}  // namespace
}  // namespace ustconv::r8

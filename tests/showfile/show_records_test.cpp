// What both families' show files lay out alike.
#include "showfile/show_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "binary/fields.h"

namespace ustconv {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(RecordTextTest, EndsAtTheFirstNulTheFieldOrTheRecord) {
  // A cue text field without a NUL ends at the field's end; a body shorter
  // than its lead holds no text.
  const Bytes body = {0, 0, 0x0B, 0, 'a', 'b', 'c', 0, 'd'};
  EXPECT_EQ(CueRecordText(body, 99), "abc");
  EXPECT_EQ(CueRecordText(Bytes(4 + 131 + 10, 'z'), 131), std::string(131, 'z'));
  EXPECT_EQ(CueRecordText(Bytes{0, 0, 0x0B, 0, 'q'}, 131), "q");
  EXPECT_EQ(CueRecordText(Bytes{0, 0, 0x0B}, 131), "");

  // A library entry's text runs from record offset 20 for at most 99 bytes.
  Bytes record(151, 0);
  for (std::size_t i = 20; i < 151; ++i) record[i] = 'x';  // no NUL at all
  EXPECT_EQ(LibraryEntryText(record), std::string(99, 'x'));
  record[25] = 0;
  EXPECT_EQ(LibraryEntryText(record), "xxxxx");
  EXPECT_EQ(LibraryEntryText(Bytes(22, 'y')), "yy");
  EXPECT_EQ(LibraryEntryText(Bytes(10, 'y')), "");
}

TEST(ScrollerFrameRecordTest, MarkFrameValuesAndZeros) {
  struct Case {
    std::uint8_t frames;
    Bytes values;
  };
  const Case cases[] = {{0, {}}, {1, {1}}, {2, {1, 0}}, {3, {1, 128, 255}}, {4, {1, 86, 171, 0}}};
  for (const Case& c : cases) {
    const auto record = ScrollerFrameRecord(c.frames);
    EXPECT_EQ(record[0], 0x19);
    EXPECT_EQ(record[1], 0x0B);
    EXPECT_EQ(Bytes(record.begin() + 2, record.begin() + 2 + c.values.size()), c.values) << int{c.frames};
    for (std::size_t i = 2 + c.values.size(); i < record.size(); ++i) EXPECT_EQ(record[i], 0);
  }
  // 68 frames fill the record exactly, 3 apart; more keep the first 68, 255 / 99 = 2 apart.
  EXPECT_EQ(ScrollerFrameRecord(68)[69], 1 + 67 * 3);
  const auto many = ScrollerFrameRecord(100);
  EXPECT_EQ(many[2], 1);
  EXPECT_EQ(many[69], 1 + 67 * 2);
}

// Written references read back as the same table, in either form.
TEST(PaletteReferencesTest, BothFormsComeBackAsWritten) {
  struct Case {
    Bytes palette_per_spot;
    Bytes stored;
  };
  const Case cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0}},
      {{0, 5, 0, 0, 0, 0, 0, 0, 7}, {2, 0, 1, 0, 5, 8, 0, 7}},           // 2 of 9: indexed
      {{0, 5, 6, 7, 0, 0, 0, 0, 0}, {3, 0, 1, 0, 5, 2, 0, 6, 3, 0, 7}},  // 3 = 9 / 3: still indexed
      {{1, 5, 6, 7, 0, 0, 0, 0, 0}, {4, 0, 1, 5, 6, 7, 0, 0, 0, 0, 0}},  // 4 of 9: every spot
      {{9}, {1, 0, 9}},                                                  // one spot: every spot
  };
  for (const Case& c : cases) {
    Bytes written;
    ByteWriter writer(written);
    WritePaletteReferences(writer, c.palette_per_spot);
    EXPECT_EQ(written, c.stored);
    EXPECT_EQ(PaletteReferencesSize(c.palette_per_spot), c.stored.size());
    Bytes read(c.palette_per_spot.size(), 0);
    EXPECT_TRUE(ForEachPaletteReference(written, read.size(),
                                        [&](std::size_t spot, std::uint8_t palette) { read.at(spot) = palette; }));
    EXPECT_EQ(read, c.palette_per_spot);
  }
}

TEST(PaletteReferencesTest, ReadingStopsAtTheFirstEntryNotHeldWhole) {
  struct Case {
    Bytes data;
    std::size_t spots;
    std::vector<std::pair<std::size_t, std::uint8_t>> visited;
  };
  const Case cases[] = {
      {{}, 9, {}},
      {{1}, 9, {}},
      {{2, 0, 1, 0, 5, 8, 0}, 9, {{1, 5}}},            // the second entry lacks its palette byte
      {{4, 0, 1, 2, 3}, 9, {{0, 1}, {1, 2}, {2, 3}}},  // every spot, three of nine there
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::size_t, std::uint8_t>> visited;
    EXPECT_FALSE(ForEachPaletteReference(
        c.data, c.spots, [&](std::size_t spot, std::uint8_t palette) { visited.emplace_back(spot, palette); }));
    EXPECT_EQ(visited, c.visited);
  }
}

// One field list in both directions: read then written again, byte for byte.
TEST(CueFieldsTest, ReadAndWrittenByTheSameFieldList) {
  const Bytes stored = {0x25, 0x00, 0x50, 0x06, 0x10, 0x00, 0x15, 0x00, 0x02, 0x30,
                        0x00, 0x40, 0x00, 0xAB, 0xCD, 0x86, 0x00, 0x05, 0x00};
  ByteReader reader(stored);
  const CueFields cue = ReadFields<CueFields>(reader, stored.size());
  ASSERT_TRUE(reader.ok());
  EXPECT_EQ(cue.up_time, 0x0025);
  EXPECT_EQ(cue.down_time, 0x0650);
  EXPECT_EQ(cue.loop_count, 2);
  EXPECT_EQ(cue.loop_cue, 0x0030);
  EXPECT_EQ(cue.link_cue, 0x0040);
  EXPECT_EQ(cue.companion_flags, kHasCueText | kHasPart | kHasColourPalettes);
  EXPECT_EQ(cue.cue_delay, 0x0005);
  Bytes written;
  ByteWriter writer(written);
  WriteFields(writer, cue);
  EXPECT_EQ(written, stored);

  // Too short: nothing read, the reader failed where it was.
  ByteReader short_reader(std::span<const std::uint8_t>(stored).first(18));
  const CueFields none = ReadFields<CueFields>(short_reader, stored.size());
  EXPECT_FALSE(short_reader.ok());
  EXPECT_EQ(short_reader.offset(), 0u);
  EXPECT_EQ(none.down_time, 0);
}

}  // namespace
}  // namespace ustconv

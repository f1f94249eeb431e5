/*
 * Checks the walk along a show file's records, where each head gives the length of the body after
 * it and so the place of the next head. Record and File build such files in memory, and the tests
 * then shorten them or add a tail. A file counts as whole when its records end cleanly and are at
 * least as many as announced; only a short run of zeros may follow the last one.
 */
#include "showfile/record_chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ustconv {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kHeader = 4;

// A head of 16 bytes (type, number, cue list, then the length at offset 4)
// followed by `length` bytes of `fill`.
Bytes Record(std::uint8_t type, std::uint16_t length, std::uint8_t fill = 0x55) {
  Bytes record(16 + std::size_t{length}, fill);
  // The head bytes not set below stay 0xFF, so apart from its type byte a head is not mistaken for
  // zero padding.
  std::fill_n(record.begin(), 16, 0xFF);
  record[0] = type;
  record[1] = 0x10;
  record[2] = 0x00;
  record[3] = 0x01;
  // The length is stored low byte first: 300 is 0x012C and becomes 0x2C, 0x01.
  record[4] = static_cast<std::uint8_t>(length & 0xFF);
  record[5] = static_cast<std::uint8_t>(length >> 8);
  return record;
}

Bytes File(const std::vector<Bytes>& records, const Bytes& tail = {}) {
  Bytes file(kHeader, 0x84);
  for (const Bytes& record : records) file.insert(file.end(), record.begin(), record.end());
  file.insert(file.end(), tail.begin(), tail.end());
  return file;
}

TEST(RecordChain, WholeFilesAndWhatMayFollowTheirLastRecord) {
  struct Case {
    const char* name;
    Bytes file;
    std::size_t announced;
    bool whole;
  };
  const Bytes two = File({Record(0x00, 7), Record(0xF0, 0)});
  Bytes cut_body = File({Record(0x00, 7), Record(0x30, 300)});
  // The head still promises 300 bytes while only 299 follow.
  cut_body.pop_back();
  // The announced count is a lower limit: one record more passes, one fewer fails. A tail of 16
  // zeros is long enough for a head and reads as a record of length 0, hence the count of 2 there.
  const Case cases[] = {
      {"two records", two, 2, true},
      {"no records", File({}), 0, true},
      {"more records than announced", two, 1, true},
      {"fewer records than announced", two, 3, false},
      {"a zero tail shorter than a head", File({Record(0x00, 7)}, Bytes(15, 0)), 1, true},
      {"a zero tail as long as a head is an empty record", File({Record(0x00, 7)}, Bytes(16, 0)), 2, true},
      {"a tail with a byte that is not 0", File({Record(0x00, 7)}, Bytes{0, 0, 1}), 1, false},
      {"a body reaching past the end", cut_body, 2, false},
      {"shorter than its header", Bytes(kHeader - 1, 0), 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(RecordsAreWhole(c.file, kHeader, c.announced), c.whole) << c.name;
}

// Every cut of a file whose records start with a byte other than 0 is found,
// whether it falls inside a record or between two.
TEST(RecordChain, EveryCutPointIsFound) {
  // The last body is all zeros, so a cut inside it must be found by its length and not by the
  // bytes that are left.
  const Bytes file = File({Record(0x30, 20), Record(0xA8, 3), Record(0xF0, 0), Record(0xF8, 40, 0)});
  ASSERT_TRUE(RecordsAreWhole(file, kHeader, 4));
  for (std::size_t size = 0; size < file.size(); ++size) {
    const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_FALSE(RecordsAreWhole(cut, kHeader, 4)) << "cut at " << size;
  }
}

TEST(RecordChain, CopyPaddingIsShortAndZero) {
  EXPECT_TRUE(IsCopyPadding({}));
  EXPECT_TRUE(IsCopyPadding(Bytes(15, 0)));
  EXPECT_FALSE(IsCopyPadding(Bytes(16, 0)));
  EXPECT_FALSE(IsCopyPadding(Bytes{0, 0x1A}));
}

}  // namespace
}  // namespace ustconv

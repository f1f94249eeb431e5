/*
 * Checks how packed decimal tenths and channel levels become text. Small tables pin chosen values,
 * including hex digits above nine, and the sweeps further down compare the Put functions with
 * snprintf over the whole 16-bit range and a few wider numbers. The Put functions write into a
 * caller's buffer and return a length, so each result is rebuilt as a string of exactly that
 * length before it is compared.
 */
#include "showtext/formatting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

namespace ustconv {
namespace {

// A time as the exports write it.
std::string FormatTime(std::uint16_t bcd_tenths) {
  // The longest text a 16-bit value gives is seven characters, "27:46.5" from 0xFFFF, so eight are
  // enough. The length comes from PutTime, not from a terminator.
  char text[8];
  return std::string(text, PutTime(text, bcd_tenths));
}

struct BcdCase {
  std::uint16_t bcd;
  const char* text;
};

TEST(FormatOneDecimal, WritesIntegerDigitsPointAndTenth) {
  const BcdCase cases[] = {
      {0x0000, "0.0"}, {0x0005, "0.5"},   {0x0125, "12.5"},  {0x0120, "12.0"},   {0x1000, "100.0"},
      {0x9999, "999.9"}, {0x0010, "1.0"}, {0x0001, "0.1"},   {0xFFFF, "1666.5"}, {0x00A0, "10.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatOneDecimal(c.bcd), c.text) << std::hex << c.bcd;
}

TEST(BcdToDecimal, CountsGroupsAboveNineAtTheirValue) {
  EXPECT_EQ(BcdToDecimal(0x0125), 125);
  EXPECT_EQ(BcdToDecimal(0x00A0), 100);
  EXPECT_EQ(BcdToDecimal(0x9999), 9999);
  // Each group of four bits weighs its decimal place even above nine: 15000 + 1500 + 150 + 15 =
  // 16665.
  EXPECT_EQ(BcdToDecimal(0xFFFF), 16665);
}

// 0x0905 is 905 tenths of a second: 600 make the minute and the 305 left are written as 30.5,
// giving "1:30.5".
TEST(FormatTime, WritesMinutesOnlyWhenPresentAndSecondsUnpadded) {
  const BcdCase cases[] = {
      {0x0000, "0.0"},    {0x0040, "4.0"},  {0x0025, "2.5"},   {0x0599, "59.9"},   {0x0600, "1:0.0"},
      {0x0650, "1:5.0"},  {0x0905, "1:30.5"}, {0x1200, "2:0.0"}, {0x9999, "16:39.9"}, {0xFFFF, "27:46.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatTime(c.bcd), c.text) << std::hex << c.bcd;
}

TEST(FormatTime, EachCallYieldsItsOwnText) {
  std::string part_time = FormatTime(0x0125);
  std::string delay = FormatTime(0x0000);
  EXPECT_EQ(part_time, "12.5");
  EXPECT_EQ(delay, "0.0");
}

TEST(LevelToPercent, RoundsHalfUpWithLevelOneShownAsOne) {
  const std::pair<std::uint16_t, int> cases[] = {{0, 0},     {1, 1},     {2, 1},     {3, 1},     {4, 2},
                                                 {127, 50},  {128, 50},  {129, 51},  {253, 99},  {254, 100},
                                                 {255, 100}, {511, 200}, {65535, 25700}};
  for (auto [level, percent] : cases) EXPECT_EQ(LevelToPercent(level), percent) << level;
}

TEST(LevelToPercent, ReachesEveryPercentageAndZeroOnlyFromZero) {
  std::set<int> seen;
  for (int level = 0; level <= 255; ++level) {
    int percent = LevelToPercent(static_cast<std::uint16_t>(level));
    seen.insert(percent);
    if (level > 0) EXPECT_NE(percent, 0) << level;
  }
  // 101 different whole numbers with 0 the smallest and 100 the largest leave no gap between them.
  EXPECT_EQ(seen.size(), 101u);
  EXPECT_EQ(*seen.begin(), 0);
  EXPECT_EQ(*seen.rbegin(), 100);
}

// The printf forms that the fixed fields replace, over every 16-bit value.
std::string Printed(const char* format, auto... values) {
  char text[64];
  // snprintf returns the length the text needs, so a form must fit the buffer for this to be the
  // length written.
  const int length = std::snprintf(text, sizeof text, format, values...);
  return std::string(text, static_cast<std::size_t>(length));
}

TEST(FixedFields, MatchPrintfOverEverySixteenBitValue) {
  char text[32];
  for (unsigned value = 0; value <= 0xFFFF; ++value) {
    for (int width : {0, 2, 3, 4}) {
      // The width is a minimum: 5 at width 3 gives "005", while 12345 at width 2 keeps its five
      // digits.
      ASSERT_EQ(std::string(text, PutDecimal(text, value, width)), Printed("%0*u", width, value)) << value;
    }
    ASSERT_EQ(std::string(text, PutTwoDigitsOrMore(text, value)), Printed("%02u", value)) << value;
    ASSERT_EQ(std::string(text, PutHex(text, value)), Printed("%x", value)) << value;
    const auto bcd = static_cast<std::uint16_t>(value);
    const int n = BcdToDecimal(bcd);
    ASSERT_EQ(std::string(text, PutOneDecimal(text, bcd)), Printed("%d.%d", n / 10, n % 10)) << value;
    const std::string time = n >= 600 ? Printed("%d:%d.%d", n / 600, n / 10 % 60, n % 10) : Printed("%d.%d", n / 10, n % 10);
    ASSERT_EQ(std::string(text, PutTime(text, bcd)), time) << value;
    ASSERT_EQ(FormatOneDecimal(bcd), Printed("%d.%d", n / 10, n % 10)) << value;
    ASSERT_EQ(FormatTime(bcd), time) << value;
  }
}

TEST(FixedFields, MatchPrintfOnWideValues) {
  char text[32];
  // The first value past 16 bits, a five-digit one, and the largest of 32 and of 64 bits.
  for (std::uint64_t value : {65536ULL, 99999ULL, 4294967295ULL, 18446744073709551615ULL}) {
    EXPECT_EQ(std::string(text, PutDecimal(text, value, 4)), Printed("%04llu", static_cast<unsigned long long>(value)));
    EXPECT_EQ(std::string(text, PutTwoDigitsOrMore(text, value)), Printed("%02llu", static_cast<unsigned long long>(value)));
    EXPECT_EQ(std::string(text, PutHex(text, value)), Printed("%llx", static_cast<unsigned long long>(value)));
  }
}

TEST(LevelToPercent, EqualsTheRoundedQuotientInDoublePrecisionForEveryLevel) {
  for (unsigned level = 0; level <= 0xFFFF; ++level) {
    // Level 1 is the one exception: 0.39 would round to 0 and look like an unlit channel. No level
    // lands exactly on a half, because 200 * level is even and 255 times an odd number is odd.
    const int expected = level == 1 ? 1 : static_cast<int>(std::floor(static_cast<double>(level) * 100.0 / 255.0 + 0.5));
    ASSERT_EQ(LevelToPercent(static_cast<std::uint16_t>(level)), expected) << level;
  }
}

}  // namespace
}  // namespace ustconv

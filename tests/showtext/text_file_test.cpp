/*
 * Runs the show text writer and reader over files held by TestFiles and compares whole contents
 * with what plain, slow code expects. Writer tests stage an output, write, then call Close and
 * Commit in that order before Written fetches the bytes; the failure test stops at Close. Reader
 * tests store raw bytes, open them through Input and drain the reader with ReadAll. Expected texts
 * come from literals or from small reference functions that work one character at a time.
 */
#include "showtext/text_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "support/test_files.h"

namespace ustconv {
namespace {

constexpr char kPath[] = "/show/in.ust";

// Reads until Read returns 0, so the reader has met its end by the time this returns. `chunk` must
// be above 0, and small values make line breaks fall between two reads.
std::string ReadAll(ShowTextReader& reader, std::size_t chunk) {
  std::string text;
  std::string buffer(chunk, '\0');
  while (std::size_t got = reader.Read(buffer.data(), buffer.size())) text.append(buffer.data(), got);
  return text;
}

std::string Written(const testing::TestFiles& files) {
  auto bytes = files.Get(kPath);
  return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
}

std::unique_ptr<InputFile> Input(testing::TestFiles& files, std::string_view raw) {
  files.Put(kPath, raw);
  InputFailure failure;
  return files.OpenInput(kPath, kMaxShowTextSize, failure);
}

TEST(ShowTextWriter, WritesEveryLineBreakAsCrLf) {
  testing::TestFiles files;
  auto out = files.StageOutput(kPath);
  ShowTextWriter writer(*out);
  writer.Write("\nCUE 1");
  writer.Write("\n\nENDDATA\n");
  ASSERT_TRUE(writer.Close());
  ASSERT_TRUE(out->Commit());
  EXPECT_EQ(Written(files), "\r\nCUE 1\r\n\r\nENDDATA\r\n");
}

TEST(ShowTextWriter, PrintsFragmentsOfAnyLength) {
  testing::TestFiles files;
  auto out = files.StageOutput(kPath);
  ShowTextWriter writer(*out);
  writer.Print("\nCUE   \t%s", "12.5");
  std::string long_text(1000, 't');
  writer.Print("\nTEXT    %s", long_text.c_str());
  ASSERT_TRUE(writer.Close());
  ASSERT_TRUE(out->Commit());
  EXPECT_EQ(Written(files), "\r\nCUE   \t12.5\r\nTEXT    " + long_text);
}

// The text with each "\n" as CR LF.
std::string Translated(std::string_view text) {
  // A CR already in the text stays, so "\r\n" would become "\r\r\n"; callers pass bare "\n" only.
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string Printed(const char* format, auto... values) {
  std::string text(1200, '\0');
  // snprintf returns the length without the terminator, and the resize cuts the buffer to it. The
  // result must stay below 1200 characters, or the text would be cut and padded with zero bytes;
  // the longest one here has 1000.
  text.resize(static_cast<std::size_t>(std::snprintf(text.data(), text.size(), format, values...)));
  return text;
}

TEST(ShowTextWriter, PrintsWhatPrintfPrints) {
  testing::TestFiles files;
  auto out = files.StageOutput(kPath);
  ShowTextWriter writer(*out);
  std::string expected;
  const std::string long_text(300, 'L');
  // Each format with the values at the edges of its fields.
#define PRINT_BOTH(format, ...)      \
  writer.Print(format, __VA_ARGS__); \
  expected += Printed(format, __VA_ARGS__)
  // The values sit on both sides of each field width: %04d pads 999 to "0999" and prints 10000 in
  // full. A minus sign counts toward the width, so -42 gives "-042".
  for (int value : {0, 1, 9, 10, 99, 100, 999, 1000, 9999, 10000, 65535, -1, -42, -1000, 2147483647}) {
    PRINT_BOTH(" %04d<%04d@%d", value, value, value);
    PRINT_BOTH("%03d=%03d<%02d/%d ", value, value, value, value);
    PRINT_BOTH("\n$QLIST\t%02d|%3d|%5d|", value, value, value);
    // Negative values are replaced by 7 and 0, as the cast to size_t would wrap them to huge
    // numbers.
    PRINT_BOTH("%zu<%02zu ", static_cast<std::size_t>(value < 0 ? 7 : value),
               static_cast<std::size_t>(value < 0 ? 0 : value));
    PRINT_BOTH("$$LOOP  %s , H%x\n", "0.0", static_cast<unsigned>(value));
  }
  PRINT_BOTH("\nTEXT    %s", "");
  // One call yields 610 characters: 9 before the first value, twice 300, and a single percent sign
  // from "%%".
  PRINT_BOTH("\nTEXT    %s%s%%", long_text.c_str(), long_text.c_str());
  PRINT_BOTH("%s", std::string(1000, 'x').c_str());
  // Written out by hand because PRINT_BOTH would leave a comma with nothing after it.
  writer.Print("no conversion\n");
  expected += "no conversion\n";
#undef PRINT_BOTH
  ASSERT_TRUE(writer.Close());
  ASSERT_TRUE(out->Commit());
  EXPECT_EQ(Written(files), Translated(expected));
}

TEST(ShowTextWriter, TranslatesLineBreaksAcrossItsBlocks) {
  testing::TestFiles files;
  auto out = files.StageOutput(kPath);
  ShowTextWriter writer(*out);
  // Fragments of every length up to 97, each ending in a line break, so that
  // line breaks fall on every place of the writer's blocks; every third is
  // written in place.
  std::string expected;
  // Since 97 and 3 share no factor, each length comes up both in place and through Write. The
  // changing letter makes a lost or repeated fragment show.
  for (int round = 0; expected.size() < 300000; ++round) {
    std::string fragment(static_cast<std::size_t>(round % 97), static_cast<char>('a' + round % 26));
    fragment += '\n';
    if (round % 3 == 0) {
      // Text put in place still holds a bare "\n", which the writer must translate once Advance is
      // given the end of what was copied.
      char* room = writer.Room(fragment.size());
      writer.Advance(std::copy(fragment.begin(), fragment.end(), room));
    } else {
      writer.Write(fragment);
    }
    expected += fragment;
  }
  ASSERT_TRUE(writer.Close());
  ASSERT_TRUE(out->Commit());
  EXPECT_EQ(Written(files), Translated(expected));
}

TEST(ShowTextWriter, RawRoomTakesTextAsItGoesToTheFileBetweenOtherWrites) {
  testing::TestFiles files;
  auto out = files.StageOutput(kPath);
  ShowTextWriter writer(*out);
  // Raw runs of every length up to the most RawRoom gives, between translated
  // writes, so that both fall on every place of the writer's blocks.
  std::string expected;
  for (std::size_t round = 0; expected.size() < 600000; ++round) {
    // The remainder keeps the size from 0 to kMaxRoom, both included; round 0 asks for no room at
    // all.
    const std::size_t size = round * 37 % (ShowTextWriter::kMaxRoom + 1);
    char* room = writer.RawRoom(size);
    // Size 100 gives 50 letters and CR LF, so about half the room stays unused. Sizes 1 and 2 are
    // cut to end in a lone CR, which must reach the file unchanged.
    const std::string raw = std::string(size / 2, static_cast<char>('A' + round % 26)) + "\r\n";
    const std::string_view taken = std::string_view(raw).substr(0, size);
    std::copy(taken.begin(), taken.end(), room);
    writer.RawAdvance(room + taken.size());
    expected += taken;
    writer.Print("%d\n", static_cast<int>(round));
    // The CR LF is spelled out here because `expected` already holds the file's bytes; passing it
    // through Translated would double the CRs of the raw runs.
    expected += std::to_string(round) + "\r\n";
  }
  ASSERT_TRUE(writer.Close());
  ASSERT_TRUE(out->Commit());
  EXPECT_EQ(Written(files), expected);
}

TEST(ShowTextWriter, ReportsWritesThatFail) {
  testing::TestFiles files;
  files.FailWritesTo(kPath);
  auto out = files.StageOutput(kPath);
  ShowTextWriter writer(*out);
  writer.Write(std::string(100, 'x'));
  // The test looks for the failure at Close, the call whose result tells whether the text was
  // written.
  EXPECT_FALSE(writer.Close());
}

TEST(ShowTextReader, TranslatesLikeTextMode) {
  // Pairs of raw bytes and the text they must give. Only a CR directly before LF is dropped, and
  // Ctrl-Z ends the text. Literals are split after some escapes because a following "A" or "B"
  // would be read as another hex digit.
  const std::pair<std::string, std::string> cases[] = {
      {"A\r\nB\r\n", "A\nB\n"},
      {"A\rB\n", "A\rB\n"},
      {"A\r", "A\r"},
      {"A\r\r\nB", "A\r\nB"},
      {"A\x1A"
       "B",
       "A"},
      {"\x1A", ""},
      // A UTF-8 byte-order mark is skipped at the start only.
      {"\xEF\xBB\xBF" "A\r\n", "A\n"},
      {"A\xEF\xBB\xBF", "A\xEF\xBB\xBF"},
      {"\xEF\xBB", "\xEF\xBB"},
  };
  for (const auto& [raw, text] : cases) {
    // Chunks of 1 and 2 cut CR LF pairs apart; 3896 takes any of these cases in one read.
    for (std::size_t chunk : {1u, 2u, 3896u}) {
      testing::TestFiles files;
      auto input = Input(files, raw);
      ShowTextReader reader(*input);
      EXPECT_EQ(ReadAll(reader, chunk), text) << "chunk " << chunk;
      EXPECT_TRUE(reader.AtEnd());
    }
  }
}

// Text mode as the reader must read it, one byte at a time.
std::string TranslatedOneByteAtATime(std::string_view raw) {
  std::string text;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\x1A') break;
    // In CR CR LF the first CR is followed by a CR and stays, while the second goes. A CR as the
    // last byte stays too. Byte-order marks are not handled, so `raw` must not start with one.
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    text += raw[i];
  }
  return text;
}

TEST(ShowTextReader, TranslatesLongRunsAsOneByteAtATime) {
  // Runs of every length around the sixteen bytes the reader takes at a
  // time, each ended by CR LF, a lone CR, CR CR LF or LF, and a Ctrl-Z at
  // places in and after them, read in chunks that cut through everything.
  const std::string_view endings[] = {"\r\n", "\r", "\r\r\n", "\n"};
  std::string lines;
  for (std::size_t length = 0; length < 70; ++length) {
    lines += std::string(length, static_cast<char>('A' + length % 26));
    lines += endings[length % 4];
  }
  // Byte 17 is the CR after "EEEE", so the text stops right behind that run. The last place
  // replaces the lone CR that ends the run of 69.
  for (std::size_t ctrl_z : {std::string::npos, std::size_t{17}, std::size_t{1000}, lines.size() - 1}) {
    std::string raw = lines;
    if (ctrl_z != std::string::npos) raw[ctrl_z] = '\x1A';
    for (std::size_t chunk : {1u, 15u, 16u, 17u, 100u, 65536u}) {
      testing::TestFiles files;
      auto input = Input(files, raw);
      ShowTextReader reader(*input);
      EXPECT_EQ(ReadAll(reader, chunk), TranslatedOneByteAtATime(raw)) << "chunk " << chunk << ", Ctrl-Z " << ctrl_z;
    }
  }
}

TEST(ShowTextReader, JoinsCrLfAcrossItsOwnRefills) {
  // The CR falls on the last byte of the reader's first raw block.
  std::string raw(65535, 'x');
  // The CR is byte 65535 counted from 0 and the LF byte 65536, so the reader must look into the
  // next block before it can drop the CR.
  raw += "\r\nEND";
  testing::TestFiles files;
  auto input = Input(files, raw);
  ShowTextReader reader(*input);
  EXPECT_EQ(ReadAll(reader, 4096), std::string(65535, 'x') + "\nEND");
}

TEST(ShowTextReader, StopsAtItsSizeLimitAndSaysSo) {
  const std::string raw = std::string(70000, 'x') + "\r\n";
  // The limit counts raw bytes, of which there are 70002. At 70001 it falls between CR and LF, and
  // 70001 characters must still come out.
  for (std::uint64_t limit : {std::uint64_t{10}, std::uint64_t{65536}, std::uint64_t{70001}}) {
    testing::TestFiles files;
    auto input = Input(files, raw);
    ShowTextReader reader(*input, limit);
    EXPECT_EQ(ReadAll(reader, 4096).size(), limit) << limit;
    EXPECT_TRUE(reader.too_large()) << limit;
  }
  testing::TestFiles files;
  auto input = Input(files, raw);
  // A limit equal to the raw size is not exceeded, though the text is one character shorter.
  ShowTextReader reader(*input, raw.size());
  EXPECT_EQ(ReadAll(reader, 4096), std::string(70000, 'x') + "\n");
  EXPECT_FALSE(reader.too_large());
}

TEST(ShowTextReader, IsNotAtEndBeforeAReadMeetsTheEnd) {
  testing::TestFiles files;
  auto input = Input(files, "ABCD");
  ShowTextReader reader(*input);
  char buffer[4];
  EXPECT_EQ(reader.Read(buffer, 4), 4u);
  // The four bytes fill the buffer exactly, so the reader has not yet seen that nothing follows;
  // only the next Read, returning 0, sets AtEnd.
  EXPECT_FALSE(reader.AtEnd());
  EXPECT_EQ(reader.Read(buffer, 4), 0u);
  EXPECT_TRUE(reader.AtEnd());
}

}  // namespace
}  // namespace ustconv

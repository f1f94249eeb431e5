/*
 * Checks the path from the bytes of a show text to the values the importers take from it. A reader
 * hands the text to the scanner, whose feed loop calls an operation for each line; the operation
 * reads and splits the line, and the field readers then turn tokens into numbers, levels, times
 * and cue numbers. Helpers at the top feed whole texts and copy what the scanner holds, because
 * the same scanner goes on to the next line. The fixture further down drives the feed loop
 * directly, to look at line ends, Ctrl-Z, the stop flag, status codes and lines longer than one
 * read.
 */
#include "showtext/scanner.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "showtext/text_file.h"
#include "support/show_text_feed.h"
#include "support/test_files.h"

namespace ustconv {
namespace {

// Copies the tokens in their short form, cut to ten characters, so that they can be kept after the
// scanner has moved on.
std::vector<std::string> TokensOf(const TextScanner& scanner) {
  std::vector<std::string> tokens;
  for (std::size_t i = 0; i < scanner.token_count(); ++i) tokens.emplace_back(scanner.token_text(i));
  return tokens;
}

// Feeds `bytes`, as a show text file, through the scanner as the importers
// do: each line read and split in one pass and upper-cased, then handed to
// `on_line`.
void FeedText(const std::string& bytes, const std::function<void(TextScanner&)>& on_line) {
  TextScanner scanner;
  // Never set, so feeding ends only with the text itself.
  const bool stop = false;
  EXPECT_EQ(testing::FeedShowText(scanner, bytes, stop,
                                  [&]() -> ConversionStatus {
                                    // The line must be split before its tokens can be upper-cased,
                                    // and on_line relies on both having been done.
                                    scanner.ReadAndSplitLine();
                                    scanner.UpperCaseTokens();
                                    on_line(scanner);
                                    return kStatusSuccess;
                                  }),
            kStatusSuccess);
}

// The tokens of a text of one line.
std::vector<std::string> SplitLine(const std::string& line) {
  std::vector<std::vector<std::string>> lines;
  FeedText(line + "\n", [&](TextScanner& scanner) { lines.push_back(TokensOf(scanner)); });
  EXPECT_EQ(lines.size(), 1u) << line;
  // The check above does not end the function, so an empty result is returned here instead of
  // calling front() on an empty vector.
  return lines.empty() ? std::vector<std::string>() : lines.front();
}

using Tokens = std::vector<std::string>;

// Blanks, tabs, backspaces and the characters < > = @ , / separate tokens. A colon, a point, $ and
// ! do not, so times, decimal numbers and $$ words stay in one piece.
TEST(SplitTokens, CutsAtSeparatorsAndKeepsTenCharacters) {
  EXPECT_EQ(SplitLine("MANUFACTURER QUILL"), (Tokens{"MANUFACTUR", "QUILL"}));
  EXPECT_EQ(SplitLine("cue 12.5"), (Tokens{"CUE", "12.5"}));
  EXPECT_EQ(SplitLine("CHAN 1<2@3"), (Tokens{"CHAN", "1", "2", "3"}));
  EXPECT_EQ(SplitLine("CHAN 1,2/3"), (Tokens{"CHAN", "1", "2", "3"}));
  EXPECT_EQ(SplitLine("\t a=b>c\b"), (Tokens{"A", "B", "C"}));
  EXPECT_EQ(SplitLine("$$SPOT 1:2.5 !x"), (Tokens{"$$SPOT", "1:2.5", "!X"}));
}

// A line that is empty or holds only separators still has one empty token, so token 0 can be
// looked at without checking the count first.
TEST(SplitTokens, EveryLineHasAtLeastOneToken) {
  EXPECT_EQ(SplitLine(""), (Tokens{""}));
  EXPECT_EQ(SplitLine("  , / "), (Tokens{""}));
}

TEST(SplitTokens, ClearsTheTokensOfThePreviousLine) {
  std::vector<std::pair<std::size_t, std::string>> last_tokens;
  FeedText("CHANNELS 1 2 3\nX\n", [&](TextScanner& scanner) {
    // Token 1 is asked for on both lines. The second line has only token 0, so the answer must be
    // empty and not the "1" left from the line before.
    last_tokens.emplace_back(scanner.token_count(), scanner.token_text(1));
  });
  EXPECT_EQ(last_tokens, (std::vector<std::pair<std::size_t, std::string>>{{4, "1"}, {1, ""}}));
}

// These helpers work on the line as written: case is kept, and the characters that separate tokens
// stay in the text after the first word. The last argument says whether blanks before the first
// word are skipped.
TEST(RawLine, FirstWordAndTheTextAfterIt) {
  EXPECT_EQ(FirstWordOf("$PatchScrlR 1 2<3"), "$PatchScrlR");
  EXPECT_EQ(FirstWordOf("  TEXT"), "TEXT");
  EXPECT_EQ(TextAfterFirstWord("TEXT  House, half <50>", true), "House, half <50>");
  EXPECT_EQ(TextAfterFirstWord("  TEXT \tOpening", true), "Opening");
  // Without the leading skip the first word of such a line is empty.
  EXPECT_EQ(TextAfterFirstWord("  TEXT Opening", false), "TEXT Opening");
  EXPECT_EQ(TextAfterFirstWord("$PLAYTEXT", false), "");
}

TEST(ReadLine, KeepsALongLineWhole) {
  const std::string long_line(250, 'a');
  std::vector<std::string> lines;
  FeedText(long_line + "\nNEXT\n", [&](TextScanner& scanner) { lines.emplace_back(scanner.line()); });
  EXPECT_EQ(lines, (std::vector<std::string>{long_line, "NEXT"}));
}

TEST(SplitTokens, KeepsEveryTokenOfALongLine) {
  // 500 pairs: far past 200 characters and 100 tokens.
  std::string line = "CHAN";
  Tokens expected = {"CHAN"};
  for (int channel = 1; channel <= 500; ++channel) {
    const std::string number = std::to_string(channel);
    // The remainder by 101 keeps the levels between 0 and 100, all of them valid percentages.
    const std::string level = std::to_string(channel % 101);
    line.append(" ").append(number).append("@").append(level);
    expected.push_back(number);
    expected.push_back(level);
  }
  EXPECT_EQ(SplitLine(line), expected);
}

// What the importers read of a line: the line, its number, its first word,
// its tokens, each token whole and the number the scanner reads of it.
struct ReadLineOfText {
  std::string line;
  std::size_t number = 0;
  std::string first_word;
  Tokens tokens;
  // A token of up to ten characters appears here in upper case, and a longer one as written:
  // "Manufacturer Quill" gives "Manufacturer" and "QUILL".
  Tokens whole_tokens;
  std::vector<std::pair<std::uint32_t, ValueReading>> numbers;
  friend bool operator==(const ReadLineOfText&, const ReadLineOfText&) = default;
};

bool Same(FieldValue a, FieldValue b) { return a.value == b.value && a.reading == b.reading; }

// Takes a full copy of the current line and, on the way, checks each token against the free
// readers. The scanner may use values it worked out while splitting, and these must agree with a
// fresh reading of the whole token under several limits.
ReadLineOfText TakeLine(TextScanner& scanner) {
  ReadLineOfText read{std::string(scanner.line()), scanner.line_number(), std::string(scanner.first_word()),
                      TokensOf(scanner), {}, {}};
  for (std::size_t i = 0; i < scanner.token_count(); ++i) {
    const std::string_view whole = scanner.whole_token(i);
    read.whole_tokens.emplace_back(whole);
    const FieldValue number = scanner.ReadTokenNumber(i);
    read.numbers.emplace_back(number.value, number.reading);
    // The values worked out while the line was split are those the readers
    // give of the whole token, whatever the limits.
    for (std::uint32_t limit : {0xFFFFu, 255u, 1u}) {
      // The limits run from the full 16 bits down to 1, so that the same token falls inside the
      // field for one limit and beyond it for another.
      EXPECT_TRUE(Same(scanner.ReadTokenNumber(i, limit), ReadWholeNumber(whole, limit))) << whole << " " << limit;
    }
    for (auto [max_percent, max_level] : {std::pair<std::uint16_t, std::uint16_t>{100, 0xFF}, {200, 0x1FF}, {10, 9}}) {
      EXPECT_TRUE(Same(scanner.ReadTokenLevel(i, max_percent, max_level), ReadLevel(whole, max_percent, max_level)))
          << whole << " " << max_percent;
    }
  }
  return read;
}

std::ostream& operator<<(std::ostream& out, const ReadLineOfText& read) { return out << read.number << ": " << read.line; }

TEST(ReadAndSplitLine, ReadsLinesTokensAndNumbersOfEveryKind) {
  // Line ends of every kind, lines of separators only, lower case, long
  // tokens, numbers with points, hexadecimal and other words.
  using std::string_literals::operator""s;
  using enum ValueReading;
  const std::string text =
      "CHAN 01@48 05@100\ncue 12.5\r\n\n  , / \nA\rB\r\nC\0D\nManufacturer Quill\n"
      "$$SPOT 40 PO.S<3 h80 12345678901 65536 1.2.3 .5 H8G 12A\n\t a=b>c\b\nLAST 7"s;
  const std::pair<std::uint32_t, ValueReading> no{0, kNotANumber};
  // A number too large for the field carries the largest 16-bit value together with the mark that
  // it did not fit.
  const std::pair<std::uint32_t, ValueReading> beyond{0xFFFF, kBeyondField};
  const ReadLineOfText expected[] = {
      {"CHAN 01@48 05@100", 1, "CHAN", {"CHAN", "01", "48", "05", "100"}, {"CHAN", "01", "48", "05", "100"},
       {no, {1, kRead}, {48, kRead}, {5, kRead}, {100, kRead}}},
      {"cue 12.5", 2, "cue", {"CUE", "12.5"}, {"CUE", "12.5"}, {no, no}},
      {"", 3, "", {""}, {""}, {no}},
      {"  , / ", 4, "", {""}, {""}, {no}},
      {"A", 5, "A", {"A"}, {"A"}, {no}},
      {"B", 6, "B", {"B"}, {"B"}, {no}},
      {"C", 7, "C", {"C"}, {"C"}, {no}},
      {"D", 8, "D", {"D"}, {"D"}, {no}},
      {"Manufacturer Quill", 9, "Manufacturer", {"MANUFACTUR", "QUILL"}, {"Manufacturer", "QUILL"}, {no, no}},
      {"$$SPOT 40 PO.S<3 h80 12345678901 65536 1.2.3 .5 H8G 12A", 10, "$$SPOT",
       {"$$SPOT", "40", "PO.S", "3", "H80", "1234567890", "65536", "1.2.3", ".5", "H8G", "12A"},
       {"$$SPOT", "40", "PO.S", "3", "H80", "12345678901", "65536", "1.2.3", ".5", "H8G", "12A"},
       {no, {40, kRead}, no, {3, kRead}, {0x80, kRead}, beyond, beyond, no, no, no, no}},
      {"\t a=b>c\b", 11, "a", {"A", "B", "C"}, {"A", "B", "C"}, {no, no, no}},
      {"LAST 7", 12, "LAST", {"LAST", "7"}, {"LAST", "7"}, {no, {7, kRead}}},
  };
  std::vector<ReadLineOfText> lines;
  FeedText(text, [&](TextScanner& scanner) { lines.push_back(TakeLine(scanner)); });
  // Must hold before the loop, which uses one index for both lists.
  ASSERT_EQ(lines.size(), std::size(expected));
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << expected[i];
}

// The last four bits hold the tenth, so "12" becomes 0x0120. Only four digits fit: "1234" would
// need 0x12340 and keeps 0x2340. 0xFFFF, which no decimal digits can give, marks a text that is no
// cue number.
TEST(ParseCueNumber, PacksDigitsAsBcd) {
  const std::pair<const char*, std::uint16_t> cases[] = {
      {"12.5", 0x0125}, {"12", 0x0120},  {".5", 0x0005}, {"1234", 0x2340}, {"999.9", 0x9999},
      {"0", 0x0000},    {"1.A", 0xFFFF}, {"1A", 0xFFFF}, {"12.", 0xFFFF},
  };
  for (auto [text, value] : cases) EXPECT_EQ(ParseCueNumber(text), value) << text;
}

// Each field's reader takes the forms the dialects and the standard write
// and nothing else; a number beyond the field says so, with the field's
// limit as its value.
TEST(FieldReaders, TakeOnlyTheFormsOfTheirField) {
  using enum ValueReading;
  struct Case {
    const char* token;
    FieldValue number, level, time, cue;
  };
  // Stands for a token the field does not take. A cue number beyond its field also has the value
  // 0, so the reading, not the value, tells the two apart from a real 0.
  constexpr FieldValue no{0, kNotANumber};
  // The same token goes through all four readers. "50" is the number 50, the level 128 (127.5
  // rounded up), and 50.0 as a time or cue number. "1:30.5" is only a time: 60 + 30.5 seconds,
  // packed as 0x0905. "16:39.9" is 999.9 seconds, the longest time that fits, and "16:40" is
  // already beyond it.
  const Case cases[] = {
      {"0", {0, kRead}, {0, kRead}, {0x0000, kRead}, {0x0000, kRead}},
      {"50", {50, kRead}, {128, kRead}, {0x0500, kRead}, {0x0500, kRead}},
      {"007", {7, kRead}, {18, kRead}, {0x0070, kRead}, {0x0070, kRead}},
      {"100", {100, kRead}, {255, kRead}, {0x1000, kRead}, {0x1000, kRead}},
      {"110", {110, kRead}, {255, kBeyondField}, {0x1100, kRead}, {0x1100, kRead}},
      {"256", {256, kRead}, {255, kBeyondField}, {0x2560, kRead}, {0x2560, kRead}},
      {"65535", {65535, kRead}, {255, kBeyondField}, {0x9999, kBeyondField}, {0, kBeyondField}},
      {"65537", {65535, kBeyondField}, {255, kBeyondField}, {0x9999, kBeyondField}, {0, kBeyondField}},
      {"4294967297", {65535, kBeyondField}, {255, kBeyondField}, {0x9999, kBeyondField}, {0, kBeyondField}},
      {"H80", {0x80, kRead}, {0x80, kRead}, no, no},
      {"h7f", {0x7F, kRead}, {0x7F, kRead}, no, no},
      {"H1FF", {0x1FF, kRead}, {0xFF, kBeyondField}, no, no},
      {"HFFFF", {0xFFFF, kRead}, {0xFF, kBeyondField}, no, no},
      {"H10000", {0xFFFF, kBeyondField}, {0xFF, kBeyondField}, no, no},
      {"H", no, no, no, no},
      {"H8G", no, no, no, no},
      {"FL", no, {255, kRead}, no, no},
      {"FULL", no, no, no, no},
      {"AT", no, no, no, no},
      {"%", no, no, no, no},
      {"50%", no, no, no, no},
      {"x9", no, no, no, no},
      {"12A", no, no, no, no},
      {"1e2", no, no, no, no},
      {"-5", no, no, no, no},
      {"", no, no, no, no},
      {"12.5", no, no, {0x0125, kRead}, {0x0125, kRead}},
      {"12.55", no, no, no, no},
      {".5", no, no, no, {0x0005, kRead}},
      {"5.", no, no, no, no},
      {"1.2.3", no, no, no, no},
      {"999.9", no, no, {0x9999, kRead}, {0x9999, kRead}},
      {"1:30.5", no, no, {0x0905, kRead}, no},
      {"1:5.0", no, no, {0x0650, kRead}, no},
      {"0:5", no, no, {0x0050, kRead}, no},
      {"16:39.9", no, no, {0x9999, kRead}, no},
      {"16:40", no, no, {0x9999, kBeyondField}, no},
      {"6555.0", no, no, {0x9999, kBeyondField}, {0, kBeyondField}},
      {"0:0:2.5", no, no, {0x0025, kRead}, no},
      {"1:00:00", no, no, {0x9999, kBeyondField}, no},
      {"1:2:3:4", no, no, no, no},
      {"1:", no, no, no, no},
      {"1005.0", no, no, {0x9999, kBeyondField}, {0, kBeyondField}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Same(ReadWholeNumber(c.token), c.number)) << "number " << c.token;
    EXPECT_TRUE(Same(ReadLevel(c.token), c.level)) << "level " << c.token;
    EXPECT_TRUE(Same(ReadTime(c.token), c.time)) << "time " << c.token;
    EXPECT_TRUE(Same(ReadCueNumber(c.token), c.cue)) << "cue number " << c.token;
  }
  // The spot words of R8 shows hold up to 200 percent, and 0x1FF.
  EXPECT_TRUE(Same(ReadLevel("200", 200, 0x1FF), {510, kRead}));
  // Past the percentage limit the value stays at the level of 200 percent, 510, and does not go up
  // to 0x1FF, which only the hexadecimal form reaches.
  EXPECT_TRUE(Same(ReadLevel("201", 200, 0x1FF), {510, kBeyondField}));
  EXPECT_TRUE(Same(ReadLevel("H1FF", 200, 0x1FF), {0x1FF, kRead}));
  EXPECT_TRUE(Same(ReadWholeNumber("256", 255), {255, kBeyondField}));
}

// The scanner's own readers of a token give what the readers give of the
// token as written: a token cut to 10 characters is read whole.
TEST(FieldReaders, TheScannerReadsTokensWhole) {
  FeedText("CHAN 7 000000000012 4294967297 fl h80 at 65535 65536\n", [](TextScanner& scanner) {
    EXPECT_EQ(scanner.ReadTokenNumber(1).value, 7u);
    // Cut to ten characters this token would be all zeros and read as 0; read whole it is 12.
    EXPECT_EQ(scanner.ReadTokenNumber(2).value, 12u);
    EXPECT_EQ(scanner.ReadTokenNumber(2).reading, ValueReading::kRead);
    // This is 2^32 + 1, which a 32-bit sum would wrap round to 1 and take for a valid number.
    EXPECT_EQ(scanner.ReadTokenNumber(3).reading, ValueReading::kBeyondField);
    EXPECT_EQ(scanner.ReadTokenLevel(4).value, 255u);
    EXPECT_EQ(scanner.ReadTokenLevel(5).value, 0x80u);
    EXPECT_EQ(scanner.ReadTokenLevel(6).reading, ValueReading::kNotANumber);
    // The spelling in the file is still there after upper-casing, for messages that quote it.
    EXPECT_EQ(scanner.written_token(6), "at");
    EXPECT_EQ(scanner.ReadTokenNumber(7).reading, ValueReading::kRead);
    EXPECT_EQ(scanner.ReadTokenNumber(8).reading, ValueReading::kBeyondField);
    EXPECT_EQ(scanner.ReadTokenNumber(9).reading, ValueReading::kNotANumber);  // past the last token
  });
}

// 10 percent is 25.5 and goes up to 26. 1 percent is the exception: 2.55 would give 3, but the
// expected level is 1, the level that LevelToPercent shows as 1 percent.
TEST(PercentToLevel, RoundsTheSinglePrecisionProductHalfUp) {
  const std::pair<std::uint16_t, std::uint32_t> cases[] = {
      {0, 0}, {1, 1}, {2, 5}, {10, 26}, {50, 128}, {90, 230}, {100, 255}, {200, 510},
  };
  for (auto [percent, level] : cases) EXPECT_EQ(PercentToLevel(percent), level) << percent;
}

class FeedLoopTest : public ::testing::Test {
 protected:
  // Feeds the file through the scanner and records every line it parses.
  std::vector<std::string> FeedLines(const std::string& bytes, const std::string& stop_at = "") {
    // A fresh reader and scanner for each call, so line numbers and Ctrl-Z findings do not carry
    // over from an earlier text.
    std::unique_ptr<ShowTextReader> text = Open(bytes);
    ShowTextReader& reader = *text;
    TextScanner scanner;
    bool stop = false;
    std::vector<std::string> lines;
    std::int16_t status = scanner.Feed(reader, stop, [&]() -> std::int16_t {
      scanner.ReadAndSplitLine();
      lines.emplace_back(scanner.line());
      // The line is recorded before the flag is set, so the stopping line is the last one
      // returned.
      if (!stop_at.empty() && scanner.line() == stop_at) stop = true;
      return 0;
    });
    EXPECT_EQ(status, 0);
    // Asked only after feeding has ended, when the reader has come to the Ctrl-Z if there is one.
    // The answers are copied because the reader goes away with this function.
    ended_at_ctrl_z_ = reader.ended_at_ctrl_z();
    ctrl_z_starts_a_line_ = reader.ctrl_z_starts_a_line();
    bytes_after_ctrl_z_ = reader.CountBytesAfterCtrlZ();
    too_large_ = reader.too_large();
    return lines;
  }

  // A reader of `bytes` as a show text file.
  std::unique_ptr<ShowTextReader> Open(const std::string& bytes) {
    files_.Put("show.ust", bytes);
    InputFailure failure;
    // Kept in the fixture so that the opened file stays there while the returned reader is used.
    // The next Open replaces it, so finish with one reader before opening another.
    input_ = files_.OpenInput("show.ust", kMaxShowTextSize, failure);
    EXPECT_TRUE(input_);
    return std::make_unique<ShowTextReader>(*input_);
  }

  // Declared before input_ and therefore destroyed after it: the input is closed before the test
  // files go.
  testing::TestFiles files_;
  std::unique_ptr<InputFile> input_;
  // What the reader of the last FeedLines said of a Ctrl-Z.
  bool ended_at_ctrl_z_ = false;
  bool ctrl_z_starts_a_line_ = false;
  std::uint64_t bytes_after_ctrl_z_ = 0;
  bool too_large_ = false;
};

TEST_F(FeedLoopTest, CrLfAndLfTextsGiveTheSameLines) {
  std::vector<std::string> expected = {"CUE 1", "", "CHAN 1/50", "ENDDATA"};
  EXPECT_EQ(FeedLines("CUE 1\n\nCHAN 1/50\nENDDATA\n"), expected);
  EXPECT_EQ(FeedLines("CUE 1\r\n\r\nCHAN 1/50\r\nENDDATA\r\n"), expected);
}

TEST_F(FeedLoopTest, ParsesALastLineWithoutLineEnd) {
  EXPECT_EQ(FeedLines("A\nB"), (std::vector<std::string>{"A", "B"}));
}

TEST_F(FeedLoopTest, CtrlZEndsTheInput) {
  // The literal is split because the C would otherwise be taken as another digit of the \x escape.
  EXPECT_EQ(FeedLines("A\r\nB\r\n\x1A"
                      "C\r\n"),
            (std::vector<std::string>{"A", "B"}));
}

// The reader tells where a Ctrl-Z stood and how much came after it.
TEST_F(FeedLoopTest, ACtrlZIsFoundWithWhatFollowsIt) {
  struct Case {
    std::string bytes;
    bool ended_at_ctrl_z;
    bool starts_a_line;
    std::uint64_t after;
  };
  // In the third case the Ctrl-Z follows the B on its own line, so it does not start one, and the
  // five bytes after it are CR, LF, C, CR and LF. The last case puts 200000 bytes behind it to
  // show that the count covers a long remainder too.
  const Case cases[] = {
      {"A\r\nB\r\n", false, false, 0},
      {"A\r\nB\r\n\x1A", true, true, 0},
      {"A\r\nB\x1A\r\nC\r\n", true, false, 5},
      {"\x1A" + std::string(200000, 'x'), true, true, 200000},
  };
  for (const Case& c : cases) {
    FeedLines(c.bytes);
    EXPECT_EQ(ended_at_ctrl_z_, c.ended_at_ctrl_z) << c.bytes.substr(0, 20);
    EXPECT_EQ(ctrl_z_starts_a_line_, c.starts_a_line) << c.bytes.substr(0, 20);
    EXPECT_EQ(bytes_after_ctrl_z_, c.after) << c.bytes.substr(0, 20);
    EXPECT_FALSE(too_large_);
  }
}

TEST_F(FeedLoopTest, StopFlagEndsFeeding) {
  EXPECT_EQ(FeedLines("A\nENDDATA\nB\n", "ENDDATA"), (std::vector<std::string>{"A", "ENDDATA"}));
}

TEST_F(FeedLoopTest, LinesAcrossManyBufferFillsArriveWhole) {
  std::string text;
  std::vector<std::string> expected;
  for (int i = 0; i < 3000; ++i) {
    // The lengths change from line to line, so buffer ends fall at many different places, within
    // words as well as around the CR and LF.
    std::string line = "CHAN " + std::to_string(i) + "/" + std::string(static_cast<std::size_t>(i % 190), 'x');
    expected.push_back(line);
    text += line + "\r\n";
  }
  EXPECT_EQ(FeedLines(text), expected);
}

TEST_F(FeedLoopTest, AStatusFromTheLineOperationEndsTheLoop) {
  std::unique_ptr<ShowTextReader> reader = Open("A\nB\nC\n");
  TextScanner scanner;
  bool stop = false;
  int calls = 0;
  // A status other than 0 from the line operation comes back from Feed unchanged, and line C is
  // never handed over.
  EXPECT_EQ(scanner.Feed(*reader, stop,
                         [&]() -> std::int16_t {
                           scanner.ReadAndSplitLine();
                           return ++calls == 2 ? -25 : 0;
                         }),
            -25);
  EXPECT_EQ(calls, 2);
}

// With an operation for empty lines, runs of NUL bytes, line breaks and
// lone CRs go to it in counts, across buffer fills; every other line goes to
// the line operation with the line number it has when fed line by line.
TEST_F(FeedLoopTest, EmptyLinesGoToTheirOperationInRuns) {
  const std::string text = "A 1\n" + std::string(200000, '\0') + "\r\nB 2\n\n\n  \n\rC" + std::string(70000, '\n');
  std::vector<std::pair<std::size_t, std::string>> numbered;  // line by line, the empty ones left out
  // Each line is counted, also the empty ones, so these are the numbers the run-by-run feeding
  // below must reproduce.
  for (std::size_t number = 1; const std::string& line : FeedLines(text)) {
    if (!line.empty()) numbered.emplace_back(number, line);
    ++number;
  }
  ASSERT_EQ(numbered.size(), 4u);  // A, B, the blanks, C

  std::unique_ptr<ShowTextReader> reader = Open(text);
  TextScanner scanner;
  bool stop = false;
  std::vector<std::pair<std::size_t, std::string>> parsed;
  std::size_t empty = 0;
  EXPECT_EQ(scanner.Feed(
                *reader, stop,
                [&]() -> std::int16_t {
                  scanner.ReadAndSplitLine();
                  parsed.emplace_back(scanner.line_number(), std::string(scanner.line()));
                  return 0;
                },
                [&](std::size_t count) { empty += count; }),
            0);
  EXPECT_EQ(parsed, numbered);
  // In text order: the NUL bytes, the CR LF after them, the two line breaks after B's own, the
  // lone CR before C, and the rest of the 70000. The line of two blanks is not empty and goes to
  // the line operation.
  EXPECT_EQ(empty, 200000u + 1 + 2 + 1 + 69999);  // the first line break after C ends C
  EXPECT_EQ(scanner.line_number(), 4 + empty);
}

// CR followed by LF is one line end, while two CRs in a row are two, with an empty line between
// them.
TEST_F(FeedLoopTest, ALoneCarriageReturnEndsALine) {
  EXPECT_EQ(FeedLines("A\rB\r\nC\r\rD"), (std::vector<std::string>{"A", "B", "C", "", "D"}));
}

TEST_F(FeedLoopTest, LinesLongerThanAReadArriveWhole) {
  // Lines across several reads of the feed loop, the last without line end.
  std::string first(200000, 'q');
  std::string last(150000, 'r');
  EXPECT_EQ(FeedLines(first + "\r\nX\r\n" + last), (std::vector<std::string>{first, "X", last}));
}

}  // namespace
}  // namespace ustconv

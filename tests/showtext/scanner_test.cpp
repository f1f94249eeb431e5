#include "showtext/scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binary/memory_files.h"
#include "showtext/text_file.h"

namespace ustconv {
namespace {

std::vector<std::string> TokensOf(TextScanner& scanner) {
  std::vector<std::string> tokens;
  for (std::size_t i = 0; i < scanner.token_count(); ++i) tokens.emplace_back(scanner.token_text(i));
  return tokens;
}

std::vector<std::string> SplitLine(const std::string& line) {
  TextScanner scanner;
  scanner.LoadForTest(line);
  scanner.ReadLine();
  scanner.SplitTokens();
  scanner.UpperCaseTokens();
  return TokensOf(scanner);
}

using Tokens = std::vector<std::string>;

TEST(SplitTokens, CutsAtSeparatorsAndKeepsTenCharacters) {
  EXPECT_EQ(SplitLine("MANUFACTURER QUILL"), (Tokens{"MANUFACTUR", "QUILL"}));
  EXPECT_EQ(SplitLine("cue 12.5"), (Tokens{"CUE", "12.5"}));
  EXPECT_EQ(SplitLine("CHAN 1<2@3"), (Tokens{"CHAN", "1", "2", "3"}));
  EXPECT_EQ(SplitLine("CHAN 1,2/3"), (Tokens{"CHAN", "1", "2", "3"}));
  EXPECT_EQ(SplitLine("\t a=b>c\b"), (Tokens{"A", "B", "C"}));
  EXPECT_EQ(SplitLine("$$SPOT 1:2.5 !x"), (Tokens{"$$SPOT", "1:2.5", "!X"}));
}

TEST(SplitTokens, EveryLineHasAtLeastOneToken) {
  EXPECT_EQ(SplitLine(""), (Tokens{""}));
  EXPECT_EQ(SplitLine("  , / "), (Tokens{""}));
}

TEST(SplitTokens, ClearsTheTokensOfThePreviousLine) {
  TextScanner scanner;
  scanner.LoadForTest("CHANNELS 1 2 3\nX\n");
  scanner.ReadLine();
  scanner.SplitTokens();
  scanner.ReadLine();
  scanner.SplitTokens();
  EXPECT_EQ(scanner.token_count(), 1u);
  EXPECT_EQ(scanner.token_text(1), "");
}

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
  std::string long_line(250, 'a');
  TextScanner scanner;
  scanner.LoadForTest(long_line + "\nNEXT\n");
  scanner.ReadLine();
  EXPECT_EQ(scanner.line(), long_line);
  scanner.ReadLine();
  EXPECT_EQ(scanner.line(), "NEXT");
}

TEST(SplitTokens, KeepsEveryTokenOfALongLine) {
  // 500 pairs: far past 200 characters and 100 tokens.
  std::string line = "CHAN";
  Tokens expected = {"CHAN"};
  for (int channel = 1; channel <= 500; ++channel) {
    const std::string number = std::to_string(channel);
    const std::string level = std::to_string(channel % 101);
    line.append(" ").append(number).append("@").append(level);
    expected.push_back(number);
    expected.push_back(level);
  }
  EXPECT_EQ(SplitLine(line), expected);
}

TEST(ReadLine, ALoneCarriageReturnEndsALine) {
  TextScanner scanner;
  scanner.LoadForTest("A\rB\r\nC");
  std::vector<std::string> lines;
  for (int i = 0; i < 4; ++i) {
    scanner.ReadLine();
    lines.emplace_back(scanner.line());
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"A", "B", "", "C"}));
}

// What the importers read of a line: the line, its tokens and each token's
// number, the token read again after its number.
struct ReadLineOfText {
  std::string line;
  Tokens tokens;
  std::vector<std::uint16_t> numbers;
  Tokens after_numbers;
  std::string first_word;
};

ReadLineOfText TakeLine(TextScanner& scanner) {
  ReadLineOfText read{std::string(scanner.line()), TokensOf(scanner), {}, {}, std::string(scanner.first_word())};
  for (std::size_t i = 0; i < scanner.token_count(); ++i) {
    read.numbers.push_back(scanner.ParseTokenNumber(i));
    read.after_numbers.emplace_back(scanner.token_text(i));
  }
  return read;
}

bool operator==(const ReadLineOfText& a, const ReadLineOfText& b) {
  return a.line == b.line && a.tokens == b.tokens && a.numbers == b.numbers && a.after_numbers == b.after_numbers &&
         a.first_word == b.first_word;
}

TEST(ReadAndSplitLine, ReadsWhatReadLineAndSplitTokensRead) {
  // Line ends of every kind, lines of separators only, lower case, long
  // tokens and lines, numbers with points, hexadecimal and other words.
  using std::string_literals::operator""s;
  std::string text =
      "CHAN 01@48 05@100 35@79\ncue 12.5\r\n\n  , / \nA\rB\r\nC\0D\nManufacturer Quill\n"
      "$$SPOT 40 PO.S<3 h80 12345678901 65536 1.2.3 .5 H8G 12A\n\t a=b>c\b\n"s;
  text += "CHAN";
  for (int channel = 1; channel <= 300; ++channel) text += " " + std::to_string(channel) + "@" + std::to_string(channel % 101);
  text += "\nLAST 7";
  TextScanner apart;
  TextScanner together;
  apart.LoadForTest(text);
  together.LoadForTest(text);
  std::size_t lines = 0;
  while (lines < 100) {
    apart.ReadLine();
    apart.SplitTokens();
    apart.UpperCaseTokens();
    together.ReadAndSplitLine();
    together.UpperCaseTokens();
    const ReadLineOfText expected = TakeLine(apart);
    EXPECT_EQ(TakeLine(together), expected) << expected.line;
    EXPECT_EQ(together.line_number(), apart.line_number());
    ++lines;
    if (expected.line == "LAST 7") break;
  }
  EXPECT_EQ(lines, 15u);
}

TEST(ParseTokenNumber, ReadsTokensAsParseNumberDoesAndShortensThem) {
  TextScanner scanner;
  scanner.LoadForTest("$$SPOT 12345678901 0065536 12.5 PO.S h80 007\n");
  scanner.ReadAndSplitLine();
  scanner.UpperCaseTokens();
  const std::vector<std::pair<std::string, std::uint16_t>> expected = {
      {"1234567890", static_cast<std::uint16_t>(1234567890u)}, {"0065536", 0}, {"125", 125},
      {"POS", kInvalidNumber}, {"H80", 0x80}, {"007", 7}};
  ASSERT_EQ(scanner.token_count(), expected.size() + 1);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(scanner.ParseTokenNumber(i + 1), expected[i].second) << expected[i].first;
    EXPECT_EQ(scanner.token_text(i + 1), expected[i].first);
  }
  EXPECT_EQ(scanner.ParseTokenNumber(expected.size() + 1), kInvalidNumber);
  // The line itself is what was read.
  EXPECT_EQ(scanner.line(), "$$SPOT 12345678901 0065536 12.5 PO.S h80 007");
}

TEST(ParseNumber, ReadsDecimalAndHexadecimalTokens) {
  const std::pair<const char*, std::uint16_t> cases[] = {
      {"0", 0},          {"255", 255},    {"12.5", 125},   {"H80", 128},      {"H", 0},
      {"HFFFF", 0xFFFF}, {"65536", 0},    {"H8G", 0xFFFF}, {"12A", 0xFFFF},   {"", 0xFFFF},
      {"X1", 0xFFFF},    {"h80", 0xFFFF}, {".5", 5},       {"1.2.3", 0xFFFF},
  };
  for (auto [text, value] : cases) {
    Token token = MakeToken(text);
    EXPECT_EQ(ParseNumber(token), value) << text;
  }
}

TEST(ParseNumber, RemovesThePointInPlace) {
  Token token = MakeToken("12.5");
  ParseNumber(token);
  EXPECT_EQ(TokenText(token), "125");
}

TEST(ParseNumber, LowerCaseHexadecimalWorksAfterUpperCasing) {
  Token token = MakeToken("h80");
  UpperCaseToken(token);
  EXPECT_EQ(ParseNumber(token), 128);
}

TEST(ParseCueNumber, PacksDigitsAsBcd) {
  const std::pair<const char*, std::uint16_t> cases[] = {
      {"12.5", 0x0125}, {"12", 0x0120},  {".5", 0x0005}, {"1234", 0x2340}, {"999.9", 0x9999},
      {"0", 0x0000},    {"1.A", 0xFFFF}, {"1A", 0xFFFF}, {"12.", 0xFFFF},
  };
  for (auto [text, value] : cases) EXPECT_EQ(ParseCueNumber(MakeToken(text)), value) << text;
}

TEST(ParseTime, PacksTenthsOfASecondAsBcd) {
  const std::pair<const char*, std::uint16_t> cases[] = {
      {"2.5", 0x0025},     {"5", 0x0050},     {"0", 0x0000},   {"1:30", 0x0900},  {"1:30.5", 0x0905},
      {"1:00:00", 0x6000}, {"100.0", 0x1000}, {"100", 0x1000}, {"999.9", 0x9999}, {"0:5", 0x0050},
      {"12.5", 0x0125},    {".5", 0x0005},    {"", 0x0000},
  };
  for (auto [text, value] : cases) EXPECT_EQ(ParseTime(MakeToken(text)), value) << text;
}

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
    files_.Put("show.ust", bytes);
    InputFailure failure;
    auto input = files_.OpenInput("show.ust", kMaxShowTextSize, failure);
    EXPECT_TRUE(input);
    ShowTextReader reader(*input);
    TextScanner scanner;
    bool stop = false;
    std::vector<std::string> lines;
    std::int16_t status = scanner.Feed(reader, stop, [&]() -> std::int16_t {
      scanner.ReadLine();
      lines.emplace_back(scanner.line());
      if (!stop_at.empty() && scanner.line() == stop_at) stop = true;
      return 0;
    });
    EXPECT_EQ(status, 0);
    return lines;
  }

  MemoryFiles files_;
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
  EXPECT_EQ(FeedLines("A\r\nB\r\n\x1A"
                      "C\r\n"),
            (std::vector<std::string>{"A", "B"}));
}

TEST_F(FeedLoopTest, StopFlagEndsFeeding) {
  EXPECT_EQ(FeedLines("A\nENDDATA\nB\n", "ENDDATA"), (std::vector<std::string>{"A", "ENDDATA"}));
}

TEST_F(FeedLoopTest, LinesAcrossManyBufferFillsArriveWhole) {
  std::string text;
  std::vector<std::string> expected;
  for (int i = 0; i < 3000; ++i) {
    std::string line = "CHAN " + std::to_string(i) + "/" + std::string(static_cast<std::size_t>(i % 190), 'x');
    expected.push_back(line);
    text += line + "\r\n";
  }
  EXPECT_EQ(FeedLines(text), expected);
}

TEST_F(FeedLoopTest, AStatusFromTheLineOperationEndsTheLoop) {
  files_.Put("show.ust", "A\nB\nC\n");
  InputFailure failure;
  auto input = files_.OpenInput("show.ust", kMaxShowTextSize, failure);
  ASSERT_TRUE(input);
  ShowTextReader reader(*input);
  TextScanner scanner;
  bool stop = false;
  int calls = 0;
  EXPECT_EQ(scanner.Feed(reader, stop,
                         [&]() -> std::int16_t {
                           scanner.ReadLine();
                           return ++calls == 2 ? -25 : 0;
                         }),
            -25);
  EXPECT_EQ(calls, 2);
}

TEST_F(FeedLoopTest, LinesLongerThanAReadArriveWhole) {
  // Lines across several reads of the feed loop, the last without line end.
  std::string first(200000, 'q');
  std::string last(150000, 'r');
  EXPECT_EQ(FeedLines(first + "\r\nX\r\n" + last), (std::vector<std::string>{first, "X", last}));
}

}  // namespace
}  // namespace ustconv

#include "showtext/text_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace ustconv {
namespace {

std::string ReadAll(ShowTextReader& reader, std::size_t chunk) {
  std::string text;
  std::string buffer(chunk, '\0');
  while (std::size_t got = reader.Read(buffer.data(), buffer.size())) text.append(buffer.data(), got);
  return text;
}

TEST(ShowTextWriter, WritesEveryLineBreakAsCrLf) {
  testing::TempDir dir;
  std::string path = dir.File("out.ust");
  ShowTextWriter writer;
  ASSERT_TRUE(writer.Open(path));
  writer.Write("\nCUE 1");
  writer.Write("\n\nENDDATA\n");
  ASSERT_TRUE(writer.Close());
  EXPECT_EQ(testing::ReadFile(path), "\r\nCUE 1\r\n\r\nENDDATA\r\n");
}

TEST(ShowTextWriter, PrintsFragmentsOfAnyLength) {
  testing::TempDir dir;
  std::string path = dir.File("out.ust");
  ShowTextWriter writer;
  ASSERT_TRUE(writer.Open(path));
  writer.Print("\nCUE   \t%s", "12.5");
  std::string long_text(1000, 't');
  writer.Print("\nTEXT    %s", long_text.c_str());
  ASSERT_TRUE(writer.Close());
  EXPECT_EQ(testing::ReadFile(path), "\r\nCUE   \t12.5\r\nTEXT    " + long_text);
}

TEST(ShowTextWriter, ReportsAFullDevice) {
  ShowTextWriter writer;
  if (!writer.Open("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  writer.Write(std::string(100, 'x'));
  EXPECT_FALSE(writer.Close());
}

TEST(ShowTextReader, TranslatesLikeTextMode) {
  testing::TempDir dir;
  std::string path = dir.File("in.ust");
  const std::pair<std::string, std::string> cases[] = {
      {"A\r\nB\r\n", "A\nB\n"},
      {"A\rB\n", "A\rB\n"},
      {"A\r", "A\r"},
      {"A\r\r\nB", "A\r\nB"},
      {"A\x1A" "B", "A"},
      {"\x1A", ""},
  };
  for (const auto& [raw, text] : cases) {
    testing::WriteFile(path, raw);
    for (std::size_t chunk : {1u, 2u, 3896u}) {
      ShowTextReader reader;
      ASSERT_TRUE(reader.Open(path));
      EXPECT_EQ(ReadAll(reader, chunk), text) << "chunk " << chunk;
      EXPECT_TRUE(reader.AtEnd());
    }
  }
}

TEST(ShowTextReader, JoinsCrLfAcrossItsOwnRefills) {
  testing::TempDir dir;
  std::string path = dir.File("in.ust");
  // The CR falls on the last byte of the reader's first raw block.
  std::string raw(65535, 'x');
  raw += "\r\nEND";
  testing::WriteFile(path, raw);
  ShowTextReader reader;
  ASSERT_TRUE(reader.Open(path));
  EXPECT_EQ(ReadAll(reader, 4096), std::string(65535, 'x') + "\nEND");
}

TEST(ShowTextReader, RefusesADirectoryAndAMissingFile) {
  testing::TempDir dir;
  ShowTextReader reader;
  EXPECT_FALSE(reader.Open(dir.path().string()));
  EXPECT_FALSE(reader.is_open());
  EXPECT_FALSE(reader.Open(dir.File("missing.ust")));
}

TEST(ShowTextReader, IsNotAtEndBeforeAReadMeetsTheEnd) {
  testing::TempDir dir;
  std::string path = dir.File("in.ust");
  testing::WriteFile(path, "ABCD");
  ShowTextReader reader;
  ASSERT_TRUE(reader.Open(path));
  char buffer[4];
  EXPECT_EQ(reader.Read(buffer, 4), 4u);
  EXPECT_FALSE(reader.AtEnd());
  EXPECT_EQ(reader.Read(buffer, 4), 0u);
  EXPECT_TRUE(reader.AtEnd());
}

}  // namespace
}  // namespace ustconv

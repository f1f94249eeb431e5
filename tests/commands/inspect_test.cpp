#include "commands/inspect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace ustconv {
namespace {

std::string ExampleFile(const std::string& name) { return std::string(USTCONV_EXAMPLES_DIR) + "/" + name; }

ShowFileInspection Inspect(const std::string& path, bool levels = false) {
  std::string error;
  std::optional<ShowFileInspection> inspection = InspectShowFile(path, levels, error);
  EXPECT_TRUE(inspection.has_value()) << error;
  return inspection.value_or(ShowFileInspection{});
}

std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every cut of a show file shows the records before the cut, exactly as the
// whole file shows them, and names the offset of the first one it lost.
class InspectCutFileTest : public ::testing::TestWithParam<const char*> {};

TEST_P(InspectCutFileTest, ShowsTheRecordsBeforeTheCutAndWhereItIs) {
  const std::string name = GetParam();
  const ShowFileInspection whole = Inspect(ExampleFile(name), true);
  ASSERT_FALSE(whole.damage) << whole.damage->reason;
  ASSERT_GT(whole.records.size(), 2u);
  const std::vector<std::uint8_t> bytes = ReadAll(ExampleFile(name));
  const std::size_t first_record = whole.records.front().offset;
  // The example R8 cue file, as a console writes it, leaves its file word 0.
  const bool counts_records = std::any_of(whole.header.begin(), whole.header.end(), [&whole](const auto& field) {
    return field.name == "file_word" && field.value == static_cast<long>(whole.records.size());
  });

  testing::TempDir dir;
  const std::string cut_path = dir.File(name);
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    testing::WriteFile(cut_path, std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
    const ShowFileInspection part = Inspect(cut_path, true);
    ASSERT_LE(part.records.size(), whole.records.size());
    for (std::size_t i = 0; i < part.records.size(); ++i) {
      EXPECT_EQ(part.records[i].offset, whole.records[i].offset);
      EXPECT_EQ(part.records[i].type, whole.records[i].type);
      EXPECT_EQ(part.records[i].number, whole.records[i].number);
      EXPECT_EQ(part.records[i].length, whole.records[i].length);
      EXPECT_EQ(part.records[i].channels.size(), whole.records[i].channels.size());
      EXPECT_EQ(part.records[i].spot_values.size(), whole.records[i].spot_values.size());
    }
    if (cut < first_record) {
      ASSERT_TRUE(part.damage);
      EXPECT_EQ(part.damage->offset, 0u);
      continue;
    }
    // Reading stops where the first record the cut reaches begins. Fewer
    // zero bytes than a record header there may be a copy program's padding:
    // only a header that counts its records tells the cut.
    const std::size_t expected_offset = whole.records[part.records.size()].offset;
    const bool looks_like_padding =
        cut - expected_offset < 16 && std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(expected_offset),
                                                  bytes.begin() + static_cast<std::ptrdiff_t>(cut),
                                                  [](std::uint8_t b) { return b == 0; });
    if (looks_like_padding && !counts_records) {
      EXPECT_FALSE(part.damage);
      continue;
    }
    ASSERT_TRUE(part.damage);
    EXPECT_EQ(part.damage->offset, expected_offset) << part.damage->reason;
  }
}

INSTANTIATE_TEST_SUITE_P(ExampleShows, InspectCutFileTest,
                         ::testing::Values("c0021.cue", "c0021.lib", "v0021.cue", "v0021.lib"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name) if (c == '.') c = '_';
                           return name;
                         });

TEST(InspectShowFile, DecodesTheLevelsTheExportShows) {
  // c0021's first cue: channels 1 to 12 at full (CHAN 01@100 ... 12@100).
  const ShowFileInspection quill = Inspect(ExampleFile("c0021.cue"), true);
  ASSERT_EQ(quill.family, "Quill");
  const InspectedRecord& cue = quill.records.front();
  EXPECT_EQ(cue.type, 0x00);
  EXPECT_EQ(cue.number, 0x0010);
  ASSERT_EQ(cue.channels.size(), 12u);
  for (int c = 0; c < 12; ++c) {
    EXPECT_EQ(cue.channels[c].number, c + 1);
    EXPECT_EQ(cue.channels[c].level, 255);
  }
  EXPECT_EQ(CompanionNames(cue.companion_flags), std::vector<std::string_view>{"text"});
}

TEST(InspectShowFile, RefusesWhatIsNoShowFile) {
  testing::TempDir dir;
  testing::WriteFile(dir.File("notes.txt"), "some notes, not a show");
  std::string error;
  EXPECT_FALSE(InspectShowFile(dir.File("notes.txt"), false, error));
  EXPECT_NE(error.find("neither a Quill nor an R8 show file"), std::string::npos);
  EXPECT_FALSE(InspectShowFile(dir.File("missing.cue"), false, error));
  EXPECT_FALSE(InspectShowFile(dir.path().string(), false, error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos);

  // A compressed show is shown as such, header and all.
  std::string compressed(84, '\0');
  compressed[0] = static_cast<char>(0xE0);
  compressed[1] = 0x72;
  testing::WriteFile(dir.File("c0011.cue"), compressed);
  const ShowFileInspection inspection = Inspect(dir.File("c0011.cue"));
  ASSERT_TRUE(inspection.damage);
  EXPECT_EQ(inspection.damage->offset, 0u);
  EXPECT_EQ(inspection.damage->reason, "a compressed show file");
}

}  // namespace
}  // namespace ustconv

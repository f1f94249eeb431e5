#include "commands/inspect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "quill/quill_export.h"
#include "quill/quill_files.h"
#include "quill/quill_inspect.h"
#include "r8/r8_export.h"
#include "r8/r8_files.h"
#include "r8/r8_inspect.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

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

// The export's verdict and inspect's agree on every file of a show, whole,
// cut at any point, or with three bytes flipped anywhere: inspect calls a
// file damaged exactly when the export refuses the show for it.
struct ShowUnderTest {
  const char* family;
  const char* base;
  std::vector<const char*> extensions;
};

InspectedFileKind KindOf(const std::string& extension) {
  if (extension == ".cue") return InspectedFileKind::kCueFile;
  if (extension == ".lib") return InspectedFileKind::kLibraryFile;
  if (extension == ".pat") return InspectedFileKind::kPatchFile;
  if (extension == ".txt") return InspectedFileKind::kPlayTextFile;
  return InspectedFileKind::kDeviceFile;
}

class InspectVerdictTest : public ::testing::TestWithParam<ShowUnderTest> {
 protected:
  bool Quill() const { return std::string(GetParam().family) == "Quill"; }

  // True when the export refuses the show with `changed` in place of the
  // file of that extension.
  // The example show in memory, with `changed` in place of the file of that extension.
  void PutShow(testing::TestFiles& files, const std::string& changed_extension,
               const std::vector<std::uint8_t>& changed) {
    for (const char* extension : GetParam().extensions) {
      files.Put(Base() + extension,
                extension == changed_extension ? changed : ReadAll(ExampleFile(GetParam().base + std::string(extension))));
    }
  }
  std::string Base() const { return std::string("/show/") + GetParam().base; }

  bool ExportRefuses(const std::string& changed_extension, const std::vector<std::uint8_t>& changed) {
    testing::TestFiles files;
    PutShow(files, changed_extension, changed);
    const std::string base = Base();
    UnheardMessages messages;
    UnseenProgress progress;
    const ConversionStatus status = Quill() ? quill::Export(base + ".cue", "/show/out.ust", messages, progress, files)
                                            : r8::Export(base + ".cue", "/show/out.ust", messages, progress, files);
    return status != kStatusSuccess;
  }

  // Inspected as the command line does, with the rest of the show beside it.
  bool InspectCallsDamaged(const std::string& extension, const std::vector<std::uint8_t>& bytes, bool levels) {
    testing::TestFiles files;
    PutShow(files, extension, bytes);
    std::string error;
    const std::optional<ShowFileInspection> inspection = InspectShowFile(files, Base() + extension, levels, error);
    return !inspection || inspection->damage.has_value();
  }

  void ExpectSameVerdict(const std::string& extension, const std::vector<std::uint8_t>& bytes, const std::string& what) {
    const bool refused = ExportRefuses(extension, bytes);
    EXPECT_EQ(InspectCallsDamaged(extension, bytes, false), refused) << extension << " " << what;
    EXPECT_EQ(InspectCallsDamaged(extension, bytes, true), refused) << extension << " " << what << " (--levels)";
  }
};

TEST_P(InspectVerdictTest, AgreesWithTheExportOnCutFiles) {
  for (const char* extension : GetParam().extensions) {
    const std::vector<std::uint8_t> whole = ReadAll(ExampleFile(GetParam().base + std::string(extension)));
    ASSERT_FALSE(whole.empty());
    ExpectSameVerdict(extension, whole, "whole");
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
      ExpectSameVerdict(extension, std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)),
                        "cut at " + std::to_string(cut));
    }
  }
}

TEST_P(InspectVerdictTest, AgreesWithTheExportOnFlippedBytes) {
  // Every byte of every file, headers included: a companion's header is the
  // show's header again, which the export compares with the cue file's.
  for (const char* extension : GetParam().extensions) {
    const std::vector<std::uint8_t> whole = ReadAll(ExampleFile(GetParam().base + std::string(extension)));
    for (std::size_t at = 0; at + 3 <= whole.size(); ++at) {
      for (std::uint8_t mask : {std::uint8_t{0xFF}, std::uint8_t{0x80}}) {
        std::vector<std::uint8_t> flipped = whole;
        for (std::size_t i = at; i < at + 3; ++i) flipped[i] ^= mask;
        ExpectSameVerdict(extension, flipped, "flipped at " + std::to_string(at) + " with " + std::to_string(mask));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ExampleShows, InspectVerdictTest,
                         ::testing::Values(ShowUnderTest{"Quill", "c0021", {".cue", ".lib", ".pat", ".txt", ".MIX"}},
                                           ShowUnderTest{"R8", "v0021", {".cue", ".lib", ".pat", ".txt", ".MIX"}}),
                         [](const auto& info) { return std::string(info.param.family); });

// A header with fewer 8-bit slots than its slots per spot need: the export
// refuses the counts, and inspect must not read beyond the extension table
// for the slots it lacks.
TEST(InspectShowFile, RefusesTooFewEightBitSlotsWithoutReadingPastTheTable) {
  std::vector<std::uint8_t> cue = ReadAll(ExampleFile("c0021.cue"));
  ASSERT_EQ(cue[10], 20);  // slots per spot
  for (std::uint8_t eight_bit_slots : {0, 1, 16, 17}) {
    cue[11] = eight_bit_slots;
    for (bool levels : {true, false}) {
      const ShowFileInspection inspection = quill::InspectQuillFile(cue, InspectedFileKind::kCueFile, levels);
      ASSERT_TRUE(inspection.damage) << int{eight_bit_slots};
      EXPECT_EQ(inspection.damage->offset, 0u);
      EXPECT_EQ(inspection.damage->reason, "the header's counts lie beyond what a Quill show holds");
    }
  }
}

// A cue file (found by fuzzing) of a show without spots and without a level
// buffer, whose records claim values in the 16-bit spot sections: the
// export's walk, which inspect runs, must clear no buffer that is not there.
TEST(InspectShowFile, ReadsRecordsOfAShowWithoutALevelBuffer) {
  std::vector<std::uint8_t> cue(539, 0);
  const std::pair<std::size_t, std::uint8_t> bytes[] = {
      {0, 0x80}, {2, 0x0D}, {4, 0x97}, {76, 0x10}, {78, 0x01}, {79, 0xCB}, {82, 0xFC}, {83, 0xFF},
      {129, 0x10}, {131, 0x01}, {132, 0xCB}, {134, 0xFF}, {135, 0xFF}, {136, 0xFF}, {137, 0xFF}, {138, 0xFF},
      {139, 0xFF}, {140, 0xFF}, {141, 0xFF}, {142, 0xA8}, {144, 0x24}, {162, 0x50}, {177, 0x02}, {181, 0x24},
      {258, 0x16}, {259, 0x80}, {261, 0x0D}, {263, 0x97}, {265, 0x87}, {267, 0x08}, {268, 0x01}, {269, 0x90},
      {271, 0x08}, {272, 0x18}, {274, 0x04}, {276, 0x0C}, {277, 0x1C}, {281, 0x06}, {283, 0x02}, {285, 0x02},
      {287, 0x03}, {288, 0x01}};
  for (const auto& [offset, value] : bytes) cue[offset] = value;
  for (bool levels : {true, false}) {
    const ShowFileInspection inspection = r8::InspectR8File(cue, InspectedFileKind::kCueFile, levels);
    EXPECT_EQ(inspection.header.size(), 18u);
  }
}

}  // namespace
}  // namespace ustconv

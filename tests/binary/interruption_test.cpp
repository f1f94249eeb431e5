#include "binary/interruption.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>

#include "binary/disk_files.h"
#include "support/temp_dir.h"

namespace ustconv {
namespace {

namespace fs = std::filesystem;

// What an interruption removes: staged files and work directories while
// they are listed, a reserved name only while it is still empty; what was
// placed or removed by the conversion itself is no longer listed.
TEST(InterruptionTest, RemovesWhatIsListedAndNothingElse) {
  testing::TempDir dir;
  DiskFiles files;
  std::unique_ptr<StagedOutput> staged = files.StageOutput(dir.File("show.ust"));
  std::unique_ptr<StagedOutput> placed = files.StageOutput(dir.File("placed.ust"));
  ASSERT_TRUE(staged && placed);
  placed->Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("text"), 4));
  ASSERT_TRUE(placed->Commit());
  const std::optional<std::string> work = files.CreateWorkDirectory(dir.path().string());
  ASSERT_TRUE(work);
  std::ofstream(*work + "c0011.cue") << "work";
  for (const char* name : {"empty.cue", "filled.cue"}) {
    ASSERT_TRUE(files.CreateExclusively(dir.File(name)));
    RemoveOnInterruption(dir.File(name), Leftover::kEmptyFile);
  }
  EXPECT_FALSE(files.CreateExclusively(dir.File("empty.cue")));
  std::ofstream(dir.File("filled.cue")) << "a show";

  RemoveLeftovers();
  // Its file gone, the staged destination can no longer be placed.
  EXPECT_FALSE(staged->Commit());
#ifdef _WIN32
  // A file removed while open stays listed, pending deletion, until its
  // last handle closes.
  staged.reset();
#endif
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"filled.cue", "placed.ust"}));
  staged.reset();  // its file is gone already
}

}  // namespace
}  // namespace ustconv

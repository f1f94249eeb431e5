// The work files of an import and the show files joined from them.
#include "showfile/work_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "showfile/show_records.h"
#include "binary/disk_files.h"
#include "support/temp_dir.h"

namespace ustconv {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

class WorkFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: the work files need their directory, have to be created before anything
    // is appended, and are closed before a test joins them.
    directory_.emplace(*WorkDirectory::Create(files_, temp_.path().string()));
    work_.emplace(files_, *directory_, "v0125");
    ASSERT_EQ(work_->Create(), std::nullopt);
    // Each work file holds its own extension, so the joined order shows.
    for (std::size_t i = 0; i < kWorkFileCount; ++i) {
      work_->Append(static_cast<WorkFile>(i), Of(std::string(kWorkFileExtensions[i])));
    }
    ASSERT_EQ(work_->Close(), std::nullopt);
  }

  // Members are destroyed in reverse order, so the work files go first, then their directory, then
  // the file system both were built on, and the temporary directory last.
  testing::TempDir temp_;
  DiskFiles files_;
  std::optional<WorkDirectory> directory_;
  std::optional<WorkFiles> work_;
};

TEST_F(WorkFilesTest, JoinedInGroupOrderAfterTheHeadAndDeletedOnceJoined) {
  const std::string cue = temp_.File("v0125.cue");
  const std::string library = temp_.File("v0125.lib");
  StagedShowFiles show(files_);
  // kCueFileGroups sets the order of the parts. As each work file holds its own extension, a
  // swapped, missing or repeated group would show in the joined text.
  EXPECT_EQ(show.WriteJoinedFile(cue, Of("HEAD"), *work_, kCueFileGroups), std::nullopt);
  EXPECT_EQ(show.WriteJoinedFile(library, Of("HEAD"), *work_, kLibraryFileGroups), std::nullopt);
  // Nothing is in place before the show files are committed together.
  EXPECT_FALSE(fs::exists(cue));
  EXPECT_FALSE(fs::exists(library));
  EXPECT_EQ(show.Commit(), std::nullopt);
  EXPECT_EQ(testing::ReadFile(cue), "HEAD.cue.PRT.NPO.NGO.NCO.txt");
  EXPECT_EQ(testing::ReadFile(library), "HEAD.POS.GOB.COL");
  // An empty directory also proves that the two group lists together use every work file. One left
  // out of both would still be here.
  EXPECT_TRUE(fs::is_empty(directory_->path()));
}

TEST_F(WorkFilesTest, AFailureNamesItsStepAndFileAndLeavesTheRest) {
  // The removed file stands in the middle of the cue file's groups, after the parts and before the
  // gobo palettes, so the join has work behind it and ahead of it when it fails.
  fs::remove(work_->path(WorkFile::kPositionPalettes));
  const std::string cue = temp_.File("v0125.cue");
  StagedShowFiles show(files_);
  const std::optional<ShowFileFailure> failure = show.WriteJoinedFile(cue, Of("HEAD"), *work_, kCueFileGroups);
  ASSERT_TRUE(failure);
  // The step tells a work file that cannot be opened from a show file that cannot, and the path is
  // that of the file concerned, here the work file and not the .cue being written.
  EXPECT_EQ(failure->step, ShowFileFailure::Step::kOpenWorkFile);
  EXPECT_EQ(failure->path, work_->path(WorkFile::kPositionPalettes));
  EXPECT_FALSE(fs::exists(work_->path(WorkFile::kPart)));         // joined before the failure
  EXPECT_TRUE(fs::exists(work_->path(WorkFile::kGoboPalettes)));  // not reached

  const std::string nowhere = temp_.File("no/such/dir/v0125.pat");
  // Missing directories are not created for a show file, so this fails on opening it, before the
  // commit.
  const std::optional<ShowFileFailure> unopened = show.WriteWholeFile(nowhere, Of("PATCH"));
  ASSERT_TRUE(unopened);
  EXPECT_EQ(unopened->step, ShowFileFailure::Step::kOpenShowFile);
  EXPECT_EQ(unopened->path, nowhere);
  EXPECT_EQ(FileMessage("Error opening", nowhere), "Error opening " + nowhere + " file !!\n");
}

TEST(WorkFileOfTest, EveryRecordKindHasItsWorkFile) {
  const std::pair<std::uint8_t, WorkFile> kinds[] = {
      {kCueRecord, WorkFile::kCue},
      {kCueTextRecord, WorkFile::kText},
      {kPartRecord, WorkFile::kPart},
      {kPositionLibraryRecord, WorkFile::kPositionLibrary},
      {kGoboLibraryRecord, WorkFile::kGoboLibrary},
      {kColourLibraryRecord, WorkFile::kColourLibrary},
      {kPositionPaletteRecord, WorkFile::kPositionPalettes},
      {kGoboPaletteRecord, WorkFile::kGoboPalettes},
      {kColourPaletteRecord, WorkFile::kColourPalettes},
  };
  // The kind is printed as an int because a std::uint8_t would come out as a character.
  for (const auto& [kind, file] : kinds) EXPECT_EQ(WorkFileOf(kind), file) << int{kind};
}

}  // namespace
}  // namespace ustconv

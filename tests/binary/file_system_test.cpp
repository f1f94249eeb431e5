/*
 * Holds two FileSystem implementations, DiskFiles on a temporary directory and the in-memory
 * TestFiles, to one set of expectations, then checks what belongs to one of them alone. The shared
 * fixture hides which one is in use, so a parameterized test body reads the same for both. Output
 * takes a staged path: bytes are written or copied into a staged object, Finish tells whether that
 * worked, and Commit puts the result at the destination. A staged object that is destroyed without
 * Commit must leave the destination as it was.
 */
#include "binary/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "binary/disk_files.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace ustconv {
namespace {

// The span borrows the characters, so the text must outlive it; the string literals passed here
// last for the whole program.
std::span<const std::uint8_t> Bytes(std::string_view text) {
  return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

template <typename Bytes>
std::string Text(const std::optional<Bytes>& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
}

// The contract both implementations keep, run on each: a folder holding
// a.cue ("old") and the upper-case C0021.PAT.
class FileSystemContract : public ::testing::TestWithParam<bool> {
 protected:
  // The test parameter picks the implementation: true is memory, where "/show" is just a path
  // prefix, false is the disk, where the folder is the fixture's own temporary directory.
  void SetUp() override {
    if (GetParam()) {
      files_ = std::make_unique<testing::TestFiles>();
      folder_ = "/show";
    } else {
      files_ = std::make_unique<DiskFiles>();
      folder_ = dir_.path().string();
    }
    Put("a.cue", "old");
    Put("C0021.PAT", "patch");
  }

  // The cast tells the two implementations apart. On disk the file is written by a test helper
  // that is not handed the DiskFiles object, so preparing a test does not lean on the staging it
  // checks.
  void Put(const std::string& name, std::string_view text) {
    if (auto* memory = dynamic_cast<testing::TestFiles*>(files_.get())) {
      memory->Put(Path(name), text);
    } else {
      testing::WriteFile(Path(name), std::string(text));
    }
  }
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  std::string Read(const std::string& name) { return Text(ReadWholeFile(*files_, Path(name), 1000)); }
  // Directory listings come in no fixed order; sorting lets two of them be compared as sets of
  // names.
  std::vector<std::string> Names() {
    std::vector<std::string> names = files_->NamesIn(folder_);
    std::sort(names.begin(), names.end());
    return names;
  }

  // Declared before files_ and therefore destroyed after it: the file system goes while its folder
  // still exists.
  testing::TempDir dir_;
  std::unique_ptr<FileSystem> files_;
  std::string folder_;
};

TEST_P(FileSystemContract, ReadsWholeFilesUpToTheCap) {
  EXPECT_EQ(Read("a.cue"), "old");
  InputFailure failure{};
  // The cap is inclusive: "old" has 3 bytes, so a cap of 2 refuses the file and a cap of 3 reads
  // it.
  EXPECT_FALSE(ReadWholeFile(*files_, Path("a.cue"), 2, failure));
  EXPECT_EQ(failure, InputFailure::kTooLarge);
  EXPECT_TRUE(ReadWholeFile(*files_, Path("a.cue"), 3, failure));
  EXPECT_FALSE(ReadWholeFile(*files_, Path("missing.cue"), 1000, failure));
  EXPECT_EQ(failure, InputFailure::kCannotOpen);
}

TEST_P(FileSystemContract, AStagedDestinationChangesOnlyOnCommit) {
  // Kept for comparison after each stage: a staged file left behind would appear as an extra name.
  const std::vector<std::string> before = Names();
  {
    auto staged = files_->StageOutput(Path("a.cue"));
    ASSERT_TRUE(staged);
    staged->Write(Bytes("new"));
    // Finish completes the writing but does not place the file, so the destination must still read
    // "old" after it.
    EXPECT_TRUE(staged->Finish());
    EXPECT_EQ(Read("a.cue"), "old");
  }
  // Dropped uncommitted: the destination as it was, nothing left beside it.
  EXPECT_EQ(Read("a.cue"), "old");
  EXPECT_EQ(Names(), before);

  auto staged = files_->StageOutput(Path("a.cue"));
  ASSERT_TRUE(staged);
  staged->Write(Bytes("new"));
  // Finish is not called this time: Commit alone has to complete the writing and place the file.
  ASSERT_TRUE(staged->Commit());
  EXPECT_EQ(Read("a.cue"), "new");
  EXPECT_EQ(Names(), before);

  // The destination need not exist when it is staged.
  auto fresh = files_->StageOutput(Path("b.ust"));
  ASSERT_TRUE(fresh);
  fresh->Write(Bytes("text"));
  ASSERT_TRUE(fresh->Commit());
  EXPECT_EQ(Read("b.ust"), "text");
}

TEST_P(FileSystemContract, CopiesWhatIsLeftOfAnInputIntoAnOutput) {
  InputFailure failure{};
  auto input = files_->OpenInput(Path("C0021.PAT"), 1000, failure);
  ASSERT_TRUE(input);
  std::uint8_t first[2];
  // Moves the input two bytes on. CopyFrom starts where reading stopped, so of "patch" only "tch"
  // is copied, between the two written pieces: "head " + "tch" + " tail".
  ASSERT_EQ(input->Read(first), 2u);
  auto staged = files_->StageOutput(Path("b.ust"));
  ASSERT_TRUE(staged);
  staged->Write(Bytes("head "));
  staged->CopyFrom(*input);
  staged->Write(Bytes(" tail"));
  EXPECT_FALSE(input->failed());
  // A read of 0 bytes with failed() false means the end of the input: the copy has used it up.
  EXPECT_EQ(input->Read(first), 0u);
  ASSERT_TRUE(staged->Commit());
  EXPECT_EQ(Read("b.ust"), "head tch tail");
}

TEST_P(FileSystemContract, WorkFilesLiveInTheirOwnDirectoryUntilItIsRemoved) {
  auto first = files_->CreateWorkDirectory(folder_);
  // The same parent spelled with a trailing slash; the two directories must still get different
  // names.
  auto second = files_->CreateWorkDirectory(folder_ + "/");
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  // Callers append a file name directly to the returned path, so it has to end with the separator.
  EXPECT_EQ(first->back(), '/');
  auto work = files_->CreateWorkFile(*first + "c0011.cue");
  ASSERT_TRUE(work);
  work->Write(Bytes("record"));
  ASSERT_TRUE(work->Finish());
  // Closes the work file before it is read back and its directory removed; on Windows an open file
  // can hold up the removal.
  work.reset();
  EXPECT_EQ(Text(ReadWholeFile(*files_, *first + "c0011.cue", 100)), "record");
  EXPECT_TRUE(files_->RemoveWorkDirectory(*first));
  EXPECT_FALSE(files_->Exists(*first + "c0011.cue"));
  EXPECT_FALSE(files_->Exists(*first));
}

TEST_P(FileSystemContract, FindsAFileWhateverTheCaseOfItsName) {
#ifdef _WIN32
  // Windows disks ignore case: the name asked for is the file's.
  const bool disk_ignores_case = !GetParam();
#else
  const bool disk_ignores_case = false;
#endif
  // Where case matters, the answer carries the spelling the file really has, not the one asked
  // for, so the caller can open it.
  EXPECT_EQ(FindFileAnyCase(*files_, Path("c0021.pat")), Path(disk_ignores_case ? "c0021.pat" : "C0021.PAT"));
  EXPECT_EQ(FindFileAnyCase(*files_, Path("C0021.PAT")), Path("C0021.PAT"));
  EXPECT_EQ(FindFileAnyCase(*files_, Path("c0021.lib")), std::nullopt);
  // An exact match wins over one that differs in case.
  if (!disk_ignores_case) {
    // Possible only where case matters; elsewhere this would overwrite C0021.PAT instead of adding
    // a second file.
    Put("c0021.pat", "lower");
    EXPECT_EQ(FindFileAnyCase(*files_, Path("c0021.pat")), Path("c0021.pat"));
  }
  // Companions take the file's own extension only, never a folder's point.
  EXPECT_EQ(CompanionOf(*files_, Path("C0021.CUE"), ".lib"), Path("C0021.lib"));
  EXPECT_EQ(CompanionOf(*files_, Path("c0021.cue"), ".txt"), Path("c0021.txt"));
  // The only point is in the folder's name, so the extension is appended. Cutting at the last
  // point of the whole path would give "my.pat".
  EXPECT_EQ(CompanionOf(*files_, "my.shows/c0021", ".pat"), "my.shows/c0021.pat");
}

TEST_P(FileSystemContract, TellsTheSameFileByItsResolvedPath) {
  EXPECT_TRUE(files_->SameFile(Path("a.cue"), Path("a.cue")));
  // No folder x exists, so asking a POSIX system about this path would fail; the "x/.." has to be
  // cancelled in the path itself.
  EXPECT_TRUE(files_->SameFile(Path("a.cue"), folder_ + "/./x/../a.cue"));
  // Neither spelling names an existing file here, yet a destination not written so far must still
  // be recognized as one file.
  EXPECT_TRUE(files_->SameFile(Path("new.ust"), folder_ + "//new.ust"));
  EXPECT_FALSE(files_->SameFile(Path("a.cue"), Path("C0021.PAT")));
  EXPECT_FALSE(files_->SameFile(Path("a.cue"), Path("new.ust")));
}

TEST_P(FileSystemContract, CopiesWhatIsLeftOfAnInputAfterWhatWasWritten) {
  std::string work(300000, '\0');
  // The pattern repeats every 23 bytes. As 23 shares no factor with a power of two, a block of
  // such a size that is lost, doubled or shifted changes the text.
  for (std::size_t i = 0; i < work.size(); ++i) work[i] = static_cast<char>('a' + i % 23);
  Put("c0011.PRT", work);
  InputFailure failure{};
  // The largest 64-bit value leaves the input without any effective cap.
  auto input = files_->OpenInput(Path("c0011.PRT"), UINT64_MAX, failure);
  ASSERT_TRUE(input);
  std::vector<std::uint8_t> first(1000);
  ASSERT_EQ(input->Read(first), first.size());
  auto staged = files_->StageOutput(Path("c0011.cue"));
  ASSERT_TRUE(staged);
  staged->Write(Bytes("head"));
  staged->CopyFrom(*input);
  EXPECT_FALSE(input->failed());
  ASSERT_TRUE(staged->Commit());
  // The output is 4 + 299000 = 299004 bytes, which fits under the cap of 300000.
  EXPECT_EQ(Text(ReadWholeFile(*files_, Path("c0011.cue"), work.size())), "head" + work.substr(first.size()));
}

INSTANTIATE_TEST_SUITE_P(DiskAndMemory, FileSystemContract, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Memory" : "Disk"; });

// Devices, links and modes as POSIX systems have them (the Windows file
// layer has tests of its own).
#ifndef _WIN32
TEST(DiskFiles, RefusesInputsThatAreNoRegularFiles) {
  testing::TempDir dir;
  DiskFiles files;
  // The two devices never come to an end. The expected reason is the kind of file, not its size,
  // so they must be refused for what they are and not after reading up to the cap.
  const std::vector<std::string> paths = {"/dev/zero", "/dev/urandom", dir.path().string()};
  for (const std::string& path : paths) {
    InputFailure failure{};
    EXPECT_FALSE(ReadWholeFile(files, path, kMaxShowFileSize, failure)) << path;
    EXPECT_EQ(failure, InputFailure::kNotARegularFile) << path;
  }
}

TEST(DiskFiles, TellsTheSameFileThroughLinks) {
  testing::TempDir dir;
  testing::WriteFile(dir.File("c0021.cue"), "show");
  // A hard link has a path of its own that resolves to nothing else, so comparing resolved paths
  // is not enough: the files' identity on disk has to be compared.
  ASSERT_EQ(link(dir.File("c0021.cue").c_str(), dir.File("hard.ust").c_str()), 0);
  std::filesystem::create_symlink(dir.File("c0021.cue"), dir.File("soft.ust"));
  DiskFiles files;
  EXPECT_TRUE(files.SameFile(dir.File("hard.ust"), dir.File("c0021.cue")));
  EXPECT_TRUE(files.SameFile(dir.File("soft.ust"), dir.File("c0021.cue")));
}

TEST(DiskFiles, CommitsOverALinkIntoTheFileItNames) {
  testing::TempDir dir;
  testing::WriteFile(dir.File("target.ust"), "old");
  // Renaming a staged file onto the link's own path would replace the link with a regular file and
  // leave the target old. The link must be followed first.
  std::filesystem::create_symlink(dir.File("target.ust"), dir.File("link.ust"));
  DiskFiles files;
  auto staged = files.StageOutput(dir.File("link.ust"));
  ASSERT_TRUE(staged);
  staged->Write(Bytes("new"));
  ASSERT_TRUE(staged->Commit());
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.ust")));
  EXPECT_EQ(testing::ReadFile(dir.File("target.ust")), "new");
}

TEST(DiskFiles, GivesANewFileTheModeOfANewFile) {
  testing::TempDir dir;
  // The mask belongs to the whole process, so it is put back before the first assertion, which
  // could leave the test early. With 022 a new file's usual 0666 becomes 0644.
  const mode_t previous = umask(022);
  DiskFiles files;
  auto staged = files.StageOutput(dir.File("new.ust"));
  umask(previous);
  ASSERT_TRUE(staged && staged->Commit());
  struct stat info {};
  ASSERT_EQ(stat(dir.File("new.ust").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST(DiskFiles, KeepsTheModeOfTheFileItReplaces) {
  testing::TempDir dir;
  testing::WriteFile(dir.File("a.ust"), "old");
  // Under the common mask 022 a new file would get 0644, so 0640 after the commit shows that the
  // mode came from the replaced file. Nothing is written: only the mode matters here.
  ASSERT_EQ(chmod(dir.File("a.ust").c_str(), 0640), 0);
  DiskFiles files;
  auto staged = files.StageOutput(dir.File("a.ust"));
  ASSERT_TRUE(staged && staged->Commit());
  struct stat info {};
  ASSERT_EQ(stat(dir.File("a.ust").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(DiskFiles, ReportsWritesThatFail) {
  DiskFiles files;
  // A device holds nothing to keep: it is written directly.
  auto full = files.StageOutput("/dev/full");
  if (!full) GTEST_SKIP() << "no /dev/full here";
  // On /dev/full writes fail for lack of space. The failure has to be remembered and reported by
  // Finish, and again by Commit.
  full->Write(std::vector<std::uint8_t>(100000, 1));
  EXPECT_FALSE(full->Finish());
  EXPECT_FALSE(full->Commit());
}

TEST(DiskFiles, ACopyThatCannotBeWrittenFails) {
  testing::TempDir dir;
  testing::WriteFile(dir.File("c0011.PRT"), std::string(100000, 'p'));
  DiskFiles files;
  auto full = files.StageOutput("/dev/full");
  if (!full) GTEST_SKIP() << "no /dev/full here";
  InputFailure failure{};
  auto input = files.OpenInput(dir.File("c0011.PRT"), UINT64_MAX, failure);
  ASSERT_TRUE(input);
  full->CopyFrom(*input);
  // Reading went well and only writing failed. The input must not take the blame, since callers
  // tell the two kinds of error apart this way.
  EXPECT_FALSE(input->failed());
  EXPECT_FALSE(full->Finish());
}

TEST(DiskFiles, CannotStageInAFolderItMayNotWrite) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
  testing::TempDir dir;
  testing::WriteFile(dir.File("a.ust"), "old");
  // The folder can be listed and entered but not written. The file a.ust is itself still writable,
  // but staging must be refused all the same.
  ASSERT_EQ(chmod(dir.path().c_str(), 0500), 0);
  DiskFiles files;
  EXPECT_FALSE(files.StageOutput(dir.File("a.ust")));
  EXPECT_FALSE(files.StageOutput(dir.path().string()));
  // Write permission comes back before the temporary directory is cleaned up, which needs it to
  // remove a.ust.
  chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(testing::ReadFile(dir.File("a.ust")), "old");
}
#endif  // POSIX

// A path is looked up as it is when it is already normal and through
// std::filesystem otherwise: either way two spellings name one file exactly
// when their lexically normal forms agree.
TEST(MemoryFiles, KnowsAFileByEverySpellingOfItsPath) {
  // Some entries look alike but differ: "/show/a.cue/" keeps its trailing slash when normalized,
  // "/show/a.cue/.." becomes "/show/", and "..cue" and ".a.cue" are plain names that merely begin
  // with points. The 18 spellings are tried in all 324 ordered pairs.
  const std::vector<std::string> spellings = {
      "/show/a.cue", "/show/./a.cue", "/show//a.cue", "/show/x/../a.cue", "/show/a.cue/", "/show/a.cue/.",
      "show/a.cue",  "./show/a.cue",  "/show/..cue",  "/show/.a.cue",     "/show/a.cue/..", "//show/a.cue",
      "/show/.",     "/show/",        "/show",        "a.cue",            "",               "/"};
  for (const std::string& put : spellings) {
    // A new file system for each spelling, so the one file in it is the one just put there.
    testing::TestFiles files;
    files.Put(put, std::string_view("x"));
    for (const std::string& other : spellings) {
      // (On Windows "//show" is a share: another file than "/show".)
      const bool same = std::filesystem::path(put).lexically_normal().generic_string() ==
                        std::filesystem::path(other).lexically_normal().generic_string();
      EXPECT_EQ(files.SameFile(put, other), same) << put << " ~ " << other;
      EXPECT_EQ(files.Holds(other, Bytes("x")), same) << put << " ~ " << other;
    }
  }
}

TEST(MemoryFiles, FailsWritesWhereTold) {
  testing::TestFiles files;
  files.Put("/show/a.cue", std::string_view("old"));
  // Staging, writing and copying still go ahead after this; the failure surfaces in Finish and
  // Commit, and the stored file keeps its old content.
  files.FailWritesTo("/show/a.cue");
  auto staged = files.StageOutput("/show/a.cue");
  ASSERT_TRUE(staged);
  staged->Write(Bytes("new"));
  InputFailure failure{};
  auto input = files.OpenInput("/show/a.cue", 100, failure);
  ASSERT_TRUE(input);
  staged->CopyFrom(*input);
  EXPECT_FALSE(staged->Finish());
  EXPECT_FALSE(staged->Commit());
  EXPECT_EQ(Text(files.Get("/show/a.cue")), "old");
}

}  // namespace
}  // namespace ustconv

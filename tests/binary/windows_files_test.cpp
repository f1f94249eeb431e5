// The Windows file layer: names of every kind reach the system whole, the
// same file is known under any spelling, device names are never written.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binary/disk_files.h"
#include "binary/windows_text.h"
#include "support/temp_dir.h"

namespace ustconv {
namespace {

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Works straight on DiskFiles with backslash paths. Nothing is put into the folder beforehand, and
// the tests that compare whole listings rely on that.
class WindowsFilesTest : public ::testing::Test {
 protected:
  std::string Folder() const { return dir_.path().string(); }
  std::string Path(const std::string& name) const { return Folder() + "\\" + name; }
  // False stands both for a destination that was refused and for a commit that failed. The staged
  // object is destroyed before the return, so no staged file is open afterwards.
  bool Write(const std::string& path, std::string_view text) {
    auto staged = files_.StageOutput(path);
    if (!staged) return false;
    staged->Write(Bytes(text));
    return staged->Commit();
  }
  std::string Read(const std::string& path) {
    auto bytes = ReadWholeFile(files_, path, 1000);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
  }

  testing::TempDir dir_;
  DiskFiles files_;
};

// Windows takes a device name in either case, and also with an extension or a space after it, so
// "nul.ust", "CON .ust" and "NUL.tar.gz" must be refused like "NUL". Each name is tried inside a
// folder and on its own, and through each way of creating a file.
TEST_F(WindowsFilesTest, RefusesDeviceNamesAsDestinations) {
  for (const char* name : {"CON", "con", "NUL", "nul.ust", "AUX.cue", "PRN", "COM1", "com9.txt", "LPT1", "lpt9.ust",
                           "CON .ust", "NUL.tar.gz", "conin$", "CONOUT$"}) {
    EXPECT_FALSE(files_.StageOutput(Path(name))) << name;
    EXPECT_FALSE(files_.StageOutput(name)) << name;
    EXPECT_FALSE(files_.CreateWorkFile(Path(name))) << name;
    EXPECT_FALSE(files_.CreateExclusively(Path(name))) << name;
    EXPECT_EQ(files_.Examine(name).kind, FileKind::kOther) << name;
  }
  // Names that only begin like one are files.
  for (const char* name : {"CONSOLE.ust", "COM10", "LPT0.ust", "nul_show.ust", "aux1.cue"}) {
    // CONSOLE and nul_show go on after the device name without a point, COM10 has two digits, and
    // LPT0 lies outside the digits 1 to 9 used above.
    EXPECT_TRUE(Write(Path(name), "x")) << name;
  }
}

TEST_F(WindowsFilesTest, KnowsTheSameFileUnderEverySpelling) {
  ASSERT_TRUE(Write(Path("c0021.cue"), "show"));
  ASSERT_TRUE(Write(Path("other.cue"), "other"));
  const std::string drive_folder = Folder();
  std::string forward = drive_folder;
  for (char& c : forward) c = c == '\\' ? '/' : c;
  for (const std::string& spelling :
       {Path("C0021.CUE"), Path(".\\c0021.cue"), Path("sub\\..\\c0021.cue"), forward + "/c0021.cue",
        "\\\\?\\" + Path("c0021.cue"), Path("c0021.cue") + "."}) {
    EXPECT_TRUE(files_.SameFile(Path("c0021.cue"), spelling)) << spelling;
  }
  EXPECT_FALSE(files_.SameFile(Path("c0021.cue"), Path("other.cue")));
  // A hard link is the same file under another name.
  const auto link = WideFromUtf8(Path("hard.ust"));
  const auto target = WideFromUtf8(Path("c0021.cue"));
  // Not every file system has hard links; where none can be made, this check is passed over
  // instead of failing.
  if (CreateHardLinkW(link->c_str(), target->c_str(), nullptr)) {
    EXPECT_TRUE(files_.SameFile(Path("c0021.cue"), Path("hard.ust")));
  }
  // Names not there yet are the same when they resolve alike, whatever the case.
  EXPECT_TRUE(files_.SameFile(Path("new.ust"), Path("sub\\..\\NEW.UST")));
  EXPECT_FALSE(files_.SameFile(Path("new.ust"), Path("new2.ust")));
}

TEST_F(WindowsFilesTest, NamesOutsideAsciiAndLongPathsWork) {
  const std::string folder = Path("Théâtre");
  ASSERT_TRUE(CreateDirectoryW(WideFromUtf8(folder)->c_str(), nullptr));
  ASSERT_TRUE(Write(folder + "\\Générale été.ust", "texte"));
  EXPECT_EQ(Read(folder + "/Générale été.ust"), "texte");
  EXPECT_EQ(files_.NamesIn(folder), std::vector<std::string>{"Générale été.ust"});
  // Case has to be ignored beyond ASCII as well: É must find é.
  EXPECT_EQ(FindFileAnyCase(files_, folder + "\\GÉNÉRALE ÉTÉ.UST").has_value(), true);

  // More than 260 characters, folder by folder.
  std::string deep = Folder();
  // Each level adds a separator, 49 characters and a digit, 51 in all. Six levels give 306
  // characters on top of the temporary folder, past the classic limit of 260.
  for (int level = 0; level < 6; ++level) {
    deep += "\\a-folder-name-of-fifty-characters-for-a-long-path" + std::to_string(level);
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + *WideFromUtf8(deep)).c_str(), nullptr)) << deep;
  }
  const std::string show = deep + "\\c0021.cue";
  ASSERT_GT(show.size(), 300u);
  ASSERT_TRUE(Write(show, "long"));
  EXPECT_EQ(Read(show), "long");
  EXPECT_TRUE(files_.Exists(show));
  auto work = files_.CreateWorkDirectory(deep);
  ASSERT_TRUE(work);
  auto work_file = files_.CreateWorkFile(*work + "c0011.cue");
  ASSERT_TRUE(work_file);
  work_file->Write(Bytes("w"));
  EXPECT_TRUE(work_file->Finish());
  // Closes the file first, since an open handle could keep the directory from being removed.
  work_file.reset();
  EXPECT_TRUE(files_.RemoveWorkDirectory(*work));
  EXPECT_FALSE(files_.Exists(*work));
  // A name that is no UTF-8 names no file.
  EXPECT_FALSE(files_.StageOutput(Folder() + "\\bad\xff.ust"));
}

TEST_F(WindowsFilesTest, AStagedDestinationLeavesNothingBesideItWhenDropped) {
  // Write has dropped its staged object by the time it returns, so a.ust is alone in the folder
  // and the count of 2 below is exact.
  ASSERT_TRUE(Write(Path("a.ust"), "old"));
  {
    auto staged = files_.StageOutput(Path("a.ust"));
    ASSERT_TRUE(staged);
    staged->Write(Bytes("new, unfinished"));
    EXPECT_EQ(files_.NamesIn(Folder()).size(), 2u);  // a.ust and the staged file
  }
  // Leaving the scope destroyed the staged object, which has to take its own file along.
  EXPECT_EQ(files_.NamesIn(Folder()), std::vector<std::string>{"a.ust"});
  EXPECT_EQ(Read(Path("a.ust")), "old");
  // Committed, it replaces the file whole.
  EXPECT_TRUE(Write(Path("a.ust"), "new"));
  EXPECT_EQ(Read(Path("a.ust")), "new");
  EXPECT_EQ(files_.NamesIn(Folder()), std::vector<std::string>{"a.ust"});
}

TEST_F(WindowsFilesTest, TellsFoldersAndReadOnlyFiles) {
  ASSERT_TRUE(Write(Path("locked.ust"), "keep"));
  // Set after the file is written, as the attribute would stand in the way of writing it.
  ASSERT_TRUE(SetFileAttributesW(WideFromUtf8(Path("locked.ust"))->c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(files_.Examine(Path("locked.ust")).read_only);
  EXPECT_EQ(files_.Examine(Path("locked.ust")).kind, FileKind::kRegular);
  EXPECT_EQ(files_.Examine(Folder()).kind, FileKind::kDirectory);
  EXPECT_EQ(files_.Examine(Path("absent.ust")).kind, FileKind::kMissing);
  EXPECT_FALSE(files_.StageOutput(Folder()));
  InputFailure failure{};
  EXPECT_FALSE(ReadWholeFile(files_, Folder(), 1000, failure));
  EXPECT_EQ(failure, InputFailure::kNotARegularFile);
  // Exclusive creation must fail on a name already in use and leave the file there alone.
  EXPECT_FALSE(files_.CreateExclusively(Path("locked.ust")));
  // Windows does not delete a read-only file by its ordinary call, so the attribute is cleared
  // before the temporary folder is cleaned up.
  SetFileAttributesW(WideFromUtf8(Path("locked.ust"))->c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(files_.CreateExclusively(Path("fresh.ust")));
  // The name differs from fresh.ust in case alone, which on a Windows disk makes it the same file,
  // so the second creation fails.
  EXPECT_FALSE(files_.CreateExclusively(Path("FRESH.UST")));
}

}  // namespace
}  // namespace ustconv

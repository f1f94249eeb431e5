/*
 * Checks where temporary work goes and how long it lasts. The environment lookup is run under
 * values set for the length of a scope, and WorkDirectory on a real disk folder, where the
 * directory and its files must vanish with the object that owns them.
 */
#include "binary/work_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "binary/disk_files.h"
#include "support/temp_dir.h"

namespace ustconv {
namespace {

using testing::ScopedTempVariable;

// Spaces are kept, so " " gives " /". A slash is added only when no separator ends the value:
// "C:\TMP\" already has one.
TEST(TempDirectoryFromEnvironment, TakesTheValueAsGivenAndEndsItWithASeparator) {
  const std::pair<const char*, const char*> cases[] = {
      {"/tmp", "/tmp/"},       {"/tmp/", "/tmp/"},         {"/my temp", "/my temp/"},
      {"  /tmp ", "  /tmp /"}, {"C:\\TMP\\", "C:\\TMP\\"}, {" ", " /"},
  };
  for (auto [value, directory] : cases) {
    ScopedTempVariable temp(value);
    EXPECT_EQ(TempDirectoryFromEnvironment(), std::optional<std::string>(directory)) << value;
  }
}

TEST(TempDirectoryFromEnvironment, GivesNothingWhenUnsetOrEmpty) {
  // The null pointer stands for an unset variable; its cast gives both list entries the same type,
  // which the loop needs.
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    ScopedTempVariable temp(value);
    EXPECT_FALSE(TempDirectoryFromEnvironment().has_value());
  }
}

TEST(WorkDirectory, IsPrivateUniqueAndGoesAtTheEndOfItsScope) {
  testing::TempDir parent;
  DiskFiles files;
  std::string path;
  {
    auto first = WorkDirectory::Create(files, parent.path().string());
    auto second = WorkDirectory::Create(files, parent.path().string() + "/");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->path(), second->path());
    EXPECT_EQ(first->path().back(), '/');

#ifndef _WIN32  // on Windows the folder takes TEMP's permissions, which are the user's
    struct stat info {};
    ASSERT_EQ(stat(first->path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
#endif
    path = first->path();
    // A file inside makes the removal cover a directory that is not empty.
    testing::WriteFile(first->FileFor("c0011.cue"), "x");
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(std::filesystem::is_empty(parent.path()));
}

TEST(WorkDirectory, FailsInsideAMissingDirectory) {
  DiskFiles files;
  // A missing parent is a failure, not something to create.
  EXPECT_FALSE(WorkDirectory::Create(files, "/nonexistent/ustconv").has_value());
}

}  // namespace
}  // namespace ustconv

#include "binary/work_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace ustconv {
namespace {

// Sets TEMP for one test and puts the old value back.
class ScopedTemp {
 public:
  explicit ScopedTemp(const char* value) {
    if (const char* old = std::getenv("TEMP")) old_ = old;
    if (value) {
      setenv("TEMP", value, 1);
    } else {
      unsetenv("TEMP");
    }
  }
  ~ScopedTemp() {
    if (old_) {
      setenv("TEMP", old_->c_str(), 1);
    } else {
      unsetenv("TEMP");
    }
  }

 private:
  std::optional<std::string> old_;
};

TEST(TempDirectoryFromEnvironment, TrimsBlanksAndEndsWithASeparator) {
  const std::pair<const char*, const char*> cases[] = {
      {"/tmp", "/tmp/"},     {"  /tmp", "/tmp/"},        {"/tmp/ x", "/tmp/"},
      {"/a b", "/a/"},       {"C:\\TMP\\", "C:\\TMP\\"}, {"", "/"},
  };
  for (auto [value, directory] : cases) {
    ScopedTemp temp(value);
    EXPECT_EQ(TempDirectoryFromEnvironment(), std::optional<std::string>(directory)) << value;
  }
}

TEST(TempDirectoryFromEnvironment, GivesNothingWhenUnset) {
  ScopedTemp temp(nullptr);
  EXPECT_FALSE(TempDirectoryFromEnvironment().has_value());
}

TEST(WorkDirectory, IsPrivateUniqueAndRemovable) {
  testing::TempDir parent;
  auto first = WorkDirectory::Create(parent.path().string());
  auto second = WorkDirectory::Create(parent.path().string() + "/");
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->path(), second->path());
  EXPECT_EQ(first->path().back(), '/');

  struct stat info {};
  ASSERT_EQ(stat(first->path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  testing::WriteFile(first->FileFor("c0011.cue"), "x");
  EXPECT_TRUE(first->RemoveAll());
  EXPECT_FALSE(std::filesystem::exists(first->path()));
}

TEST(WorkDirectory, FailsInsideAMissingDirectory) {
  EXPECT_FALSE(WorkDirectory::Create("/nonexistent/ustconv").has_value());
}

}  // namespace
}  // namespace ustconv

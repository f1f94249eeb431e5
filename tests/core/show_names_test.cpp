/*
 * Checks the functions that split a show path and judge its name: where the extension starts, what
 * the base name is, whether a name has the show form, and which number it encodes. The tests are
 * mostly tables of literal cases run through one function, with the path or name streamed so that
 * a failure tells which row broke. Paths are plain strings here, and no file is opened.
 */
#include "core/show_names.h"

#include <gtest/gtest.h>

#include <string>

namespace ustconv {
namespace {

// Every path case holds with backslashes as written and with slashes.
std::string WithSlashes(std::string path) {
  // The parameter is a copy, so the table's own path stays intact; swapping one character for one
  // also keeps offsets valid for both spellings.
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

TEST(ExtensionStart, FindsThePointOfTheFileNameOnly) {
  // Without an extension the start is the length: the point in A.B belongs to a directory, so that
  // row gives 12, the end of the path.
  const std::pair<const char*, std::size_t> cases[] = {
      {"", 0}, {"c0011", 5}, {"c0011.cue", 5}, {".cue", 0}, {"C:\\SHOWS\\c0011.cue", 14}, {"C:\\A.B\\c0011", 12},
  };
  for (auto [path, start] : cases) {
    EXPECT_EQ(ExtensionStart(path), start) << path;
    EXPECT_EQ(ExtensionStart(WithSlashes(path)), start) << path;
  }
}

TEST(BaseNameOf, DropsDirectoryAndExtension) {
  // Only the last extension goes, so a.b.c keeps a.b, and a path ending in a separator has an
  // empty base name.
  const std::pair<const char*, const char*> cases[] = {
      {"c0011.cue", "c0011"}, {"C:\\SHOWS\\c0011.cue", "c0011"}, {"C:\\SHOWS\\", ""}, {"a.b.c", "a.b"},
      {"C:\\A.B\\c0011", "c0011"}, {"", ""},
  };
  for (auto [path, base] : cases) {
    EXPECT_EQ(BaseNameOf(path), base) << path;
    EXPECT_EQ(BaseNameOf(WithSlashes(path)), base) << path;
  }
}

TEST(BaseNameOf, HandlesPathsOfAnyLength) {
  std::string long_name(5000, 'x');
  EXPECT_EQ(BaseNameOf("/shows/" + long_name + ".cue"), long_name);
  EXPECT_FALSE(ShowNumberOf("/shows/" + long_name + ".cue", "cCvV").has_value());
}

TEST(IsShowBaseName, NeedsALetterAndExactlyFourDigits) {
  // The first column lists the accepted letters, each case spelled out. The whole name must match,
  // so even a trailing point fails.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"cC", "c0011", true},   {"cC", "C0011", true},  {"cC", "v0011", false}, {"cCvV", "v0011", true},
      {"cC", "c001", false},   {"cC", "c00a1", false}, {"cC", "c00111", false}, {"cC", "", false},
      {"cC", "c0011.", false},
  };
  for (auto [letters, name, expected] : cases) EXPECT_EQ(IsShowBaseName(letters, name), expected) << name;
}

TEST(IsShowFileName, AcceptsAnExtensionAfterTheDigits) {
  // Whatever follows the fourth digit must begin with a point: c0011.backup.ust passes, v0011x.ust
  // does not.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"vV", "v0011.ust", true},  {"vV", "v0011", true},          {"vV", "v0011x.ust", false},
      {"cC", "c0011.backup.ust", true}, {"cC", "c00112.ust", false}, {"cC", "c001.ust", false},
      {"cC", "x0011.ust", false}, {"cC", "", false},
  };
  for (auto [letters, name, expected] : cases) EXPECT_EQ(IsShowFileName(letters, name), expected) << name;
}

TEST(IsShowTextName, TakesUstAscAndTxtInAnyCase) {
  for (const char* path : {"night.ust", "DESK.ASC", "c0021.asc", "C:\\shows\\Night.Ust", "notes.TXT", "a.b/x.txt"}) {
    EXPECT_TRUE(IsShowTextName(path, "cCvV")) << path;
  }
  // cXXXY.txt and vXXXY.txt are the play-text files of shows.
  for (const char* path : {"c0021.txt", "/shows/V0011.TXT", "c0021.cue", "night", "asc", "night.ust.bak", "my.asc/night"}) {
    // The last extension decides, so night.ust.bak fails, and the point in my.asc/night belongs to
    // the directory.
    EXPECT_FALSE(IsShowTextName(path, "cCvV")) << path;
  }
}

TEST(ShowNumberOf, FormsXxxPointY) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\SHOWS\\c0011.cue", "001.1"}, {"V1234.cue", "123.4"}, {"C:\\SHOWS\\c0000.cue", "000.0"},
      {"C:\\SHOWS\\c9999.ust", "999.9"},
  };
  for (auto [path, number] : cases) {
    // Comparing whole optionals makes a missing number a plain test failure, with no empty
    // optional dereferenced.
    EXPECT_EQ(ShowNumberOf(path, "cCvV"), std::optional<std::string>(number)) << path;
    EXPECT_EQ(ShowNumberOf(WithSlashes(path), "cCvV"), std::optional<std::string>(number)) << path;
  }
  for (const char* path : {"C:\\SHOWS\\show.cue", "c011.cue", "c00112.cue", "x0011.cue"}) {
    EXPECT_FALSE(ShowNumberOf(path, "cCvV").has_value()) << path;
  }
}

}  // namespace
}  // namespace ustconv

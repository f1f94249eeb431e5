/*
 * Checks which files a conversion would read and write, and when that is a reason to refuse it.
 * PlanConversion makes the two lists from a command and its paths, using the names as the file
 * store spells them, and RefusePlan judges the finished plan against the same store. The last test
 * covers the rule that tells a show file by its name alone.
 */
#include "commands/file_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_named.h"
#include "support/test_files.h"

namespace ustconv {
namespace {

// The plan names the files as the converters will open them, so an overlap
// hidden by the case of a name is found.
TEST(FilePlanTest, NamesCompanionsWhateverTheirCase) {
  testing::TestFiles files;
  // The companions are stored in mixed case on purpose, while the cue file's name is in capitals.
  for (const char* name : {"shows/C0021.CUE", "shows/C0021.LIB", "shows/c0021.pat", "shows/c0021.txt"}) {
    files.Put(name, "x");
  }
  const FilePlan exported = PlanConversion(CommandNamed("quill-to-text"), files, "shows/C0021.CUE", "out.ust");
  // Stored companions keep their own spelling, such as c0021.pat. No .MIX file exists, so its name
  // is built from that of the cue file: C0021.MIX.
  EXPECT_EQ(exported.reads, (std::vector<std::string>{"shows/C0021.CUE", "shows/C0021.LIB", "shows/c0021.txt",
                                                      "shows/c0021.pat", "shows/C0021.MIX"}));
  EXPECT_EQ(exported.writes, std::vector<std::string>{"out.ust"});
  // None of these files exists yet, so all four names follow the destination as it was given.
  const FilePlan imported = PlanConversion(CommandNamed("text-to-r8"), files, "a.ust", "shows/v0021.cue");
  EXPECT_EQ(imported.writes, (std::vector<std::string>{"shows/v0021.cue", "shows/v0021.lib", "shows/v0021.pat",
                                                       "shows/v0021.txt"}));
}

TEST(FilePlanTest, RefusesWhatWouldLoseAFile) {
  testing::TestFiles files;
  files.Put("shows/c0021.cue", "x");
  files.Put("shows/c0031.txt", "a show text named as a play-text file");
  std::string folder = *files.CreateWorkDirectory("shows");
  // Drops the closing separator, so that the path names the folder itself.
  folder.pop_back();
  struct Case {
    const char* what;
    CommandInfo command;
    std::string source;
    std::string destination;
    const char* refusal;  // the first line, nullptr when the plan may go ahead
  };
  // In the first case the import would also write the show's .txt companion, which is the source
  // under another case. In the second, x/.. leads back to c0021.pat, a file the export reads.
  const Case cases[] = {
      {"the source in another case", CommandNamed("text-to-quill"), "shows/c0031.txt", "shows/C0031.CUE",
       "ERROR - destination is a file this conversion reads !!!"},
      {"a companion through ..", CommandNamed("quill-to-text"), "shows/c0021.cue", "shows/x/../c0021.pat",
       "ERROR - destination is a file this conversion reads !!!"},
      {"a show name as an export's text", CommandNamed("quill-to-text"), "shows/c0021.cue", "shows/v0022.LIB",
       "ERROR - destination is a show file, not show text !!!"},
      {"a folder", CommandNamed("quill-to-text"), "shows/c0021.cue", folder, "ERROR - destination is not a regular file !!!"},
      {"a plain text", CommandNamed("quill-to-text"), "shows/c0021.cue", "shows/c0021.ust", nullptr},
      {"a new show", CommandNamed("text-to-quill"), "shows/c0031.txt", "shows/c0032.cue", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FilePlan plan = PlanConversion(c.command, files, c.source, c.destination);
    const std::optional<std::string> refusal = RefusePlan(files, plan);
    if (c.refusal == nullptr) {
      // The message is read only if the expectation fails, that is, when there is a refusal to
      // print.
      EXPECT_FALSE(refusal) << *refusal;
    } else {
      ASSERT_TRUE(refusal);
      EXPECT_NE(refusal->find(c.refusal), std::string::npos) << *refusal;
    }
  }
}

TEST(FilePlanTest, ShowFileNamesOfBothFamilies) {
  for (const char* name : {"c0021.cue", "C0021.LIB", "dir/v0011.pat", "v0011.MIX", "c9999.txt"}) {
    EXPECT_TRUE(IsShowFileOfAnyFamily(name)) << name;
  }
  // These fail by extension, by number of digits, by first letter and by a missing extension; in
  // the last, only the folder looks like a show file.
  for (const char* name : {"c0021.ust", "c021.cue", "x0021.cue", "c0021", "shows.cue/notes.txt"}) {
    EXPECT_FALSE(IsShowFileOfAnyFamily(name)) << name;
  }
}

}  // namespace
}  // namespace ustconv

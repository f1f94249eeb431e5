// The four conversions run through files held in memory: a destination that
// is a file the conversion reads is refused with every file as it was, and a
// failure at the last show file leaves the show that was there whole.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "command_named.h"
#include "commands/commands.h"
#include "support/sinks.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace ustconv {
namespace {

using testing::RecordingMessages;

// Reads in binary, so line breaks and control bytes arrive unchanged. A file that can't be opened
// gives an empty string, not an error.
std::string Example(const std::string& name) {
  std::ifstream in(std::string(USTCONV_EXAMPLES_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Holds a Quill show in /q and an R8 show in /r, each with its five files, and runs conversions on
// them by command. Tests take a snapshot with Everything() before a run and compare it afterwards.
class InMemoryConversions : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* extension : {".cue", ".lib", ".pat", ".txt", ".MIX"}) {
      files_.Put("/q/c0021" + std::string(extension), Example(std::string("c0021") + extension));
      files_.Put("/r/v0021" + std::string(extension), Example(std::string("v0021") + extension));
    }
  }

  // Every file with its content.
  std::map<std::string, std::vector<std::uint8_t>> Everything() const {
    // Comparing two of these maps catches a changed, a removed and a newly created file alike, so
    // leftover temporary files are noticed too.
    std::map<std::string, std::vector<std::uint8_t>> all;
    for (const std::string& path : files_.Paths()) all[path] = *files_.Get(path);
    return all;
  }

  ConversionStatus Run(CommandInfo id, const std::string& source, const std::string& destination) {
    // Cleared first, so the messages a test looks at belong to the latest run alone, even inside a
    // loop.
    messages_.shown.clear();
    testing::CountingProgress progress;
    ImportAccount account;
    return RunConverter(id, converters_, source, destination, messages_, progress, account);
  }

  testing::ScopedTempVariable temp_{"/temp"};
  testing::TestFiles files_;
  // Built from files_ and therefore declared after it: members are initialised in the order of
  // their declaration.
  Converters converters_ = ShowConverters(files_);
  RecordingMessages messages_;
};

TEST_F(InMemoryConversions, ADestinationThatIsAFileReadIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    CommandInfo command;
    std::string source;
    std::string destination;
    std::string named;  // the file the message names
  };
  // The destinations with /./ and /x/../ must be recognised although they differ as strings from
  // the file read, and the message gives the plain path. For the imports the clash is between the
  // source and any file the new show would consist of, not just the destination named: c0021.txt
  // is refused for c0021.cue.
  const Case cases[] = {
      {CommandNamed("quill-to-text"), "/q/c0021.cue", "/q/c0021.cue", "/q/c0021.cue"},
      {CommandNamed("quill-to-text"), "/q/c0021.cue", "/q/c0021.lib", "/q/c0021.lib"},
      {CommandNamed("quill-to-text"), "/q/c0021.cue", "/q/./c0021.pat", "/q/c0021.pat"},
      {CommandNamed("quill-to-text"), "/q/c0021.cue", "/q/x/../c0021.txt", "/q/c0021.txt"},
      {CommandNamed("quill-to-text"), "/q/c0021.cue", "/q/c0021.MIX", "/q/c0021.MIX"},
      {CommandNamed("r8-to-text"), "/r/v0021.cue", "/r/v0021.cue", "/r/v0021.cue"},
      {CommandNamed("r8-to-text"), "/r/v0021.cue", "/r/v0021.pat", "/r/v0021.pat"},
      {CommandNamed("r8-to-text"), "/r/v0021.cue", "/r/v0021.lib", "/r/v0021.lib"},
      {CommandNamed("r8-to-text"), "/r/v0021.cue", "/r/v0021.MIX", "/r/v0021.MIX"},
      // An import's show files: the play-text file, the library file, the cue file.
      {CommandNamed("text-to-quill"), "/q/c0021.txt", "/q/c0021.cue", "/q/c0021.txt"},
      {CommandNamed("text-to-quill"), "/q/c0021.lib", "/q/c0021.cue", "/q/c0021.lib"},
      {CommandNamed("text-to-r8"), "/r/v0021.cue", "/r/v0021.cue", "/r/v0021.cue"},
  };
  // Taken once for all cases, as none of them may change anything. A case that did write would
  // make the later comparisons fail as well.
  const auto before = Everything();
  for (const Case& c : cases) {
    EXPECT_NE(Run(c.command, c.source, c.destination), 0) << c.destination;
    // The full list is compared, so the refusal must be the only error, with no second one from a
    // conversion that went on.
    EXPECT_EQ(messages_.Errors(),
              std::vector<std::string>{"\nERROR - destination is a file this conversion reads !!!\n" + c.named + "\n"})
        << c.destination;
    EXPECT_EQ(Everything(), before) << c.destination;
  }
}

TEST_F(InMemoryConversions, AnImportThatCannotWriteItsLastShowFileLeavesTheShowThatWasThere) {
  files_.Put("/shows/show.ust", Example("c0011.ust"));
  // Its content differs from show.ust, so if even one file of the second import replaced an old
  // one, the snapshots would differ.
  files_.Put("/shows/other.ust", std::string_view("CUE 9\r\nCHAN 1 50\r\nENDDATA\r\n"));
  struct Case {
    CommandInfo command;
    std::string destination;
    std::string last;  // the show file written last
  };
  // Failing at the last file is the hardest case, since the others have been produced by then.
  // That file is .txt for Quill and .lib for R8, so a change in the order of writing has to be
  // followed here.
  for (const Case& c : {Case{CommandNamed("text-to-quill"), "/shows/c0011.cue", "/shows/c0011.txt"},
                        Case{CommandNamed("text-to-r8"), "/shows/v0011.cue", "/shows/v0011.lib"}}) {
    ASSERT_EQ(Run(c.command, "/shows/show.ust", c.destination), 0) << messages_.All();
    // Taken after the first import succeeded, so it includes the show that the failing second
    // import must leave alone.
    const auto before = Everything();
    files_.FailWritesTo(c.last);
    EXPECT_NE(Run(c.command, "/shows/other.ust", c.destination), 0);
    EXPECT_EQ(messages_.Errors(), std::vector<std::string>{"Error writing " + c.last + " file !!\n"});
    // The four show files as they were, no temporary left, the work directory gone.
    EXPECT_EQ(Everything(), before);
  }
}

TEST_F(InMemoryConversions, ShowFilesOfAnyCaseAreFoundAndGiveTheSameText) {
  ASSERT_EQ(Run(CommandNamed("quill-to-text"), "/q/c0021.cue", "/lower.ust"), 0) << messages_.All();
  ASSERT_EQ(Run(CommandNamed("r8-to-text"), "/r/v0021.cue", "/lower-r8.ust"), 0) << messages_.All();
  // The copies go to separate folders in upper case throughout, while the originals mix lower case
  // with .MIX. A search that insists on either spelling would miss companions in one of the two.
  for (const char* extension : {".cue", ".lib", ".pat", ".txt", ".MIX"}) {
    std::string upper = extension;
    // toupper is undefined for negative values other than EOF, and char may be signed, hence the
    // cast to unsigned char.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    files_.Put("/Q/C0021" + upper, *files_.Get("/q/c0021" + std::string(extension)));
    files_.Put("/R/V0021" + upper, *files_.Get("/r/v0021" + std::string(extension)));
  }
  ASSERT_EQ(Run(CommandNamed("quill-to-text"), "/Q/C0021.CUE", "/upper.ust"), 0) << messages_.All();
  // Equal texts alone wouldn't show a warning about a companion that wasn't found, so the run must
  // also be silent.
  EXPECT_TRUE(messages_.shown.empty()) << messages_.All();
  EXPECT_EQ(files_.Get("/upper.ust"), files_.Get("/lower.ust"));
  ASSERT_EQ(Run(CommandNamed("r8-to-text"), "/R/V0021.CUE", "/upper-r8.ust"), 0) << messages_.All();
  EXPECT_EQ(files_.Get("/upper-r8.ust"), files_.Get("/lower-r8.ust"));
}

TEST_F(InMemoryConversions, ATextWithNothingOfAShowReplacesNoShow) {
  files_.Put("/shows/show.ust", Example("c0011.ust"));
  // Real shows are put at both destinations first; without them the test couldn't tell whether a
  // show is replaced.
  ASSERT_EQ(Run(CommandNamed("text-to-quill"), "/shows/show.ust", "/shows/c0011.cue"), 0);
  ASSERT_EQ(Run(CommandNamed("text-to-r8"), "/shows/show.ust", "/shows/v0011.cue"), 0);
  files_.Put("/shows/empty.ust", std::string_view());
  // Not empty but without a single line of show text, and closed by 0x1A as some text files are.
  // It must be refused just like the empty one.
  files_.Put("/shows/letter.ust", std::string_view("Dear stage manager,\r\nthe show is attached.\r\n\x1A"));
  const auto before = Everything();
  for (const char* text : {"/shows/empty.ust", "/shows/letter.ust"}) {
    for (auto [command, destination] : {std::pair{CommandNamed("text-to-quill"), "/shows/c0011.cue"},
                                        std::pair{CommandNamed("text-to-r8"), "/shows/v0011.cue"}}) {
      // The exact status is checked here, where the other tests are content with any value but 0.
      EXPECT_EQ(Run(command, text, destination), -1) << text;
      EXPECT_EQ(messages_.Errors(), std::vector<std::string>{"\nERROR - nothing in the source file is show text !!!\n" +
                                                             std::string(text) + "\n"});
    }
  }
  // One comparison after all four runs is enough, since a file changed by any of them would still
  // differ from the snapshot.
  EXPECT_EQ(Everything(), before);
}

}  // namespace
}  // namespace ustconv

/*
 * Converts whole shows from one family to the other with the real converters, on files held in
 * memory. The fixture loads the example Quill show before each test and its Convert runs
 * ConvertShow on it; the tests then look at the status, the recorded messages and the files that
 * remain. They follow a show to R8 and back, make a write fail, spoil a staged text so that the
 * result plays differently, and ask ConvertRefusal about names it must turn down. Both failure
 * tests also check that the old destination files and the work folder are left as they should be.
 */
#include "commands/convert.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "binary/environment_values.h"
#include "commands/batch.h"
#include "commands/families.h"
#include "support/sinks.h"
#include "support/test_files.h"

namespace ustconv {
namespace {

// A file that cannot be opened yields an empty vector instead of an error, so a missing example
// shows up only when a conversion reads it.
std::vector<std::uint8_t> ExampleBytes(const std::string& name) {
  std::ifstream in(std::string(USTCONV_EXAMPLES_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The example Quill show c0021 in memory, TEMP pointing inside it.
class ConvertShowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Gives the work files a known prefix, by which the failure tests recognise anything left
    // behind.
    SetEnvironmentValue("TEMP", "/temp");
    for (const char* extension : {".cue", ".lib", ".pat", ".txt", ".MIX"}) {
      files_.Put(std::string("/shows/c0021") + extension, ExampleBytes(std::string("c0021") + extension));
    }
  }

  // Each call builds new converters over the same files_ and messages_, so a second conversion can
  // read what the first wrote, and its messages are added to the earlier ones.
  ConversionStatus Convert(const std::string& source, const std::string& destination) {
    NoProgress progress;
    return ConvertShow(source, destination, ShowConverters(files_), files_, messages_, progress);
  }

  testing::TestFiles files_;
  testing::RecordingMessages messages_;
};

TEST_F(ConvertShowTest, QuillToR8AndBackKeepsTheChannelLevelsAndTheDevices) {
  ASSERT_EQ(Convert("/shows/c0021.cue", "/shows/v0021.cue"), kStatusSuccess) << messages_.Texts().front();
  for (const char* extension : {".cue", ".lib", ".pat", ".txt", ".MIX"}) {
    EXPECT_TRUE(files_.Get(std::string("/shows/v0021") + extension)) << extension;
  }
  EXPECT_EQ(messages_.Texts(), (std::vector<std::string>{
                                  "\nWarning - not carried to the R8 show: the input patch ($INP2CHAN); library entry "
                                  "labels !!!\n",
                                  "checked: 4 cues in 1 cue list play the same\n"}));
  ASSERT_EQ(Convert("/shows/v0021.cue", "/shows/c0022.cue"), kStatusSuccess);
  // The list still begins with the two messages of the first conversion, so those of the second
  // are read from its end.
  EXPECT_EQ(messages_.Texts().end()[-2],
            "\nWarning - not carried to the Quill show: cue links (LINK); cue loops ($$LOOP) !!!\n");
  EXPECT_EQ(messages_.Texts().back(), "checked: 4 cues in 1 cue list play the same\n");

  // The round trip's Quill show exports what the first one does, but for
  // what R8 cannot hold (the input patch, the library labels), what the
  // Quill import does not read (links and loops) and the disk version, which
  // an R8 show has none of: the first of the QUILL shows.
  NoProgress progress;
  // Both Quill shows go through the same exporter, so the comparison is between show texts and not
  // between the bytes of the binary files.
  Converters converters = ShowConverters(files_);
  ASSERT_EQ(converters.Export(*FamilyWithKey("quill"), "/shows/c0021.cue", "/shows/first.ust", messages_, progress), kStatusSuccess);
  ASSERT_EQ(converters.Export(*FamilyWithKey("quill"), "/shows/c0022.cue", "/shows/back.ust", messages_, progress), kStatusSuccess);
  // Splits an exported text into lines without the line ends and leaves out those the round trip
  // is known to change. A line is kept only when its '\n' arrives, so an unfinished last line
  // would not be compared.
  auto lines = [this](const char* path, const char* drop_prefix) {
    const auto bytes = files_.Get(path).value();
    std::vector<std::string> kept;
    std::string line;
    for (char c : bytes) {
      if (c == '\n') {
        // rfind with position 0 can match only at the start of the line, which makes each of these
        // a test of the prefix.
        const bool dropped = line.rfind(drop_prefix, 0) == 0 || line.rfind("$INP2CHAN", 0) == 0 ||
                             line.rfind("SET $INPUT", 0) == 0 || line.rfind("$DISKVER", 0) == 0 ||
                             line.rfind("LINK", 0) == 0 || line.rfind("$$LOOP", 0) == 0;
        if (!dropped) kept.push_back(line);
        line.clear();
      } else if (c != '\r') {
        line += c;
      }
    }
    return kept;
  };
  const std::vector<std::string> first = lines("/shows/first.ust", "TEXT    ");
  const std::vector<std::string> back = lines("/shows/back.ust", "TEXT    ");
  EXPECT_EQ(first, back);
  // gtest shortens long containers when it prints them; this names every differing line with both
  // its versions.
  for (std::size_t i = 0; i < std::min(first.size(), back.size()); ++i) {
    if (first[i] != back[i]) ADD_FAILURE() << "line " << i << ": " << first[i] << " | " << back[i];
  }
  // Two empty exports would compare equal as well, so a real amount of text is required.
  EXPECT_GT(first.size(), 40u);
}

TEST_F(ConvertShowTest, AFailedImportLeavesTheDestinationsDeviceFileAsItWas) {
  const std::string old_mix = "the console's own mix file";
  files_.Put("/shows/v0031.MIX", old_mix);
  // The failure strikes at one file of the set, so the others must not have been replaced for good
  // either.
  files_.FailWritesTo("/shows/v0031.pat");
  EXPECT_NE(Convert("/shows/c0021.cue", "/shows/v0031.cue"), kStatusSuccess);
  const auto mix = files_.Get("/shows/v0031.MIX");
  ASSERT_TRUE(mix);
  EXPECT_EQ(std::string(mix->begin(), mix->end()), old_mix);
  // There was no cue file of this name before, so none may exist after the failure.
  EXPECT_FALSE(files_.Get("/shows/v0031.cue"));
  for (const std::string& path : files_.Paths()) EXPECT_NE(path.rfind("/temp", 0), 0u) << path << " left";
}

// A conversion whose result does not play as its source is refused and
// leaves the destination as it was: here the R8 import is handed the staged
// text with one channel level changed, as a faulty writer would give it.
TEST_F(ConvertShowTest, RefusesAShowThatDoesNotPlayAsItsSourceAndLeavesTheDestination) {
  const std::vector<std::string> extensions = {".cue", ".lib", ".pat", ".txt", ".MIX"};
  // Each old file has its own content, such as "the old .cue", so a swap between two of them would
  // be noticed too.
  for (const std::string& extension : extensions) files_.Put("/shows/v0031" + extension, "the old " + extension);
  Converters converters = ShowConverters(files_);
  // This must be a copy: through a reference, the replacement below would call itself without end.
  const auto real_run = converters.run;
  converters.run = [&](const ShowFamily& family, CommandFlow flow, const ConversionRun& run) {
    // Only the R8 import is tampered with; every other run, exports included, goes to the real
    // converters.
    if (family.Key() != "r8" || flow != CommandFlow::kImport) return real_run(family, flow, run);
    const std::string& source = run.source;
    const auto bytes = files_.Get(source).value();
    std::string text(bytes.begin(), bytes.end());
    const std::size_t level = text.find(" 0001@100");
    EXPECT_NE(level, std::string::npos);
    // Both strings are nine characters long, and only the first match is replaced, so a single
    // level changes from 100 to 60.
    if (level != std::string::npos) text.replace(level, 9, " 0001@060");
    files_.Put(source, text);
    return real_run(family, flow, run);
  };
  NoProgress progress;
  EXPECT_EQ(ConvertShow("/shows/c0021.cue", "/shows/v0031.cue", converters, files_, messages_, progress),
            kStatusFailure);
  // The empty case is handled first because back() on an empty list is undefined; the checks below
  // then fail with a readable text.
  const std::string errors = messages_.Errors().empty() ? std::string() : messages_.Errors().back();
  EXPECT_NE(errors.find("would not play as the source"), std::string::npos) << errors;
  EXPECT_NE(errors.find("cue 1.0 (list 1): channel 1: 100 -> 60\n"), std::string::npos) << errors;
  // The one difference, and nothing else.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 4) << errors;
  for (const std::string& extension : extensions) {
    // Both temporary strings live until Holds has returned, so the span stays valid for the whole
    // comparison.
    EXPECT_TRUE(files_.Holds("/shows/v0031" + extension,
                             std::span(reinterpret_cast<const std::uint8_t*>(("the old " + extension).data()),
                                       ("the old " + extension).size())))
        << extension;
  }
  for (const std::string& path : files_.Paths()) EXPECT_NE(path.rfind("/temp", 0), 0u) << path << " left";
}

TEST_F(ConvertShowTest, RefusesNamesItCannotConvert) {
  struct Case {
    const char* source;
    const char* destination;
    const char* refusal;
  };
  // Each refusal is only a part of the expected message. The last case names one file by two
  // spellings, which a plain comparison of the paths would miss.
  const Case cases[] = {
      {"/shows/c0021.cue", "/shows/notes.doc", "/shows/notes.doc is neither show text"},
      // The play-text file of a show is no show text.
      {"/shows/c0021.txt", "/shows/v0021.cue", "/shows/c0021.txt is neither show text"},
      {"/shows/a.asc", "/shows/b.TXT", "both are show text"},
      {"/shows/a.ust", "/shows/b.UST", "both are show text"},
      {"/shows/c0021.cue", "/shows/../shows/c0021.cue", "the same file"},
  };
  for (const Case& test : cases) {
    std::optional<std::string> refusal = ConvertRefusal(test.source, test.destination, files_);
    ASSERT_TRUE(refusal) << test.destination;
    EXPECT_NE(refusal->find(test.refusal), std::string::npos) << *refusal;
  }
  // Extensions count in either case, and the files need not exist. A .txt file is taken as show
  // text unless its name is that of a show: notes.Txt is accepted here, c0021.txt is refused
  // above.
  EXPECT_FALSE(ConvertRefusal("/shows/c0021.cue", "/shows/V0021.CUE", files_));
  EXPECT_FALSE(ConvertRefusal("/shows/night.ust", "/shows/c0042.cue", files_));
  EXPECT_FALSE(ConvertRefusal("/shows/desk.ASC", "/shows/c0042.cue", files_));
  EXPECT_FALSE(ConvertRefusal("/shows/notes.Txt", "/shows/v0042.cue", files_));
}

}  // namespace
}  // namespace ustconv

// The import driver over a made-up family: the order of its checks, which
// failure wins, what it writes and in which words a family hears of a show
// file that cannot be written.
#include "showfile/text_import.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "showfile/unreadable_work_file.h"
#include "showtext/scanner.h"
#include "support/sinks.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace ustconv {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::RecordingMessages;
using testing::ScopedTempVariable;

// Its status: the failure's number, negated, so that each failure tells itself apart.
ConversionStatus FakeReport(MessageSink& messages, Direction, Failure failure, std::string_view detail) {
  messages.Show(MessageKind::kError, detail);
  return static_cast<ConversionStatus>(-1 - static_cast<int>(failure));
}

std::string_view FakeWorkFileMessage(std::size_t) { return "can't open work file"; }

// CUE lines are show text: each appends its tokens to the cue work file;
// FAIL ends the parse with status -99; ENDDATA stops it.
struct FakeModel : ShowTextReading {
  int finishes = 0;
  std::vector<ConversionStatus> parse_failures_judged;
};

struct FakeWriter {
  explicit FakeWriter(RecordOutput& work) : work(work) {}
  RecordOutput& work;
};

ConversionStatus FakeParseLine(TextScanner& scanner, FakeModel& model, FakeWriter& writer) {
  scanner.ReadAndSplitLine();
  const std::string_view word = scanner.token_text(0);
  if (word == "FAIL") return -99;
  if (word == "ENDDATA") model.stop = true;
  if (word != "CUE") return kStatusSuccess;
  model.read_show_line = true;
  const std::string_view line = scanner.line();
  writer.work.Append(WorkFile::kCue, std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
  return kStatusSuccess;
}

ConversionStatus FakeFinishShowText(FakeModel& model, FakeWriter&) {
  ++model.finishes;
  return kStatusSuccess;
}

class FakeImport final : public ParsingTextImport<FakeModel, FakeWriter, FakeParseLine, FakeFinishShowText> {
 public:
  FakeImport(const ImportDescription& description, MessageSink& messages) : ParsingTextImport(description, messages) {}

  ConversionStatus ParseFailed(ConversionStatus status) override {
    model().parse_failures_judged.push_back(status);
    return status - 1;
  }
  ConversionStatus CheckShow() override { return refuse_show ? Report(Failure::kTooManyRecords, "refused") : 0; }
  // The cue file is the head "H" and the cue work file, then the three others whole, in reverse order.
  ConversionStatus WriteShowFiles(ShowFileWriter& writer) override {
    static constexpr std::uint8_t kHead[] = {'H'};
    static constexpr WorkFile kGroups[] = {WorkFile::kCue, WorkFile::kPart};
    if (ConversionStatus status = writer.WriteJoinedFile(0, kHead, kGroups); status != 0) return status;
    for (std::size_t file : {3, 2, 1}) {
      const std::uint8_t whole[] = {static_cast<std::uint8_t>('0' + file)};
      if (ConversionStatus status = writer.WriteWholeFile(file, whole); status != 0) return status;
    }
    return kStatusSuccess;
  }

  const FakeModel& fake_model() { return model(); }
  bool refuse_show = false;
};

constexpr ImportDescription kDescription = {
    "zZ", {".cue", ".lib", ".pat", ".txt"}, false, FakeReport, FakeWorkFileMessage};

class TextImportTest : public ::testing::Test {
 protected:
  ConversionStatus Run(const std::string& source = "/shows/night.ust",
                       const std::string& destination = "/shows/z0011.cue") {
    FakeImport import(kDescription, messages_);
    import.refuse_show = refuse_show_;
    ConversionStatus status = ImportShowText(source, destination, files_, import, account_);
    finishes_ = import.fake_model().finishes;
    judged_ = import.fake_model().parse_failures_judged;
    return status;
  }
  Bytes File(const std::string& path) const { return files_.Get(path).value_or(Bytes{}); }

  ScopedTempVariable temp_{"/temp"};
  testing::TestFiles files_;
  RecordingMessages messages_;
  ImportAccount account_;
  bool refuse_show_ = false;
  int finishes_ = 0;
  std::vector<ConversionStatus> judged_;
};

TEST_F(TextImportTest, WritesTheFamilysFilesFromTheWorkFilesAndLeavesNoWorkDirectory) {
  files_.Put("/shows/night.ust", "CUE 1\nNOISE\n\n\nCUE 2\nENDDATA\nCUE 3\n");
  ASSERT_EQ(Run(), kStatusSuccess) << messages_.All();
  EXPECT_EQ(File("/shows/z0011.cue"), (Bytes{'H', 'C', 'U', 'E', ' ', '1', 'C', 'U', 'E', ' ', '2'}));
  EXPECT_EQ(File("/shows/z0011.lib"), Bytes{'1'});
  EXPECT_EQ(File("/shows/z0011.pat"), Bytes{'2'});
  EXPECT_EQ(File("/shows/z0011.txt"), Bytes{'3'});
  EXPECT_EQ(files_.Paths().size(), 5u);
  EXPECT_TRUE(files_.Directories().empty());
  EXPECT_EQ(finishes_, 1);
  EXPECT_EQ(account_.lines(), 2u);  // the empty lines, the only ones the fake parser counts
  EXPECT_TRUE(messages_.shown.empty());
}

// Each case breaks one thing more than the next: the earliest check wins.
TEST_F(TextImportTest, TheFirstFailingCheckIsReported) {
  struct Case {
    const char* what;
    bool temp;
    std::string source;
    std::string destination;
    std::optional<std::string> text;  // of the source; none: there is no source
    ConversionStatus status;
    std::size_t messages;
  };
  const auto status = [](Failure failure) { return static_cast<ConversionStatus>(-1 - static_cast<int>(failure)); };
  const std::vector<Case> cases = {
      {"no TEMP", false, "/shows/z0011.txt", "/shows/night.cue", std::nullopt, status(Failure::kNoTemp), 1},
      {"not a show name", true, "/shows/z0011.txt", "/shows/night.cue", std::nullopt,
       status(Failure::kBadDestinationName), 1},
      {"a show file would be the text", true, "/shows/z0011.txt", "/shows/z0011.cue", std::nullopt,
       status(Failure::kDestinationIsRead), 1},
      {"no source", true, "/shows/night.ust", "/shows/z0011.cue", std::nullopt, status(Failure::kCannotOpenSource), 1},
      {"a parse that fails", true, "/shows/night.ust", "/shows/z0011.cue", "NOISE\nFAIL\n", -100, 0},
      {"no show line", true, "/shows/night.ust", "/shows/z0011.cue", "NOISE\n", status(Failure::kNoShowText), 1},
      {"a show the family refuses", true, "/shows/night.ust", "/shows/z0011.cue", "CUE 1\n",
       status(Failure::kTooManyRecords), 1},
  };
  refuse_show_ = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files_.Clear();
    messages_.shown.clear();
    if (c.text) files_.Put(c.source, *c.text);
    ScopedTempVariable temp(c.temp ? "/temp" : nullptr);
    EXPECT_EQ(Run(c.source, c.destination), c.status);
    EXPECT_EQ(messages_.shown.size(), c.messages);
    EXPECT_FALSE(files_.Get("/shows/z0011.cue").has_value());
    EXPECT_TRUE(files_.Directories().empty());
  }
}

// A failed parse is judged by the family once the work files are closed; no
// later check is made and the text is not finished.
TEST_F(TextImportTest, AFailedParseGoesToTheFamilyUnfinished) {
  files_.Put("/shows/night.ust", "CUE 1\nFAIL\nCUE 2\n");
  EXPECT_EQ(Run(), -100);
  EXPECT_EQ(judged_, std::vector<ConversionStatus>{-99});
  EXPECT_EQ(finishes_, 0);
  EXPECT_TRUE(messages_.shown.empty());
}

// The two families say a work file that cannot be read back in their own
// words: "Error reading" the work file, or "Error writing" the show file.
TEST(TextImportWordsTest, AnUnreadableWorkFileIsToldAsTheFamilySaysIt) {
  for (const bool tells_unread_work_file : {true, false}) {
    ImportDescription description = kDescription;
    description.tells_unread_work_file = tells_unread_work_file;
    ScopedTempVariable temp("/temp");
    testing::UnreadablePartWorkFile<testing::TestFiles> files;
    files.Put("/shows/night.ust", "CUE 1\n");
    RecordingMessages messages;
    ImportAccount account;
    FakeImport import(description, messages);
    EXPECT_EQ(ImportShowText("/shows/night.ust", "/shows/z0011.cue", files, import, account),
              -1 - static_cast<int>(Failure::kCannotWriteShowFile));
    const std::string expected = tells_unread_work_file ? "Error reading " + files.unread + " file !!\n"
                                                        : std::string("Error writing /shows/z0011.cue file !!\n");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{expected});
    EXPECT_EQ(files.Paths(), std::vector<std::string>{"/shows/night.ust"});
  }
}

TEST_F(TextImportTest, AShowFileThatCannotBeWrittenLeavesTheShowThatWasThere) {
  files_.Put("/shows/night.ust", "CUE 1\n");
  for (const char* extension : {".cue", ".lib", ".pat", ".txt"})
    files_.Put(std::string("/shows/z0011") + extension, "old");
  files_.FailWritesTo("/shows/z0011.lib");
  EXPECT_EQ(Run(), -1 - static_cast<int>(Failure::kCannotWriteShowFile));
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Error writing /shows/z0011.lib file !!\n"});
  for (const char* extension : {".cue", ".lib", ".pat", ".txt"}) {
    EXPECT_EQ(File(std::string("/shows/z0011") + extension), (Bytes{'o', 'l', 'd'})) << extension;
  }
}

}  // namespace
}  // namespace ustconv

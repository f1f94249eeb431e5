/*
 * Checks how a batch of conversions is planned, how its names are claimed and how it is run.
 * PlanBatch turns sources into items with a destination or a refusal, working on a list of names
 * instead of a disk. ReserveChosenNames then claims the names the batch chose itself, moving on
 * when one has been taken since, and ReleaseReservedNames removes those still empty at the end.
 * RunBatch is tested apart from these, with small functions in place of conversions: results and
 * reports must come in item order for any number of jobs.
 */
#include "commands/batch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "command_named.h"
#include "support/test_files.h"

namespace ustconv {
namespace {

// The destinations and named_by_batch lists run parallel to sources and need one entry for each.
// in_directory holds the names taken to be in the output folder already.
struct PlanCase {
  const char* what;
  CommandInfo command;
  std::vector<std::string> sources;
  std::vector<std::string> in_directory;
  std::vector<std::string> destinations;  // "" for a refused source
  std::vector<bool> named_by_batch;
};

class PlanBatchTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanBatchTest, GivesEachSourceItsDestination) {
  const PlanCase& test = GetParam();
  std::vector<BatchItem> items = PlanBatch(test.command, test.sources, "out", test.in_directory);
  ASSERT_EQ(items.size(), test.sources.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(test.sources[i]);
    EXPECT_EQ(items[i].source, test.sources[i]);
    EXPECT_EQ(items[i].destination, test.destinations[i]);
    // An item has either a destination or a refusal, never both and never neither.
    EXPECT_EQ(items[i].refusal.empty(), !test.destinations[i].empty());
    EXPECT_EQ(items[i].named_by_batch, test.named_by_batch[i]);
  }
}

// In the third case c0050, the batch's own, is the highest number, so x and y get 51 and 52;
// v0900.cue begins with another letter and does not count. With only c0500.cue present, a name
// beginning with v starts at v0010 for the same reason. In the last case v9999.cue leaves nothing
// above it: x is refused although lower numbers are free, while v9998.ust keeps its own name.
// Destinations that differ only in case clash, so two/C0011.ust is refused after one/c0011.ust.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanBatchTest,
    ::testing::Values(
        PlanCase{"exports keep the file name", CommandNamed("quill-to-text"),
                 {"shows/c0011.cue", "/abs/C0021.CUE", "night"}, {"c0011.ust"},
                 {"out/c0011.ust", "out/C0021.ust", "out/night.ust"}, {false, false, false}},
        PlanCase{"imports with show names keep them", CommandNamed("text-to-r8"),
                 {"a/v0011.ust", "V0012.txt"}, {}, {"out/v0011.cue", "out/V0012.cue"}, {false, false}},
        PlanCase{"next free name: above the directory's and the batch's own, in source order",
                 CommandNamed("text-to-quill"),
                 {"x.ust", "c0050.ust", "y.ust"}, {"c0020.cue", "C0031.PAT", "v0900.cue", "c0040.ust"},
                 {"out/c0051.cue", "out/c0050.cue", "out/c0052.cue"}, {true, false, true}},
        PlanCase{"an empty directory starts at show 001.0", CommandNamed("text-to-r8"), {"x.ust"}, {"c0500.cue"},
                 {"out/v0010.cue"}, {true}},
        PlanCase{"a destination taken by an earlier source is refused", CommandNamed("text-to-quill"),
                 {"one/c0011.ust", "two/C0011.ust", "one/c0012.ust"}, {}, {"out/c0011.cue", "", "out/c0012.cue"},
                 {false, false, false}},
        PlanCase{"no name left above 9999", CommandNamed("text-to-r8"), {"x.ust", "v9998.ust"}, {"v9999.cue"},
                 {"", "out/v9998.cue"}, {false, false}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Another batch takes a name between this one's plan and its reservation:
// the later one moves on, past the names of its own batch, and a name whose
// conversion failed (left empty) goes again.
TEST(ReserveChosenNamesTest, ANameTakenMeanwhileMovesOnAndAFailedOneGoes) {
  testing::TestFiles files;
  const CommandInfo& command = CommandNamed("text-to-quill");
  const std::vector<std::string> sources = {"a.ust", "b.ust", "c0012.ust"};
  std::vector<BatchItem> items = PlanBatch(command, sources, "out", {});
  // The source c0012.ust keeps its number, so a and b are planned as c0013 and c0014.
  ASSERT_EQ(items[0].destination, "out/c0013.cue");
  files.Put("out/c0013.cue", "a show of another batch");
  // c0013 is now taken and c0014 is planned for b, so a moves on to c0015. The item c0012 is not
  // reserved, because its name came from its source and was not chosen by the batch.
  const std::vector<std::string> reserved = ReserveChosenNames(command, items, files);
  EXPECT_EQ(items[0].destination, "out/c0015.cue");
  EXPECT_EQ(items[1].destination, "out/c0014.cue");
  EXPECT_EQ(items[2].destination, "out/c0012.cue");
  EXPECT_EQ(reserved, (std::vector<std::string>{"out/c0015.cue", "out/c0014.cue"}));
  // A reservation is an empty file at the destination; being empty is also what marks it later as
  // unused.
  EXPECT_TRUE(files.Holds("out/c0014.cue", {}));
  EXPECT_EQ(files.Get("out/c0013.cue")->size(), std::string_view("a show of another batch").size());
  // Stands for a conversion that succeeded. c0015 now has content and must stay, while c0014 is
  // still empty and must go.
  files.Put("out/c0015.cue", "converted");
  ReleaseReservedNames(files, reserved);
  EXPECT_TRUE(files.Exists("out/c0015.cue"));
  EXPECT_FALSE(files.Exists("out/c0014.cue"));
}

TEST(PlanBatchTest, ASourceGivenTwiceIsNamedSo) {
  const std::vector<std::string> sources = {"c0011.ust", "c0011.ust"};
  std::vector<BatchItem> items = PlanBatch(CommandNamed("text-to-quill"), sources, "out", {});
  // Both sources would also clash over one destination; the message names the more useful cause,
  // the repeated source.
  EXPECT_EQ(items[1].refusal, "c0011.ust is given twice");
}

TEST(RunBatchTest, ReportsEveryItemInOrderWhateverTheJobs) {
  // One job, several jobs, and more jobs than the 20 items.
  for (unsigned jobs : {1u, 3u, 64u}) {
    SCOPED_TRACE(jobs);
    std::vector<std::size_t> finished;
    std::vector<std::size_t> progress;
    // Atomic because conversions may run on several threads at once. The two vectors have no lock,
    // so the observer's functions must not be called at the same time as each other.
    std::atomic<int> calls{0};
    auto results = RunBatch(
        20, jobs,
        [&calls](std::size_t index, MessageSink& messages) -> ConversionStatus {
          ++calls;
          messages.Show(MessageKind::kPlain, "item " + std::to_string(index));
          // Items 3, 10 and 17 fail, and the others must still run and keep their own status.
          return index % 7 == 3 ? kStatusFailure : kStatusSuccess;
        },
        BatchObserver{[&](std::size_t index, const BatchResult&) { finished.push_back(index); },
                      [&](std::size_t done) { progress.push_back(done); }});
    EXPECT_EQ(calls, 20);
    ASSERT_EQ(results.size(), 20u);
    ASSERT_EQ(finished.size(), 20u);
    ASSERT_EQ(progress.size(), 20u);
    for (std::size_t i = 0; i < results.size(); ++i) {
      EXPECT_EQ(results[i].status, i % 7 == 3 ? kStatusFailure : kStatusSuccess);
      ASSERT_EQ(results[i].messages.size(), 1u);
      EXPECT_EQ(results[i].messages[0].text, "item " + std::to_string(i));
      EXPECT_EQ(finished[i], i);
      // The progress value counts finished items, so it runs from 1 to 20, one more than the
      // index.
      EXPECT_EQ(progress[i], i + 1);
    }
  }
}

// An exception in one item's conversion, on a worker thread or on the
// calling one, is that item's failure; the other items are converted.
TEST(RunBatchTest, AnExceptionFailsItsItemOnly) {
  for (unsigned jobs : {1u, 4u}) {
    SCOPED_TRACE(jobs);
    std::atomic<int> calls{0};
    auto results = RunBatch(
        9, jobs,
        [&calls](std::size_t index, MessageSink&) -> ConversionStatus {
          ++calls;
          // Items 1, 4 and 7 run out of memory, items 2, 5 and 8 throw an ordinary exception, and
          // items 0, 3 and 6 succeed. The empty observer at the end of the call shows that its
          // functions may be left out.
          if (index % 3 == 1) throw std::bad_alloc();
          if (index % 3 == 2) throw std::runtime_error("disk gone");
          return kStatusSuccess;
        },
        {});
    EXPECT_EQ(calls, 9);
    ASSERT_EQ(results.size(), 9u);
    for (std::size_t i = 0; i < results.size(); ++i) {
      SCOPED_TRACE(i);
      if (i % 3 == 0) {
        EXPECT_EQ(results[i].status, kStatusSuccess);
        EXPECT_TRUE(results[i].messages.empty());
        continue;
      }
      ASSERT_EQ(results[i].messages.size(), 1u);
      EXPECT_EQ(results[i].messages[0].kind, MessageKind::kError);
      // Running out of memory has a status and a fixed message of its own; for another exception
      // the text it carries is put into the error line, here "disk gone".
      if (i % 3 == 1) {
        EXPECT_EQ(results[i].status, kStatusOutOfMemory);
        EXPECT_EQ(results[i].messages[0].text, kOutOfMemoryMessage);
      } else {
        EXPECT_EQ(results[i].status, kStatusFailure);
        EXPECT_EQ(results[i].messages[0].text, "\nERROR - disk gone !!!\n");
      }
    }
  }
}

TEST(RunBatchTest, NothingToDo) {
  // No items give an empty result, even when more jobs are asked for than there is work.
  EXPECT_TRUE(RunBatch(0, 4, [](std::size_t, MessageSink&) -> ConversionStatus { return 0; }, {}).empty());
}

}  // namespace
}  // namespace ustconv

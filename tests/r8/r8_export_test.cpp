/*
 * Runs the show export end to end on files in a temporary directory and checks the text, the
 * messages and the status it gives. A test describes a show, has the fixture writer turn it into
 * cue, patch, library and mix files, and reads the outcome back as an ExportRun. One golden show
 * with its complete expected text pins down the format, and the failure, cut and padding tests
 * start from its files. Order matters where bytes are edited by hand: the edited files must be
 * written first and exported with the overload that takes no show, because passing a show writes
 * all its files anew.
 */
#include "r8/r8_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "r8/r8_export_show.h"
#include "r8_fixture_writer.h"
#include "support/sinks.h"
#include "support/temp_dir.h"

namespace ustconv::r8 {
namespace {

using fixture::Bytes;
using fixture::FixtureShow;
using fixture::ShowCounts;

using ustconv::testing::RecordingMessages;

// Everything one run leaves behind, copied out so that a test can compare two runs even though the
// second one uses the same destination.
struct ExportRun {
  ConversionStatus status = 0;
  std::vector<std::pair<MessageKind, std::string>> messages;
  std::string text;      // the destination, CR LF read back as "\n"
  std::string raw_text;  // the destination's bytes
  bool destination_exists = false;
};

// Drops a CR only when an LF follows, so "a\r\nb" becomes "a\nb" while a lone CR stays and shows
// up as a difference. A bare LF passes unchanged, which is why the golden test also compares the
// raw bytes.
std::string FromCrLf(const std::string& raw) {
  std::string text;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    text.push_back(raw[i]);
  }
  return text;
}

// Puts a CR before every LF. The input must use bare LF breaks, since a CR LF already there would
// turn into CR CR LF.
std::string ToCrLf(const std::string& text) {
  std::string raw;
  for (char c : text) {
    if (c == '\n') raw.push_back('\r');
    raw.push_back(c);
  }
  return raw;
}

// GoogleTest makes a new object of this class for each test, so tests do not share dir_. Within
// one test, though, repeated exports reuse the same base name and destination, and some checks
// rely on the earlier text still being there.
class R8ExportTest : public ::testing::Test {
 protected:
  std::string Base() const { return dir_.File("v0011"); }

  // Writes all the files of the show, replacing earlier ones of the same base name, including any
  // a test has damaged.
  void Write(const FixtureShow& show) { fixture::WriteShowFiles(Base(), fixture::BuildShowFiles(show)); }

  ExportRun Export(const std::string& source, const std::string& destination) {
    RecordingMessages messages;
    ExportRun run;
    NoProgress progress;
    // The qualification is needed: inside the class the plain name finds the member overloads and
    // hides the free function under test.
    run.status = r8::Export(source, destination, messages, progress);
    run.messages = std::move(messages.shown);
    run.destination_exists = std::filesystem::exists(destination);
    run.raw_text = testing::ReadFile(destination);
    run.text = FromCrLf(run.raw_text);
    return run;
  }
  // Exports whatever files are on disk at this moment, which is the overload to use after changing
  // bytes by hand.
  ExportRun Export() { return Export(Base() + ".cue", dir_.File("v0011.ust")); }
  ExportRun Export(const FixtureShow& show) {
    Write(show);
    return Export();
  }

  testing::TempDir dir_;
};

// --- A show checked line by line against the dialect ---------------------

constexpr ShowCounts kGoldenCounts{6, 2, 2, 1, 0, 0};

// Builds the show that kGoldenText spells out, so a value changed here has to change there too.
// The form is applied to both cues and both library entries, while the content stays the same for
// each form.
FixtureShow GoldenShow(fixture::PackForm form) {
  FixtureShow show(kGoldenCounts);
  show.dimmers = 4;
  show.frames = 3;
  // The first hex digit gives the kind and the rest the number. 0x1001 is channel 1, 0x1000 is
  // channel 0 and prints as 0000, and 0x9007 is 6 channels + scroller 1, so dimmer 3 appears under
  // $PATCHSCRLR and not in the channel patch.
  show.patch.dimmer_patch = {0x1001, 0x1000, 0x9007, 0x1003};
  show.patch.dimmer_levels = {255, 128, 255, 0};
  // Channels count from 0 here and from 1 in the text, so 4 prints as 0005. 0xFFFF means no
  // channel, and scroller 2 gets no entry.
  show.patch.scroller_channels = {4, 0xFFFF};
  show.patch.xy = Bytes{0, 4, 9};
  // Pairs of section and parameter number. Section 5 has parameter 0 and is therefore missing from
  // the $DEVICEDEF line of device 1.
  show.mix.devices = {{1, {{1, 10}, {2, 11}, {5, 0}, {21, 20}, {22, 21}}}, {2, {{3, 12}}}};
  show.mix.spots = {{1, 101, 1}, {1, 102, 2}, {2, 103, 1}};

  auto& first = show.AddCue(0x0010);
  first.form = form;
  // Prints as 12.5 behind the up time, which is not set here and comes out as 4.0.
  first.fields.up_delay = 0x0125;
  first.text = "Opening";
  // Levels print as whole percentages with the fraction cut: 128 gives 50, and 3 gives 3 * 100 /
  // 255 = 1. Channels left at 0 get no entry.
  first.levels.Channel(1, 255).Channel(2, 128).Channel(6, 3).Scroller(2, 255);
  // A 16-bit value is shifted right by 7 before it is scaled, so 0x7F80 becomes 255 and prints as
  // 100.
  first.levels.Spot(0, 1, 0x80).Spot(1, 1, 255).Spot(21, 1, 0x7F80);
  first.levels.Spot(1, 2, 100);  // spot 2 is not present in the cue
  // The presence mark need not be 0x80; a 1 in section 0 is enough. The level 51 prints as 20.
  first.levels.Spot(0, 3, 1).Spot(3, 3, 51);
  first.positions = {3, 0, 0};
  first.colours = {0, 0, 5};

  auto& second = show.AddCue(0x0125);
  second.form = form;
  second.fields.cue_list = 2;
  second.fields.up_time = 0x0905;
  second.fields.down_time = 0x0030;
  second.fields.link_cue = 0x0010;
  // 65.0 seconds, printed as 1:5.0 because the delay is split into minutes and seconds. The up
  // time 0x0905 above is not split and prints as 90.5.
  second.fields.cue_delay = 0x0650;
  second.fields.loop_cue = 0x0010;
  second.fields.loop_count = 0x1F;
  second.has_part_record = true;
  // Belongs to part 2, with the up time first. Only values given part 2 below move into its block;
  // channel 1 keeps its place before it.
  second.part_times[2] = {0x0125, 0x0040};
  second.levels.Channel(1, 128).Channel(5, 255, 2).Scroller(1, 128, 2);
  second.levels.Spot(0, 1, 0x80).Spot(2, 1, 255, 2);

  auto& blue = show.AddLibraryEntry(0xF9, 0x0030, "Blue");
  blue.form = form;
  // No presence mark is set for spot 2, yet its value is expected in the text: library entries do
  // not need the mark that cues do.
  blue.levels.Spot(1, 2, 255);
  // An entry with neither text nor levels, which still gets its $LIB_P heading. It is added last
  // but stands first in the expected text.
  show.AddLibraryEntry(0xF8, 0x0010).form = form;
  return show;
}

// Compared as a whole, so the spaces at line ends and the places of the blank lines count.
// XyTableOfAnotherLengthLeavesOutTheXyDivision cuts the $PATCHXY line out of this text by its
// exact wording, so the two must be changed together.
const char* const kGoldenText =
    "MANUFACTURER\tKARDENTIS\n"
    "CONSOLE\tHALCYONR8\n"
    "SET CHANNELS   6\n"
    "SET DIMMERS    4\n"
    "SET $SPOTS     3\n"
    "SET $SPOTS_S   2\n"
    "SET $SPOTS_M   1\n"
    "SET $SPOTS_L   0\n"
    "SET $SPOTS_E   0\n"
    "SET $INPUT     0\n"
    "SET $SCROLLERS 2\n"
    "SET $FRAMES    3"
    "\nPATCH 1        0001<0001@100 0000<0002@50 0003<0004@0"
    "\n"
    "\n$PATCHSCRLR 1  0001<0003"
    "\n$SCRL2CHAN   0001<0005"
    "\n"
    "\n$PATCHXY       001<01 002<05 003<10 "
    "\n"
    "\n$DEVICEDEF     001  01<10 02<11 21<20 22<21 "
    "\n$DEVICEDEF     002  03<12 "
    "\n"
    "\n$PATCHSPOT    001=001<101/1 002=001<102/2 003=002<103/1 "
    "\n"
    "\n\n$QLIST   1\n"
    "CUE        1.0\n"
    "  TEXT       Opening\n"
    "  UP         4.0 , 12.5\n"
    "  DOWN       0.0 , 0.0\n"
    "  LINK       0.0\n"
    "  $$DELAY    0.0\n"
    "  $$LOOP     0.0 , H0\n"
    "\n  CHAN       0001@100 0002@050 0006@001"
    "\n  $$SCROLLER       0002@100"
    "\n  $$SPOT  01 10@100  20@100  "
    "\n  $$SPOT  01  POS<03  "
    "\n  $$SPOT  03 12@020  "
    "\n  $$SPOT  03  COL<05  "
    "\n\n$QLIST   2\n"
    "CUE        12.5\n"
    "  UP         90.5 , 0.0\n"
    "  DOWN       3.0 , 0.0\n"
    "  LINK       1.0\n"
    "  $$DELAY    1:5.0\n"
    "  $$LOOP     1.0 , H1f\n"
    "\n  CHAN       0001@050"
    "\n  PART 2"
    "\n  $$PTIME    12.5   4.0"
    "\n  CHAN       0005@100"
    "\n  $$SCROLLER 0001@050"
    "\n  $$SPOT  01 11@100  "
    "\n\n$LIB_P  1.0"
    "\n"
    "\n\n$LIB_G  3.0"
    "\nTEXT    Blue"
    "\n  $$SPOT  02 10@100  "
    "\n"
    "\n\nENDDATA";

TEST_F(R8ExportTest, GoldenShowInBothPackedForms) {
  // The packed form is a matter of storage only, so both must unpack to the same text.
  for (auto form : {fixture::PackForm::kSmallest, fixture::PackForm::kDense}) {
    const ExportRun run = Export(GoldenShow(form));
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.messages.empty());
    EXPECT_EQ(run.text, kGoldenText);
    EXPECT_EQ(run.raw_text, ToCrLf(kGoldenText));  // CR LF line breaks, nothing after ENDDATA
  }
}

// --- Failures: message and status ------------------------------------------

struct FailureCase {
  const char* name;
  // Called when the undamaged files are already on disk. A case therefore removes a file, or
  // changes its copy in files and writes that one file back.
  void (*damage)(FixtureShow& show, fixture::ShowFiles& files, const std::string& base);
  // For a case without named this is compared after the damage line has been taken off; with named
  // it is the start of the full message, so it must end in a line break.
  std::string message;
  ConversionStatus status;
  // The extension of the file the message names on a line of its own, and
  // what it says after the name.
  const char* named = nullptr;
  // Used only together with named. The missing patch file, for example, expects the message, then
  // the base path, ".pat", ": no such file" and a line break.
  std::string reason = "";
};

void Remove(const std::string& path) { std::filesystem::remove(path); }

// Each case starts from freshly written golden files, so the cases do not depend on their order
// and a new one can go anywhere.
const FailureCase kFailures[] = {
    {"missing patch file", [](FixtureShow&, fixture::ShowFiles&, const std::string& base) { Remove(base + ".pat"); },
     "ERROR - can't open patch file !!!\n", -1, ".pat", ": no such file"},
    {"missing mix file", [](FixtureShow&, fixture::ShowFiles&, const std::string& base) { Remove(base + ".MIX"); },
     "ERROR - can't open mix file !!!\n", -1, ".MIX", ": no such file"},
    {"short patch sheader",
     [](FixtureShow&, fixture::ShowFiles& files, const std::string& base) {
       // One byte less than the 128 of a whole sheader.
       files.patch.resize(127);
       fixture::WriteBytes(base + ".pat", files.patch);
     },
     "error reading sheader", -1},
    {"compressed patch file",
     [](FixtureShow&, fixture::ShowFiles& files, const std::string& base) {
       // These two bytes at the start are what makes the export take the file for a compressed
       // one; the rest of the file is unchanged.
       files.patch[0] = 0xE0;
       files.patch[1] = 0x72;
       fixture::WriteBytes(base + ".pat", files.patch);
     },
     "Please use UNCOMPRESSED files", -1},
    {"bad patch head size",
     [](FixtureShow&, fixture::ShowFiles& files, const std::string& base) {
       files.patch[0] = 0x7F;
       fixture::WriteBytes(base + ".pat", files.patch);
     },
     "Bad file data !!!", -1},
    {"missing cue file", [](FixtureShow&, fixture::ShowFiles&, const std::string& base) { Remove(base + ".cue"); },
     "\nERROR - can't open cue_hc file !!!\n", -1, ".cue", ": no such file"},
    {"compressed cue file",
     [](FixtureShow&, fixture::ShowFiles& files, const std::string& base) {
       files.cue[0] = 0xE0;
       files.cue[1] = 0x72;
       fixture::WriteBytes(base + ".cue", files.cue);
     },
     "Please use UNCOMPRESSED files", -1},
    {"short cue sheader",
     [](FixtureShow&, fixture::ShowFiles& files, const std::string& base) {
       files.cue.resize(20);
       fixture::WriteBytes(base + ".cue", files.cue);
     },
     "error reading sheader", -1},
    {"missing library file", [](FixtureShow&, fixture::ShowFiles&, const std::string& base) { Remove(base + ".lib"); },
     "\nERROR - can't open lib file !!!\n", -1, ".lib", ": no such file"},
    // Show files cut short: found before anything is written when the patch
    // or the mix file is cut, before the cue walk when the cue or the
    // library file is.
    {"patch file cut short",
     [](FixtureShow&, fixture::ShowFiles& files, const std::string& base) {
       files.patch.pop_back();
       fixture::WriteBytes(base + ".pat", files.patch);
     },
     "Bad file data !!!", -1},
    {"empty mix file",
     [](FixtureShow&, fixture::ShowFiles&, const std::string& base) { fixture::WriteBytes(base + ".MIX", {}); },
     "Bad file data !!!", -1},
    {"mix file cut short in its device block",
     [](FixtureShow&, fixture::ShowFiles& files, const std::string& base) {
       // The sheader, the two length bytes and the first 60 bytes of the device block. The stored
       // length still promises the whole block, which makes this damage; MixFileVariants stores 60
       // as the length as well, and that file is accepted.
       files.mix.resize(128 + 2 + 60);
       fixture::WriteBytes(base + ".MIX", files.mix);
     },
     "Bad file data !!!", -1},
    {"cue file cut short",
     [](FixtureShow&, fixture::ShowFiles& files, const std::string& base) {
       files.cue.pop_back();
       fixture::WriteBytes(base + ".cue", files.cue);
     },
     "Bad file data !!!", -1},
    {"cue file with stray bytes after its last record",
     [](FixtureShow&, fixture::ShowFiles& files, const std::string& base) {
       // The 7 matters: bytes that are all zero after the last record count as copy padding and
       // are accepted.
       files.cue.insert(files.cue.end(), {0, 0, 7});
       fixture::WriteBytes(base + ".cue", files.cue);
     },
     "Bad file data !!!", -1},
    {"empty library file",
     [](FixtureShow&, fixture::ShowFiles&, const std::string& base) { fixture::WriteBytes(base + ".lib", {}); },
     "Bad file data !!!", -1},
    {"library sheader cut short",
     [](FixtureShow&, fixture::ShowFiles& files, const std::string& base) {
       // Unlike a cut cue or patch sheader, a cut library sheader gives the general message.
       files.library.resize(50);
       fixture::WriteBytes(base + ".lib", files.library);
     },
     "Bad file data !!!", -1},
    {"library record cut short",
     [](FixtureShow&, fixture::ShowFiles& files, const std::string& base) {
       files.library.pop_back();
       fixture::WriteBytes(base + ".lib", files.library);
     },
     "Bad file data !!!", -1},
    // Companions of a show with other counts (copied from another show, or
    // left of another version): damage, named.
    {"patch file of a show with other channels",
     [](FixtureShow&, fixture::ShowFiles& files, const std::string& base) {
       // Alters only the patch file, so its channel count no longer agrees with the show's other
       // files although the file itself has its full length.
       files.patch[13] = static_cast<std::uint8_t>(files.patch[13] + 1);
       fixture::WriteBytes(base + ".pat", files.patch);
     },
     "Bad file data !!!\n", -1, ".pat"},
    {"library file of a show with other spots",
     [](FixtureShow&, fixture::ShowFiles& files, const std::string& base) {
       files.library[22] = static_cast<std::uint8_t>(files.library[22] + 1);
       fixture::WriteBytes(base + ".lib", files.library);
     },
     "Bad file data !!!\n", -1, ".lib"},
    {"level-buffer size unlike the layout's",
     [](FixtureShow&, fixture::ShowFiles& files, const std::string& base) {
       // The size stored in the cue sheader has to equal the one that follows from the counts, so
       // being off by one is enough for a refusal.
       files.cue[10] = static_cast<std::uint8_t>(files.cue[10] + 1);
       fixture::WriteBytes(base + ".cue", files.cue);
     },
     "Bad file data !!!", -1},
};

// Each failure leaves an earlier text at the destination as it was.
TEST_F(R8ExportTest, EveryFailureShowsItsMessageAndStatus) {
  for (const FailureCase& failure : kFailures) {
    SCOPED_TRACE(failure.name);
    FixtureShow show = GoldenShow(fixture::PackForm::kSmallest);
    fixture::ShowFiles files = fixture::BuildShowFiles(show);
    fixture::WriteShowFiles(Base(), files);
    // Must come after the whole set has been written, or the write would undo the damage.
    failure.damage(show, files, Base());
    // Planted before the run so that an export which empties or replaces the destination and then
    // fails is noticed below.
    testing::WriteFile(dir_.File("v0011.ust"), "earlier text");
    const ExportRun run = Export();
    EXPECT_EQ(run.status, failure.status);
    // An assertion that ends the test, because the following lines index the first message.
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0].first, MessageKind::kError);
    EXPECT_EQ(failure.named ? run.messages[0].second : testing::WithoutDamageLine(run.messages[0].second),
              failure.named ? failure.message + Base() + failure.named + failure.reason + "\n" : failure.message);
    EXPECT_EQ(run.raw_text, "earlier text");
  }
}

TEST_F(R8ExportTest, DestinationThatCannotBeOpened) {
  Write(GoldenShow(fixture::PackForm::kSmallest));
  // The show itself is whole, so the missing directory is the only thing that can make this run
  // fail.
  const ExportRun run = Export(Base() + ".cue", dir_.File("no-such-directory/v0011.ust"));
  EXPECT_EQ(run.status, -1);
  ASSERT_EQ(run.messages.size(), 1u);
  EXPECT_EQ(run.messages[0].second,
            "ERROR - can't open destination file !!!\n" + dir_.File("no-such-directory/v0011.ust") + "\n");
}

TEST_F(R8ExportTest, DestinationThatCannotBeWritten) {
  // On Linux /dev/full can be opened but every write to it fails for lack of space, which
  // separates a write failure from an open failure. Systems without it skip the test.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Write(GoldenShow(fixture::PackForm::kSmallest));
  RecordingMessages messages;
  NoProgress progress;
  // Called directly and not through the fixture's Export, which reads the destination back:
  // reading /dev/full yields zero bytes without end.
  EXPECT_EQ(r8::Export(Base() + ".cue", "/dev/full", messages, progress), -1);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].second, "ERROR - can't write destination file !!!\n/dev/full\n");
}

TEST_F(R8ExportTest, PartRecordOfAnotherSizeWritesNothing) {
  FixtureShow show = GoldenShow(fixture::PackForm::kSmallest);
  // The second cue is the one with a part record. A wrong record length has a status of its own,
  // -30, and leaves no destination file at all.
  show.cues[1].part_data_len = 7;
  const ExportRun run = Export(show);
  EXPECT_EQ(run.status, -30);
  ASSERT_EQ(run.messages.size(), 1u);
  EXPECT_EQ(run.messages[0].second, "wrong part_data_len");
  EXPECT_FALSE(run.destination_exists);
}

TEST_F(R8ExportTest, XyTableOfAnotherLengthLeavesOutTheXyDivision) {
  FixtureShow show = GoldenShow(fixture::PackForm::kSmallest);
  // Two entries for three spots. This is reported but is not a failure: the status stays 0 and the
  // rest of the text is complete.
  show.patch.xy = Bytes{0, 4};
  const ExportRun run = Export(show);
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.messages.size(), 1u);
  EXPECT_EQ(run.messages[0].second, "Patch Mismatch !!");
  std::string expected = kGoldenText;
  // Takes the blank line before the division along with it, so $DEVICEDEF follows the scroller
  // lines directly. If this wording no longer matches the golden text, find returns npos and erase
  // throws.
  const std::string xy = "\n\n$PATCHXY       001<01 002<05 003<10 \n";
  expected.erase(expected.find(xy), xy.size());
  EXPECT_EQ(run.text, expected);
}

// --- Show set-up ------------------------------------------------------------

TEST_F(R8ExportTest, PatchTablesShorterThanTheirCountsListWhatTheyHold) {
  // The patch list ends at the smallest of three lengths: the dimmer count in the sheader, the
  // patch table and the level table. With 6, 4 and 4 it lists four dimmers, with 4, 4 and 2 only
  // two.
  struct Case {
    const char* name;
    std::uint16_t sheader_dimmers;
    std::size_t dimmer_levels;  // the length of the level table
    const char* patch_list;
  };
  const Case cases[] = {
      {"whole tables", 4, 4, " 0001<0001@100 0002<0002@50 0003<0003@100 0004<0004@0"},
      {"sheader counts fewer dimmers", 2, 4, " 0001<0001@100 0002<0002@50"},
      {"sheader counts more dimmers", 6, 4, " 0001<0001@100 0002<0002@50 0003<0003@100 0004<0004@0"},
      {"level table shorter than the patch table", 4, 2, " 0001<0001@100 0002<0002@50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureShow show(ShowCounts{4, 0, 0, 0, 0, 0});
    show.dimmers = c.sheader_dimmers;
    show.patch.dimmer_patch = {0x1001, 0x1002, 0x1003, 0x1004};
    show.patch.dimmer_levels = {255, 128, 255, 0};
    // Shortens the table after all four levels are set, so the length 2 keeps 255 and 128.
    show.patch.dimmer_levels.resize(c.dimmer_levels);
    const ExportRun run = Export(show);
    EXPECT_EQ(run.status, 0);
    // Searched from the line before the list to ENDDATA, so that an extra dimmer at the end would
    // break the match.
    EXPECT_NE(run.text.find(std::string("SET $FRAMES    0\nPATCH 1       ") + c.patch_list + "\n\n\n\n\nENDDATA"),
              std::string::npos)
        << run.text;
  }
}

TEST_F(R8ExportTest, ShowWithoutSpotsOrScrollerTable) {
  FixtureShow show(ShowCounts{3, 2, 0, 0, 0, 0});
  show.dimmers = 2;
  // The count above says two scrollers, but the flags decide: all scroller lines are expected to
  // be missing.
  show.patch.flags = 0x06;  // no scroller table, whatever the count
  show.patch.dimmer_patch = {0x1002, 0x1001};
  show.patch.dimmer_levels = {255, 255};
  show.AddCue(0x0010).levels.Channel(3, 255);
  const ExportRun run = Export(show);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.text.find("$PATCHXY"), std::string::npos);
  EXPECT_EQ(run.text.find("$SCRL2CHAN"), std::string::npos);
  EXPECT_EQ(run.text.find("$PATCHSCRLR"), std::string::npos);
  EXPECT_NE(run.text.find("SET $FRAMES    0\nPATCH 1        0002<0001@100 0001<0002@100\n\n\n\n\n$QLIST   1\n"),
            std::string::npos)
      << run.text;
  EXPECT_TRUE(run.text.ends_with("  $$LOOP     0.0 , H0\n\n  CHAN       0003@100\n\nENDDATA")) << run.text;
}

TEST_F(R8ExportTest, ShowWithoutRecordsAndLevelBufferSizeZero) {
  // What the import writes for a show text without cues or library entries.
  FixtureShow show(ShowCounts{24, 0, 4, 0, 0, 0});
  // The level-buffer size is needed only for unpacking records. Without records a 0 is accepted,
  // although any other size unlike the layout's is refused.
  show.level_buffer_size = 0;
  const ExportRun run = Export(show);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.messages.empty());
  EXPECT_TRUE(run.text.ends_with("\n$PATCHXY       001<01 002<01 003<01 004<01 \n\n\n\n\nENDDATA")) << run.text;

  // With a record to unpack, the same size is refused.
  show.AddCue(0x0010);
  // The same show with one empty cue added, so the record alone turns success into a refusal.
  const ExportRun refused = Export(show);
  EXPECT_EQ(refused.status, -1);
  ASSERT_EQ(refused.messages.size(), 1u);
  EXPECT_EQ(testing::WithoutDamageLine(refused.messages[0].second), "Bad file data !!!");
}

TEST_F(R8ExportTest, DeviceDefinitionOpenerRule) {
  FixtureShow show(ShowCounts{1, 0, 0, 0, 0, 0});
  // A line holds seven entries, and a new opener follows the seventh at once unless that entry was
  // section 31, the last one. Sections 25 to 31 thus give one line, while 24 to 30 give a second
  // line with nothing on it. Eight entries split into seven and one.
  std::vector<std::pair<int, int>> ending_at_31, ending_at_30, eight;
  for (int a = 25; a <= 31; ++a) ending_at_31.emplace_back(a, a);
  for (int a = 24; a <= 30; ++a) ending_at_30.emplace_back(a, a);
  for (int a = 1; a <= 8; ++a) eight.emplace_back(a, 0x40 + a);
  // Device 10 prints an opener and no entries: section 23 is not listed even with parameter 5, and
  // section 4 has parameter 0.
  show.mix.devices = {{7, ending_at_31}, {8, ending_at_30}, {9, eight}, {10, {{23, 5}, {4, 0}}}};
  const ExportRun run = Export(show);
  EXPECT_EQ(run.status, 0);
  const std::string expected =
      "\n$DEVICEDEF     007  25<25 26<26 27<27 28<28 29<29 30<30 31<31 "
      "\n$DEVICEDEF     008  24<24 25<25 26<26 27<27 28<28 29<29 30<30 "
      "\n$DEVICEDEF     008  "
      "\n$DEVICEDEF     009  01<65 02<66 03<67 04<68 05<69 06<70 07<71 "
      "\n$DEVICEDEF     009  08<72 "
      "\n$DEVICEDEF     010  "
      "\n\n\n\n";
  EXPECT_NE(run.text.find(expected), std::string::npos) << run.text;
}

TEST_F(R8ExportTest, MixFileVariants) {
  FixtureShow show(ShowCounts{1, 0, 2, 0, 0, 0});
  show.mix.table_set_code = 21;  // sixteen blocks to skip before the spot patch
  show.mix.devices = {{3, {}}};
  // The largest values come first, 4095 and 16. For the second spot the missing device record
  // shows as device 255, not as 4.
  show.mix.spots = {{3, 0x0FFF, 16}, {4, 2, 1}};  // device type 4 has no record
  const ExportRun run = Export(show);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.text.find("\n$PATCHSPOT    001=003<4095/16 002=255<02/1 \n"), std::string::npos) << run.text;

  // More spots than the mix tables hold: the list stops at 192.
  FixtureShow many(ShowCounts{1, 0, 200, 0, 0, 0});
  // Device type 0 has a record here, so the listed spots print 000 and not the 255 of an unknown
  // type.
  for (int s = 0; s < 200; ++s) many.mix.spots.push_back({0, static_cast<std::uint16_t>(s + 1), 1});
  many.mix.devices = {{0, {}}};
  const ExportRun capped = Export(many);
  EXPECT_EQ(capped.status, 0);
  EXPECT_NE(capped.text.find("192=000<192/1 \n"), std::string::npos);
  EXPECT_EQ(capped.text.find("193="), std::string::npos);

  // A device block of 60 bytes and an empty spot-to-device table: what they
  // do not hold stays 0, so the records after the first read as devices of
  // type 0 without parameters, and every spot uses record 0.
  fixture::ShowFiles files = fixture::BuildShowFiles(show);
  const std::size_t device_block = 128 + 2;
  // Block lengths are stored low byte first. Both lengths have to be read before the erase below,
  // which moves the bytes they are taken from.
  const std::size_t device_block_length = files.mix[128] | (files.mix[129] << 8);
  // Takes the low byte of the table's two length bytes, so the sum below holds as long as that
  // table is shorter than 256 bytes.
  const std::size_t spot_device_length = files.mix[device_block + device_block_length];
  // Removes the device block from byte 60 on, together with the spot-to-device table and its two
  // length bytes. The spot patch behind them stays intact.
  files.mix.erase(files.mix.begin() + device_block + 60,
                  files.mix.begin() + device_block + device_block_length + 2 + spot_device_length);
  files.mix[128] = 60;
  files.mix[129] = 0;
  // The new length of the spot-to-device table, 0, placed directly behind the shortened device
  // block where the reader looks for it.
  files.mix.insert(files.mix.begin() + device_block + 60, {0, 0});
  fixture::WriteShowFiles(Base(), files);
  const ExportRun short_blocks = Export();
  EXPECT_EQ(short_blocks.status, 0);
  std::string devices = "\n$DEVICEDEF     003  ";
  // The block stands for sixteen records: record 0 is still device 3, and the other fifteen read
  // as zeros. Spot 2, which had no device before, now prints 003 as well.
  for (int record = 1; record < 16; ++record) devices += "\n$DEVICEDEF     000  ";
  EXPECT_NE(short_blocks.text.find(devices + "\n\n$PATCHSPOT    001=003<4095/16 002=003<02/1 \n"), std::string::npos)
      << short_blocks.text;
}

// --- Cue and library blocks --------------------------------------------------

TEST_F(R8ExportTest, SpotValuesPalettesAndParameters) {
  FixtureShow show(ShowCounts{2, 0, 4, 0, 0, 0});
  // Section 1 has parameter 0. Such a section is left out of $DEVICEDEF, but its value in a cue is
  // still printed.
  show.mix.devices = {{1, {{1, 0}, {2, 7}, {21, 20}, {22, 21}}}};
  show.mix.spots = {{1, 1, 1}, {1, 2, 1}, {1, 3, 1}, {1, 4, 1}};
  auto& cue = show.AddCue(0x0010);
  cue.levels.Spot(0, 1, 0x80).Spot(1, 1, 128).Spot(21, 1, 0xFFFF).Spot(22, 1, 0x0080);
  cue.levels.Spot(0, 2, 0x80).Spot(2, 2, 255);
  cue.levels.Spot(0, 3, 0x80);  // present, no attribute: no line at all
  // Only the 4 of spot 2 becomes a POS line. The 0 of spot 4 means no palette, as do all four
  // gobos below.
  cue.positions = {0xFF, 4, 9, 0};
  cue.gobos = {0, 0, 0, 0};
  const ExportRun run = Export(show);
  EXPECT_EQ(run.status, 0);
  // Parameter 0 shows as 00; 0xFFFF >> 7 = 511 is 200 %, 0x0080 >> 7 = 1 is 1 %;
  // position 0xFF counts as none; spot 3 has a palette but no entries.
  EXPECT_NE(run.text.find("\n  $$LOOP     0.0 , H0\n"
                          "\n  $$SPOT  01 00@050  20@200  21@001  "
                          "\n  $$SPOT  02 07@100  "
                          "\n  $$SPOT  02  POS<04  "
                          "\n\n"),
            std::string::npos)
      << run.text;
}

TEST_F(R8ExportTest, SpotDataRecordsDenseAndSparse) {
  FixtureShow show(ShowCounts{2, 0, 6, 0, 0, 0});
  show.mix.devices = {{1, {{1, 1}}}};
  show.mix.spots.assign(6, {1, 1, 1});
  for (std::uint16_t number : {0x0010, 0x0020}) {
    auto& cue = show.AddCue(number);
    // Every spot has one value, so each gets an entries line for its palette line to follow.
    for (int s = 1; s <= 6; ++s) cue.levels.Spot(0, s, 0x80).Spot(1, s, 255);
  }
  show.cues[0].gobos = {1, 2, 3, 4, 5, 6};  // dense
  show.cues[1].gobos = {0, 0, 8, 0, 0, 0};  // sparse
  const ExportRun run = Export(show);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.text.find("\n  $$SPOT  06 01@100  \n  $$SPOT  06  GOB<06  \n\n$QLIST"), std::string::npos) << run.text;
  // Cut off from cue 2.0 on, so that the GOB lines of the first cue cannot satisfy the checks or
  // upset them.
  const std::string second = run.text.substr(run.text.find("CUE        2.0"));
  EXPECT_NE(second.find("\n  $$SPOT  03  GOB<08  "), std::string::npos);
  EXPECT_EQ(second.find("GOB<0", second.find("GOB<08") + 1), std::string::npos);
}

TEST_F(R8ExportTest, PaletteLookupsOnlyMoveForwardAndIgnoreTheCueList) {
  auto one_spot_show = [] {
    FixtureShow show(ShowCounts{1, 0, 1, 0, 0, 0});
    show.mix.devices = {{1, {{1, 1}}}};
    show.mix.spots = {{1, 1, 1}};
    return show;
  };
  // The return type is spelled out because a deduced one would be a copy, and the flags and
  // palettes set by the callers would then never reach the show.
  auto add_cue = [](FixtureShow& show, std::uint16_t number, std::uint8_t cue_list) -> fixture::FixtureCue& {
    auto& cue = show.AddCue(number);
    cue.fields.cue_list = cue_list;
    cue.levels.Spot(0, 1, 0x80).Spot(1, 1, 255);
    return cue;
  };
  const std::string entries = "\n  $$SPOT  01 01@100  ";

  // Cue 1.0 says it has positions but has no record: its lookup runs to the
  // end of the file, and cue 2.0 then finds its own position record no more.
  // The gobo handle is not moved by that.
  FixtureShow missing = one_spot_show();
  // The flag that announces positions, set by hand. No positions are given, so the file gets no
  // record to go with it.
  add_cue(missing, 0x0010, 1).flags = 0x0020;
  auto& second = add_cue(missing, 0x0020, 1);
  second.positions = {7};
  second.gobos = {3};
  const ExportRun run = Export(missing);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.text.find("CUE        1.0\n"), std::string::npos);
  // The entries line is followed at once by the next cue, so cue 1.0 has no palette line of any
  // kind.
  EXPECT_NE(run.text.find("$$LOOP     0.0 , H0\n" + entries + "\n\n$QLIST   1\nCUE        2.0\n"), std::string::npos)
      << run.text;
  // GOB<03 is there and POS<07 is not: each kind of palette keeps its own place in the file.
  EXPECT_TRUE(run.text.ends_with("$$LOOP     0.0 , H0\n" + entries + "\n  $$SPOT  01  GOB<03  \n\nENDDATA"))
      << run.text;

  // The cue list is not compared: cue 3.0 of list 1 takes the position
  // record of cue 3.0 of list 2, which then has none left to find.
  FixtureShow lists = one_spot_show();
  add_cue(lists, 0x0030, 1).flags = 0x0020;
  add_cue(lists, 0x0030, 2).positions = {9};
  const ExportRun other = Export(lists);
  EXPECT_EQ(other.status, 0);
  EXPECT_NE(other.text.find("$QLIST   1\nCUE        3.0\n"), std::string::npos);
  EXPECT_NE(other.text.find("$$LOOP     0.0 , H0\n" + entries + "\n  $$SPOT  01  POS<09  \n\n$QLIST   2\n"),
            std::string::npos)
      << other.text;
  EXPECT_TRUE(other.text.ends_with("$$LOOP     0.0 , H0\n" + entries + "\n\nENDDATA")) << other.text;
}

TEST_F(R8ExportTest, PartFlagWithoutPartRecordAndEightEntriesPerSpotLine) {
  FixtureShow show(ShowCounts{12, 0, 0, 0, 1, 0});
  std::vector<std::pair<int, int>> parameters;
  for (int a = 1; a <= 10; ++a) parameters.emplace_back(a, a);
  show.mix.devices = {{1, parameters}};
  show.mix.spots = {{1, 1, 1}};
  auto& cue = show.AddCue(0x0010);
  cue.flags = 0x0004;  // says it has a part record, but there is none
  // Put in part 3 on purpose. Without a part record the part numbers have no effect, and these
  // channels print in the plain list.
  for (int c = 1; c <= 6; ++c) cue.levels.Channel(c, 255, 3);
  cue.levels.Spot(0, 1, 1);
  for (int a = 1; a <= 10; ++a) cue.levels.Spot(a, 1, 255);
  const ExportRun run = Export(show);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.text.find("PART"), std::string::npos);
  // Five channels fit on a CHAN line and eight entries on a $$SPOT line. The sixth channel and the
  // ninth entry each open a new line that repeats the keyword, and for spots the number too.
  EXPECT_NE(run.text.find("\n  CHAN       0001@100 0002@100 0003@100 0004@100 0005@100"
                          "\n  CHAN       0006@100"
                          "\n  $$SPOT  01 01@100  02@100  03@100  04@100  05@100  06@100  07@100  08@100  "
                          "\n  $$SPOT  01 09@100  10@100  "),
            std::string::npos)
      << run.text;
}

TEST_F(R8ExportTest, ExtendedSpotsAndManySpots) {
  // Extended spots: descriptors after the packed data; sections 24 to 31.
  FixtureShow extended(ShowCounts{4, 0, 1, 0, 0, 2});
  extended.mix.devices = {{5, {{27, 33}, {1, 1}}}};
  extended.mix.spots.assign(3, {5, 1, 1});
  auto& cue = extended.AddCue(0x0010);
  // Spot 1 has a value but no presence mark, so the only spot line expected is that of spot 3,
  // where section 27 prints as parameter 33.
  cue.levels.Spot(0, 3, 0x80).Spot(27, 3, 255).Spot(1, 1, 9).Channel(4, 128);
  const ExportRun run = Export(extended);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.text.find("\n  CHAN       0004@050\n  $$SPOT  03 33@100  \n\nENDDATA"), std::string::npos) << run.text;

  // 300 spots: 16-bit indexes in the sparse forms.
  FixtureShow many(ShowCounts{4, 0, 300, 0, 0, 0});
  many.mix.devices = {{1, {{2, 2}, {22, 22}}}};
  auto& big = many.AddCue(0x0010);
  big.levels.Spot(0, 280, 0x80).Spot(2, 280, 255).Spot(22, 280, 0x4000);
  const ExportRun wide = Export(many);
  EXPECT_EQ(wide.status, 0);
  // Spot 280 lies beyond the mix tables' 192 spots: it has no device, so no line.
  EXPECT_EQ(wide.text.find("$$SPOT  280"), std::string::npos);
  // Added to the same cue, which keeps spot 280. Spot 150 lies within the 192 of the mix tables
  // and gets its line once devices are assigned; spot 280 still gets none.
  big.levels.Spot(0, 150, 0x80).Spot(2, 150, 255).Spot(22, 150, 0x4000);
  many.mix.spots.assign(192, {1, 1, 1});
  const ExportRun wide_known = Export(many);
  EXPECT_NE(wide_known.text.find("\n  $$SPOT  150 02@100  22@050  \n\nENDDATA"), std::string::npos)
      << wide_known.text.substr(wide_known.text.size() - 200);
}

TEST_F(R8ExportTest, WalkEndsAtTheFirstRecordThatIsNotACue) {
  FixtureShow show(ShowCounts{2, 0, 0, 0, 0, 0});
  show.AddCue(0x0010).text = "one";
  show.AddCue(0x0020);
  fixture::ShowFiles files = fixture::BuildShowFiles(show);
  // A cue record after the text record is never reached.
  const FixtureShow later_cue = [] {
    FixtureShow extra(ShowCounts{2, 0, 0, 0, 0, 0});
    extra.AddCue(0x0030);
    return extra;
  }();
  const Bytes extra_cue = fixture::BuildShowFiles(later_cue).cue;
  // Skips the 128 bytes of the other file's sheader, so that only records are appended. They land
  // behind the text record of cue 1.0, which is what ends the walk.
  files.cue.insert(files.cue.end(), extra_cue.begin() + 128, extra_cue.end());
  fixture::WriteShowFiles(Base(), files);
  const ExportRun run = Export();
  EXPECT_EQ(run.status, 0);
  // Shows that the walk got through both cues before it stopped, and the text check below that the
  // text record was still found.
  EXPECT_NE(run.text.find("CUE        2.0"), std::string::npos);
  EXPECT_EQ(run.text.find("CUE        3.0"), std::string::npos);
  EXPECT_NE(run.text.find("  TEXT       one\n"), std::string::npos);
}

TEST_F(R8ExportTest, EmptyLibraryRecordIsReportedAndWritten) {
  FixtureShow show(ShowCounts{2, 0, 0, 0, 0, 0});
  show.AddCue(0x0010).levels.Channel(1, 255);
  show.AddCue(0x0020).levels.Channel(2, 255);
  show.AddLibraryEntry(0xFA, 0x0010, "Red");
  fixture::ShowFiles files = fixture::BuildShowFiles(show);
  // A library record with the kind 0xF8 and the number 0x0020, low byte first, but with no level
  // data behind it. It is appended by hand after the record for "Red".
  const Bytes empty_record = {0xF8, 0x20, 0x00, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xA8, 0};
  files.library.insert(files.library.end(), empty_record.begin(), empty_record.end());
  fixture::WriteShowFiles(Base(), files);
  const ExportRun run = Export();
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.text.find("CUE        2.0"), std::string::npos);
  // The empty record still gets its $LIB_P 2.0 heading and the text runs on to ENDDATA, so the
  // message is a warning and the status stays 0.
  EXPECT_NE(run.text.find("\n\n$LIB_C  1.0\nTEXT    Red\n\n\n$LIB_P  2.0\n\n\nENDDATA"), std::string::npos) << run.text;
  ASSERT_EQ(run.messages.size(), 1u);
  // Compares only the start of the message; rfind with position 0 can match nowhere else.
  EXPECT_EQ(run.messages[0].second.rfind("\nerror reading lib tail&data line: ", 0), 0u);
}

// Copy padding after the last record of the cue or the library file is
// accepted: the text is the same as without it.
TEST_F(R8ExportTest, CopyPaddingAfterTheLastRecordChangesNothing) {
  const fixture::ShowFiles files = fixture::BuildShowFiles(GoldenShow(fixture::PackForm::kSmallest));
  for (Bytes fixture::ShowFiles::*file : {&fixture::ShowFiles::cue, &fixture::ShowFiles::library}) {
    for (std::size_t padding : {1, 15}) {
      // A new copy for every round, so that padding never adds up and only one of the two files is
      // padded at a time.
      fixture::ShowFiles padded = files;
      (padded.*file).resize((padded.*file).size() + padding, 0);
      fixture::WriteShowFiles(Base(), padded);
      const ExportRun run = Export();
      EXPECT_EQ(run.status, 0) << padding;
      EXPECT_TRUE(run.messages.empty()) << padding;
      EXPECT_EQ(run.text, kGoldenText) << padding;
    }
  }
}

// Every file the export reads, cut at every byte: the cut lands in a
// sheader, a record, between two records or in a table, and the show is
// refused every time, the text of the whole show left as it was. (The export
// does not read the play-text file.)
TEST_F(R8ExportTest, EveryCutOfEveryShowFileIsRefused) {
  auto read_example = [](const std::string& extension) {
    const std::string bytes = testing::ReadFile(std::string(USTCONV_EXAMPLES_DIR) + "/v0021" + extension);
    return Bytes(bytes.begin(), bytes.end());
  };
  // The braces fill the members in the order they are declared: cue, patch, library, mix. Another
  // order would write a file under the wrong extension.
  const fixture::ShowFiles example{read_example(".cue"), read_example(".pat"), read_example(".lib"),
                                   read_example(".MIX")};
  const std::pair<const char*, fixture::ShowFiles> shows[] = {
      {"examples/v0021", example}, {"golden show", fixture::BuildShowFiles(GoldenShow(fixture::PackForm::kSmallest))}};
  const std::pair<const char*, Bytes fixture::ShowFiles::*> files[] = {{".cue", &fixture::ShowFiles::cue},
                                                                       {".pat", &fixture::ShowFiles::patch},
                                                                       {".lib", &fixture::ShowFiles::library},
                                                                       {".MIX", &fixture::ShowFiles::mix}};
  for (const auto& [name, show] : shows) {
    fixture::WriteShowFiles(Base(), show);
    // Must succeed, because its text stays at the destination and is what each refused run below
    // is compared with.
    const ExportRun whole = Export();
    ASSERT_EQ(whole.status, 0) << name;
    for (const auto& [extension, file] : files) {
      const Bytes& bytes = show.*file;
      // Starts with an empty file and ends one byte short of the whole, since the full length is
      // not a cut.
      for (std::size_t size = 0; size < bytes.size(); ++size) {
        fixture::WriteBytes(Base() + extension,
                            Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)));
        const ExportRun run = Export();
        // Assertions, so that the first wrong cut ends the test and does not repeat its output for
        // each cut that follows.
        ASSERT_EQ(run.status, -1) << name << extension << " cut at " << size;
        ASSERT_FALSE(run.messages.empty()) << name << extension << " cut at " << size;
        const std::string message = testing::WithoutDamageLine(run.messages.back().second);
        // A cue or patch sheader cut short has a message of its own.
        ASSERT_TRUE(message == "Bad file data !!!" || (size < 128 && message == "error reading sheader"))
            << name << extension << " cut at " << size << ": " << message;
        // A refusal names the cut file and the byte where reading stopped.
        const std::string where = testing::DamageLineOf(run.messages.back().second);
        ASSERT_TRUE(where.starts_with(Base() + extension + ": ") && where.find(" at byte ") != std::string::npos)
            << name << extension << " cut at " << size << ": " << where;
        ASSERT_EQ(run.raw_text, whole.raw_text) << name << extension << " cut at " << size;
      }
      // Puts the whole file back before the next one is cut. Otherwise the later runs would be
      // refused because of this file.
      fixture::WriteBytes(Base() + extension, bytes);
    }
  }
}

TEST_F(R8ExportTest, EverySpotSectionTakesItsOwnPartByte) {
  // Two medium spots: 8-bit sections by their level-buffer index, the two
  // 16-bit sections by their own N bytes each in the part table.
  FixtureShow show(ShowCounts{2, 0, 0, 2, 0, 0});
  show.mix.devices = {{1, {{1, 1}, {6, 6}, {21, 21}, {22, 22}}}};
  show.mix.spots = {{1, 1, 1}, {1, 2, 1}};
  auto& cue = show.AddCue(0x0010);
  cue.has_part_record = true;
  cue.levels.Spot(0, 2, 0x80).Spot(1, 2, 255, 3).Spot(6, 2, 255, 1);
  // Sections 21 and 22 of the same spot are put in different parts, so a shared part byte would
  // show. 0x8000 >> 7 = 256 prints as 100, and 0x4000 as 50.
  cue.levels.Spot(21, 2, 0x8000, 1).Spot(22, 2, 0x4000, 2).Spot(21, 1, 0x8000, 2);  // spot 1 is not present
  const ExportRun run = Export(show);
  EXPECT_EQ(run.status, 0);
  // Parts print in rising order whatever order they were set in. Section 21 of spot 1 is missing
  // from part 2 because that spot is not present.
  EXPECT_TRUE(
      run.text.ends_with("$$LOOP     0.0 , H0\n"
                         "\n  PART 1\n  $$PTIME    4.0   0.0\n  $$SPOT  02 06@100  21@100  "
                         "\n  PART 2\n  $$PTIME    4.0   0.0\n  $$SPOT  02 22@050  "
                         "\n  PART 3\n  $$PTIME    4.0   0.0\n  $$SPOT  02 01@100  "
                         "\n\nENDDATA"))
      << run.text;
}

TEST_F(R8ExportTest, PartNumbersAboveEightAreLeftOut) {
  FixtureShow show(ShowCounts{4, 0, 0, 0, 0, 0});
  auto& cue = show.AddCue(0x0010);
  cue.has_part_record = true;
  // Channel 1 has no part and prints before the parts, channel 4 prints in part 1, and channel 3
  // in part 9 appears in neither place.
  cue.levels.Channel(1, 255).Channel(3, 255, 9).Channel(4, 255, 1);
  const ExportRun run = Export(show);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(
      run.text.ends_with("\n  CHAN       0001@100\n  PART 1\n  $$PTIME    4.0   0.0\n  CHAN       0004@100"
                         "\n\nENDDATA"))
      << run.text;
}

TEST_F(R8ExportTest, CompanionLookupsFollowTheCueNumberAndList) {
  FixtureShow show(ShowCounts{2, 0, 0, 0, 0, 0});
  auto& a = show.AddCue(0x0010);
  a.text = "list one";
  // The same number as the first cue but in list 2. Text lookups compare the list as well, unlike
  // the palette lookups, so each cue must get its own text.
  auto& b = show.AddCue(0x0010);
  b.fields.cue_list = 2;
  b.text = "list two";
  show.AddCue(0x0020);  // no text
  show.AddCue(0x0030).text = "";  // an empty text, which still has its line
  const ExportRun run = Export(show);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.text.find("$QLIST   1\nCUE        1.0\n  TEXT       list one\n"), std::string::npos);
  EXPECT_NE(run.text.find("$QLIST   2\nCUE        1.0\n  TEXT       list two\n"), std::string::npos);
  EXPECT_NE(run.text.find("$QLIST   1\nCUE        2.0\n  UP"), std::string::npos);
  EXPECT_NE(run.text.find("$QLIST   1\nCUE        3.0\n  TEXT       \n  UP"), std::string::npos);
}

TEST_F(R8ExportTest, PathsOfAnyLength) {
  // Two directory names of 120 characters take the path past 240, while each name stays below the
  // usual limit of 255 for a single one.
  const std::string deep = dir_.File(std::string(120, 'd'));
  std::filesystem::create_directories(deep + "/" + std::string(120, 'e'));
  const std::string base = deep + "/" + std::string(120, 'e') + "/v0011";
  fixture::WriteShowFiles(base, fixture::BuildShowFiles(GoldenShow(fixture::PackForm::kSmallest)));
  const ExportRun run = Export(base + ".cue", base + ".ust");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.text, kGoldenText);
}

TEST(OutOfMemoryMessageTest, NamesTheLineAndFileOfTheAllocation) {
  RecordingMessages messages;
  std::vector<std::uint8_t> buffer;
  // Holds the number of the line directly below, where the allocation is made. Nothing may be put
  // between the two.
  const int line = __LINE__ + 1;
  // One more than any such vector can hold, so the request fails on every machine without using up
  // memory.
  EXPECT_FALSE(AllocateBuffer(buffer, buffer.max_size() + 1, messages, "Not enough memory line:%d, file:%s\n"));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].second, "Not enough memory line:" + std::to_string(line) + ", file:r8_export_test.cpp\n");
  // The buffer that failed before can be used again, and a request that succeeds shows no message.
  EXPECT_TRUE(AllocateBuffer(buffer, 3, messages, "unused"));
  EXPECT_EQ(buffer.size(), 3u);
}

}  // namespace
}  // namespace ustconv::r8

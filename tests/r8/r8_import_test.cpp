// r8::Import over real files: the four show files, their sheader and
// group order, the patch and play-text files byte for byte, the work
// directory inside TEMP, and every failure with its message and status.
#include "r8/r8_import.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <algorithm>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "binary/environment_values.h"

#include "binary/disk_files.h"
#include "r8_import_test_support.h"
#include "showfile/unreadable_work_file.h"
#include "support/temp_dir.h"

namespace ustconv {
namespace {

namespace fs = std::filesystem;
using r8::testing::Bytes;
using r8::testing::ExpectedBytes;
using r8::testing::SplitRecords;
using r8::testing::U16At;
using ustconv::testing::ReadFile;
using ustconv::testing::TempDir;
using ustconv::testing::WriteFile;

// The string's chars are converted to unsigned bytes, so a stored 0xFF compares as 255 and not as
// a negative char.
Bytes ReadBytes(const std::string& path) {
  const std::string content = ReadFile(path);
  return Bytes(content.begin(), content.end());
}

// The 128-byte sheader as the import writes it, from its variable fields.
struct HeaderFields {
  // The word at offset 2 has a different meaning in each show file: table flags in .pat, the text
  // length 41 in .txt, and the number of records in .cue and .lib.
  std::uint16_t file_word = 0;
  std::uint8_t medium = 0;
  // Stays 0 while the show has no records. With records it is the room one record's values take,
  // as CueFileHeaderAndGroupOrder works out.
  std::uint16_t level_buffer = 0;
  // 1024 channels, and 1024 dimmers below, are what the import writes when the text sets neither,
  // so a test overrides just the counts its own text sets.
  std::uint16_t channels = 1024;
  std::uint16_t scrollers = 0;
  std::uint8_t frames = 0;
  std::uint16_t dimmers = 1024;
  std::uint16_t spots = 0;
  std::uint16_t large = 0;
  std::uint16_t small = 0;
  std::uint16_t extended = 0;
};

// Fields are appended strictly in file order, since offsets come from position alone: the file
// word lands at 2, the level buffer at 10, channels at 13 and the spot count at 22. The fields end
// at byte 31 and zeros fill the sheader up to 128. A field added here has to come out of that
// filler.
ExpectedBytes& AddHeader(ExpectedBytes& bytes, const HeaderFields& h) {
  bytes.Word({128, h.file_word, 151, 135}).Add({8, h.medium}).Word({h.level_buffer}).Add({8});
  bytes.Word({h.channels, h.scrollers}).Add({h.frames}).Word({h.dimmers, 0, h.spots, h.large, h.small});
  return bytes.Add({3}).Word({h.extended}).Zeros(128 - 31);
}

// This block takes 42 bytes, a length word of 40 and then four copies of the same ten rising
// values. Tests that look past it skip 128 + 42 bytes.
ExpectedBytes& AddLeadBlock(ExpectedBytes& bytes) {
  bytes.Word({40});
  for (int copy = 0; copy < 4; ++copy) bytes.Add({0x00, 0x1C, 0x38, 0x54, 0x70, 0x8C, 0xA8, 0xC4, 0xE0, 0xFF});
  return bytes;
}

class ImportR8ShowTest : public ::testing::Test {
 protected:
  // Writes the text to the source file first, then imports it. A second call in the same test
  // replaces the source and, under the same destination name, the show files, so results to be
  // compared must be read in between.
  ConversionStatus Import(const std::string& text, const std::string& destination_name = "v0125.cue") {
    WriteFile(source_, text);
    return r8::testing::ImportText(source_, shows_.File(destination_name), messages_);
  }
  std::string Show(std::string_view extension) const { return shows_.File("v0125" + std::string(extension)); }
  Bytes ShowBytes(std::string_view extension) const { return ReadBytes(Show(extension)); }
  // The walk is recursive and lists directories too, so an empty result proves that the work
  // directory itself is gone and not just its files.
  std::vector<fs::path> TempEntries() const {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::recursive_directory_iterator(temp_.path())) entries.push_back(entry.path());
    return entries;
  }
  // Skips the sheader and takes the first byte of each record, which is its type. The file must
  // hold at least 128 bytes, otherwise the start of the range lies beyond its end.
  std::vector<std::uint8_t> RecordTypes(const Bytes& file) const {
    std::vector<std::uint8_t> types;
    for (const Bytes& record : SplitRecords(Bytes(file.begin() + 128, file.end()))) types.push_back(record[0]);
    return types;
  }

  // The order of these members matters. scoped_temp_ reads temp_ and source_ reads shows_ while
  // they are constructed, so both directories have to be declared first; they are then also
  // destroyed after the members that use them.
  TempDir temp_;
  TempDir shows_;
  r8::testing::ScopedTempVariable scoped_temp_{temp_.path().string()};
  const std::string source_ = shows_.File("show.ust");
  r8::testing::RecordingMessages messages_;
};

TEST_F(ImportR8ShowTest, WritesTheFourShowFilesAndLeavesNothingInTemp) {
  // Tabs, CRLF line ends, blank lines, runs of blanks and zero-padded numbers are all in this
  // text, so the test also covers the layout of a real export. The two lines naming the console
  // must not bring up a message.
  ASSERT_EQ(Import("MANUFACTURER\tKARDENTIS\r\nCONSOLE\tHALCYONR8\r\nSET CHANNELS   8\r\n\r\n$QLIST   1\r\n"
                   "CUE        1.0\r\n  CHAN      0001@050\r\n\r\nENDDATA"),
            0);
  for (std::string_view extension : {".cue", ".pat", ".txt", ".lib"}) EXPECT_TRUE(fs::exists(Show(extension)));
  EXPECT_TRUE(TempEntries().empty());
  EXPECT_TRUE(messages_.shown.empty());
  EXPECT_EQ(RecordTypes(ShowBytes(".cue")), (std::vector<std::uint8_t>{0x00}));
}

TEST_F(ImportR8ShowTest, PatchFileOfTwoDimmers) {
  ASSERT_EQ(Import("SET CHANNELS 4\nSET DIMMERS 2\nENDDATA"), 0);
  ExpectedBytes expected;
  HeaderFields header;
  header.file_word = 0x06;
  header.channels = 4;
  header.dimmers = 2;
  // Each dimmer starts patched to the channel of its own number, 0x1000 + n, and at level 0xFF.
  // Both tables carry their own count, which is why the 2 appears twice.
  AddLeadBlock(AddHeader(expected, header)).Word({2, 0x1001, 0x1002, 2}).Add({0xFF, 0xFF});
  EXPECT_EQ(ShowBytes(".pat"), expected.bytes());
}

TEST_F(ImportR8ShowTest, PatchFileWithoutChannelsStillFlagsItsDimmerTables) {
  ASSERT_EQ(Import("SET CHANNELS 0\nSET DIMMERS 1\nENDDATA"), 0);
  const Bytes patch = ShowBytes(".pat");
  EXPECT_EQ(U16At(patch, 2), 0x06);
  // After the sheader and lead block come 4 bytes for the patch (count and one word) and 3 for the
  // levels (count and one byte), 177 in all. Zero channels must not drop the dimmer tables.
  EXPECT_EQ(patch.size(), 128u + 42 + 4 + 3);
}

TEST_F(ImportR8ShowTest, PatchFileWithSpotsAndScrollers) {
  ASSERT_EQ(Import("SET CHANNELS 4\nSET DIMMERS 3\nSET $SCROLLERS 2\nSET $FRAMES 3\nSET $SPOTS 2\nSET $SPOTS_S 2\n"
                   "PATCH 1       0002<0001@100\n$PATCHSCRLR 1  0002<0003\n$SCRL2CHAN   0001<0004\n"
                   "$PATCHXY       001<03 002<01\nENDDATA"),
            0);
  ExpectedBytes expected;
  HeaderFields header;
  // The two dimmer tables account for 0x06; the XY table adds 0x01 and the scroller tables add
  // 0x08.
  header.file_word = 0x0F;
  header.channels = 4;
  header.dimmers = 3;
  header.scrollers = 2;
  header.frames = 3;
  header.spots = 2;
  header.small = 2;
  // Dimmer 1 is moved to channel 2 and dimmer 2 keeps its default, so both hold 0x1002. Dimmer 3
  // feeds scroller 2, numbered after the 4 channels, hence 0x9000 + 6. In the scroller table the
  // leading 4 is a length in bytes, scroller 1 holds channel 4 less 1, and the unassigned scroller
  // 2 holds 0xFFFF.
  AddLeadBlock(AddHeader(expected, header))
      .Word({2})
      .Add({2, 0})                            // XY values less 1
      .Word({3, 0x1002, 0x1002, 0x9000 + 6})  // dimmer patch
      .Word({3})
      .Add({0xFF, 0xFF, 0xFF})  // dimmer levels
      .Word({4, 3, 0xFFFF})     // scroller table
      .Word({140});
  // Three frames are spread evenly from 1 to 255, giving 1, 128 and 255. The other 65 of the 68
  // frame slots stay zero, so a scroller takes 70 bytes and two take the 140 announced before
  // them.
  for (int scroller = 0; scroller < 2; ++scroller) expected.Word({0x0B19}).Add({1, 128, 255}).Zeros(65);
  EXPECT_EQ(ShowBytes(".pat"), expected.bytes());
}

TEST_F(ImportR8ShowTest, SpotCountOfTheHeaderFollowsTheSpotClassesOfTheRecords) {
  // Readers size the part table and the palette records by the spot count at
  // offset 22, the records follow the layout of the spot classes: once there
  // are records, a SET $SPOTS that disagrees gives way, the XY table (one
  // byte per spot, flag 0x01) with it. Without records it stands.
  struct Case {
    std::string text;
    std::uint16_t header_spots;
    Bytes xy_block;  // after the lead block; empty: none
  };
  // XY values are taken against the count in force when $PATCHXY is read. In the third case spot 2
  // lies beyond SET $SPOTS 1, so its value is dropped and stays 0 even though the table later
  // grows to two. In the second the table shrinks and spot 3's value goes with it. The fifth has
  // no CUE, so its count of 3 stands.
  const std::vector<Case> cases = {
      {"SET $SPOTS 0\nSET $SPOTS_S 2\nCUE 1\n", 2, {2, 0, 0, 0}},
      {"SET $SPOTS 3\nSET $SPOTS_S 2\n$PATCHXY 3 5\nCUE 1\n", 2, {2, 0, 0, 0}},
      {"SET $SPOTS 1\nSET $SPOTS_S 2\n$PATCHXY 1 5 2 5\nCUE 1\n", 2, {2, 0, 4, 0}},
      {"SET $SPOTS 2\nSET $SPOTS_S 2\n$PATCHXY 1 5 2 5\nCUE 1\n", 2, {2, 0, 4, 4}},
      {"SET $SPOTS 3\nSET $SPOTS_S 2\n$PATCHXY 3 5\n", 3, {3, 0, 0, 0, 4}},
      {"SET $SPOTS_S 2\nCUE 1\n", 2, {2, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    ImportAccount account;
    WriteFile(source_, "SET CHANNELS 1\nSET DIMMERS 1\n" + c.text + "ENDDATA");
    // Calls the import directly because the test needs the account, which the fixture's helper
    // does not hand out.
    ASSERT_EQ(r8::Import(source_, Show(".cue"), messages_, account), 0) << c.text;
    const Bytes patch = ShowBytes(".pat");
    EXPECT_EQ(U16At(patch, 22), c.header_spots) << c.text;
    EXPECT_EQ(U16At(ShowBytes(".cue"), 22), c.header_spots) << c.text;
    EXPECT_EQ(U16At(patch, 2), c.xy_block.empty() ? 0x06 : 0x07) << c.text;
    // The tail is the XY block followed by the tables of the single dimmer: count 1, patch 0x1001,
    // count 1, level 0xFF.
    ExpectedBytes tail;
    for (std::uint8_t byte : c.xy_block) tail.Add({byte});
    tail.Word({1, 0x1001, 1}).Add({0xFF});
    // The length is asserted before slicing, since the iterators below would run past the end of a
    // shorter file.
    ASSERT_EQ(patch.size(), 128u + 42 + tail.size()) << c.text;
    EXPECT_EQ(Bytes(patch.begin() + 128 + 42, patch.end()), tail.bytes()) << c.text;
    // The blank after SET $SPOTS keeps SET $SPOTS_S from matching. A count is overridden when the
    // text sets one, it is not 2, and a CUE follows. The last case sets no count, so filling it in
    // from the spot classes is not reported.
    const bool changed = c.text.find("SET $SPOTS ") != std::string::npos &&
                         c.text.find("SET $SPOTS 2\n") == std::string::npos && c.text.find("CUE") != std::string::npos;
    EXPECT_EQ(account.beyond_limits().count("SET $SPOTS"), changed ? 1u : 0u) << c.text;
    if (changed) EXPECT_EQ(account.beyond_limits().at("SET $SPOTS").first_line, 3u) << c.text;
  }
}

TEST_F(ImportR8ShowTest, PlayTextFile) {
  ASSERT_EQ(Import("$PLAYTEXT  Hamlet, Act 1\nENDDATA"), 0);
  ExpectedBytes expected;
  HeaderFields header;
  header.file_word = 41;
  // The text field has a fixed 41 bytes: 13 characters here and 28 zeros. Its size appears both in
  // the file word and in front of the text, whatever the length of the text itself.
  AddHeader(expected, header).Word({41}).Text("Hamlet, Act 1").Zeros(41 - 13);
  EXPECT_EQ(ShowBytes(".txt"), expected.bytes());
}

TEST_F(ImportR8ShowTest, CueFileHeaderAndGroupOrder) {
  ASSERT_EQ(Import("SET CHANNELS 6\nSET DIMMERS 6\nSET $SPOTS 3\nSET $SPOTS_S 3\n"
                   "$QLIST 1\nCUE 1\nCHAN 1 50\n"
                   "$QLIST 1\nCUE 2\nTEXT second\nPART 1\nCHAN 2 50\n$$SPOT 1 POS 1 GOB 2 COL 3\nENDDATA"),
            0);
  const Bytes cue_file = ShowBytes(".cue");
  ExpectedBytes header;
  HeaderFields fields;
  // Counts the records of all groups: two cues, one part, one position, one gobo, one colour and
  // one text record make 7.
  fields.file_word = 7;
  // Room for one record with everything dense: five sections of one byte per spot (15), two of one
  // word per spot (12), and one byte per channel (6), 33 in all.
  fields.level_buffer = 5 * 3 + 4 * 3 + 6;
  fields.channels = 6;
  fields.dimmers = 6;
  fields.spots = 3;
  fields.small = 3;
  AddHeader(header, fields);
  ASSERT_GE(cue_file.size(), 128u);
  EXPECT_EQ(Bytes(cue_file.begin(), cue_file.begin() + 128), header.bytes());
  // Records are grouped by kind and not kept in the order of the text: cues, parts, positions,
  // gobos, colours, then texts. The TEXT line comes before PART 1 in the source, yet its record is
  // last.
  EXPECT_EQ(RecordTypes(cue_file), (std::vector<std::uint8_t>{0x00, 0x00, 0x30, 0xA8, 0xA9, 0xAA, 0xF0}));
  // Every show file carries the same sheader but for its file word.
  const Bytes library = ShowBytes(".lib");
  EXPECT_EQ(U16At(library, 2), 0);
  // The comparison starts at byte 4 to leave out the file word, which is 0 for this library and 7
  // for the cue file. It runs to the end of both, so it also proves that a library without records
  // is nothing but the sheader.
  EXPECT_EQ(Bytes(library.begin() + 4, library.end()), Bytes(header.bytes().begin() + 4, header.bytes().end()));
}

TEST_F(ImportR8ShowTest, LibraryFileJoinsPositionsGobosColours) {
  // The order is deliberately mixed. The file must come out as positions, gobos, colours, with
  // positions 2 and 4 in the order they were read.
  ASSERT_EQ(Import("SET CHANNELS 2\n$LIB_C 1\n$LIB_P 2\n$LIB_G 3\n$LIB_P 4\nENDDATA"), 0);
  const Bytes library = ShowBytes(".lib");
  EXPECT_EQ(U16At(library, 2), 4);
  EXPECT_EQ(RecordTypes(library), (std::vector<std::uint8_t>{0xF8, 0xF8, 0xF9, 0xFA}));
  const auto records = SplitRecords(Bytes(library.begin() + 128, library.end()));
  EXPECT_EQ(U16At(records[0], 1), 0x0020);
  EXPECT_EQ(U16At(records[1], 1), 0x0040);
  // Library records are counted in the library file alone, so the cue file still says 0.
  EXPECT_EQ(U16At(ShowBytes(".cue"), 2), 0);
}

TEST_F(ImportR8ShowTest, TextWithoutRecordsGivesHeaderOnlyCueAndLibraryFiles) {
  ASSERT_EQ(Import("SET CHANNELS 2\nENDDATA"), 0);
  for (std::string_view extension : {".cue", ".lib"}) {
    const Bytes file = ShowBytes(extension);
    ASSERT_EQ(file.size(), 128u);
    EXPECT_EQ(U16At(file, 2), 0);
    // Two channels are set, but without a record the level buffer size stays 0.
    EXPECT_EQ(U16At(file, 10), 0);
  }
}

TEST_F(ImportR8ShowTest, PathsOfAnyLength) {
  fs::path deep = shows_.path();
  // Eight names of 60 characters and their separators add 488 characters, more than a fixed path
  // buffer of 260 would hold.
  for (int i = 0; i < 8; ++i) deep /= std::string(60, 'd');
  fs::create_directories(deep);
  const std::string destination = (deep / "V0125.cue").string();
  WriteFile(source_, "SET CHANNELS 2\nCUE 1\nENDDATA");
  ASSERT_EQ(r8::testing::ImportText(source_, destination, messages_), 0);
  // The capital V of the destination is accepted, and the sibling files take over its spelling.
  EXPECT_TRUE(fs::exists(deep / "V0125.pat"));
  EXPECT_EQ(RecordTypes(ReadBytes(destination)), (std::vector<std::uint8_t>{0x00}));
}

TEST_F(ImportR8ShowTest, FailuresBeforeParsing) {
  struct Case {
    std::string destination;
    ConversionStatus status;
    std::string message;
  };
  // A valid name is a v and exactly four digits. The cases break this one at a time: no number, a
  // letter among the digits, a fifth digit, and a different first letter.
  const std::vector<Case> cases = {
      {"show.cue", -1, "\nERROR - Bad destination name !!!\n"},
      {"v12a4.cue", -1, "\nERROR - Bad destination name !!!\n"},
      {"v01250.cue", -1, "\nERROR - Bad destination name !!!\n"},
      {"c0125.cue", -1, "\nERROR - Bad destination name !!!\n"},
  };
  for (const Case& c : cases) {
    messages_.shown.clear();
    EXPECT_EQ(Import("ENDDATA", c.destination), c.status) << c.destination;
    ASSERT_EQ(messages_.shown.size(), 1u) << c.destination;
    EXPECT_EQ(messages_.shown[0], std::pair(MessageKind::kError, c.message));
  }
  EXPECT_TRUE(TempEntries().empty());
}

TEST_F(ImportR8ShowTest, MissingTemp) {
  SetEnvironmentValue("TEMP", std::nullopt);
  // An unset TEMP gives -30, whereas a TEMP that names a missing directory gives -35 and another
  // message.
  EXPECT_EQ(Import("ENDDATA"), -30);
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].second, "\n MUST HAVE 'TEMP' DIRECTORY !!!\n");
}

TEST_F(ImportR8ShowTest, TempWithBlanksIsUsedAsGiven) {
  // One blank leads the name and one is inside it. If either were trimmed or cut at, the path
  // would name no existing directory and the import would fail.
  const fs::path with_blanks = temp_.path() / " my temp";
  fs::create_directory(with_blanks);
  SetEnvironmentValue("TEMP", with_blanks.string());
  EXPECT_EQ(Import("ENDDATA"), 0);
  EXPECT_TRUE(messages_.shown.empty());
  EXPECT_TRUE(fs::is_empty(with_blanks));
}

TEST_F(ImportR8ShowTest, SourceThatCannotBeReadIsNamed) {
  // A directory or a device holds no show text: not an empty show.
  fs::create_directory(shows_.path() / "folder.ust");
  // The device matters because /dev/zero never reaches an end: reading it until end of file would
  // not return. The kind of file therefore has to be checked before its content is read.
  const std::pair<std::string, std::string> cases[] = {
      {shows_.File("absent.ust"), shows_.File("absent.ust") + ": no such file"},
      {shows_.File("folder.ust"), shows_.File("folder.ust") + " is not a regular file"},
      {"/dev/zero", "/dev/zero is not a regular file"},
  };
  for (const auto& [source, detail] : cases) {
    messages_.shown.clear();
    EXPECT_EQ(r8::testing::ImportText(source, shows_.File("v0125.cue"), messages_), -35) << source;
    ASSERT_EQ(messages_.shown.size(), 1u) << source;
    EXPECT_EQ(messages_.shown[0],
              std::pair(MessageKind::kError, "\nERROR - can't open source file !!!\n" + detail + "\n"));
    EXPECT_TRUE(TempEntries().empty());
    EXPECT_FALSE(fs::exists(Show(".cue")));
  }
}

TEST_F(ImportR8ShowTest, TempThatCannotHoldTheWorkDirectory) {
  SetEnvironmentValue("TEMP", (temp_.path() / "absent").string());
  EXPECT_EQ(Import("ENDDATA"), -35);
  ASSERT_EQ(messages_.shown.size(), 1u);
  // Reported as the first work file that cannot be opened.
  EXPECT_EQ(messages_.shown[0],
            std::pair(MessageKind::kError, "\nERROR - can't open *.CUE file !!!\nno work directory in " +
                                               (temp_.path() / "absent/").string() + "\n"));
  EXPECT_FALSE(fs::exists(Show(".cue")));
}

TEST_F(ImportR8ShowTest, TextWithoutEndDataGivesTheShowOfTheTextWithIt) {
  // The text breaks off with work still open: cue 2 has a text, a part and a palette number, none
  // of them closed by a later line. Reaching the end of the file must write all of them, just as
  // ENDDATA does.
  const std::string text =
      "SET CHANNELS 8\nSET $SPOTS 1\nSET $SPOTS_S 1\n$PATCHXY 1 4\nCUE 1\nCHAN 1 50\nCUE 2\nTEXT last\n"
      "PART 1\nCHAN 2 100\n$$SPOT 1 1 50 POS 2\n";
  // The first show is kept in memory because the second import writes to the same four paths.
  std::vector<Bytes> with_end_data;
  ASSERT_EQ(Import(text + "ENDDATA"), 0);
  for (std::string_view extension : {".cue", ".pat", ".txt", ".lib"}) with_end_data.push_back(ShowBytes(extension));
  ASSERT_EQ(Import(text), 0);
  std::size_t i = 0;
  for (std::string_view extension : {".cue", ".pat", ".txt", ".lib"}) {
    EXPECT_EQ(ShowBytes(extension), with_end_data[i++]) << extension;
  }
  EXPECT_EQ(RecordTypes(ShowBytes(".cue")), (std::vector<std::uint8_t>{0x00, 0x00, 0x30, 0xA8, 0xF0}));
  EXPECT_TRUE(TempEntries().empty());
}

TEST_F(ImportR8ShowTest, ShowFileThatCannotBeCreated) {
  WriteFile(source_, "ENDDATA");
  const std::string destination = (shows_.path() / "absent" / "v0125.cue").string();
  // The source and TEMP are both good, so the work files are written and the failure comes when
  // the first show file is opened. That gives -30 and not the -35 of a source or work file that
  // cannot be opened.
  EXPECT_EQ(r8::testing::ImportText(source_, destination, messages_), -30);
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].second,
            "Error opening " + (shows_.path() / "absent" / "v0125.cue").string() + " file !!\n");
}

// Resource limits are POSIX only.
#ifndef _WIN32
// Files may not grow beyond a few kilobytes while it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    previous_handler_ = signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails instead
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can raise
    // the soft one again without privileges.
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    // The limit is lifted before the signal handler returns. In the other order a write beyond the
    // limit could end the process in between.
    setrlimit(RLIMIT_FSIZE, &previous_);
    signal(SIGXFSZ, previous_handler_);
  }

 private:
  rlimit previous_{};
  void (*previous_handler_)(int) = nullptr;
};

TEST_F(ImportR8ShowTest, WorkFileThatCannotBeWrittenIsReported) {
  std::string text = "SET CHANNELS 512\n";
  // Forty records of 160 bytes: the cue work file passes the limit.
  for (int cue = 1; cue <= 40; ++cue) text += "CUE " + std::to_string(cue) + "\nCHAN 1 50 2 50 3 50\n";
  // The source is written before the limit is set, since the limit holds for every file this
  // process writes.
  WriteFile(source_, text + "ENDDATA");
  ConversionStatus status;
  {
    // The inner block ends the limit before the checks, so whatever the test framework writes is
    // not held back by it.
    FileSizeLimit limit(4096);
    status = r8::testing::ImportText(source_, shows_.File("v0125.cue"), messages_);
  }
  EXPECT_EQ(status, -30);
  ASSERT_EQ(messages_.shown.size(), 1u);
  // The path in the message runs through the work directory, whose name the test does not know, so
  // the start and the file name are checked separately. A result of 0 from rfind means the message
  // starts with the text.
  EXPECT_EQ(messages_.shown[0].second.rfind("Error writing ", 0), 0u) << messages_.shown[0].second;
  EXPECT_NE(messages_.shown[0].second.find("v0125.cue file !!\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(Show(".cue")));
}

TEST_F(ImportR8ShowTest, ShowFileThatCannotBeWrittenIsReported) {
  // Forty records of 251 bytes (100 channels, dense): the cue work file
  // holds 10040 bytes, the cue file 128 more, beyond the limit.
  std::string text = "SET CHANNELS 100\n";
  for (int cue = 1; cue <= 40; ++cue) {
    text += "CUE " + std::to_string(cue) + "\nCHAN";
    // Forty of 100 channels are more than a third, so the levels are stored dense at one byte per
    // channel: 151 + 100 = 251 bytes a record.
    for (int channel = 1; channel <= 40; ++channel) text += " " + std::to_string(channel) + " 50";
    text += "\n";
  }
  WriteFile(source_, text + "ENDDATA");
  ConversionStatus status;
  {
    // The limit lies between the 10040 bytes of the work file and the 10168 of the cue file, so
    // the work file still fits and the show file is the one that fails. A change in record size
    // has to keep it between the two.
    FileSizeLimit limit(10100);
    status = r8::testing::ImportText(source_, shows_.File("v0125.cue"), messages_);
  }
  EXPECT_EQ(status, -30);
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].second, "Error writing " + Show(".cue") + " file !!\n");
}

// Only `count` more files can be opened while it lives.
class OpenFileLimit {
 public:
  explicit OpenFileLimit(int count) {
    getrlimit(RLIMIT_NOFILE, &previous_);
    rlimit limited = previous_;
    // A placeholder: the loop below ends only after it has set the real value.
    limited.rlim_cur = 0;
    // Files take the lowest free descriptors: the limit lies just past the
    // count-th free one.
    for (int fd = 0, free = 0;; ++fd) {
      // fcntl fails with EBADF for a descriptor that is not open; anything else counts as taken.
      if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
      // With 0, 1 and 2 open and a count of 1, descriptor 3 is the first free one and is passed
      // over, 4 is the second and becomes the limit. Since the limit is exclusive, 3 can still be
      // opened and nothing after it.
      if (free++ == count) {
        limited.rlim_cur = static_cast<rlim_t>(fd);
        break;
      }
    }
    setrlimit(RLIMIT_NOFILE, &limited);
  }
  ~OpenFileLimit() { setrlimit(RLIMIT_NOFILE, &previous_); }

 private:
  rlimit previous_{};
};

TEST_F(ImportR8ShowTest, WorkFileThatCannotBeOpened) {
  // The source takes one file, the work files before the failing one the others.
  const std::vector<std::string> messages = {
      "\nERROR - can't open *.CUE file !!!\n",  "\nERROR - can't open *.txt file !!!\n",
      "\nERROR - can't open *.PRT file !!!\n",  "\nERROR - can't open *.POS file !!!\n",
      "\nERROR - can't open *.GOB file !!!\n",  "\nERROR - can't open *.COL file !!!\n",
      "\nERROR - can't open *.NPOS file !!!\n", "\nERROR - can't open *.NGOB file !!!\n",
      "\nERROR - can't open *.NCOL file !!!\n",
  };
  WriteFile(source_, "SET CHANNELS 2\nCUE 1\nENDDATA");
  // Sanitizer builds check a dynamic type through a pipe the first time they
  // meet it: let them meet the types before descriptors run short.
  ASSERT_EQ(r8::testing::ImportText(source_, shows_.File("v0126.cue"), messages_), 0);
  // A refused name takes the error path, so the types used there are met as well. The message it
  // leaves is cleared at the start of the loop.
  ASSERT_EQ(r8::testing::ImportText(source_, shows_.File("show.cue"), messages_), -1);
  for (int opened = 0; opened < 9; ++opened) {
    messages_.shown.clear();
    ConversionStatus status;
    {
      // One descriptor for the source and one for each work file that is to succeed. With opened
      // at 0 the source opens and the cue work file fails.
      OpenFileLimit limit(1 + opened);
      status = r8::testing::ImportText(source_, Show(".cue"), messages_);
    }
    EXPECT_EQ(status, -35) << opened;
    ASSERT_EQ(messages_.shown.size(), 1u) << opened;
    // The message names the work file on a line of its own.
    const std::string& shown = messages_.shown[0].second;
    EXPECT_EQ(shown.rfind(messages[opened], 0), 0u) << shown;
    const std::string work_file = "/v0125" + std::string(kWorkFileExtensions[opened]) + "\n";
    // Taking the smaller length keeps the subtraction from wrapping below zero, so a message that
    // is too short shows up as a mismatch and not as an exception.
    EXPECT_EQ(shown.substr(shown.size() - std::min(shown.size(), work_file.size())), work_file) << shown;
    EXPECT_FALSE(fs::exists(Show(".cue")));
  }
}

#endif  // resource limits

// Told as a failed read of the work file.
TEST_F(ImportR8ShowTest, AWorkFileThatCannotBeReadBackIsAFailedReadOfIt) {
  // The part gives the part work file a record, so there is something to read back.
  WriteFile(source_, "CUE 1\nPART 1\nENDDATA\n");
  testing::UnreadablePartWorkFile<DiskFiles> files;
  ImportAccount account;
  EXPECT_EQ(r8::Import(source_, Show(".cue"), messages_, account, files), kStatusBadFile);
  // Makes sure a read really was refused; with an empty path the expected message below would name
  // no file.
  ASSERT_FALSE(files.unread.empty());
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Error reading " + files.unread + " file !!\n"});
  EXPECT_FALSE(fs::exists(Show(".cue")));
  EXPECT_TRUE(TempEntries().empty());
}

TEST_F(ImportR8ShowTest, SpotWithoutDeviceDefinitionLeavesTheWorkFilesOnlyWhenKept) {
  // Spot 1 is patched to type 005, but only 004 is defined. The import stops with -1 when a cue
  // uses the spot, and it shows no message for this.
  const std::string text =
      "SET CHANNELS 2\nSET $SPOTS 1\nSET $SPOTS_S 1\n$DEVICEDEF 004 01<01\n$PATCHSPOT 001=005<1/1\n"
      "CUE 1\nCHAN 1 50\nCUE 2\n$$SPOT 1 1 50\nENDDATA";
  EXPECT_EQ(Import(text), -1);
  EXPECT_TRUE(TempEntries().empty());
  DiskFilesKeepingWorkFiles keeping;
  ImportAccount account;
  EXPECT_EQ(r8::Import(source_, Show(".cue"), messages_, account, keeping), -1);
  EXPECT_TRUE(messages_.shown.empty());
  for (std::string_view extension : {".cue", ".pat", ".txt", ".lib"}) EXPECT_FALSE(fs::exists(Show(extension)));
  std::vector<std::string> work_files;
  for (const fs::path& entry : TempEntries()) {
    // The recursive listing includes the work directory itself, which is left out of the list of
    // names.
    if (fs::is_regular_file(entry)) work_files.push_back(entry.filename().string());
  }
  // Directory order is unspecified, so the names are sorted. Capitals sort before small letters,
  // which puts .cue and .txt last.
  std::sort(work_files.begin(), work_files.end());
  EXPECT_EQ(work_files, (std::vector<std::string>{"v0125.COL", "v0125.GOB", "v0125.NCO", "v0125.NGO", "v0125.NPO",
                                                  "v0125.POS", "v0125.PRT", "v0125.cue", "v0125.txt"}));
  // One work directory, this user's alone.
  std::vector<fs::path> directories;
  for (const auto& entry : fs::directory_iterator(temp_.path())) directories.push_back(entry.path());
  ASSERT_EQ(directories.size(), 1u);
  struct stat info {};
  ASSERT_EQ(stat(directories[0].string().c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
#ifndef _WIN32  // Windows: TEMP's permissions, the user's
  EXPECT_EQ(info.st_mode & 0777, 0700u);
#endif
}

std::string Repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

TEST_F(ImportR8ShowTest, CountsTheShowFilesCannotHoldAreRefused) {
  // Some limits follow from field widths: the medium spot count has one byte, and 65401 channels
  // with the 135 fixed bytes of a record make 65536. 65537 scrollers, kept at 65535, are refused
  // for the record size and not for exceeding 468, so that check comes first. Repeated cue numbers
  // count as separate records: 32768 cues and as many texts make 65536.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"SET DIMMERS 2101\nENDDATA", "\nERROR - more than 2100 dimmers !!!\n"},
      {"SET $FRAMES 69\nENDDATA", "\nERROR - more than 68 frames per scroller !!!\n"},
      {"SET $SPOTS_M 256\nENDDATA", "\nERROR - more than 255 medium spots !!!\n"},
      {"SET $SPOTS_M 300\nCUE 1\nENDDATA", "\nERROR - more than 255 medium spots !!!\n"},
      {"SET $SPOTS_L 257\nCUE 1\nENDDATA", "\nERROR - more than 256 medium, large and extended spots !!!\n"},
      {"SET $SCROLLERS 469\nCUE 1\nENDDATA", "\nERROR - more than 468 scrollers !!!\n"},
      {"SET CHANNELS 65401\nCUE 1\nENDDATA", "\nERROR - too many channels, scrollers and spots for one record !!!\n"},
      // Counts beyond 16 bits are kept at 65535, never wrapped to a small count.
      {"SET DIMMERS 65537\nENDDATA", "\nERROR - more than 2100 dimmers !!!\n"},
      {"SET DIMMERS 4294967297\nENDDATA", "\nERROR - more than 2100 dimmers !!!\n"},
      {"SET $SCROLLERS 65537\nCUE 1\nENDDATA", "\nERROR - too many channels, scrollers and spots for one record !!!\n"},
      {"SET $FRAMES 65537\nENDDATA", "\nERROR - more than 68 frames per scroller !!!\n"},
      {"SET CHANNELS 65536\nCUE 1\nENDDATA", "\nERROR - too many channels, scrollers and spots for one record !!!\n"},
      {"SET CHANNELS 70000\nCUE 1\nENDDATA", "\nERROR - too many channels, scrollers and spots for one record !!!\n"},
      // A file word counts at most 65535 records: cue records with their text records, library records.
      {"SET CHANNELS 1\n" + Repeated("CUE 1\nTEXT t\n", 32768) + "ENDDATA",
       "\nERROR - more than 65535 records in one file !!!\n"},
      {"SET CHANNELS 1\n" + Repeated("$LIB_G 1\n", 65536) + "ENDDATA",
       "\nERROR - more than 65535 records in one file !!!\n"},
  };
  for (const auto& [text, message] : cases) {
    messages_.shown.clear();
    EXPECT_EQ(Import(text), -1) << text.substr(0, 40);
    ASSERT_EQ(messages_.shown.size(), 1u) << text.substr(0, 40);
    EXPECT_EQ(messages_.shown[0], std::pair(MessageKind::kError, message));
    EXPECT_FALSE(fs::exists(Show(".cue"))) << text.substr(0, 40);
  }
  // At the limit the file word holds the count.
  ASSERT_EQ(Import("SET CHANNELS 1\n" + Repeated("CUE 1\nTEXT t\n", 32767) + "CUE 2\nENDDATA"), 0);
  const Bytes cue = ShowBytes(".cue");
  ASSERT_GE(cue.size(), 4u);
  EXPECT_EQ(cue[2] | (cue[3] << 8), 65535);
}

TEST_F(ImportR8ShowTest, OneFrameGivesTheSingleValueOne) {
  ASSERT_EQ(Import("SET CHANNELS 1\nSET DIMMERS 1\nSET $SCROLLERS 1\nSET $FRAMES 1\nENDDATA"), 0);
  const Bytes patch = ShowBytes(".pat");
  ExpectedBytes frames;
  // A single frame leaves no steps to spread the values over, so it gets 1 and the other 67 slots
  // stay zero.
  frames.Word({70, 0x0B19}).Add({1}).Zeros(67);
  ASSERT_GE(patch.size(), frames.size());
  // The scroller frames are the last block of the patch file, so it is compared from the end
  // without working out the sizes of the tables before it.
  EXPECT_EQ(Bytes(patch.end() - static_cast<std::ptrdiff_t>(frames.size()), patch.end()), frames.bytes());
}

}  // namespace
}  // namespace ustconv

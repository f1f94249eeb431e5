/*
 * Runs the whole import from a text on disk to the four show files .cue, .lib, .pat and .txt and
 * compares them byte by byte with files built here. The fixture writes the text, points TEMP at a
 * directory of its own and collects the messages. Small builders put together the expected header,
 * record headers, cue bodies and extension tables. The failure tests check three things together:
 * the status, the message text, and what is left in the show directory and in TEMP.
 */
#include "quill/quill_import.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "binary/disk_files.h"
#include "binary/environment_values.h"
#include "quill/quill_import_test_support.h"
#include "showfile/unreadable_work_file.h"
#include "support/sinks.h"
#include "support/temp_dir.h"

namespace ustconv {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// Goes through a string of char; the conversion to uint8_t keeps the bit pattern, so a byte such
// as 0xE5 compares equal to the expected one.
Bytes ReadBytes(const std::string& path) {
  std::string content = testing::ReadFile(path);
  return Bytes(content.begin(), content.end());
}

// Words are stored low byte first whatever the host does: 0x1002 becomes 0x02, 0x10.
void Put16(Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

class QuillImportTest : public ::testing::Test {
 protected:
  // Converts `text` into the show cXXXY in the show directory.
  ConversionStatus Import(const std::string& text, const std::string& destination_name = "c0011.cue") {
    testing::WriteFile(source_, text);
    return quill::testing::ImportText(source_, shows_.File(destination_name), messages_);
  }
  Bytes ShowFile(const std::string& name) { return ReadBytes(shows_.File(name)); }
  // The import creates its work directory below TEMP, so an empty TEMP shows that it was removed
  // with its files.
  bool TempIsEmpty() const { return fs::is_empty(temp_.path()); }

  testing::TempDir temp_;
  testing::TempDir shows_;
  // Must be declared after temp_, whose path it takes, just as source_ must follow shows_: members
  // are initialized in the order of declaration.
  quill::testing::ScopedTempVariable scoped_temp_{temp_.path().string()};
  const std::string source_ = shows_.File("show.ust");
  // Messages pile up over several imports in one test, so a loop has to reset them before each
  // run.
  testing::RecordingMessages messages_;
};

// The 84-byte header as the layout gives it, for this test's small show.
Bytes SmallShowHeader(std::uint16_t file_word) {
  Bytes header;
  Put16(header, 84);
  Put16(header, file_word);
  // 119 is the record header and body together, 16 + 103; the next word is the body alone.
  Put16(header, 119);
  Put16(header, 103);
  // Byte 8 is the version from $DISKVER, which other tests read on its own. The 3 is the number of
  // spots and the 20 the slots per spot.
  header.insert(header.end(), {60, 3, 20, 18});
  // 132 for this show: one byte for each of the 12 channels and two for each of the 20 slots of 3
  // spots.
  Put16(header, 12 + 2 * 20 * 3);  // level image size
  header.insert(header.end(),
                {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x0B, 0x12, 0x18, 0x19, 0x1A, 0x1B, 0x1C});
  header.insert(header.end(),
                {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x12, 0x13, 0x09, 0xFF, 0xFF, 0xFF, 0xFF,
                 0xFF, 0xFF, 0x0A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0xFF, 0x11});
  header.push_back(8);  // parts
  Put16(header, 12);    // channels
  Put16(header, 0);     // scrollers
  header.push_back(0);  // frames
  Put16(header, 8);     // dimmers
  Put16(header, 0);     // inputs
  header.insert(header.end(), {0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0});
  return header;
}

// Builds the 16 bytes in front of a record body. body_length leaves the header out, and number is
// in tenths with four bits to a digit, so cue 2.0 is 0x0020.
Bytes RecordHeader(std::uint8_t type, std::uint16_t number, std::uint16_t body_length) {
  Bytes header = {type};
  Put16(header, number);
  header.push_back(0xE5);
  Put16(header, body_length);
  header.insert(header.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0xA8, 0x01});
  return header;
}

// Gives exactly 103 bytes: 39 of fixed fields, then 16 descriptors. descriptors must hold whole
// groups of four bytes and at most 16 of them.
Bytes CueBody(std::uint16_t block_size, std::uint16_t up_time, std::uint16_t flags, const Bytes& descriptors) {
  Bytes body;
  // For a cue the data size here and the block size at byte 37 are equal, as its word block is
  // counted in neither. A position entry would need two different values.
  Put16(body, block_size);
  body.insert(body.end(), 16, 0);  // reserved, label
  Put16(body, up_time);
  body.insert(body.end(), 6 + 1 + 2 + 2 + 2, 0);  // down time and delays, loop, link, reserved
  Put16(body, flags);
  Put16(body, 0);  // extra delay
  Put16(body, block_size);
  body.insert(body.end(), descriptors.begin(), descriptors.end());
  // Fills up with empty sparse descriptors: two given ones are 8 bytes, so d starts at 2 and 14
  // are added.
  for (std::size_t d = descriptors.size() / 4; d < 16; ++d) body.insert(body.end(), {0x40, 0, 0, 0});
  return body;
}

// Gives 92 bytes: 20 entries for the 8-bit slots, two empty 16-bit ones and the channel entry.
// first_two may be empty, and channels must be exactly one entry of four bytes.
Bytes QuillExtension(const Bytes& first_two, const Bytes& channels) {
  Bytes table = first_two;
  for (std::size_t e = first_two.size() / 4; e < 20; ++e) table.insert(table.end(), {0x40, 0, 0, 0});
  table.insert(table.end(), {0x10, 0, 0, 0, 0x10, 0, 0, 0});
  table.insert(table.end(), channels.begin(), channels.end());
  return table;
}

TEST_F(QuillImportTest, SmallShowIsExactToTheByte) {
  // The text also covers CR LF line ends, blank lines, a repeated $QLIST and a cue after ENDDATA,
  // which must not appear in any file.
  ASSERT_EQ(Import("MANUFACTURER\t KARDENTIS\r\nCONSOLE\t QUILL\r\n$DISKVER\t 60\r\nSET CHANNELS   12\r\n"
                   "SET DIMMERS    8\r\nSET $SPOTS     3\r\nSET $SPOTS_L   3\r\n$DEVICEDEF\t 01  01<01\r\n"
                   "$PATCHSPOT\t1=1<1/1 2=1<2/1\r\nPATCH          1  1<1@100 2<2@100\r\n\r\n$QLIST\t01\r\n"
                   "CUE   \t1.0\r\nCHAN     01@100 03@50\r\nPART  1\r\nCHAN     02@50\r\n$$SPOT 02  01@100\r\n"
                   "$$SPOT 02  POS<07\r\n$$PTIME    3.0  ,  1.0 \r\nTEXT    Hello\r\nUP      5.0 , 0.0\r\n"
                   "LINK    0.0\r\n\r\n$QLIST\t01\r\nCUE   \t2.0\r\n\r\n\r\nENDDATA\r\nCUE 3\r\n"),
            0);
  EXPECT_TRUE(messages_.Texts().empty());

  // Cue file: cue records, part records, palette references, texts.
  Bytes cue = SmallShowHeader(5);
  Bytes cue1 = RecordHeader(0x00, 0x0010, 103 + 13 + 92);
  // The up time 5.0 becomes 0x0050. Cue 1 has a part, a position reference and a text, and three
  // bits are set in its flag word 0x0026; cue 2 has none of them and its word is 0.
  Bytes body = CueBody(13, 0x0050, 0x0026, {0x40, 1, 0, 0, 0x40, 1, 2, 0});
  cue1.insert(cue1.end(), body.begin(), body.end());
  // Spot 2 (index 1): presence count 2 in slot 0, slot 1 full; channels sparse.
  cue1.insert(cue1.end(), {2, 1, 0xFF, 1, 0xFF, 0, 0, 0x80, 1, 0, 0x80, 2, 0});
  // The channel data starts at offset 4, behind the two spot pairs, and has three triples.
  Bytes extension = QuillExtension({}, {0x04, 3, 4, 0});
  cue1.insert(cue1.end(), extension.begin(), extension.end());
  cue.insert(cue.end(), cue1.begin(), cue1.end());

  Bytes cue2 = RecordHeader(0x00, 0x0020, 103 + 92);
  // Without an UP line the up time is 4.0, stored as 0x0040.
  body = CueBody(0, 0x0040, 0, {});
  cue2.insert(cue2.end(), body.begin(), body.end());
  extension = QuillExtension({}, {0x04, 0, 0, 0});
  cue2.insert(cue2.end(), extension.begin(), extension.end());
  cue.insert(cue.end(), cue2.begin(), cue2.end());

  // A part takes one byte per slot and spot and one per channel: 20 * 3 + 12 = 72.
  Bytes part = RecordHeader(0x30, 0x0010, 103 + 72);
  Put16(part, 72);
  part.insert(part.end(), {1, 0, 0, 0, 0x24});
  for (std::size_t p = 0; p < 24; ++p) {
    if (p == 1) {
      part.insert(part.end(), {0x30, 0, 0x10, 0});
    } else {
      part.insert(part.end(), {0x40, 0, 0, 0});
    }
  }
  Bytes part_data(72, 0);
  // Slots come first, each with one byte per spot, so slot 1 of spot index 1 is byte 1 * 3 + 1 =
  // 4. The channels follow from byte 60.
  part_data[1 * 3 + 1] = 1;  // slot 1 of spot 2
  part_data[60 + 1] = 1;     // channel 2
  part.insert(part.end(), part_data.begin(), part_data.end());
  cue.insert(cue.end(), part.begin(), part.end());

  Bytes references = RecordHeader(0xA8, 0x0010, 5);
  // One reference, spot index 1, palette 7. One of three spots is not more than a third, so the
  // form is sparse.
  references.insert(references.end(), {1, 0, 1, 0, 7});
  cue.insert(cue.end(), references.begin(), references.end());

  Bytes text = RecordHeader(0xF0, 0x0010, 103);
  // Four bytes and a text field of 99, filled with zeros, make up the 103 of the body length.
  text.insert(text.end(), {0, 0, 0x0B, 0, 'H', 'e', 'l', 'l', 'o'});
  text.insert(text.end(), 99 - 5, 0);
  cue.insert(cue.end(), text.begin(), text.end());
  EXPECT_EQ(ShowFile("c0011.cue"), cue);

  // A show without library entries still gets its .lib file, with a count of 0 and nothing after
  // the header.
  EXPECT_EQ(ShowFile("c0011.lib"), SmallShowHeader(0));

  Bytes patch = SmallShowHeader(0x03);
  Put16(patch, 3);
  patch.insert(patch.end(), {1, 2, 3, 0, 0, 0});
  Put16(patch, 12);
  patch.insert(patch.end(), 12, 0);
  // One word for each of the 8 dimmers. Dimmers 1 and 2 are patched to channels 1 and 2 at 100,
  // which gives 0x1001 and 0x1002; the six unpatched ones stay 0.
  Put16(patch, 8);
  Put16(patch, 0x1001);
  Put16(patch, 0x1002);
  patch.insert(patch.end(), 12, 0);
  EXPECT_EQ(ShowFile("c0011.pat"), patch);

  Bytes play_text = SmallShowHeader(41);
  Put16(play_text, 41);
  play_text.insert(play_text.end(), 41, 0);
  EXPECT_EQ(ShowFile("c0011.txt"), play_text);

  EXPECT_TRUE(TempIsEmpty());
}

TEST_F(QuillImportTest, PatchFileWithScrollersAndInputs) {
  ASSERT_EQ(Import("SET CHANNELS 4\nSET DIMMERS 3\nSET $SPOTS 1\nSET $SCROLLERS 2\nSET $FRAMES 4\nSET $INPUT 2\n"
                   "$PATCHXY 1<2\n$PATCHSCRL 1 2<3@100\n$SCRL2CHAN 1<4\n$INP2CHAN 2<1\n$PLAYTEXT\t Act 2\nENDDATA\n"),
            0);
  Bytes patch = ShowFile("c0011.pat");
  ASSERT_GE(patch.size(), 84u);
  // Here the file word is a mask, not a count: the two bits of the small show stay, and the
  // scroller and input tables add 0x08 and 0x30.
  EXPECT_EQ(patch[2], 0x01 | 0x02 | 0x08 | 0x30);
  EXPECT_EQ(patch[8], 13);  // no $DISKVER: MERIDIAN
  // Skips the 84-byte header, so that the comparison covers the tables alone.
  Bytes tables(patch.begin() + 84, patch.end());
  Bytes expected;
  Put16(expected, 1);
  expected.insert(expected.end(), {1, 1});
  Put16(expected, 4);
  expected.insert(expected.end(), 4, 0);
  Put16(expected, 3);
  Put16(expected, 0);
  Put16(expected, 0);
  // Dimmer 3 is fed by scroller 2. Scrollers are numbered after the 4 channels, so the number is 4
  // + 2 = 6, with 0x9000 where a channel at 100 has 0x1000.
  Put16(expected, 0x9000 + 4 + 2);
  Put16(expected, 2 * 4);  // scroller patch: one entry per channel
  Put16(expected, 0);
  Put16(expected, 1 * 22 + 4 + 1);
  Put16(expected, 0);
  Put16(expected, 0);
  Put16(expected, 2 * 2);  // scroller to channel
  // Channel numbers count from 0 in this table: scroller 1 on channel 4 gives 3.
  Put16(expected, 3);
  Put16(expected, 0);
  // Each scroller takes 70 bytes: a word, four frame positions and 64 zeros. Four frames from 1 to
  // 256 are 85 apart, and 256 does not fit in a byte.
  Put16(expected, 70 * 2);  // frames 1, 86, 171 and 256 kept as 0
  for (int scroller = 0; scroller < 2; ++scroller) {
    Put16(expected, 0x0B19);
    expected.insert(expected.end(), {1, 86, 171, 0});
    expected.insert(expected.end(), 70 - 6, 0);
  }
  Put16(expected, 2 * 4);  // input to channel: one entry per channel
  // The entries start as 0, 1, 2, 3, each input on the channel of its own number. $INP2CHAN 2<1
  // changes the second from 1 to 0.
  Put16(expected, 0);
  Put16(expected, 0);
  Put16(expected, 2);
  Put16(expected, 3);
  for (int copy = 0; copy < 2; ++copy) {
    Put16(expected, 4 * 2);
    expected.insert(expected.end(), 8, 0);
  }
  EXPECT_EQ(tables, expected);

  Bytes play_text = ShowFile("c0011.txt");
  ASSERT_EQ(play_text.size(), 84u + 2 + 41);
  // The text starts after the header and its length word, at 84 + 2. Reading it as a C string also
  // proves the zero behind it.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(play_text.data()) + 86), "Act 2");
}

TEST_F(QuillImportTest, LibraryFileJoinsTheEntriesByType) {
  ASSERT_EQ(Import("$LIB_C 1\n$LIB_P 2\n$LIB_G 3\n$LIB_P 4\nENDDATA\n"), 0);
  Bytes library = ShowFile("c0011.lib");
  ASSERT_GE(library.size(), 84u);
  EXPECT_EQ(library[2], 4);
  std::vector<std::pair<int, int>> entries;
  std::size_t at = 84;
  // Walks record by record and stops when no full header and body is left. The check of at after
  // the loop then shows that nothing remained over.
  while (at + 16 + 103 <= library.size()) {
    entries.emplace_back(library[at], library[at + 1] | library[at + 2] << 8);
    std::size_t body = library[at + 4] | library[at + 5] << 8;
    // A position entry, type 0xF8, has a word block that its body length leaves out. The entries
    // here set no 16-bit values, so the block is just its 4 bytes.
    at += 16 + body + (library[at] == 0xF8 ? 4 : 0);
  }
  EXPECT_EQ(at, library.size());
  // Sorted by type, not by number or place in the text: positions, gobos, colours. Within a type
  // the order of the text stays, so position 2 precedes position 4.
  EXPECT_EQ(entries, (std::vector<std::pair<int, int>>{{0xF8, 0x20}, {0xF8, 0x40}, {0xF9, 0x30}, {0xFA, 0x10}}));
  EXPECT_EQ(ShowFile("c0011.cue").size(), 84u);
}

TEST_F(QuillImportTest, DestinationNames) {
  struct Case {
    const char* name;
    bool accepted;
  };
  // Accepted is c or C and exactly four digits, with any extension or none.
  const Case cases[] = {{"c0011.cue", true},   {"C1234.CUE", true},  {"c0011.xyz", true},
                        {"c0011", true},       {"v0011.cue", false}, {"c001.cue", false},
                        {"c00111.cue", false}, {"x0011.cue", false}, {"c00a1.cue", false}};
  for (const Case& c : cases) {
    messages_ = testing::RecordingMessages();
    ConversionStatus status = Import("CUE 1\nENDDATA\n", c.name);
    if (c.accepted) {
      EXPECT_EQ(status, 0) << c.name;
      // The first five characters are the stem and keep their case. The extensions are written in
      // lower case even for C1234.CUE.
      std::string stem = std::string(c.name).substr(0, 5);
      for (const char* extension : {".cue", ".lib", ".pat", ".txt"}) {
        EXPECT_TRUE(fs::exists(shows_.File(stem + extension))) << c.name << extension;
      }
    } else {
      EXPECT_EQ(status, -1) << c.name;
      EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"\nERROR - Bad destination name !!!\n"}) << c.name;
      EXPECT_EQ(messages_.Kinds(), std::vector<MessageKind>{MessageKind::kError});
    }
  }
  EXPECT_TRUE(TempIsEmpty());
}

TEST_F(QuillImportTest, DestinationInAnotherDirectory) {
  // The dot in the directory name must not be taken for the start of an extension: the show files
  // belong in shows.d under the stem c0100.
  fs::create_directory(shows_.path() / "shows.d");
  ASSERT_EQ(Import("CUE 1\nENDDATA\n", "shows.d/c0100.cue"), 0);
  EXPECT_TRUE(fs::exists(shows_.path() / "shows.d" / "c0100.pat"));
}

TEST_F(QuillImportTest, TempMustBeSet) {
  SetEnvironmentValue("TEMP", std::nullopt);
  EXPECT_EQ(Import("CUE 1\nENDDATA\n"), -30);
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"\n MUST HAVE 'TEMP' DIRECTORY !!!\n"});
  // Without TEMP the import ends with its own status -30, before any show file is created.
  EXPECT_FALSE(fs::exists(shows_.File("c0011.cue")));
}

TEST_F(QuillImportTest, TempIsUsedAsGivenBlanksAndAll) {
  // A TEMP path with a blank must be used whole, not cut at the blank.
  const fs::path with_blank = temp_.path() / "my temp";
  fs::create_directory(with_blank);
  SetEnvironmentValue("TEMP", with_blank.string());
  EXPECT_EQ(Import("CUE 1\nENDDATA\n"), 0);
  EXPECT_TRUE(messages_.Texts().empty());
  EXPECT_TRUE(fs::is_empty(with_blank));
}

TEST_F(QuillImportTest, UnusableTempDirectory) {
  SetEnvironmentValue("TEMP", (temp_.path() / "missing").string());
  EXPECT_EQ(Import("CUE 1\nENDDATA\n"), -1);
  // The path in the message ends with a separator even though TEMP was set without one.
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"\nERROR - can't open *.CUE file !!!\nno work directory in " +
                                                        (temp_.path() / "missing/").string() + "\n"});
}

TEST_F(QuillImportTest, MissingSource) {
  EXPECT_EQ(quill::testing::ImportText(shows_.File("absent.ust"), shows_.File("c0011.cue"), messages_), -1);
  EXPECT_EQ(messages_.Texts(),
            std::vector<std::string>{"\nERROR - can't open source file !!!\n" + shows_.File("absent.ust") +
                                     ": no such file\n"});
  EXPECT_TRUE(TempIsEmpty());
}

TEST_F(QuillImportTest, DestinationThatCannotBeCreated) {
  std::string destination = shows_.File("no-such-directory/c0011.cue");
  testing::WriteFile(source_, "CUE 1\nENDDATA\n");
  EXPECT_EQ(quill::testing::ImportText(source_, destination, messages_), -1);
  // The message names the full destination path as the caller gave it. The text is valid, so the
  // failure can only come from the missing directory.
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Error opening " + destination + " file !!\n"});
}

// A failure removes the work directory too, unless it is kept: then it
// holds the nine work files as they were written.
TEST_F(QuillImportTest, WorkFilesGoAfterAFailureUnlessKept) {
  testing::WriteFile(source_, "CUE 1\nTEXT Storm\n$LIB_G 2\nENDDATA\n");
  EXPECT_EQ(quill::testing::ImportText(source_, shows_.File("missing/c0011.cue"), messages_), -1);
  EXPECT_TRUE(TempIsEmpty());

  DiskFilesKeepingWorkFiles keeping;
  ImportAccount account;
  EXPECT_EQ(quill::Import(source_, shows_.File("missing/c0011.cue"), messages_, account, keeping), -1);
  // Copied into a vector because a directory iterator can be read only once, while the checks
  // below need both the number and the path.
  std::vector<fs::path> directories(fs::directory_iterator(temp_.path()), fs::directory_iterator());
  ASSERT_EQ(directories.size(), 1u);
  ASSERT_EQ(keeping.kept().size(), 1u);
  // Appending an empty path adds the trailing separator that the kept name has.
  EXPECT_EQ(fs::path(keeping.kept()[0]), directories[0] / "");
#ifndef _WIN32  // on Windows the folder takes TEMP's permissions, which are the user's
  EXPECT_EQ(fs::status(directories[0]).permissions() & fs::perms::all, fs::perms::owner_all);
#endif
  std::vector<std::pair<std::string, std::uintmax_t>> files;
  for (const auto& entry : fs::directory_iterator(directories[0])) {
    files.emplace_back(entry.path().filename().string(), entry.file_size());
  }
  // Directory order is not defined, so the list is sorted. Upper case sorts before lower case in
  // ASCII, which puts PRT ahead of cue.
  std::sort(files.begin(), files.end());
  const std::uintmax_t entry = 16 + 103 + 20;  // an empty MERIDIAN record
  // Cue 1 and gobo entry 2 are 139 bytes each, and the text of cue 1 is a header and body of 119.
  // The six files without records exist with size 0.
  EXPECT_EQ(files, (std::vector<std::pair<std::string, std::uintmax_t>>{{"c0011.COL", 0},
                                                                        {"c0011.GOB", entry},
                                                                        {"c0011.NCO", 0},
                                                                        {"c0011.NGO", 0},
                                                                        {"c0011.NPO", 0},
                                                                        {"c0011.POS", 0},
                                                                        {"c0011.PRT", 0},
                                                                        {"c0011.cue", entry},
                                                                        {"c0011.txt", 16 + 103}}));
}

TEST_F(QuillImportTest, FailedWriteIsReported) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // Writes to /dev/full fail with a full disk on Linux. The link gives that failure to the .lib
  // file alone, so the message must name this one.
  fs::create_symlink("/dev/full", shows_.path() / "c0011.lib");
  EXPECT_EQ(Import("$LIB_P 1\nENDDATA\n"), -1);
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Error writing " + shows_.File("c0011.lib") + " file !!\n"});
}

// Told as a failed write of the show file it was to be joined into.
TEST_F(QuillImportTest, AWorkFileThatCannotBeReadBackIsAFailedWriteOfItsShowFile) {
  // The text needs a part, so that the part work file has something to be read back.
  testing::WriteFile(source_, "CUE 1\nPART 1\nENDDATA\n");
  testing::UnreadablePartWorkFile<DiskFiles> files;
  ImportAccount account;
  EXPECT_EQ(quill::Import(source_, shows_.File("c0011.cue"), messages_, account, files), -1);
  // Shows that the failing read really took place; without this the test could pass on another
  // error.
  EXPECT_FALSE(files.unread.empty());
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Error writing " + shows_.File("c0011.cue") + " file !!\n"});
  EXPECT_FALSE(fs::exists(shows_.File("c0011.cue")));
  EXPECT_TRUE(TempIsEmpty());
}

TEST_F(QuillImportTest, TextWithoutRecordsGivesHeadersOnly) {
  ASSERT_EQ(Import("MANUFACTURER\t KARDENTIS\nCONSOLE\t QUILL\n"), 0);
  Bytes cue = ShowFile("c0011.cue");
  ASSERT_EQ(cue.size(), 84u);
  EXPECT_EQ(cue[2], 0);
  EXPECT_EQ(cue[8], 51);  // CONSOLE QUILL without $DISKVER
  EXPECT_EQ(ShowFile("c0011.lib").size(), 84u);
  // With no SET lines the tables get their default sizes: 32, 64 and 1024 bytes, each after a
  // length word.
  EXPECT_EQ(ShowFile("c0011.pat").size(), 84u + 2 + 32 + 2 + 64 + 2 + 1024);
  EXPECT_EQ(ShowFile("c0011.txt").size(), 84u + 43);
}

// The file words of the cue and library files count at most 65535 records:
// a show with more is refused before any show file is written.
TEST_F(QuillImportTest, MoreRecordsThanAFileWordCountsAreRefused) {
  std::string texts;
  // Each round writes a cue and a text record, 65534 in all, and CUE 2 brings the file to exactly
  // 65535. Cue 1 comes again and again and counts anew each time.
  for (int i = 0; i < 32767; ++i) texts += "CUE 1\nTEXT t\n";
  ASSERT_EQ(Import(texts + "CUE 2\nENDDATA\n"), 0);
  const Bytes cue = ShowFile("c0011.cue");
  ASSERT_GE(cue.size(), 4u);
  EXPECT_EQ(cue[2] | (cue[3] << 8), 65535);

  std::string entries;
  for (int i = 0; i < 65536; ++i) entries += "$LIB_G 1\n";
  // Both are one over the limit with 65536 records: the first in the cue file, the second in the
  // library file.
  for (const std::string& text : {texts + "CUE 2\nCUE 3\nENDDATA\n", entries}) {
    // Removes what an earlier round could have left, so that the check for a missing file speaks
    // for this round.
    fs::remove_all(shows_.path() / "c0012.cue");
    messages_.shown.clear();
    EXPECT_EQ(Import(text, "c0012.cue"), -1);
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"\nERROR - more than 65535 records in one file !!!\n"});
    EXPECT_FALSE(fs::exists(shows_.path() / "c0012.cue"));
    EXPECT_FALSE(fs::exists(shows_.path() / "c0012.lib"));
  }
}

TEST_F(QuillImportTest, LongPathsWork) {
  fs::path deep = shows_.path();
  // Six directory names of 60 characters make a path of more than 360, longer than the classic
  // 260-character limit of Windows.
  for (int i = 0; i < 6; ++i) deep /= std::string(60, static_cast<char>('a' + i));
  fs::create_directories(deep);
  std::string source = (deep / "show.ust").string();
  testing::WriteFile(source, "CUE 1\nENDDATA\n");
  EXPECT_EQ(quill::testing::ImportText(source, (deep / "c0011.cue").string(), messages_), 0);
  EXPECT_TRUE(fs::exists(deep / "c0011.txt"));
}

TEST_F(QuillImportTest, ReadsTextModeInputWithCtrlZ) {
  // The literal is split after \x1A because a hex escape takes in all hex digits that follow, and
  // the C of CUE is one.
  ASSERT_EQ(Import("CUE 1\r\nCHAN 1 100\r\n\x1A"
                   "CUE 2\r\nENDDATA\r\n"),
            0);
  Bytes cue = ShowFile("c0011.cue");
  EXPECT_EQ(cue[2], 1);  // the input ended at Ctrl-Z: cue 1 only, written at the end
}

}  // namespace
}  // namespace ustconv

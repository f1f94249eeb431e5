// A family the program does not ship, registered for the test: every command
// must reach it through the registry alone. Its show file (lXXXY.cue) is the
// word "LANTERN" and a line break, then plain USITT ASCII as written; its
// dialect is plain USITT ASCII.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "binary/file_system.h"
#include "cli/command_line.h"
#include "command_named.h"
#include "commands/batch.h"
#include "commands/check.h"
#include "commands/commands.h"
#include "commands/convert.h"
#include "commands/families.h"
#include "commands/inspect.h"
#include "commands/show_reading.h"
#include "show/usitt_reader.h"
#include "show/usitt_writer.h"
#include "support/sinks.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace ustconv {
namespace {

// The line break belongs to the mark: export cuts it off together with the word, and import puts
// both back.
constexpr std::string_view kMark = "LANTERN\n";

// An array can't have zero elements in standard C++, so this one has a single placeholder, and
// ExportCompanions() returns a span of length 0 over it.
constexpr std::string_view kNoCompanions[] = {""};
constexpr std::string_view kImportedFiles[] = {".cue"};

// The members are filled by position, so the order must follow FamilyCommand. The lantern-to-text
// string is the subcommand by which the help and the command list know this conversion.
constexpr FamilyCommand kExportCommand = {
    "Lantern to USITT", "Lantern Files (lXXXY.cue)|l*.cue||", "Lantern USITT files (*.ust)|*.ust||", "*.ust", ".ust",
    false, "Convert Done.\n (Lantern show %s to %s)", 1010, "Lantern ---> ASCII", 113, "lantern-to-text",
    "Lantern show to show text", ""};
constexpr FamilyCommand kImportCommand = {
    "USITT to Lantern", "USITT Files (*.ust)|*.ust||", "Lantern files (lXXXY.cue)|l*.cue||", "l*.cue", ".cue", false,
    "Convert Done.\n (%s to Lantern show %s)", 1011, "ASCII ---> Lantern", 139, "text-to-lantern",
    "show text to Lantern show", ""};

// Does both conversions by exchanging the start of the file: cut is removed and add put in its
// place. Import cuts nothing and adds the mark, so "IDENT 3:0" becomes "LANTERN", a line break and
// "IDENT 3:0"; export does the reverse.
ConversionStatus Copy(FileSystem& files, const ConversionRun& run, std::string_view cut, std::string_view add) {
  const std::optional<FileBytes> bytes = ReadWholeFile(files, run.source, kMaxShowFileSize);
  if (!bytes) {
    run.messages.Show(MessageKind::kError, "\nERROR - can't open source file !!!\n");
    return kStatusCannotOpen;
  }
  std::string text(bytes->begin(), bytes->end());
  // An empty cut matches every text, so only export can fail here. The check must come before the
  // substr below, which throws when cut is longer than the text.
  if (!text.starts_with(cut)) {
    run.messages.Show(MessageKind::kError, "Bad file data !!!\n");
    return kStatusBadFile;
  }
  text = std::string(add) + text.substr(cut.size());
  // The result is staged and reaches the destination through Commit(), so the refusals above
  // return before any output is opened.
  std::unique_ptr<StagedOutput> out = files.StageOutput(run.destination);
  if (!out) return kStatusCannotOpen;
  out->Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  // Commit() is reached only after Finish() succeeds; the && keeps a failed output from being
  // committed.
  return out->Finish() && out->Commit() ? kStatusSuccess : kStatusCannotOpen;
}

// The least a family needs to take part. Export and Import work on the bytes of the file through
// Copy, while ReadShowText and WriteShowText go through the show model, which conversions between
// families and their checks use.
class LanternFamily final : public ShowFamily {
 public:
  std::string_view Name() const override { return "Lantern"; }
  // The key is in lower case, yet FamilyWithKey("LANTERN") must find it: the lookup ignores case.
  std::string_view Key() const override { return "lantern"; }
  std::string_view NameWithArticle() const override { return "a Lantern"; }
  // Both cases are listed, since AllShowLetters() strings these letters together as they are and
  // L0042.cue must be recognised as well as l0042.cue.
  std::string_view ShowLetters() const override { return "lL"; }
  std::span<const std::string_view> ExportCompanions() const override { return {kNoCompanions, 0}; }
  std::span<const std::string_view> ImportedFiles() const override { return kImportedFiles; }
  std::span<const char* const> CountedCompanions() const override { return {}; }
  bool IsConsoleName(std::string_view console) const override { return console == "LANTERN"; }
  // The first two bytes of kMark, L (0x4c) and A (0x41), read as a little-endian word. A file
  // without a show name is recognised by its first word, so this has to change together with the
  // mark.
  std::uint16_t FileHeaderSize() const override { return 0x414c; }  // "LA"
  show::FormLimits Limits() const override { return {}; }
  const FamilyCommand& ExportCommand() const override { return kExportCommand; }
  const FamilyCommand& ImportCommand() const override { return kImportCommand; }
  ConversionStatus Export(const ConversionRun& run, FileSystem& files) const override {
    return Copy(files, run, kMark, "");
  }
  ConversionStatus Import(const ConversionRun& run, FileSystem& files) const override {
    return Copy(files, run, "", kMark);
  }
  show::Show ReadShowText(std::string_view text) const override { return show::ReadUsittText(text).show; }
  // Writes the first cue list only and names the loss when there are more. The text is then read
  // back into expected, so that holds what the text really says and not what the given show held.
  show::dialect::WrittenText WriteShowText(const show::Show& show) const override {
    show::dialect::WrittenText written;
    // Stands in for a show without cue lists, where front() would be undefined. It is a named
    // object because the writer is handed a reference to it or to the first list.
    const show::CueList none;
    written.text = show::WritePlainUsitt(show, show.cue_lists.empty() ? none : show.cue_lists.front());
    written.expected = ReadShowText(written.text);
    if (show.cue_lists.size() > 1) written.not_carried.push_back("cue lists after the first");
    return written;
  }
  // Accepts any bytes and reports just their number, so the choice of family has to be made before
  // this is called.
  ShowFileInspection Inspect(std::span<const std::uint8_t> file, InspectedFileKind, bool) const override {
    ShowFileInspection inspection;
    inspection.family = "Lantern";
    inspection.file_kind = "show file";
    inspection.header.push_back({"bytes", static_cast<long>(file.size())});
    return inspection;
  }
  std::string_view InspectedSpotValue() const override { return "spot value"; }
  // There are no counted companions, so there is no pair of counts that could differ.
  bool CountsDisagree(std::span<const std::uint8_t>, std::span<const std::uint8_t>) const override { return false; }
};

// A file that can't be opened gives an empty vector and no error, so a wrong example name shows up
// only later, as a failed conversion.
std::vector<std::uint8_t> ExampleBytes(const std::string& name) {
  std::ifstream in(std::string(USTCONV_EXAMPLES_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The order of the members matters. registration_ refers to lantern_ and so is declared after it,
// which also makes it the first of the two to be destroyed.
class ThirdFamilyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // All five files of the Quill show are put in place, because the conversion reads the
    // companions beside the cue file as well.
    for (const char* extension : {".cue", ".lib", ".pat", ".txt", ".MIX"}) {
      files_.Put(std::string("/shows/c0021") + extension, ExampleBytes(std::string("c0021") + extension));
    }
    files_.Put("/shows/c0011.ust", ExampleBytes("c0011.ust"));
  }

  // The converters are made anew for each call, on the same files in memory. messages_ isn't
  // cleared in between, so All() holds the messages of every conversion the test has run so far.
  ConversionStatus Convert(const std::string& source, const std::string& destination) {
    NoProgress progress;
    return ConvertShow(source, destination, ShowConverters(files_), files_, messages_, progress);
  }

  testing::ScopedTempVariable temp_{"/temp"};
  LanternFamily lantern_;
  FamilyRegistration registration_{lantern_};
  testing::TestFiles files_;
  testing::RecordingMessages messages_;
};

TEST_F(ThirdFamilyTest, TheRegistryNamesItsCommandsAndShowNames) {
  EXPECT_EQ(FamilyOfShowName("/shows/L0042.cue"), &lantern_);
  EXPECT_EQ(FamilyWithKey("LANTERN"), &lantern_);
  EXPECT_EQ(AllShowLetters(), "cCvVlL");
  EXPECT_EQ(ShowNamePatterns(".cue"), "cXXXY.cue, vXXXY.cue, lXXXY.cue");
  EXPECT_EQ(ShowFormOf("l0042.cue"), ShowForm{&lantern_});
  // The .txt extension otherwise counts as show text, but a name in the form of a show's takes
  // precedence, here too for the newly registered letter.
  EXPECT_FALSE(IsShowTextFile("/shows/l0042.txt"));
  // The last of the four digits goes behind the point: 0042 is show 004.2.
  EXPECT_EQ(ShowNumberOfFile("/shows/l0042.cue"), std::optional<std::string>("004.2"));

  std::vector<std::string> subcommands;
  for (const CommandInfo& command : AllCommands()) subcommands.emplace_back(FamilyCommandOf(command).subcommand);
  // The exports of all families come first and then the imports, each group in the order of
  // registration, so a new family adds to the end of both groups.
  EXPECT_EQ(subcommands, (std::vector<std::string>{"quill-to-text", "r8-to-text", "lantern-to-text", "text-to-quill",
                                                   "text-to-r8", "text-to-lantern"}));
  const CommandInfo import = CommandNamed("text-to-lantern");
  EXPECT_EQ(ProposeDestination(import, "/shows/l0042.ust"), "/shows/l0042.cue");
  // The c of the source is not a letter of this family, so no name can be proposed. The answer is
  // a single blank, not an empty string.
  EXPECT_EQ(ProposeDestination(import, "/shows/c0042.ust"), " ");
  EXPECT_EQ(CompletionMessage(import, "a.ust", "/shows/l0042.cue"), "Convert Done.\n (a.ust to Lantern show 004.2)");
}

// The help of a subcommand of the whole command line, as --help prints it.
std::string HelpOf(const std::string& subcommand) {
  // Nothing is parsed, so no command runs and exit_status is never read; it only gives
  // AddCommandLine an address. The help is built on every call and thus includes the families
  // registered at that moment.
  CLI::App app;
  int exit_status = 0;
  AddCommandLine(app, &exit_status);
  // An empty name asks for the help of the whole program. CLI11 throws for a subcommand it doesn't
  // know, which fails the test.
  return subcommand.empty() ? app.help() : app.get_subcommand(subcommand)->help();
}

bool Has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

TEST_F(ThirdFamilyTest, TheHelpNamesItWhereItNamesTheOthers) {
  const std::string help = HelpOf("");
  // Lists of families are joined with commas and a final "or", so a third family changes the
  // wording around the first two. The blanks between columns are part of the match in the lines
  // that follow.
  EXPECT_TRUE(Has(help, "between Quill, R8 or Lantern show files and USITT ASCII")) << help;
  EXPECT_TRUE(Has(help, "  lantern-to-text             Lantern show to show text\n")) << help;
  EXPECT_TRUE(Has(help, "  text-to-lantern             show text to Lantern show\n")) << help;
  EXPECT_TRUE(Has(help, "Lantern show (lXXXY.cue)")) << help;
  EXPECT_TRUE(Has(help, "what a Quill, R8 or Lantern show file")) << help;
  EXPECT_TRUE(Has(help, "a Quill, R8 or Lantern show, any family's text")) << help;
  // Its examples follow the others'; the convert example goes from the last family to the first.
  EXPECT_TRUE(Has(help, "  ustconv lantern-to-text l0011.cue            Lantern show to l0011.ust\n")) << help;
  EXPECT_TRUE(Has(help, "  ustconv text-to-lantern l0011.ust            text to the Lantern show l0011.cue\n"))
      << help;
  EXPECT_TRUE(Has(help, "  ustconv convert l0011.cue c0022.cue          Lantern show to Quill show\n")) << help;

  const std::string check = HelpOf("check");
  // The values allowed for the option are the families' keys, whereas the sentences use their
  // names.
  EXPECT_TRUE(Has(check, "-f,--family TEXT:{quill,r8,lantern}")) << check;
  EXPECT_TRUE(Has(check, "checked: quill, r8 or lantern")) << check;
  EXPECT_TRUE(Has(check, "--family lantern --json")) << check;
  const std::string convert = HelpOf("convert");
  EXPECT_TRUE(Has(convert, "A show of one family becomes one of another through show text")) << convert;
  EXPECT_TRUE(Has(convert, "  ustconv convert night.ust l0042.cue    the same as text-to-lantern\n")) << convert;
  EXPECT_TRUE(Has(HelpOf("inspect"), "(Quill attribute slot, R8 section @ value or Lantern spot value)"));
  EXPECT_TRUE(Has(HelpOf("lantern-to-text"), "(default destination cXXXY.asc/vXXXY.asc/lXXXY.asc)"));
  EXPECT_TRUE(Has(HelpOf("diff"), "  ustconv diff l0011.cue tonight.asc --json\n"));
}

TEST_F(ThirdFamilyTest, ConvertCarriesAQuillShowToItAndBack) {
  // Neither family knows the other: the Quill show is turned into show text and that text is
  // imported as a Lantern show.
  ASSERT_EQ(Convert("/shows/c0021.cue", "/shows/l0031.cue"), kStatusSuccess) << messages_.All();
  ASSERT_TRUE(files_.Get("/shows/l0031.cue"));
  // The .MIX beside the new show is expected although ImportedFiles() names .cue alone.
  EXPECT_TRUE(files_.Get("/shows/l0031.MIX"));
  EXPECT_NE(messages_.All().find("checked: 4 cues in 1 cue list play the same"), std::string::npos)
      << messages_.All();

  // Its show text and its show file both ways.
  ASSERT_EQ(Convert("/shows/l0031.cue", "/shows/back.ust"), kStatusSuccess) << messages_.All();
  const std::vector<std::uint8_t> show_file = *files_.Get("/shows/l0031.cue");
  const std::vector<std::uint8_t> text = *files_.Get("/shows/back.ust");
  // Export has to give exactly the show file without its mark, with no other byte changed.
  EXPECT_EQ(std::string(show_file.begin(), show_file.end()), std::string(kMark) + std::string(text.begin(), text.end()));
  ASSERT_EQ(Convert("/shows/back.ust", "/shows/l0032.cue"), kStatusSuccess) << messages_.All();
  // The show number is in the file's name and not in its content, so the same text imported as
  // l0032 gives the same bytes as l0031.
  EXPECT_EQ(files_.Get("/shows/l0032.cue"), files_.Get("/shows/l0031.cue"));

  // A refusal names its show too.
  EXPECT_EQ(ConvertRefusal("/shows/c0021.cue", "/shows/out.lan", files_),
            std::optional<std::string>("/shows/out.lan is neither show text (.ust, .asc, .txt) nor a show (cXXXY.cue, "
                                       "vXXXY.cue, lXXXY.cue)"));
}

TEST_F(ThirdFamilyTest, ShowAndInspectReadItsShowFile) {
  ASSERT_EQ(Convert("/shows/c0021.cue", "/shows/l0031.cue"), kStatusSuccess) << messages_.All();
  const ShowReading reading = ReadShowFile(files_, "/shows/l0031.cue");
  ASSERT_TRUE(reading.show) << reading.error;
  EXPECT_EQ(reading.show->cue_count(), 4u);
  // The digits of l0031 read as one whole number give 31; as a displayed number, the form
  // ShowNumberOfFile returns, they would be 003.1.
  EXPECT_EQ(reading.show->show_number, std::optional<unsigned>(31));

  std::string error;
  const std::vector<std::uint8_t> bytes = *files_.Get("/shows/l0031.cue");
  const std::optional<ShowFileInspection> inspection = InspectShowBytes("/shows/l0031.cue", bytes, false, error);
  ASSERT_TRUE(inspection) << error;
  EXPECT_EQ(inspection->family, "Lantern");
  // Without a show name, by the first word of the file.
  EXPECT_TRUE(InspectShowBytes("/shows/unnamed.bin", bytes, false, error));
  // The bytes 1 and 2 form the word 0x0201, which belongs to none of the three families, so the
  // refusal names them all.
  EXPECT_FALSE(InspectShowBytes("/shows/unnamed.bin", std::vector<std::uint8_t>{1, 2}, false, error));
  EXPECT_EQ(error, "/shows/unnamed.bin is neither a Quill, an R8 nor a Lantern show file");
}

TEST_F(ThirdFamilyTest, ABatchOfImportsNamesAndWritesItsShows) {
  const CommandInfo import = CommandNamed("text-to-lantern");
  files_.Put("/texts/night.ust", ExampleBytes("c0011.ust"));
  const std::vector<std::string> sources = {"/shows/c0011.ust", "/texts/night.ust", "/texts/l0040.ust"};
  files_.Put("/texts/l0040.ust", ExampleBytes("v0011.ust"));
  // The third text keeps its own l0040 and the list passed in already holds l0041, so the two
  // texts without a Lantern name get l0042 and l0043. The name of a later source is thus reserved
  // before an earlier one is numbered.
  std::vector<BatchItem> items = PlanBatch(import, sources, "/out", std::vector<std::string>{"l0041.cue"});
  ASSERT_EQ(items.size(), 3u);
  // Texts without a show name of the family get the next free one.
  EXPECT_TRUE(items[0].named_by_batch);
  EXPECT_EQ(items[0].destination, "/out/l0042.cue");
  EXPECT_EQ(items[1].destination, "/out/l0043.cue");
  EXPECT_EQ(items[2].destination, "/out/l0040.cue");
  const Converters converters = ShowConverters(files_);
  // Progress and account are created inside the function, one pair for each item, so items don't
  // share them. items and converters are captured by reference and must outlive the run.
  const std::vector<BatchResult> results = RunBatch(
      items.size(), 2,
      [&](std::size_t index, MessageSink& messages) {
        // A refused item ends here as a failure and never reaches a converter.
        if (!items[index].refusal.empty()) return kStatusFailure;
        NoProgress progress;
        ImportAccount account;
        return RunConverter(import, converters, items[index].source, items[index].destination, messages, progress,
                            account);
      },
      {});
  ASSERT_EQ(results.size(), 3u);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].refusal.empty()) {
      EXPECT_EQ(results[i].status, kStatusSuccess) << items[i].source;
      EXPECT_TRUE(files_.Get(items[i].destination)) << items[i].destination;
    }
  }
  // The loop passes over refused items and would succeed if all were refused; this makes sure that
  // at least the text with its own show name was written.
  EXPECT_TRUE(files_.Get("/out/l0040.cue"));
}

// Works on the real disk and not on files in memory, so it stands outside the fixture and
// registers a family of its own.
TEST(ThirdFamilyCheck, CheckRunsItsImportInAScratchFolder) {
  LanternFamily lantern;
  FamilyRegistration registration(lantern);
  testing::TempDir temp;
  // TEMP is pointed at the test's own folder, so anything the check leaves behind appears in the
  // listing at the end. The variable is declared after the folder and is therefore restored before
  // the folder goes.
  testing::ScopedTempVariable temp_variable(temp.path().string());
  const std::string text = temp.File("night.ust");
  {
    // The inner block closes the stream, and so writes out its buffer, before the check opens the
    // file.
    std::ofstream out(text, std::ios::binary);
    out << "IDENT 3:0\nCUE 1\nCHAN 1@50\nENDDATA\n";
  }
  const CheckResult result = CheckShowText(text, lantern, ShowConverters());
  EXPECT_EQ(result.status, kStatusSuccess) << result.messages;
  EXPECT_FALSE(result.account.LeftSomethingBehind());
  // Nothing stays in TEMP but the text.
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(temp.path())) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"night.ust"});
}

}  // namespace
}  // namespace ustconv

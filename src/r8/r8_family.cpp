/*
 * Plugs the R8 converters into the interface that the commands use for a show family. Constant
 * tables give the wording and file extensions of both directions, and a class without data members
 * returns them or forwards each conversion, show-text and inspection call to the R8 function that
 * does the work. The one step with logic of its own is reading an exported show back, where the
 * play text may have to come from a companion file. Callers reach all this through the single
 * object that Family returns.
 */
#include "r8/r8_family.h"

#include "binary/file_system.h"
#include "r8/r8_export.h"
#include "r8/r8_files.h"
#include "r8/r8_import.h"
#include "r8/r8_inspect.h"
#include "r8/r8_show_text.h"

namespace ustconv::r8 {

namespace {

// The cue file is not listed because it is the source itself. The import list below does name it,
// since the import creates it, and leaves out .MIX, which the import does not write.
constexpr std::string_view kExportCompanions[] = {".pat", ".MIX", ".lib", ".txt"};
constexpr std::string_view kImportedFiles[] = {".cue", ".lib", ".pat", ".txt"};

// The values are matched to the fields of FamilyCommand by position, so two swapped strings would
// still compile. In the closing message the first %s is the show and the second the text file.
constexpr FamilyCommand kExportCommand = {
    "R8 to USITT",
    "R8  Files (vXXXY.cue = show XXX.Y )|v*.cue||",
    "R8 USITT files (*.ust)|*.ust||",
    "*.ust",
    ".ust",
    false,
    "Convert Done.\n (R8 show %s to %s)",
    1003,
    "R8 --> ASCII",
    35,
    "r8-to-text",
    "R8 show (vXXXY.cue and companions) to show text (.ust)",
    "Examples:\n"
    "  ustconv r8-to-text v0011.cue night.ust\n"
    "  ustconv r8-to-text -o texts/ -j 4 v*.cue\n"
    "  ustconv r8-to-text v0011.cue -\n"
    "  ustconv r8-to-text --usitt --list 2 v0011.cue list2.asc\n"};

// Here the %s order is the reverse of the export's: first the text file, then the show.
constexpr FamilyCommand kImportCommand = {
    "USITT to R8",
    "USITT Files (*.ust)|*.ust||",
    "R8 files (vXXXY.cue = show XXX.Y)|v*.cue||",
    "v*.cue",
    ".cue",
    false,
    "Convert Done. \n(%s to R8 show %s)",
    1005,
    "ASCII --->Halcyon / R8",
    87,
    "text-to-r8",
    "show text (.ust) to R8 show (vXXXY.cue, .pat, .txt, .lib)",
    "Examples:\n"
    "  ustconv text-to-r8 v0011.ust                  writes v0011.cue, .pat, .txt, .lib\n"
    "  ustconv text-to-r8 -o out/ -j 3 a.ust b.ust c.ust\n"
    "  ustconv text-to-r8 - v0042.cue < night.ust\n"};

class R8Family final : public ShowFamily {
 public:
  std::string_view Name() const override { return "R8"; }
  std::string_view Key() const override { return "r8"; }
  std::string_view NameWithArticle() const override { return "an R8"; }
  std::string_view ShowLetters() const override { return kShowLetters; }
  std::span<const std::string_view> ExportCompanions() const override { return kExportCompanions; }
  std::span<const std::string_view> ImportedFiles() const override { return kImportedFiles; }
  // The span points at the array behind kCountedCompanions, which lives as long as the program, so
  // the result may be kept.
  std::span<const char* const> CountedCompanions() const override {
    return {kCountedCompanions.begin(), kCountedCompanions.size()};
  }
  bool IsConsoleName(std::string_view console) const override { return console == "HALCYONR8"; }
  std::uint16_t FileHeaderSize() const override { return kFileHeaderSize; }
  // No input patch, no library labels, no 1 % channel level.
  show::FormLimits Limits() const override {
    // Only the three limits set here differ for R8; the others keep the defaults of FormLimits.
    show::FormLimits limits;
    limits.input_patch = false;
    limits.library_labels = false;
    limits.one_percent_channels = false;
    return limits;
  }
  const FamilyCommand& ExportCommand() const override { return kExportCommand; }
  const FamilyCommand& ImportCommand() const override { return kImportCommand; }
  // The r8:: prefix is needed here and in the calls below: inside the class the plain name finds
  // the member function, which hides the namespace function of the same name.
  ConversionStatus Export(const ConversionRun& run, FileSystem& files) const override {
    return r8::Export(run.source, run.destination, run.messages, run.progress, files);
  }
  ConversionStatus Import(const ConversionRun& run, FileSystem& files) const override {
    return r8::Import(run.source, run.destination, run.messages, run.account, files);
  }
  show::Show ReadShowText(std::string_view text) const override { return r8::ReadShowText(text); }
  show::dialect::WrittenText WriteShowText(const show::Show& show) const override { return r8::WriteShowText(show); }
  // The export writes no $PLAYTEXT line: the play text comes from the
  // show's play-text file, when it has one.
  show::Show ReadExportedShow(std::string_view text, FileSystem& files, const std::string& show_path) const override {
    show::Show show = r8::ReadShowText(text);
    // A play text in the show text itself wins, and the companion file is then not read at all.
    if (!show.play_text.empty()) return show;
    const std::optional<FileBytes> file =
        ReadWholeFile(files, CompanionOf(files, show_path, kPlayTextExtension), kMaxShowFileSize);
    // An unread file and one too short for its sheader and length word, under 130 bytes, both give
    // nothing here. The play text then ends up empty and the show is still returned, without an
    // error.
    const std::optional<std::string> play_text = file ? ReadPlayText(*file) : std::nullopt;
    show.play_text = play_text.value_or(std::string());
    return show;
  }
  ShowFileInspection Inspect(std::span<const std::uint8_t> file, InspectedFileKind kind,
                             bool levels) const override {
    return InspectR8File(file, kind, levels);
  }
  std::string_view InspectedSpotValue() const override { return "section @ value"; }
  bool CountsDisagree(std::span<const std::uint8_t> cue_file, std::span<const std::uint8_t> companion) const override {
    return r8::CountsDisagree(cue_file, companion);
  }
};

}  // namespace

// The object is built on the first call, and the language guarantees that this happens once even
// when several threads call together.
const ShowFamily& Family() {
  static const R8Family family;
  return family;
}

}  // namespace ustconv::r8

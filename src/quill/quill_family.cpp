/*
 * Ties the Quill converters to the interface that the commands work with. Its single object
 * answers questions about names, companion files and limits from constants, and hands conversion,
 * show text and inspection on to the free functions of this namespace. It keeps no state of its
 * own, so the calls may come in any order. A conversion run is taken apart here, and the status of
 * the converter comes back unchanged.
 */
#include "quill/quill_family.h"

#include "quill/quill_export.h"
#include "quill/quill_import.h"
#include "quill/quill_inspect.h"
#include "quill/quill_files.h"
#include "quill/quill_show_text.h"

namespace ustconv::quill {

namespace {

// The .MIX device file stands in this list alone: it is neither among the files of the import nor
// in kCountedCompanions.
constexpr std::string_view kExportCompanions[] = {".lib", ".txt", ".pat", ".MIX"};
constexpr std::string_view kImportedFiles[] = {".cue", ".lib", ".pat", ".txt"};

// The values go to the fields of FamilyCommand by position, so a new one must take the same place
// in both commands. The done message names the source first, which is the Quill show here and the
// text in kImportCommand.
constexpr FamilyCommand kExportCommand = {
    "Quill to USITT",
    "Quill Files (cXXXY.cue = show XXX.Y)|c*.cue||",
    "Quill USITT files (*.ust)|*.ust||",
    "*.ust",
    ".ust",
    true,
    "Convert Done. \n(Quill show %s to %s)",
    1002,
    "Quill ---> ASCII",
    9,
    "quill-to-text",
    "Quill show (cXXXY.cue and companions) to show text (.ust)",
    "Examples:\n"
    "  ustconv quill-to-text c0011.cue              writes c0011.ust\n"
    "  ustconv quill-to-text -o texts/ shows/c*.cue  every show into texts/\n"
    "  ustconv quill-to-text c0011.cue - | less      the text on the standard output\n"
    "  ustconv quill-to-text --usitt c0011.cue other.asc   plain USITT ASCII of cue list 1\n"};

constexpr FamilyCommand kImportCommand = {
    "USITT to Quill",
    "USITT Files (*.ust)|*.ust||",
    "Quill files (cXXXY.cue = show XXX.Y)|c*.cue||",
    "c*.cue",
    ".cue",
    false,
    "Convert Done.\n (%s to Quill show %s)",
    1004,
    "ASCII ---> Quill",
    61,
    "text-to-quill",
    "show text (.ust) to Quill show (cXXXY.cue, .lib, .pat, .txt)",
    "Examples:\n"
    "  ustconv text-to-quill c0011.ust               writes c0011.cue, .lib, .pat, .txt\n"
    "  ustconv text-to-quill night.ust c0042.cue\n"
    "  ustconv text-to-quill -o shows/ *.ust         a text without a show name gets the next free one\n"
    "  ustconv text-to-quill - c0042.cue < night.ust  the text from the standard input\n"};

class QuillFamily final : public ShowFamily {
 public:
  std::string_view Name() const override { return "Quill"; }
  std::string_view Key() const override { return "quill"; }
  std::string_view NameWithArticle() const override { return "a Quill"; }
  std::string_view ShowLetters() const override { return kShowLetters; }
  std::span<const std::string_view> ExportCompanions() const override { return kExportCompanions; }
  std::span<const std::string_view> ImportedFiles() const override { return kImportedFiles; }
  std::span<const char* const> CountedCompanions() const override {
    // The span points at the array behind a namespace-scope initializer_list, which lives as long
    // as the program; a list built inside this method would leave the span dangling.
    return {kCountedCompanions.begin(), kCountedCompanions.size()};
  }
  bool IsConsoleName(std::string_view console) const override {
    return console == "QUILL" || console == "MERIDIAN";
  }
  std::uint16_t FileHeaderSize() const override { return kFileHeaderSize; }
  // The import keeps no link or loop, the device file no spot above 192.
  show::FormLimits Limits() const override {
    show::FormLimits limits;
    limits.links = false;
    limits.loops = false;
    limits.spots = 192;
    return limits;
  }
  const FamilyCommand& ExportCommand() const override { return kExportCommand; }
  const FamilyCommand& ImportCommand() const override { return kImportCommand; }
  ConversionStatus Export(const ConversionRun& run, FileSystem& files) const override {
    // The quill:: is needed, because inside the class Export means this method and hides the free
    // function.
    return quill::Export(run.source, run.destination, run.messages, run.progress, files);
  }
  ConversionStatus Import(const ConversionRun& run, FileSystem& files) const override {
    return quill::Import(run.source, run.destination, run.messages, run.account, files);
  }
  show::Show ReadShowText(std::string_view text) const override { return quill::ReadShowText(text); }
  show::dialect::WrittenText WriteShowText(const show::Show& show) const override {
    return quill::WriteShowText(show);
  }
  ShowFileInspection Inspect(std::span<const std::uint8_t> file, InspectedFileKind kind,
                             bool levels) const override {
    return InspectQuillFile(file, kind, levels);
  }
  std::string_view InspectedSpotValue() const override { return "attribute slot"; }
  bool CountsDisagree(std::span<const std::uint8_t> cue_file, std::span<const std::uint8_t> companion) const override {
    return quill::CountsDisagree(cue_file, companion);
  }
};

}  // namespace

const ShowFamily& Family() {
  // Built at the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const QuillFamily family;
  return family;
}

}  // namespace ustconv::quill

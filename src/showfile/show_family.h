// What a console family is to the rest of the program: one object per
// family, made in its own folder, listed once by the command layer's
// registry (commands/families.h). Every command, subcommand, window button,
// file filter and name rule is made from these descriptions, so that nothing
// outside a family's folder names the family.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/conversion.h"
#include "show/dialect_text.h"
#include "show/show.h"
#include "show/show_diff.h"
#include "showfile/show_inspection.h"
#include "showtext/import_account.h"

namespace ustconv {

class FileSystem;

// One run of a family's export (show file to its dialect text) or import
// (text to show file). An export that shows no progress leaves `progress`
// alone; an export leaves `account` alone.
struct ConversionRun {
  const std::string& source;
  const std::string& destination;
  MessageSink& messages;
  ProgressSink& progress;
  ImportAccount& account;
};

// How one of a family's two commands meets the user: the conversion dialog,
// the completion message, the window's button, the command line.
struct FamilyCommand {
  std::string_view dialog_title;
  std::string_view source_filter;
  std::string_view destination_filter;
  std::string_view destination_pattern;
  std::string_view destination_extension;
  bool reports_progress;
  std::string_view completion_format;  // two %s
  int button_id;                       // the window's button "button<id>"
  std::string_view button_text;
  int button_top;                      // in dialog units
  std::string_view subcommand;         // "quill-to-text"
  std::string_view description;        // its --help line
  std::string_view examples;           // its --help footer
};

class ShowFamily {
 public:
  virtual ~ShowFamily() = default;

  // "Quill": messages, the show model's family, inspect.
  virtual std::string_view Name() const = 0;
  // "quill": check --family and its JSON.
  virtual std::string_view Key() const = 0;
  // "a Quill", as a sentence names a show of the family.
  virtual std::string_view NameWithArticle() const = 0;
  // The letters a show name of the family starts with, both cases ("cC").
  virtual std::string_view ShowLetters() const = 0;
  // The files the export reads beside the cue file, and those the import
  // writes beside its destination (its cue file first).
  virtual std::span<const std::string_view> ExportCompanions() const = 0;
  virtual std::span<const std::string_view> ImportedFiles() const = 0;
  // The companion extensions whose header counts must agree with the cue file's.
  virtual std::span<const char* const> CountedCompanions() const = 0;
  // The console names of the family's dialect on a text's CONSOLE line (upper case).
  virtual bool IsConsoleName(std::string_view console) const = 0;
  // The first word of every show file of the family (its file header size).
  virtual std::uint16_t FileHeaderSize() const = 0;
  // What a show file of the family cannot hold, for comparisons.
  virtual show::FormLimits Limits() const = 0;

  virtual const FamilyCommand& ExportCommand() const = 0;
  virtual const FamilyCommand& ImportCommand() const = 0;
  virtual ConversionStatus Export(const ConversionRun& run, FileSystem& files) const = 0;
  virtual ConversionStatus Import(const ConversionRun& run, FileSystem& files) const = 0;

  // The dialect and the show model, both ways (see quill/quill_show_text.h).
  virtual show::Show ReadShowText(std::string_view text) const = 0;
  virtual show::dialect::WrittenText WriteShowText(const show::Show& show) const = 0;
  // The show of the family's own export text of the show `show_path`, with
  // what a show file holds that its export does not write.
  virtual show::Show ReadExportedShow(std::string_view text, FileSystem& files, const std::string& show_path) const {
    (void)files;
    (void)show_path;
    return ReadShowText(text);
  }

  // ustconv inspect: one show file of the family read by its layout code.
  virtual ShowFileInspection Inspect(std::span<const std::uint8_t> file, InspectedFileKind kind,
                                     bool levels) const = 0;
  // What Inspect with `levels` shows of a spot, for its help: "attribute slot".
  virtual std::string_view InspectedSpotValue() const = 0;
  // A companion whose header counts otherwise than the cue file's.
  virtual bool CountsDisagree(std::span<const std::uint8_t> cue_file,
                              std::span<const std::uint8_t> companion) const = 0;

 protected:
  ShowFamily() = default;
  ShowFamily(const ShowFamily&) = default;
  ShowFamily& operator=(const ShowFamily&) = default;
};

}  // namespace ustconv

/*
 * Carries a conversion from the choice of a source to the completion message. RunCommand leads: it
 * asks for the source, fills the dialog with a proposed destination, opens the progress window and
 * hands the dialog's paths to RunConverter, which checks the file plan before it calls the
 * converter. CommandInfo ties the steps together: CommandOf builds it from a family and a flow,
 * and the later steps take their filters, extension and completion format from it.
 * Converters::Export and Converters::Import call the same converter without the plan check.
 */
#include "commands/commands.h"

#include "binary/disk_files.h"
#include "commands/families.h"
#include "commands/file_plan.h"
#include "commands/batch.h"
#include "core/show_names.h"

namespace ustconv {

namespace {

// Shown in place of the show number when the file name carries none.
constexpr std::string_view kNoShowNumber = "?";

// The extension is the file name's own: a point in a folder's name is no
// extension of the file.
std::string CutBeforeExtension(std::string_view path) { return std::string(path.substr(0, ExtensionStart(path))); }

// Fills the two %s of a completion format in order.
std::string FillFormat(std::string_view format, std::string_view first, std::string_view second) {
  std::string text;
  std::string_view values[] = {first, second};
  std::size_t used = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // Only the format is scanned, so a "%s" inside an inserted path stays as it is. A third "%s",
    // or a percent sign before any other character, is copied literally. With "12" and "a.ust",
    // "%s to %s" becomes "12 to a.ust".
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' && used < 2) {
      text += values[used++];
      ++i;
    } else {
      text += format[i];
    }
  }
  return text;
}

}  // namespace

CommandInfo CommandOf(const ShowFamily& family, CommandFlow flow) {
  // FamilyCommandOf reads just the family and the flow, so a CommandInfo with its other fields
  // left at zero or empty is enough for the lookup. The result keeps a pointer to the family,
  // which must outlive it.
  const FamilyCommand& texts = FamilyCommandOf(CommandInfo{&family, flow});
  return {&family,
          flow,
          texts.button_id,
          texts.dialog_title,
          texts.source_filter,
          texts.destination_filter,
          texts.destination_pattern,
          texts.destination_extension,
          flow == CommandFlow::kImport ? family.ShowLetters() : std::string_view(),
          texts.reports_progress,
          texts.completion_format};
}

std::vector<CommandInfo> AllCommands() {
  std::vector<CommandInfo> commands;
  for (CommandFlow flow : {CommandFlow::kExport, CommandFlow::kImport}) {
    for (const ShowFamily* family : Families()) commands.push_back(CommandOf(*family, flow));
  }
  return commands;
}

const FamilyCommand& FamilyCommandOf(const CommandInfo& command) {
  return command.flow == CommandFlow::kExport ? command.family->ExportCommand() : command.family->ImportCommand();
}

CommandInfo PlainUsittCommandInfo(const CommandInfo& command) {
  // Family, flow and id stay the same, so the command still runs the family's own export. The
  // filter and pattern are string literals, so their views stay valid.
  CommandInfo plain = command;
  plain.destination_filter = "USITT ASCII files (*.asc)|*.asc||";
  plain.destination_pattern = "*.asc";
  plain.destination_extension = kPlainUsittExtension;
  return plain;
}

ConversionStatus Converters::Export(const ShowFamily& family, const std::string& source,
                                    const std::string& destination, MessageSink& messages,
                                    ProgressSink& progress) const {
  // ConversionRun takes an account for both flows; what an export might put in this one is
  // dropped.
  ImportAccount unused;
  return run(family, CommandFlow::kExport, ConversionRun{source, destination, messages, progress, unused});
}

ConversionStatus Converters::Import(const ShowFamily& family, const std::string& source,
                                    const std::string& destination, MessageSink& messages,
                                    ImportAccount& account) const {
  NoProgress no_progress;
  return run(family, CommandFlow::kImport, ConversionRun{source, destination, messages, no_progress, account});
}

std::string ProposeDestination(const CommandInfo& command, std::string_view source_path) {
  // The flow is tested first because an export's show_letters is empty and its source name is not
  // checked here.
  if (command.flow == CommandFlow::kImport && !IsShowFileName(command.show_letters, FileNameOf(source_path))) {
    return " ";
  }
  return CutBeforeExtension(source_path) + std::string(command.destination_extension);
}

std::string CompletionMessage(const CommandInfo& command, std::string_view source_path,
                              std::string_view destination_path) {
  // The show number comes from whichever side is the show file, and its place in the format
  // changes with it: number then destination for an export, source then number for an import.
  if (command.flow == CommandFlow::kExport) {
    std::string number = ShowNumberOfFile(source_path).value_or(std::string(kNoShowNumber));
    return FillFormat(command.completion_format, number, destination_path);
  }
  std::string number = ShowNumberOfFile(destination_path).value_or(std::string(kNoShowNumber));
  return FillFormat(command.completion_format, source_path, number);
}

bool ChooseConvertedFile(ConversionDialog& dialog, UserInterface& ui) {
  std::optional<std::string> chosen =
      ui.ChooseFileToSave(dialog.destination_filter, dialog.destination_pattern, dialog.destination_path);
  if (!chosen) return false;
  dialog.destination_path = *chosen;
  return true;
}

ConversionStatus RunConverter(const CommandInfo& command, const Converters& converters, const std::string& source,
                              const std::string& destination, MessageSink& messages, ProgressSink& progress,
                              ImportAccount& account) {
  DiskFiles disk;
  // The plan is checked through the converters' own files, or the disk when they name none. A
  // refusal returns before the converter is called.
  FileSystem& files = converters.files != nullptr ? *converters.files : disk;
  if (std::optional<std::string> refusal = RefusePlan(files, PlanConversion(command, files, source, destination),
                                                      PlanRules{converters.replace_read_only})) {
    messages.Show(MessageKind::kError, *refusal);
    return kStatusCannotOpen;
  }
  return converters.run(*command.family, command.flow,
                        ConversionRun{source, destination, messages, progress, account});
}

std::optional<ConversionStatus> RunCommand(const CommandInfo& command, UserInterface& ui,
                                           const Converters& converters, LeftBehindReport report) {
  std::optional<std::string> source = ui.ChooseFileToOpen(command.source_filter);
  if (!source) return std::nullopt;

  ConversionDialog dialog{std::string(command.dialog_title), std::string(command.destination_filter),
                          std::string(command.destination_pattern), *source, ProposeDestination(command, *source)};
  if (!ui.RunConversionDialog(dialog)) return std::nullopt;

  // Every run is handed the bar; one that shows no progress leaves it at its start.
  ProgressSink& progress = ui.OpenProgressWindow();
  ImportAccount account;
  // The paths are read back from the dialog, not from the first choice, because the user may have
  // changed them there.
  ConversionStatus status =
      RunConverter(command, converters, dialog.source_path, dialog.destination_path, ui, progress, account);
  // Closed before the status is looked at, so a failed run does not leave the window open.
  ui.CloseProgressWindow();

  if (status == kStatusSuccess) {
    ui.Show(MessageKind::kInformation, CompletionMessage(command, dialog.source_path, dialog.destination_path));
    if (report == LeftBehindReport::kShow && account.LeftSomethingBehind()) {
      ui.Show(MessageKind::kPlain, account.Summary());
    }
  }
  return status;
}

}  // namespace ustconv

#include "commands/commands.h"

#include "binary/disk_files.h"
#include "commands/file_plan.h"
#include "core/show_names.h"

namespace ustconv {

namespace {

constexpr CommandInfo kCommands[] = {
    {CommandId::kQuillToText, CommandFlow::kExport, "Quill to USITT", "Quill Files (cXXXY.cue = show XXX.Y)|c*.cue||",
     "Quill USITT files (*.ust)|*.ust||", "*.ust", ".ust", "", true, "Convert Done. \n(Quill show %s to %s)"},
    {CommandId::kR8ToText, CommandFlow::kExport, "R8 to USITT", "R8  Files (vXXXY.cue = show XXX.Y )|v*.cue||",
     "R8 USITT files (*.ust)|*.ust||", "*.ust", ".ust", "", false, "Convert Done.\n (R8 show %s to %s)"},
    {CommandId::kTextToQuill, CommandFlow::kImport, "USITT to Quill", "USITT Files (*.ust)|*.ust||",
     "Quill files (cXXXY.cue = show XXX.Y)|c*.cue||", "c*.cue", ".cue", kQuillShowLetters, false,
     "Convert Done.\n (%s to Quill show %s)"},
    {CommandId::kTextToR8, CommandFlow::kImport, "USITT to R8", "USITT Files (*.ust)|*.ust||",
     "R8 files (vXXXY.cue = show XXX.Y)|v*.cue||", "v*.cue", ".cue", kR8ShowLetters, false,
     "Convert Done. \n(%s to R8 show %s)"},
};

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

const CommandInfo& CommandInfoFor(CommandId id) {
  for (const CommandInfo& command : kCommands) {
    if (command.id == id) return command;
  }
  return kCommands[0];
}

std::string ProposeDestination(const CommandInfo& command, std::string_view source_path) {
  if (command.flow == CommandFlow::kImport && !IsShowFileName(command.show_letters, FileNameOf(source_path))) {
    return " ";
  }
  return CutBeforeExtension(source_path) + std::string(command.destination_extension);
}

std::string CompletionMessage(const CommandInfo& command, std::string_view source_path,
                              std::string_view destination_path) {
  if (command.flow == CommandFlow::kExport) {
    std::string number = ShowNumberOf(source_path).value_or(std::string(kNoShowNumber));
    return FillFormat(command.completion_format, number, destination_path);
  }
  std::string number = ShowNumberOf(destination_path).value_or(std::string(kNoShowNumber));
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
  FileSystem& files = converters.files != nullptr ? *converters.files : disk;
  if (std::optional<std::string> refusal = RefusePlan(files, PlanConversion(command, files, source, destination),
                                                      PlanRules{converters.replace_read_only})) {
    messages.Show(MessageKind::kError, *refusal);
    return kStatusCannotOpen;
  }
  switch (command.id) {
    case CommandId::kQuillToText:
      return converters.export_quill_show(source, destination, messages, progress);
    case CommandId::kR8ToText:
      return converters.export_r8_show(source, destination, messages);
    case CommandId::kTextToQuill:
      return converters.quill_import(source, destination, messages, account);
    case CommandId::kTextToR8:
      return converters.import_r8_show(source, destination, messages, account);
  }
  return kStatusFailure;
}

std::optional<ConversionStatus> RunCommand(CommandId id, UserInterface& ui, const Converters& converters,
                                           LeftBehindReport report) {
  const CommandInfo& command = CommandInfoFor(id);
  std::optional<std::string> source = ui.ChooseFileToOpen(command.source_filter);
  if (!source) return std::nullopt;

  ConversionDialog dialog{std::string(command.dialog_title), std::string(command.destination_filter),
                          std::string(command.destination_pattern), *source, ProposeDestination(command, *source)};
  if (!ui.RunConversionDialog(dialog)) return std::nullopt;

  // Only the Quill export is handed the bar; the others leave it at its start.
  ProgressSink& progress = ui.OpenProgressWindow();
  ImportAccount account;
  ConversionStatus status =
      RunConverter(command, converters, dialog.source_path, dialog.destination_path, ui, progress, account);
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

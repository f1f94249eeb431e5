#include "commands/convert.h"

#include <utility>
#include <vector>

#include "binary/file_system.h"
#include "binary/interruption.h"
#include "binary/work_directory.h"
#include "commands/batch.h"
#include "commands/families.h"
#include "commands/file_plan.h"
#include "core/ascii_case.h"
#include "core/show_names.h"
#include "show/dialect_text.h"
#include "show/show_diff.h"
#include "showtext/text_file.h"

namespace ustconv {

namespace {


ConversionStatus Import(const ShowFamily& family, const std::string& source, const std::string& destination,
                        const Converters& converters, MessageSink& messages) {
  // The staged text is the export's own: what its import leaves behind is
  // named by the bridge, not by the account.
  ImportAccount account;
  return converters.Import(family, source, destination, messages, account);
}

std::optional<std::string> ReadShowText(FileSystem& files, const std::string& path) {
  InputFailure failure;
  std::unique_ptr<InputFile> input = files.OpenInput(path, kMaxShowTextSize, failure);
  if (!input) return std::nullopt;
  ShowTextReader reader(*input);
  std::string text;
  char buffer[65536];
  for (std::size_t got; (got = reader.Read(buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  if (reader.too_large() || reader.failed()) return std::nullopt;
  return text;
}

bool WriteShowText(FileSystem& files, const std::string& path, std::string_view text) {
  std::unique_ptr<OutputFile> out = files.CreateWorkFile(path);
  if (!out) return false;
  ShowTextWriter writer(*out);
  writer.Write(text);
  return writer.Close();
}


// The show of a family's export text.
std::optional<show::Show> ReadExportedShow(const ShowFamily& family, FileSystem& files, const std::string& text_path,
                                           const std::string& show_path) {
  std::optional<std::string> text = ReadShowText(files, text_path);
  if (!text) return std::nullopt;
  return family.ReadExportedShow(*text, files, show_path);
}

// Keeps the messages of a trial conversion, for when it fails.
class HeldMessages final : public MessageSink {
 public:
  void Show(MessageKind kind, std::string_view text) override { held_.emplace_back(kind, std::string(text)); }
  void PassOn(MessageSink& messages) const {
    for (const auto& [kind, text] : held_) messages.Show(kind, text);
  }

 private:
  std::vector<std::pair<MessageKind, std::string>> held_;
};

// The show the destination's import makes of the written text, imported
// into the work directory and read back through the family's export, is
// compared with the source. Any difference that the warning does not name
// and that the destination's form does not explain ends the conversion
// before the destination is touched.
ConversionStatus CheckWrittenShow(const ShowFamily& to, const show::dialect::WrittenText& written, const std::string& staged,
                                  const std::string& destination, const WorkDirectory& work,
                                  const Converters& converters, FileSystem& files, MessageSink& messages,
                                  std::optional<show::ShowComparison>& check) {
  const std::string base = std::string(FileNameOf(destination)).substr(0, 5);
  const std::string trial = work.FileFor(base + ".cue");
  {
    std::unique_ptr<OutputFile> devices = files.CreateWorkFile(work.FileFor(base + ".MIX"));
    if (!devices) {
      messages.Show(MessageKind::kError, "\nERROR - can't write the staged show text !!!\n");
      return kStatusCannotOpen;
    }
    devices->Write(written.device_file);
    if (!devices->Finish()) {
      messages.Show(MessageKind::kError, "\nERROR - can't write the staged show text !!!\n");
      return kStatusCannotOpen;
    }
  }
  HeldMessages held;
  NoProgress no_progress;
  ConversionStatus status = Import(to, staged, trial, converters, held);
  const std::string trial_text = work.FileFor("written.ust");
  if (status == kStatusSuccess) status = converters.Export(to, trial, trial_text, held, no_progress);
  if (status != kStatusSuccess) {
    held.PassOn(messages);
    return status;
  }
  const std::optional<show::Show> converted = ReadExportedShow(to, files, trial_text, trial);
  if (!converted) {
    messages.Show(MessageKind::kError, "\nERROR - can't read the staged show text !!!\n");
    return kStatusCannotOpen;
  }
  // The show written less what the warning names, with what the
  // destination's text shows otherwise as it shows it.
  show::ShowComparison comparison = show::CompareShows(written.expected, *converted);
  if (comparison.changes() != 0) {
    messages.Show(MessageKind::kError, "\nERROR - the converted show would not play as the source; nothing was "
                                       "written:\n" + show::ComparisonReport(comparison) + "!!!\n");
    return kStatusFailure;
  }
  check = std::move(comparison);
  return kStatusSuccess;
}

// The phrases as one plain message: "\nWarning - not carried to the
// <family> show: a; b !!!\n".
std::string NotCarriedMessage(std::string_view family, const std::vector<std::string>& not_carried) {
  std::string message = "\nWarning - not carried to the " + std::string(family) + " show: ";
  for (std::size_t i = 0; i < not_carried.size(); ++i) {
    if (i > 0) message += "; ";
    message += not_carried[i];
  }
  return message + " !!!\n";
}

// "checked: 245 cues in 2 cue lists play the same".
std::string CheckedMessage(const show::ShowComparison& check) {
  const auto counted = [](std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
  };
  return "checked: " + counted(check.cues_compared, "cue", "cues") + " in " +
         counted(check.cue_lists, "cue list", "cue lists") + " play the same\n";
}

// Show to show through staged text; the work directory goes in every case.
ConversionStatus ConvertThroughText(const ShowFamily& from, const ShowFamily& to, const std::string& source,
                                    const std::string& destination, const Converters& converters, FileSystem& files,
                                    MessageSink& messages, ProgressSink& progress) {
  std::optional<std::string> temp = TempDirectoryFromEnvironment();
  std::optional<WorkDirectory> work = temp ? WorkDirectory::Create(files, *temp) : std::nullopt;
  if (!work) {
    messages.Show(MessageKind::kError, "\nERROR - can't create a work directory in TEMP !!!\n");
    return kStatusCannotOpen;
  }

  const std::string exported = work->FileFor("exported.ust");
  ConversionStatus status = converters.Export(from, source, exported, messages, progress);
  if (status != kStatusSuccess) return status;
  std::optional<std::string> text = ReadShowText(files, exported);
  if (!text) {
    messages.Show(MessageKind::kError, "\nERROR - can't read the staged show text !!!\n");
    return kStatusCannotOpen;
  }

  const std::optional<show::Show> source_show = ReadExportedShow(from, files, exported, source);
  if (!source_show) {
    messages.Show(MessageKind::kError, "\nERROR - can't read the staged show text !!!\n");
    return kStatusCannotOpen;
  }
  const show::dialect::WrittenText written = to.WriteShowText(*source_show);
  const std::string staged = work->FileFor(std::string(FileNameOf(destination)).substr(0, 5) + ".ust");
  if (!WriteShowText(files, staged, written.text)) {
    messages.Show(MessageKind::kError, "\nERROR - can't write the staged show text !!!\n");
    return kStatusCannotOpen;
  }
  std::optional<show::ShowComparison> check;
  status = CheckWrittenShow(to, written, staged, destination, *work, converters, files, messages, check);
  if (status != kStatusSuccess) return status;

  // The imports write no device file; without one the R8 export fails and
  // the Quill export shows no spot attribute. It is written aside first and
  // takes its place only once the show's own files have taken theirs, so a
  // failed import leaves an existing one as it was.
  const std::string device_file = DeviceFileBeside(files, destination);
  std::unique_ptr<StagedOutput> devices = files.StageOutput(device_file);
  if (!devices) {
    messages.Show(MessageKind::kError, "\nERROR - can't write the device file " + device_file + " !!!\n");
    return kStatusCannotOpen;
  }
  devices->Write(written.device_file);

  // The show and its device file are placed as one: an interruption waits
  // for the import and the device file (the import's own placing holds it
  // off too), so it never leaves the new show beside the old device file.
  const InterruptionsHeldOff placing;
  status = Import(to, staged, destination, converters, messages);
  if (status != kStatusSuccess) return status;
  if (!devices->Commit()) {
    messages.Show(MessageKind::kError, "\nERROR - can't write the device file " + device_file + " !!!\n");
    return kStatusCannotOpen;
  }
  if (!written.not_carried.empty())
    messages.Show(MessageKind::kPlain, NotCarriedMessage(to.Name(), written.not_carried));
  messages.Show(MessageKind::kInformation, CheckedMessage(*check));
  return kStatusSuccess;
}

}  // namespace

std::optional<ShowForm> ShowFormOf(std::string_view path) {
  const std::string file_name = FileNameOf(path);
  const std::string_view extension = std::string_view(file_name).substr(ExtensionStart(file_name));
  if (IsShowTextFile(file_name)) return ShowForm{};
  if (!EqualsIgnoringCase(extension, ".cue")) return std::nullopt;
  const std::string base = BaseNameOf(path);
  for (const ShowFamily* family : Families()) {
    if (IsShowBaseName(family->ShowLetters(), base)) return ShowForm{family};
  }
  return std::nullopt;
}

FilePlan PlanConvert(const std::string& source, const std::string& destination, FileSystem& files) {
  const std::optional<ShowForm> from = ShowFormOf(source);
  const std::optional<ShowForm> to = ShowFormOf(destination);
  if (!from || !to || (from->is_text() && to->is_text())) return {};
  if (from->is_text()) return PlanConversion(CommandOf(*to->family, CommandFlow::kImport), files, source, destination);
  const CommandInfo export_command = CommandOf(*from->family, CommandFlow::kExport);
  if (to->is_text()) return PlanConversion(export_command, files, source, destination);
  FilePlan plan = PlanConversion(export_command, files, source, destination);
  plan.writes = PlanConversion(CommandOf(*to->family, CommandFlow::kImport), files, source, destination).writes;
  plan.writes.push_back(DeviceFileBeside(files, destination));
  plan.writes_show_text = false;
  return plan;
}

std::optional<std::string> ConvertRefusal(std::string_view source, std::string_view destination, FileSystem& files,
                                          PlanRules rules) {
  const std::optional<ShowForm> from = ShowFormOf(source);
  const std::optional<ShowForm> to = ShowFormOf(destination);
  const std::string names = " is neither show text (.ust, .asc, .txt) nor a show (" + ShowNamePatterns(".cue") + ")";
  if (!from) return std::string(source) + names;
  if (!to) return std::string(destination) + names;
  if (from->is_text() && to->is_text()) {
    return std::string("both are show text: nothing to convert");
  }
  if (files.SameFile(std::string(source), std::string(destination))) {
    return std::string("the source and the destination are the same file");
  }
  const FilePlan plan = PlanConvert(std::string(source), std::string(destination), files);
  if (std::optional<std::string> refusal = RefusePlan(files, plan, rules)) return refusal;
  return std::nullopt;
}

ConversionStatus ConvertShow(const std::string& source, const std::string& destination, const Converters& converters,
                             FileSystem& files, MessageSink& messages, ProgressSink& progress) {
  const std::optional<ShowForm> from = ShowFormOf(source);
  const std::optional<ShowForm> to = ShowFormOf(destination);
  if (!from || !to || (from->is_text() && to->is_text())) return kStatusFailure;
  if (from->is_text()) return Import(*to->family, source, destination, converters, messages);
  if (to->is_text()) return converters.Export(*from->family, source, destination, messages, progress);
  return ConvertThroughText(*from->family, *to->family, source, destination, converters, files, messages, progress);
}

}  // namespace ustconv

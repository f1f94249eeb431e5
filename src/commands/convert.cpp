#include "commands/convert.h"

#include "binary/file_system.h"
#include "binary/work_directory.h"
#include "commands/file_plan.h"
#include "commands/show_bridge.h"
#include "core/show_names.h"
#include "r8/r8_files.h"
#include "showtext/text_file.h"

namespace ustconv {

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::string_view FamilyName(ShowForm form) { return form == ShowForm::kQuillShow ? "Quill" : "R8"; }

ConversionStatus Export(ShowForm form, const std::string& source, const std::string& destination,
                        const Converters& converters, MessageSink& messages, ProgressSink& progress) {
  return form == ShowForm::kQuillShow ? converters.export_quill_show(source, destination, messages, progress)
                                      : converters.export_r8_show(source, destination, messages);
}

ConversionStatus Import(ShowForm form, const std::string& source, const std::string& destination,
                        const Converters& converters, MessageSink& messages) {
  // The staged text is the export's own: what its import leaves behind is
  // named by the bridge, not by the account.
  ImportAccount account;
  return form == ShowForm::kQuillShow ? converters.quill_import(source, destination, messages, account)
                                      : converters.import_r8_show(source, destination, messages, account);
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


// The text with a $PLAYTEXT line after its CONSOLE line from the play-text
// file of the R8 show `source`, when it has one with a play text.
std::string WithR8PlayText(FileSystem& files, const std::string& source, const std::string& text) {
  const std::optional<FileBytes> file =
      ReadWholeFile(files, CompanionOf(files, source, r8::kPlayTextExtension), kMaxShowFileSize);
  const std::optional<std::string> play_text = file ? r8::ReadPlayText(*file) : std::nullopt;
  if (!play_text || play_text->empty()) return text;
  const std::size_t console = text.find("CONSOLE");
  const std::size_t line_end = console == std::string::npos ? std::string::npos : text.find('\n', console);
  if (line_end == std::string::npos) return text;
  return text.substr(0, line_end + 1) + "$PLAYTEXT\t " + *play_text + "\n" + text.substr(line_end + 1);
}

// Show to show through staged text; the work directory goes in every case.
ConversionStatus ConvertThroughText(ShowForm from, ShowForm to, const std::string& source,
                                    const std::string& destination, const Converters& converters, FileSystem& files,
                                    MessageSink& messages, ProgressSink& progress) {
  std::optional<std::string> temp = TempDirectoryFromEnvironment();
  std::optional<WorkDirectory> work = temp ? WorkDirectory::Create(files, *temp) : std::nullopt;
  if (!work) {
    messages.Show(MessageKind::kError, "\nERROR - can't create a work directory in TEMP !!!\n");
    return kStatusCannotOpen;
  }

  const std::string exported = work->FileFor("exported.ust");
  ConversionStatus status = Export(from, source, exported, converters, messages, progress);
  if (status != kStatusSuccess) return status;
  std::optional<std::string> text = ReadShowText(files, exported);
  if (!text) {
    messages.Show(MessageKind::kError, "\nERROR - can't read the staged show text !!!\n");
    return kStatusCannotOpen;
  }

  // The R8 export writes no $PLAYTEXT line; the show's play-text file has it.
  if (from == ShowForm::kR8Show) *text = WithR8PlayText(files, source, *text);
  BridgedText bridged{*text, {}};
  if (from == ShowForm::kQuillShow && to == ShowForm::kR8Show) bridged = BridgeQuillTextToR8(*text);
  if (from == ShowForm::kR8Show && to == ShowForm::kQuillShow) bridged = BridgeR8TextToQuill(*text);
  const std::string staged = work->FileFor(std::string(FileNameOf(destination)).substr(0, 5) + ".ust");
  if (!WriteShowText(files, staged, bridged.text)) {
    messages.Show(MessageKind::kError, "\nERROR - can't write the staged show text !!!\n");
    return kStatusCannotOpen;
  }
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
  devices->Write(to == ShowForm::kQuillShow ? QuillDeviceFileFromText(bridged.text) : R8MixFileFromText(bridged.text));

  status = Import(to, staged, destination, converters, messages);
  if (status != kStatusSuccess) return status;
  if (!devices->Commit()) {
    messages.Show(MessageKind::kError, "\nERROR - can't write the device file " + device_file + " !!!\n");
    return kStatusCannotOpen;
  }
  if (!bridged.not_carried.empty())
    messages.Show(MessageKind::kPlain, NotCarriedMessage(FamilyName(to), bridged.not_carried));
  return kStatusSuccess;
}

}  // namespace

std::optional<ShowForm> ShowFormOf(std::string_view path) {
  const std::string file_name = FileNameOf(path);
  const std::string_view extension = std::string_view(file_name).substr(ExtensionStart(file_name));
  if (EqualsIgnoringCase(extension, ".ust")) return ShowForm::kShowText;
  if (!EqualsIgnoringCase(extension, ".cue")) return std::nullopt;
  const std::string base = BaseNameOf(path);
  if (IsShowBaseName(kQuillShowLetters, base)) return ShowForm::kQuillShow;
  if (IsShowBaseName(kR8ShowLetters, base)) return ShowForm::kR8Show;
  return std::nullopt;
}

FilePlan PlanConvert(const std::string& source, const std::string& destination, FileSystem& files) {
  const std::optional<ShowForm> from = ShowFormOf(source);
  const std::optional<ShowForm> to = ShowFormOf(destination);
  if (!from || !to || (*from == ShowForm::kShowText && *to == ShowForm::kShowText)) return {};
  auto import_of = [](ShowForm form) {
    return CommandInfoFor(form == ShowForm::kQuillShow ? CommandId::kTextToQuill : CommandId::kTextToR8);
  };
  auto export_of = [](ShowForm form) {
    return CommandInfoFor(form == ShowForm::kQuillShow ? CommandId::kQuillToText : CommandId::kR8ToText);
  };
  if (*from == ShowForm::kShowText) return PlanConversion(import_of(*to), files, source, destination);
  if (*to == ShowForm::kShowText) return PlanConversion(export_of(*from), files, source, destination);
  FilePlan plan = PlanConversion(export_of(*from), files, source, destination);
  plan.writes = PlanConversion(import_of(*to), files, source, destination).writes;
  plan.writes.push_back(DeviceFileBeside(files, destination));
  plan.writes_show_text = false;
  return plan;
}

std::optional<std::string> ConvertRefusal(std::string_view source, std::string_view destination, FileSystem& files,
                                          PlanRules rules) {
  const std::optional<ShowForm> from = ShowFormOf(source);
  const std::optional<ShowForm> to = ShowFormOf(destination);
  const char* names = " is neither show text (.ust) nor a show (cXXXY.cue, vXXXY.cue)";
  if (!from) return std::string(source) + names;
  if (!to) return std::string(destination) + names;
  if (*from == ShowForm::kShowText && *to == ShowForm::kShowText) {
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
  if (!from || !to || (*from == ShowForm::kShowText && *to == ShowForm::kShowText)) return kStatusFailure;
  if (*from == ShowForm::kShowText) return Import(*to, source, destination, converters, messages);
  if (*to == ShowForm::kShowText) return Export(*from, source, destination, converters, messages, progress);
  return ConvertThroughText(*from, *to, source, destination, converters, files, messages, progress);
}

}  // namespace ustconv

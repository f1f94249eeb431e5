/*
 * Turns a file from outside into a command run. SingleLocalFile picks the path out of a drag,
 * CommandsForFile ranks the commands that fit its name without opening the file, and
 * KnownSourceInterface then feeds the path to the run in place of the open chooser.
 */
#include "gui/dropped_files.h"

// Before any Qt header: the model has a member named slots.
#include "core/ascii_case.h"
#include "gui/show_model.h"

#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <utility>

#include "core/show_names.h"

namespace ustconv {

namespace {

// The extension is compared with its dot, in any case.
bool HasExtension(std::string_view path, std::string_view extension) {
  const std::string_view actual = path.substr(ExtensionStart(path));
  return EqualsIgnoringCase(actual, extension);
}

}  // namespace

std::optional<QString> SingleLocalFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = data->urls();
  // A drag of several files, or of a link to something not on this machine, gives nothing.
  if (urls.size() != 1 || !urls.first().isLocalFile()) return std::nullopt;
  return urls.first().toLocalFile();
}

std::vector<CommandInfo> CommandsForFile(std::string_view path) {
  const std::string file_name = FileNameOf(path);
  // Stays null when no family's naming pattern fits; if several fit, the last one counts.
  const ShowFamily* named = nullptr;
  for (const ShowFamily* family : Families()) {
    if (IsShowFileName(family->ShowLetters(), file_name)) named = family;
  }
  if (HasExtension(path, ".cue")) {
    // Only the name tells which family a .cue file belongs to, so without a match there is no
    // export to offer.
    if (named == nullptr) return {};
    return {CommandOf(*named, CommandFlow::kExport)};
  }
  if (!IsShowTextFile(path)) return {};
  std::vector<CommandInfo> imports;
  // The matching family goes first and the loop below skips it, so it is not listed twice. Without
  // a match, all families follow in their usual order.
  if (named != nullptr) imports.push_back(CommandOf(*named, CommandFlow::kImport));
  for (const ShowFamily* family : Families()) {
    if (family != named) imports.push_back(CommandOf(*family, CommandFlow::kImport));
  }
  return imports;
}

// `inner` is kept by reference and must outlive this object.
KnownSourceInterface::KnownSourceInterface(UserInterface& inner, std::string source_path)
    : inner_(inner), source_path_(std::move(source_path)) {}

std::optional<std::string> KnownSourceInterface::ChooseFileToOpen(std::string_view filter) {
  if (!source_path_) return inner_.ChooseFileToOpen(filter);
  // Hands out the path and clears it in one step, so a second request in the same run opens the
  // real chooser. The filter is not applied to the known path.
  return std::exchange(source_path_, std::nullopt);
}

std::optional<std::string> KnownSourceInterface::ChooseFileToSave(std::string_view filter,
                                                                  std::string_view default_extension,
                                                                  std::string_view initial_name) {
  return inner_.ChooseFileToSave(filter, default_extension, initial_name);
}

bool KnownSourceInterface::RunConversionDialog(ConversionDialog& dialog) { return inner_.RunConversionDialog(dialog); }

ProgressSink& KnownSourceInterface::OpenProgressWindow() { return inner_.OpenProgressWindow(); }

void KnownSourceInterface::CloseProgressWindow() { inner_.CloseProgressWindow(); }

void KnownSourceInterface::Show(MessageKind kind, std::string_view text) { inner_.Show(kind, text); }

}  // namespace ustconv

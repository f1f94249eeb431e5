/*
 * Works out the files a conversion reads and writes, then judges that plan against the disk before
 * anything is written. PlanConversion fills a FilePlan from the command's flow and its family's
 * companion extensions, and RefusePlan takes each written name in turn and returns the first
 * reason to stop. Both reach the disk only through the FileSystem they are given.
 */
#include "commands/file_plan.h"

#include <algorithm>
#include <span>

#include "binary/file_system.h"
#include "commands/families.h"
#include "core/ascii_case.h"
#include "core/show_names.h"

namespace ustconv {

namespace {

// Kept in lower case, since the name is lower-cased before it is compared.
constexpr std::string_view kShowFileExtensions[] = {".cue", ".lib", ".pat", ".txt", ".mix"};
constexpr std::string_view kNotRegularMessage = "\nERROR - destination is not a regular file !!!\n";
constexpr std::string_view kReadOnlyMessage = "\nERROR - destination is write-protected (--force replaces it) !!!\n";
constexpr std::string_view kShowFileMessage = "\nERROR - destination is a show file, not show text !!!\n";


void AddCompanions(FileSystem& files, const std::string& path, std::span<const std::string_view> extensions,
                   std::vector<std::string>& into) {
  for (std::string_view extension : extensions) into.push_back(CompanionOf(files, path, extension));
}

}  // namespace

bool IsShowFileOfAnyFamily(std::string_view file_name) {
  const std::string name = LowerCased(FileNameOf(file_name));
  const std::size_t start = ExtensionStart(name);
  const std::string_view extension = std::string_view(name).substr(start);
  if (std::find(std::begin(kShowFileExtensions), std::end(kShowFileExtensions), extension) ==
      std::end(kShowFileExtensions)) {
    return false;
  }
  const std::string_view base = std::string_view(name).substr(0, start);
  // Both halves must fit: "notes.cue" has a show file's extension, but its base is no show name.
  return IsShowBaseName(AllShowLetters(), base);
}

FilePlan PlanConversion(const CommandInfo& command, FileSystem& files, const std::string& source,
                        const std::string& destination) {
  FilePlan plan;
  plan.reads.push_back(source);
  if (command.flow == CommandFlow::kImport) {
    // An import writes several files, all named after `destination`, and reads the text alone.
    // writes_show_text stays false, or RefusePlan would turn down the show files themselves.
    AddCompanions(files, destination, command.family->ImportedFiles(), plan.writes);
    return plan;
  }
  AddCompanions(files, source, command.family->ExportCompanions(), plan.reads);
  plan.writes.push_back(destination);
  plan.writes_show_text = true;
  return plan;
}

std::string DeviceFileBeside(FileSystem& files, const std::string& destination) {
  return CompanionOf(files, destination, ".MIX");
}

std::optional<std::string> RefusePlan(FileSystem& files, const FilePlan& plan, PlanRules rules) {
  for (const std::string& written : plan.writes) {
    // A name with nothing behind it passes the kind and write-protection checks below, so a new
    // file can be made.
    const FileFacts facts = files.Examine(written);
    for (const std::string& read : plan.reads) {
      // The written name, and the file a link there leads to (there or not).
      if (files.SameFile(written, read) || files.SameFile(facts.resolved, read)) {
        return WithFileLine(kDestinationIsReadMessage, read);
      }
    }
    // The resolved name is judged too, so a plain name that links to a show file is refused as
    // well.
    if (plan.writes_show_text && (IsShowFileOfAnyFamily(written) || IsShowFileOfAnyFamily(facts.resolved))) {
      return WithFileLine(kShowFileMessage, written);
    }
    if (facts.kind == FileKind::kDirectory || facts.kind == FileKind::kOther) {
      return WithFileLine(kNotRegularMessage, written);
    }
    // `replace_read_only` lifts this refusal alone; the ones above hold with --force too.
    if (facts.kind == FileKind::kRegular && facts.read_only && !rules.replace_read_only) {
      return WithFileLine(kReadOnlyMessage, written);
    }
  }
  return std::nullopt;
}

}  // namespace ustconv

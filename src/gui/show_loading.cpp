/*
 * Reads one show from disk and gathers what the window tells about it. The loader keeps no state
 * between calls: it opens its own disk access each time, moves the results of the reading into a
 * LoadedShow and, for a show text that could be read, adds a trial import for each family.
 */
#include "gui/show_loading.h"

// Before any Qt header: the model has a member named slots.
#include "gui/show_model.h"

#include "binary/disk_files.h"
#include "commands/check.h"
#include "commands/show_reading.h"

namespace ustconv {

namespace {

// What each family's import would take from a show text, as `ustconv check`
// reports it.
std::vector<ImportReport> ImportReports(const std::string& path) {
  std::vector<ImportReport> reports;
  const Converters converters = ShowConverters();
  for (const ShowFamily* family : Families()) {
    const CheckResult result = CheckShowText(path, *family, converters);
    const bool imports = result.status == kStatusSuccess;
    std::string outcome = "would import";
    if (imports && result.account.LeftSomethingBehind()) outcome += ", leaving the above behind";
    if (!imports) {
      std::string why;
      // Line breaks become spaces so that the reason fits on the one outcome line. The trim below
      // then turns " ERROR x " into "ERROR x": first is 1, last is 7, so 7 characters are kept.
      for (char c : result.messages) why += c == '\n' || c == '\r' ? ' ' : c;
      const std::size_t first = why.find_first_not_of(' ');
      why = first == std::string::npos ? "no message" : why.substr(first, why.find_last_not_of(' ') - first + 1);
      outcome = "would fail (status " + std::to_string(result.status) + "): " + why;
    }
    reports.push_back({std::string(family->NameWithArticle()), imports, result.account.Report(), outcome});
  }
  return reports;
}

}  // namespace

bool IsReadableShowName(const std::string& path) { return ReadFormOf(path).has_value(); }

ShowLoader DefaultShowLoader() {
  return [](const std::string& path) {
    LoadedShow loaded;
    loaded.path = path;
    DiskFiles files;
    ShowReading reading = ReadShowFile(files, path);
    loaded.show = std::move(reading.show);
    loaded.error = std::move(reading.error);
    loaded.messages = std::move(reading.messages);
    // The trial imports work from the path, not from the model just read.
    if (loaded.show && ReadFormOf(path) && ReadFormOf(path)->is_text()) loaded.import_reports = ImportReports(path);
    return loaded;
  };
}

}  // namespace ustconv

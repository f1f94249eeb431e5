#include "gui/show_loading.h"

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
  for (const auto& [family, name] : {std::pair{ShowFamily::kQuill, "Quill"}, std::pair{ShowFamily::kR8, "R8"}}) {
    const CheckResult result = CheckShowText(path, family, converters);
    reports.push_back({name, result.status == kStatusSuccess, result.account.Report()});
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
    if (loaded.show && ReadFormOf(path) == ReadForm::kShowText) loaded.import_reports = ImportReports(path);
    return loaded;
  };
}

}  // namespace ustconv

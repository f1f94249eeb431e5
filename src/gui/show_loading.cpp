#include "gui/show_loading.h"

#include <cctype>

#include "commands/check.h"
#include "commands/convert.h"
#include "core/show_names.h"

namespace ustconv {

namespace {

bool IsOtherDeskText(const std::string& path) {
  std::string extension = path.substr(ExtensionStart(path));
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".asc";
}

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

bool IsReadableShowName(const std::string& path) { return ShowFormOf(path).has_value() || IsOtherDeskText(path); }

ShowLoader DefaultShowLoader() {
  return [](const std::string& path) {
    LoadedShow reading;
    reading.path = path;
    reading.error = "this build reads no shows";
    const std::optional<ShowForm> form = ShowFormOf(path);
    if (!form || *form == ShowForm::kShowText) reading.import_reports = ImportReports(path);
    return reading;
  };
}

}  // namespace ustconv

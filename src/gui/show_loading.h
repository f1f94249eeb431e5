// One show read for the show window, with what the window tells about it
// beside the model: why it could not be read, and for a show text what each
// family's import would take from it and leave behind.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/show_model.h"

namespace ustconv {

struct ImportReport {
  std::string family;  // "a Quill", "an R8"
  bool would_import = false;
  std::string report;   // as `ustconv check` prints it
  std::string outcome;  // "would import", or "would fail (status N): why", as `ustconv check` ends
};

struct LoadedShow {
  std::string path;
  std::optional<show::Show> show;  // nothing when the file could not be read
  std::string error;               // why, when it could not, naming the file
  std::string messages;            // what the reading said on the way (a missing companion file)
  std::vector<ImportReport> import_reports;  // show texts only
};

// Reads a file of any form into the model; runs on a thread of its own, so
// it must touch nothing of the window.
using ShowLoader = std::function<LoadedShow(const std::string& path)>;

// The loader of the program: show files through their own export, texts
// through their dialect's reader, with the import accounts of both families.
ShowLoader DefaultShowLoader();

// The open chooser's filter for a show to look at.
inline constexpr std::string_view kShowFileFilter = "Shows and show texts|*.cue;*.ust;*.asc;*.txt|All files|*.*||";

// Whether the file's name is one the loader takes: a show file (cXXXY.cue,
// vXXXY.cue) or a show text (.ust, .asc, .txt).
bool IsReadableShowName(const std::string& path);

}  // namespace ustconv

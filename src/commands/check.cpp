#include "commands/check.h"

#include <optional>

#include "binary/disk_files.h"
#include "binary/environment_values.h"
#include "binary/work_directory.h"
#include "showfile/show_family.h"

namespace ustconv {

namespace {

class CollectedMessages final : public MessageSink {
 public:
  void Show(MessageKind, std::string_view text) override { all += text; }
  std::string all;
};

// TEMP names the scratch folder while the import runs, so that the work
// files it leaves after a failure go with the folder.
class TempPointingTo {
 public:
  explicit TempPointingTo(const std::string& directory) : saved_(EnvironmentValue("TEMP")) {
    SetEnvironmentValue("TEMP", directory);
  }
  TempPointingTo(const TempPointingTo&) = delete;
  TempPointingTo& operator=(const TempPointingTo&) = delete;
  ~TempPointingTo() { SetEnvironmentValue("TEMP", saved_); }

 private:
  std::optional<std::string> saved_;
};

}  // namespace

CheckResult CheckShowText(const std::string& path, const ShowFamily& family, const Converters& converters) {
  CheckResult result;
  DiskFiles files;
  std::optional<std::string> temp = TempDirectoryFromEnvironment();
  // Removed, whatever is left in it, when the check ends.
  std::optional<WorkDirectory> scratch = temp ? WorkDirectory::Create(files, *temp) : std::nullopt;
  if (!scratch) {
    result.status = kStatusCannotOpen;
    result.messages = "\nERROR - can't create a work directory in TEMP !!!\n";
    return result;
  }
  CollectedMessages messages;
  TempPointingTo temp_for_import(scratch->path());
  // A show name of the family: c0001.cue, v0001.cue, ...
  const std::string show_name = std::string(1, family.ShowLetters()[0]) + "0001.cue";
  result.status = converters.Import(family, path, scratch->FileFor(show_name), messages, result.account);
  result.messages = std::move(messages.all);
  return result;
}

}  // namespace ustconv

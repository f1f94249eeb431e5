// Any bytes as show text for the text-to-R8 conversion: it must neither read
// nor write outside its tables and records, whatever the text holds.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "frontend/conversion.h"
#include "r8/r8_import.h"

namespace {

class SilentMessages final : public ustconv::MessageSink {
 public:
  void Show(ustconv::MessageKind, std::string_view) override {}
};

// One private directory for the whole run, holding the source, the show and TEMP.
const std::string& RunDirectory() {
  static const std::string directory = [] {
    std::filesystem::path parent = std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                       : std::filesystem::temp_directory_path();
    std::string pattern = (parent / "r8-import-fuzz-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) std::abort();
    std::string path(name.data());
    std::filesystem::create_directory(path + "/temp");
    setenv("TEMP", (path + "/temp").c_str(), 1);
    return path;
  }();
  return directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& directory = RunDirectory();
  const std::string source = directory + "/show.ust";
  std::FILE* file = std::fopen(source.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  SilentMessages messages;
  ustconv::ImportR8Show(source, directory + "/v0011.cue", messages);
  // A failed conversion leaves its work directory behind: clear it for the next input.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(directory + "/temp", ignored)) {
    std::filesystem::remove_all(entry.path(), ignored);
  }
  return 0;
}

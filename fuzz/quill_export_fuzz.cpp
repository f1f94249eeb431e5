// Any bytes as a Quill show for the Quill-to-text conversion: it must neither
// read nor write outside its work areas, whatever the files hold.
//
// The input is cut into the five files of a show: three little-endian u16
// lengths for the .lib, .pat and .MIX files, a flag byte, then the files in
// that order; the rest is the .cue file. Bit 0 of the flag makes the cue
// file's header word 84, bit 1 leaves the .lib file out, bit 2 the .MIX file.
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/conversion.h"
#include "quill/quill_export.h"

namespace {

class SilentMessages final : public ustconv::MessageSink {
 public:
  void Show(ustconv::MessageKind, std::string_view) override {}
};

class NoProgress final : public ustconv::ProgressSink {
 public:
  void Step() override {}
};

// One private directory for the whole run.
const std::string& RunDirectory() {
  static const std::string directory = [] {
    std::filesystem::path parent = std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                       : std::filesystem::temp_directory_path();
    std::string pattern = (parent / "quill-export-fuzz-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) std::abort();
    return std::string(name.data());
  }();
  return directory;
}

void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// Takes the next `count` bytes of the input, or what is left.
std::span<const std::uint8_t> Take(std::span<const std::uint8_t>& input, std::size_t count) {
  count = std::min(count, input.size());
  auto taken = input.first(count);
  input = input.subspan(count);
  return taken;
}

std::size_t TakeLength(std::span<const std::uint8_t>& input) {
  auto bytes = Take(input, 2);
  return bytes.size() == 2 ? static_cast<std::size_t>(bytes[0] | (bytes[1] << 8)) : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string base = RunDirectory() + "/c0011";
  std::span<const std::uint8_t> input(data, size);
  const std::size_t library_length = TakeLength(input);
  const std::size_t patch_length = TakeLength(input);
  const std::size_t device_length = TakeLength(input);
  auto flags = Take(input, 1);
  const std::uint8_t flag = flags.empty() ? 0 : flags[0];

  auto library = Take(input, library_length);
  auto patch = Take(input, patch_length);
  auto device = Take(input, device_length);
  std::vector<std::uint8_t> cue(input.begin(), input.end());
  if ((flag & 1) != 0 && cue.size() >= 2) {
    cue[0] = 84;
    cue[1] = 0;
  }

  WriteFile(base + ".cue", cue);
  WriteFile(base + ".pat", patch);
  std::filesystem::remove(base + ".lib");
  std::filesystem::remove(base + ".MIX");
  if ((flag & 2) == 0) WriteFile(base + ".lib", library);
  if ((flag & 4) == 0) WriteFile(base + ".MIX", device);

  SilentMessages messages;
  NoProgress progress;
  ustconv::ExportQuillShow(base + ".cue", base + ".ust", messages, progress);
  return 0;
}

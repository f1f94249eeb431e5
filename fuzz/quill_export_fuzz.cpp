// Any bytes as a Quill show for the Quill-to-text conversion, in memory: it
// must neither read nor write outside its work areas, whatever the files
// hold, must leave the show as it was and, when it fails, the text it would
// replace.
//
// The input is cut into the five files of a show: four little-endian u16
// lengths for the .lib, .pat, .MIX and .txt files, a flag byte, then the
// files in that order; the rest is the .cue file. Bit 0 of the flag makes
// the cue file's header word 84, bit 1 leaves the .lib file out, bit 2 the
// .MIX file, bit 3 the .txt file. The seeds in seeds/quill_export_fuzz/ are
// cut this way.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "quill/quill_export.h"

namespace {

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
  using namespace ustconv::fuzzing;
  const std::string base = "/shows/c0011";
  std::span<const std::uint8_t> input(data, size);
  const std::size_t library_length = TakeLength(input);
  const std::size_t patch_length = TakeLength(input);
  const std::size_t device_length = TakeLength(input);
  const std::size_t play_text_length = TakeLength(input);
  auto flags = Take(input, 1);
  const std::uint8_t flag = flags.empty() ? 0 : flags[0];

  auto library = Take(input, library_length);
  auto patch = Take(input, patch_length);
  auto device = Take(input, device_length);
  auto play_text = Take(input, play_text_length);
  std::vector<std::uint8_t> cue(input.begin(), input.end());
  if ((flag & 1) != 0 && cue.size() >= 2) {
    cue[0] = 84;
    cue[1] = 0;
  }

  std::vector<ShowFile> show = {{base + ".cue", cue}, {base + ".pat", {patch.begin(), patch.end()}}};
  if ((flag & 2) == 0) show.push_back({base + ".lib", {library.begin(), library.end()}});
  if ((flag & 4) == 0) show.push_back({base + ".MIX", {device.begin(), device.end()}});
  if ((flag & 8) == 0) show.push_back({base + ".txt", {play_text.begin(), play_text.end()}});

  ExportAndCheck(show, [](const std::string& source, const std::string& destination, TestFiles& files) {
    SilentMessages messages;
    ustconv::NoProgress progress;
    return ustconv::quill::Export(source, destination, messages, progress, files);
  });
  return 0;
}

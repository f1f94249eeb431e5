// Any bytes as show text for the text-to-Quill conversion: it must neither
// read nor write outside its tables, whatever the text holds.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz_support.h"
#include "quill/quill_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ustconv::fuzzing;
  const std::string& directory = RunDirectory("quill-import-fuzz");
  const std::string source = directory + "/show.ust";
  WriteInputFile(source, std::span<const std::uint8_t>(data, size));
  SilentMessages messages;
  ustconv::QuillImport(source, directory + "/c0011.cue", messages);
  ClearWorkDirectories(directory);
  return 0;
}

// Any bytes as show text for the text-to-Quill conversion, in memory: it
// must neither read nor write outside its tables, must leave the text and,
// when it fails, the show it would replace as they were, and must leave no
// work file behind.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "quill/quill_import.h"
#include "showtext/import_account.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ustconv::fuzzing::UseMemoryTemp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::string> destinations = {"/shows/c0011.cue", "/shows/c0011.lib", "/shows/c0011.pat",
                                                        "/shows/c0011.txt"};
  ustconv::fuzzing::ImportAndCheck(
      std::span<const std::uint8_t>(data, size), destinations,
      [](const std::string& source, const std::string& destination, ustconv::fuzzing::TestFiles& files) {
        ustconv::fuzzing::SilentMessages messages;
        ustconv::ImportAccount account;
        return ustconv::quill::Import(source, destination, messages, account, files);
      });
  return 0;
}

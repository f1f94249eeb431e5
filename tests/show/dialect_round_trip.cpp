// Reads each show text given (an export of the family named first) into the
// show model and writes it back; fails, naming the first byte that differs,
// unless the text comes back byte for byte.
//   dialect_round_trip quill|r8 TEXT...
#include <cstdio>
#include <string>

#include "quill/quill_show_text.h"
#include "r8/r8_show_text.h"
#include "support/text_mode.h"

namespace {


}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: dialect_round_trip quill|r8 TEXT...\n");
    return 2;
  }
  const std::string family = argv[1];
  int failures = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string text = ustconv::testing::TextModeContents(argv[i]);
    const std::string written = family == "quill" ? ustconv::quill::WriteShowText(ustconv::quill::ReadShowText(text)).text
                                                  : ustconv::r8::WriteShowText(ustconv::r8::ReadShowText(text)).text;
    if (written == text) continue;
    ++failures;
    std::size_t at = 0;
    while (at < text.size() && at < written.size() && text[at] == written[at]) ++at;
    const std::size_t from = at < 80 ? 0 : at - 80;
    std::fprintf(stderr, "%s: differs at byte %zu\n--- text:\n%s\n--- written:\n%s\n", argv[i], at,
                 text.substr(from, 200).c_str(), written.substr(from, 200).c_str());
  }
  return failures == 0 ? 0 : 1;
}

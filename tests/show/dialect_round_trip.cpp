// Reads each show text given (an export of the family named first) into the
// show model and writes it back; fails, naming the first byte that differs,
// unless the text comes back byte for byte.
//   dialect_round_trip quill|r8 TEXT...
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "quill/quill_show_text.h"
#include "r8/r8_show_text.h"

namespace {

// The file as text mode reads it: CR LF arrives as LF, Ctrl-Z ends it.
std::string TextModeContents(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  const std::string raw = bytes.str();
  std::string text;
  text.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\x1A') break;
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    text += raw[i];
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: dialect_round_trip quill|r8 TEXT...\n");
    return 2;
  }
  const std::string family = argv[1];
  int failures = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string text = TextModeContents(argv[i]);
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

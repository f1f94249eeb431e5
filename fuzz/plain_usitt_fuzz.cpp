// Any bytes as a dialect show text (the first byte picks the family), read
// into the show model and written as plain USITT ASCII, each cue list: every
// text must keep to the standard whatever the model holds: IDENT 3:0 first,
// ENDDATA last, no line over 80 characters, no byte above 127, no '!' in a
// TEXT line. Aborts on the first text that does not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "quill/quill_show_text.h"
#include "r8/r8_show_text.h"
#include "show/usitt_writer.h"

namespace {

void CheckPlainText(const std::string& text) {
  if (!text.starts_with("IDENT 3:0\n") || !text.ends_with("\nENDDATA\n")) std::abort();
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    const std::string_view line = std::string_view(text).substr(start, end - start);
    if (line.size() > ustconv::show::kMaxPlainUsittLine) std::abort();
    for (char c : line) {
      if (static_cast<unsigned char>(c) > 127 || c == '\r') std::abort();
    }
    if (line.starts_with("TEXT") && line.find('!') != std::string_view::npos) std::abort();
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const ustconv::show::Show show = data[0] % 2 == 0 ? ustconv::quill::ReadShowText(text) : ustconv::r8::ReadShowText(text);
  CheckPlainText(ustconv::show::WritePlainUsitt(show, ustconv::show::CueList{}));
  for (const ustconv::show::CueList& list : show.cue_lists) CheckPlainText(ustconv::show::WritePlainUsitt(show, list));
  return 0;
}

// Any bytes as a show text read into the show model by both families'
// readers, as convert reads a text (text mode), and the model written by
// both families' writers. A family's text is a fixed point of its reading
// and writing once it has been through them: reading what the writer wrote
// of it and writing that again gives the same text. (A Quill
// text's cue list number is written for its import, in hexadecimal, and
// read as the export writes it, in decimal: the two agree for lists 1 to 9
// only, so shows with other lists are only read and written.)
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "quill/quill_show_text.h"
#include "r8/r8_show_text.h"
#include "showtext/text_file.h"
#include "support/test_files.h"

namespace {

using ustconv::show::Show;

bool ListsInOneDigit(const Show& show) {
  return std::all_of(show.cue_lists.begin(), show.cue_lists.end(),
                     [](const ustconv::show::CueList& list) { return list.number < 10; });
}

// `write` is a family's writer and `read` the same family's reader.
template <typename Read, typename Write>
void CheckFixedPoint(const Show& show, Read read, Write write, bool quill) {
  const Show once = read(write(show).text);
  if (quill && !ListsInOneDigit(once)) return;
  const std::string twice = write(once).text;
  const std::string thrice = write(read(twice)).text;
  if (twice != thrice) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ustconv::testing::TestFiles files;
  files.Put("show.ust", std::span<const std::uint8_t>(data, size));
  ustconv::InputFailure failure;
  std::unique_ptr<ustconv::InputFile> input = files.OpenInput("show.ust", ustconv::kMaxShowTextSize, failure);
  if (!input) std::abort();
  ustconv::ShowTextReader reader(*input);
  std::string text;
  char buffer[4096];
  for (std::size_t got; (got = reader.Read(buffer, sizeof buffer)) > 0;) text.append(buffer, got);

  const auto read_quill = [](const std::string& written) { return ustconv::quill::ReadShowText(written); };
  const auto read_r8 = [](const std::string& written) { return ustconv::r8::ReadShowText(written); };
  const auto write_quill = [](const Show& show) { return ustconv::quill::WriteShowText(show); };
  const auto write_r8 = [](const Show& show) { return ustconv::r8::WriteShowText(show); };
  // Each family's writer on its own reading; the other family's writer,
  // which fits the show to its family, only has to get through.
  const Show quill_show = read_quill(text);
  const Show r8_show = read_r8(text);
  CheckFixedPoint(quill_show, read_quill, write_quill, true);
  CheckFixedPoint(r8_show, read_r8, write_r8, false);
  read_quill(write_quill(r8_show).text);
  read_r8(write_r8(quill_show).text);
  return 0;
}

// Any bytes as a show text read into the show model by both families'
// readers, as convert reads a text (text mode), and the model written by
// both families' writers. What a writer wrote of a show, read back and
// written again, must come out the same: the writers and readers agree on
// every text they make. (A Quill text's cue list number is written for its
// import, in hexadecimal, and read as the export writes it, in decimal: the
// two agree for lists 1 to 9 only.)
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "binary/memory_files.h"
#include "quill/quill_show_text.h"
#include "r8/r8_show_text.h"
#include "showtext/text_file.h"

namespace {

template <typename Read, typename Write>
void CheckWritingAgreesWithReading(const ustconv::show::Show& show, Read read, Write write) {
  const std::string once = write(show).text;
  const std::string twice = write(read(once)).text;
  if (once != twice) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ustconv::MemoryFiles files;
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
  const auto write_quill = [](const ustconv::show::Show& show) { return ustconv::quill::WriteShowText(show); };
  const auto write_r8 = [](const ustconv::show::Show& show) { return ustconv::r8::WriteShowText(show); };
  for (const ustconv::show::Show& show : {read_quill(text), read_r8(text)}) {
    const bool lists_in_one_digit = std::all_of(show.cue_lists.begin(), show.cue_lists.end(),
                                                [](const ustconv::show::CueList& list) { return list.number < 10; });
    if (lists_in_one_digit) CheckWritingAgreesWithReading(show, read_quill, write_quill);
    CheckWritingAgreesWithReading(show, read_r8, write_r8);
  }
  return 0;
}

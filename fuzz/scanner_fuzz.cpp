// Any bytes as a show text fed through the scanner, as the importers feed
// it: the text-mode reader, the read buffer, lines, tokens and the number,
// cue number, time and level readers. ENDDATA stops the feed, as it does
// for the importers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>

#include "binary/memory_files.h"
#include "showtext/scanner.h"
#include "showtext/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ustconv::MemoryFiles files;
  files.Put("show.ust", std::span<const std::uint8_t>(data, size));
  ustconv::InputFailure failure;
  std::unique_ptr<ustconv::InputFile> input = files.OpenInput("show.ust", ustconv::kMaxShowTextSize, failure);
  if (!input) std::abort();
  ustconv::ShowTextReader text(*input);

  auto scanner = std::make_unique<ustconv::TextScanner>();
  bool stop = false;
  scanner->Feed(text, stop, [&] {
    scanner->ReadAndSplitLine();
    scanner->UpperCaseTokens();
    if (scanner->token_text(0) == "ENDDATA") stop = true;
    for (std::size_t i = 0; i < scanner->token_count(); ++i) {
      ustconv::ParseCueNumber(scanner->token_text(i));
      ustconv::ParseTime(scanner->token_text(i));
      ustconv::PercentToLevel(scanner->ParseTokenNumber(i));
      ustconv::ParseNumber(scanner->token_text(i));
    }
    return std::int16_t{0};
  });
  return 0;
}

// Any bytes as a show text fed through the scanner, as the importers feed
// it: the text-mode reader, the read buffer, lines, tokens, the readers of
// numbers, levels, times and cue numbers, and what follows a Ctrl-Z.
// ENDDATA stops the feed, as it does for the importers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>

#include "showtext/scanner.h"
#include "showtext/text_file.h"
#include "support/test_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ustconv::testing::TestFiles files;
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
      // The field readers: what they read lies inside the field.
      using ustconv::ValueReading;
      const ustconv::FieldValue number = scanner->ReadTokenNumber(i, 255);
      const ustconv::FieldValue level = scanner->ReadTokenLevel(i);
      const ustconv::FieldValue time = ustconv::ReadTime(scanner->whole_token(i));
      const ustconv::FieldValue cue = ustconv::ReadCueNumber(scanner->whole_token(i));
      if (number.value > 255 || level.value > 255 || time.value > ustconv::kMaxPackedTime || cue.value > 0x9999) {
        std::abort();
      }
      if (number.reading == ValueReading::kRead &&
          number.value != ustconv::ReadWholeNumber(scanner->written_token(i), 255).value) {
        std::abort();
      }
      // The values worked out while the line was split: those of the whole token.
      const ustconv::FieldValue whole = ustconv::ReadWholeNumber(scanner->whole_token(i), 255);
      const ustconv::FieldValue spot = scanner->ReadTokenLevel(i, 200, 0x1FF);
      const ustconv::FieldValue whole_spot = ustconv::ReadLevel(scanner->whole_token(i), 200, 0x1FF);
      if (number.value != whole.value || number.reading != whole.reading || spot.value != whole_spot.value ||
          spot.reading != whole_spot.reading) {
        std::abort();
      }
      if (scanner->written_token(i).size() < scanner->token_text(i).size()) std::abort();
      ustconv::ParseCueNumber(scanner->token_text(i));
    }
    return std::int16_t{0};
  });
  if (!stop && text.CountBytesAfterCtrlZ() > size) std::abort();
  return 0;
}

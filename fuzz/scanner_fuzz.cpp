// Any bytes through the scanner's lines, tokens and number readers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "showtext/scanner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ustconv::TextScanner scanner;
  scanner.LoadForTest(std::string_view(reinterpret_cast<const char*>(data), size));
  for (int line = 0; line < 64; ++line) {
    scanner.ReadLine();
    scanner.SplitTokens();
    scanner.UpperCaseTokens();
    for (std::size_t i = 0; i < scanner.token_count(); ++i) {
      ustconv::Token token = scanner.token(i);
      ustconv::ParseCueNumber(token);
      ustconv::ParseTime(token);
      ustconv::PercentToLevel(ustconv::ParseNumber(token));
    }
  }
  return 0;
}

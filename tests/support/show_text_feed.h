// Show text held in memory, fed through a scanner as the importers feed a
// file: a file of TestFiles, its text-mode reader and the feed
// loop, each line read by the line operation itself (ReadAndSplitLine).
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>

#include "core/conversion.h"
#include "showtext/scanner.h"
#include "showtext/text_file.h"
#include "support/test_files.h"

namespace ustconv::testing {

// Feeds `text` through `scanner` until it ends, `stop` is set or
// `parse_line` returns a status other than success (returned). The scanner
// keeps its line count from one text to the next.
template <typename LineOperation, typename EmptyLines = std::nullptr_t>
ConversionStatus FeedShowText(TextScanner& scanner, std::string_view text, const bool& stop, LineOperation&& parse_line,
                              EmptyLines&& empty_lines = nullptr) {
  testing::TestFiles files;
  files.Put("show.ust", text);
  InputFailure failure;
  std::unique_ptr<InputFile> input = files.OpenInput("show.ust", kMaxShowTextSize, failure);
  ShowTextReader reader(*input);
  return scanner.Feed(reader, stop, std::forward<LineOperation>(parse_line), std::forward<EmptyLines>(empty_lines));
}

}  // namespace ustconv::testing

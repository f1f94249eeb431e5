// A parser with its record writer over work files kept in memory.
#pragma once

#include <stdlib.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quill/quill_import.h"
#include "quill/quill_import_model.h"
#include "quill/quill_import_parser.h"
#include "quill/quill_record_writer.h"
#include "showtext/scanner.h"
#include "support/show_text_feed.h"
#include "support/sinks.h"
#include "support/temp_dir.h"

namespace ustconv::quill::testing {


using MemoryWorkFiles = ustconv::testing::MemoryWorkFiles;
using ustconv::testing::ScopedTempVariable;

// An import on disk whose account is not looked at.
inline ConversionStatus ImportText(const std::string& source, const std::string& destination, MessageSink& messages) {
  ImportAccount account;
  return Import(source, destination, messages, account);
}

class ImportParser {
 public:
  // Parses `text` as the import does, fed through the scanner line by line,
  // until ENDDATA; the lines count on from those of the texts before.
  void Parse(std::string_view text) {
    ustconv::testing::FeedShowText(
        *scanner_, text, model_->stop, [&] { return ParseLine(*scanner_, *model_, writer_); },
        [&](std::size_t count) { model_->account.EmptyLines(count); });
  }
  // The end of the input.
  void Finish() { FinishShowText(*model_, writer_); }

  ImportModel& model() { return *model_; }
  OpenRecord& record() { return model_->record; }
  const MemoryWorkFiles& files() const { return files_; }
  const std::vector<std::uint8_t>& file(WorkFile file) const { return files_[file]; }

 private:
  std::unique_ptr<ImportModel> model_ = std::make_unique<ImportModel>();
  std::unique_ptr<TextScanner> scanner_ = std::make_unique<TextScanner>();
  MemoryWorkFiles files_;
  RecordWriter writer_{files_};
};

// The (type, number) of each record in a work file of cue-file records,
// walked by their body lengths.
inline std::vector<std::pair<std::uint8_t, std::uint16_t>> RecordsIn(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::pair<std::uint8_t, std::uint16_t>> records;
  std::size_t at = 0;
  while (at + 16 <= bytes.size()) {
    records.emplace_back(bytes[at], static_cast<std::uint16_t>(bytes[at + 1] | bytes[at + 2] << 8));
    at += 16 + static_cast<std::size_t>(bytes[at + 4] | bytes[at + 5] << 8);
  }
  return records;
}

inline std::uint16_t U16At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes.at(offset) | bytes.at(offset + 1) << 8);
}

}  // namespace ustconv::quill::testing

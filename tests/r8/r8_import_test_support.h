// The R8 import parser over work files kept in memory, and small helpers to
// spell out expected bytes by hand.
#pragma once

#include <stdlib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/conversion.h"
#include "r8/r8_import.h"
#include "r8/r8_import_model.h"
#include "r8/r8_import_parser.h"
#include "r8/r8_record_writer.h"
#include "showtext/scanner.h"
#include "support/show_text_feed.h"
#include "support/sinks.h"
#include "support/temp_dir.h"

namespace ustconv::r8::testing {

using Bytes = std::vector<std::uint8_t>;


using ustconv::testing::RecordingMessages;

using ustconv::testing::MemoryWorkFiles;
using ustconv::testing::ScopedTempVariable;

// An import on disk whose account is not looked at.
inline ConversionStatus ImportText(const std::string& source, const std::string& destination, MessageSink& messages) {
  ImportAccount account;
  return Import(source, destination, messages, account);
}

class R8TextParser {
 public:
  // Parses `text` as the import does, fed through the scanner line by line,
  // until ENDDATA or a non-zero status, which it returns; the lines count
  // on from those of the texts before.
  std::int16_t Parse(std::string_view text) {
    return ustconv::testing::FeedShowText(
        *scanner_, text, model_->stop, [&] { return ParseLine(*scanner_, *model_, writer_); },
        [&](std::size_t count) { model_->account.EmptyLines(count); });
  }

  // What the converter does after the last line of the text.
  std::int16_t Finish() { return FinishShowText(*model_, writer_); }

  ImportModel& model() { return *model_; }
  const Bytes& file(WorkFile file) const { return files_[file]; }

 private:
  std::unique_ptr<ImportModel> model_ = std::make_unique<ImportModel>();
  std::unique_ptr<TextScanner> scanner_ = std::make_unique<TextScanner>();
  MemoryWorkFiles files_;
  RecordWriter writer_{files_};
};

// The records of a work file, each its head and the length bytes after it.
inline std::vector<Bytes> SplitRecords(const Bytes& bytes) {
  std::vector<Bytes> records;
  std::size_t at = 0;
  while (at + 16 <= bytes.size()) {
    const std::size_t length = bytes[at + 4] | (bytes[at + 5] << 8);
    const std::size_t end = std::min(bytes.size(), at + 16 + length);
    records.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                         bytes.begin() + static_cast<std::ptrdiff_t>(end));
    at = end;
  }
  return records;
}

inline std::uint16_t U16At(const Bytes& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes.at(offset) | (bytes.at(offset + 1) << 8));
}

inline std::uint32_t U32At(const Bytes& bytes, std::size_t offset) {
  return U16At(bytes, offset) | (std::uint32_t{U16At(bytes, offset + 2)} << 16);
}

// Builds expected bytes: Add(...) bytes, Word(...) little-endian u16s, Zeros(n).
class ExpectedBytes {
 public:
  ExpectedBytes& Add(std::initializer_list<std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes);
    return *this;
  }
  ExpectedBytes& Word(std::initializer_list<std::uint16_t> words) {
    for (std::uint16_t w : words) Add({static_cast<std::uint8_t>(w & 0xFF), static_cast<std::uint8_t>(w >> 8)});
    return *this;
  }
  ExpectedBytes& Zeros(std::size_t count) {
    bytes_.insert(bytes_.end(), count, 0);
    return *this;
  }
  ExpectedBytes& Text(std::string_view text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
  }
  // A record header: type, number, cue list, length and the constants 8 x 0xFF, 0xA8, 0.
  ExpectedBytes& Head(std::uint8_t type, std::uint16_t number, std::uint8_t cue_list, std::uint16_t length) {
    Add({type}).Word({number}).Add({cue_list}).Word({length});
    return Add({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xA8, 0x00});
  }
  const Bytes& bytes() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }

 private:
  Bytes bytes_;
};

}  // namespace ustconv::r8::testing

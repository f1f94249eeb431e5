// Test doubles of the sinks a converter reports to and of the work files
// its record writers append to.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/conversion.h"
#include "showfile/work_files.h"

namespace ustconv::testing {

// Keeps every message in the order shown.
class RecordingMessages final : public MessageSink {
 public:
  using Message = std::pair<MessageKind, std::string>;

  void Show(MessageKind kind, std::string_view text) override { shown.emplace_back(kind, std::string(text)); }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const Message& message : shown) texts.push_back(message.second);
    return texts;
  }
  std::vector<MessageKind> Kinds() const {
    std::vector<MessageKind> kinds;
    for (const Message& message : shown) kinds.push_back(message.first);
    return kinds;
  }
  // The texts of the error messages alone.
  std::vector<std::string> Errors() const {
    std::vector<std::string> errors;
    for (const Message& message : shown) {
      if (message.first == MessageKind::kError) errors.push_back(message.second);
    }
    return errors;
  }
  // Everything shown, one text after the other.
  std::string All() const {
    std::string all;
    for (const Message& message : shown) all += message.second;
    return all;
  }

  std::vector<Message> shown;
};

// Counts the steps of the bar.
class CountingProgress final : public ProgressSink {
 public:
  void Step() override { ++steps; }
  int steps = 0;
};

// The nine work files of an import, kept in memory.
class MemoryWorkFiles final : public RecordOutput {
 public:
  void Append(WorkFile file, std::span<const std::uint8_t> bytes) override {
    std::vector<std::uint8_t>& content = files_[static_cast<std::size_t>(file)];
    content.insert(content.end(), bytes.begin(), bytes.end());
  }
  const std::vector<std::uint8_t>& operator[](WorkFile file) const { return files_[static_cast<std::size_t>(file)]; }

 private:
  std::array<std::vector<std::uint8_t>, kWorkFileCount> files_;
};

}  // namespace ustconv::testing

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

inline constexpr std::string_view kBadFileDataText = "Bad file data !!!";

// A refusal of a damaged show says "Bad file data !!!" and then, on a line
// of its own, the file and where reading stopped: the text without that
// line. Any other text as it is.
inline std::string WithoutDamageLine(std::string_view text) {
  if (!text.starts_with(std::string(kBadFileDataText) + "\n")) return std::string(text);
  return std::string(kBadFileDataText);
}
// The line that says where: empty when there is none.
inline std::string DamageLineOf(std::string_view text) {
  if (!text.starts_with(std::string(kBadFileDataText) + "\n")) return {};
  return std::string(text.substr(kBadFileDataText.size() + 1));
}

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

  // Every message, a refusal of a damaged show without its damage line.
  std::vector<Message> Placeless() const {
    std::vector<Message> placeless;
    for (const auto& [kind, text] : shown) placeless.emplace_back(kind, WithoutDamageLine(text));
    return placeless;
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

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
// What the R8 export says of a patch or cue file shorter than its sheader.
inline constexpr std::string_view kShortHeaderText = "error reading sheader";

// A refusal of a damaged show says "Bad file data !!!" (or, for an R8
// sheader cut short, "error reading sheader") and then, on a line of its
// own, the file and where reading stopped.
inline std::size_t DamageRefusalLength(std::string_view text) {
  for (std::string_view refusal : {kBadFileDataText, kShortHeaderText}) {
    if (text.size() > refusal.size() && text.starts_with(refusal) && text[refusal.size()] == '\n') {
      return refusal.size();
    }
  }
  return 0;
}
// The text without the line that says where; any other text as it is.
inline std::string WithoutDamageLine(std::string_view text) {
  const std::size_t refusal = DamageRefusalLength(text);
  return std::string(refusal == 0 ? text : text.substr(0, refusal));
}
// The line that says where: empty when there is none.
inline std::string DamageLineOf(std::string_view text) {
  const std::size_t refusal = DamageRefusalLength(text);
  return refusal == 0 ? std::string{} : std::string(text.substr(refusal + 1));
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

// Any bytes as a show file for ustconv inspect, with its listing and its
// JSON object printed: neither may read or write outside a buffer, and the
// JSON must be well formed whatever the file holds.
//
// The first byte names the file: its low four bits pick one of the names in
// kNames (a Quill or R8 cue, library, patch, play-text or device file, or a
// file of no show's name); bit 4 asks for the levels. The rest is the file.
// The seeds in seeds/inspect_fuzz/ are the example show files laid out so.
#include <stdio.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "commands/inspect.h"

namespace {

constexpr const char* kNames[] = {"c0011.cue", "c0011.lib", "c0011.pat", "c0011.txt", "c0011.MIX", "show.bin",
                                  "v0011.cue", "v0011.lib", "v0011.pat", "v0011.txt", "v0011.MIX", "V0011.CUE"};

// A JSON value at `at` of `text`, skipped; false when it is not one.
class JsonChecker {
 public:
  explicit JsonChecker(std::string_view text) : text_(text) {}

  bool Document() {
    if (!Value(0)) return false;
    SkipBlanks();
    return at_ == text_.size();
  }

 private:
  void SkipBlanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n')) ++at_;
  }
  bool Take(char c) {
    SkipBlanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool String() {
    if (!Take('"')) return false;
    while (at_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[at_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c == '\\') {
        if (at_ >= text_.size()) return false;
        const char escaped = text_[at_++];
        if (escaped == 'u') {
          if (text_.size() - at_ < 4) return false;
          at_ += 4;
        } else if (std::string_view("\"\\/bfnrt").find(escaped) == std::string_view::npos) {
          return false;
        }
      }
    }
    return false;
  }
  bool Value(int depth) {
    if (depth > 16) return false;
    SkipBlanks();
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    if (c == '"') return String();
    if (c == '{' || c == '[') {
      const char close = c == '{' ? '}' : ']';
      ++at_;
      if (Take(close)) return true;
      do {
        if (c == '{' && !(String() && Take(':'))) return false;
        if (!Value(depth + 1)) return false;
      } while (Take(','));
      return Take(close);
    }
    for (std::string_view word : {"null", "true", "false"}) {
      if (text_.substr(at_, word.size()) == word) {
        at_ += word.size();
        return true;
      }
    }
    const std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    return at_ > start && text_[at_ - 1] != '-';
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// What `print` writes, as a string.
template <typename Print>
std::string Printed(Print print) {
  char* buffer = nullptr;
  std::size_t size = 0;
  FILE* out = open_memstream(&buffer, &size);
  if (out == nullptr) std::abort();
  print(out);
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t selector = data[0];
  const std::string path = kNames[(selector & 0x0F) % std::size(kNames)];
  const bool levels = (selector & 0x10) != 0;
  const std::span<const std::uint8_t> file(data + 1, size - 1);

  std::string error;
  const std::optional<ustconv::ShowFileInspection> inspection = ustconv::InspectShowBytes(path, file, levels, error);
  std::string json;
  if (inspection) {
    Printed([&](FILE* out) { ustconv::PrintInspectionText(out, path, *inspection); });
    json = Printed([&](FILE* out) { ustconv::PrintInspectionJson(out, path, *inspection); });
  } else {
    if (error.empty()) std::abort();
    json = Printed([&](FILE* out) { ustconv::PrintInspectionFailureJson(out, path, error); });
  }
  if (!JsonChecker(json).Document()) {
    std::fprintf(stderr, "not JSON:\n%s\n", json.c_str());
    std::abort();
  }
  return 0;
}

// Show texts for property tests: the texts of fuzz/seeds/*_import_fuzz and
// examples/, and from them texts changed a few lines at a time, the same
// ones on every run and every machine. A change removes, repeats or moves a
// line, puts in a count (SET), a record or a content line, or replaces a
// token by a value at or beyond one of the limits of the show files.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace ustconv::testing {

// The seed texts under `seeds_directory` (its *_import_fuzz folders) and
// `examples_directory` (its .ust files), in name order.
inline std::vector<std::string> SeedShowTexts(const std::string& seeds_directory,
                                              const std::string& examples_directory) {
  std::vector<std::filesystem::path> paths;
  for (const auto& folder : std::filesystem::directory_iterator(seeds_directory)) {
    if (!folder.path().filename().string().ends_with("_import_fuzz")) continue;
    for (const auto& file : std::filesystem::directory_iterator(folder.path())) paths.push_back(file.path());
  }
  for (const auto& file : std::filesystem::directory_iterator(examples_directory)) {
    if (file.path().extension() == ".ust") paths.push_back(file.path());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> texts;
  for (const auto& path : paths) texts.push_back(ReadFile(path.string()));
  return texts;
}

class ShowTextMutator {
 public:
  explicit ShowTextMutator(std::uint32_t seed) : random_(seed) {}

  std::string Mutate(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start <= text.size();) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    for (std::size_t changes = 1 + Below(4); changes > 0; --changes) Change(lines);
    std::string mutated;
    for (const std::string& line : lines) mutated += line + "\n";
    return mutated;
  }

 private:
  // Values at and beyond the limits: parts, spots, scrollers, frames,
  // channels and dimmers, 8- and 16-bit fields.
  static constexpr const char* kValues[] = {
      "0",   "1",   "2",   "3",   "8",    "9",    "16",   "23",   "24",   "68",   "69",   "192",   "193",   "255",
      "256", "300", "468", "469", "1020", "1024", "2100", "2101", "4095", "4096", "9999", "65535", "65536", "H80"};
  static constexpr const char* kCounts[] = {"SET CHANNELS", "SET DIMMERS",  "SET $SPOTS",   "SET $SPOTS_S",
                                            "SET $SPOTS_M", "SET $SPOTS_L", "SET $SPOTS_E", "SET $SCROLLERS",
                                            "SET $FRAMES",  "SET $INPUT"};
  static constexpr const char* kLines[] = {
      "PART 1",       "PART 2",        "PART 9",        "PART 24",        "$$PTIME 1 2",       "CUE 1",
      "CUE 1005.0",   "$QLIST 2",      "$LIB_P 1",      "$LIB_G 2",       "$LIB_C 3",          "TEXT words",
      "CHAN 1@50",    "CHAN 1024@100", "$$SPOT 1 1@50", "$$SPOT 2 POS<1", "$$SPOT 1 18@H7FFF", "$$SCROLLER 1@50",
      "$PATCHXY 1 3", "ENDDATA"};

  template <typename T, std::size_t N>
  const T& Pick(const T (&choices)[N]) {
    return choices[Below(N)];
  }
  std::size_t Below(std::size_t bound) { return static_cast<std::size_t>(random_() % bound); }

  void Change(std::vector<std::string>& lines) {
    const std::size_t at = Below(lines.size() + 1);
    const std::size_t line = std::min(at, lines.size() - 1);
    switch (Below(6)) {
      case 0:
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(line));
        if (lines.empty()) lines.emplace_back();
        break;
      case 1:
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::string(Pick(kCounts)) + " " + Pick(kValues));
        break;
      case 2: {
        std::vector<std::string> tokens;
        std::string& target = lines[line];
        for (std::size_t start = 0; start <= target.size();) {
          const std::size_t end = std::min(target.find(' ', start), target.size());
          tokens.push_back(target.substr(start, end - start));
          start = end + 1;
        }
        tokens[Below(tokens.size())] = Pick(kValues);
        target.clear();
        for (std::size_t i = 0; i < tokens.size(); ++i) target += (i == 0 ? "" : " ") + tokens[i];
        break;
      }
      case 3:
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), lines[Below(lines.size())]);
        break;
      case 4:
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), Pick(kLines));
        break;
      default:
        std::swap(lines[Below(lines.size())], lines[Below(lines.size())]);
        break;
    }
  }

  std::mt19937 random_;
};

}  // namespace ustconv::testing

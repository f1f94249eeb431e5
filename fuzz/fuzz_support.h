// What the converter fuzz targets share: a private run directory, quiet
// sinks, and writing an input's bytes to a file.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/conversion.h"

namespace ustconv::fuzzing {

class SilentMessages final : public MessageSink {
 public:
  void Show(MessageKind, std::string_view) override {}
};

class NoProgress final : public ProgressSink {
 public:
  void Step() override {}
};

// One private directory for the whole run (in memory where /dev/shm exists),
// with a "temp" directory inside it that TEMP names for the importers. It is
// removed when the run ends.
inline const std::string& RunDirectory(std::string_view name) {
  static const std::string directory = [name] {
    std::filesystem::path parent = std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                       : std::filesystem::temp_directory_path();
    std::string pattern = (parent / (std::string(name) + "-XXXXXX")).string();
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    if (mkdtemp(path.data()) == nullptr) std::abort();
    std::string made(path.data());
    std::filesystem::create_directory(made + "/temp");
    setenv("TEMP", (made + "/temp").c_str(), 1);
    return made;
  }();
  static const bool removed_at_exit = std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }) == 0;
  (void)removed_at_exit;
  return directory;
}

inline void WriteInputFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// A failed import leaves its work directory behind: clear them between inputs.
inline void ClearWorkDirectories(const std::string& run_directory) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(run_directory + "/temp", ignored)) {
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

}  // namespace ustconv::fuzzing

// A fresh directory under the system's temporary directory, removed at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <random>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "binary/environment_values.h"

namespace ustconv::testing {

// Gives a test its own scratch directory for as long as the object lives, along with helpers to
// write and read files byte for byte. A second guard points TEMP at a directory and puts the old
// value back when it ends. Both act in constructor and destructor, so scope decides when clean-up
// happens.
class TempDir {
 public:
  TempDir() {
#ifdef _WIN32
    std::random_device random;
    // create_directory returns false for a name already taken, which leaves path_ empty and draws
    // another number.
    for (int attempt = 0; attempt < 64 && path_.empty(); ++attempt) {
      auto candidate = std::filesystem::temp_directory_path() / ("ustconv-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) path_ = candidate;
    }
    if (path_.empty()) throw std::runtime_error("no test directory");
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "ustconv-test-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = name.data();
#endif
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    // The error_code overload reports failure without throwing, which matters inside a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// TEMP names `directory` (is unset for a null one) while it lives, then
// what it named before.
class ScopedTempVariable {
 public:
  explicit ScopedTempVariable(const std::string& directory) : ScopedTempVariable(directory.c_str()) {}
  // The old value is read in the initializer, before the body replaces it; an unset TEMP is kept
  // as nullopt.
  explicit ScopedTempVariable(const char* directory) : previous_(EnvironmentValue("TEMP")) {
    SetEnvironmentValue("TEMP", directory != nullptr ? std::optional<std::string>(directory) : std::nullopt);
  }
  ScopedTempVariable(const ScopedTempVariable&) = delete;
  ScopedTempVariable& operator=(const ScopedTempVariable&) = delete;
  ~ScopedTempVariable() { SetEnvironmentValue("TEMP", previous_); }

 private:
  std::optional<std::string> previous_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string& path) {
  // A file that cannot be opened yields an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace ustconv::testing

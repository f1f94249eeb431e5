// A fresh directory under the system's temporary directory, removed at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ustconv::testing {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ustconv-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = name.data();
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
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
  explicit ScopedTempVariable(const char* directory) {
    if (const char* previous = getenv("TEMP")) previous_ = previous;
    if (directory != nullptr) {
      setenv("TEMP", directory, 1);
    } else {
      unsetenv("TEMP");
    }
  }
  ScopedTempVariable(const ScopedTempVariable&) = delete;
  ScopedTempVariable& operator=(const ScopedTempVariable&) = delete;
  ~ScopedTempVariable() {
    if (previous_) {
      setenv("TEMP", previous_->c_str(), 1);
    } else {
      unsetenv("TEMP");
    }
  }

 private:
  std::optional<std::string> previous_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace ustconv::testing

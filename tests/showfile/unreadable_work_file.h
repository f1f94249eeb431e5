// A file system whose work file of part records cannot be read back: the
// show file it is joined into cannot be written.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "binary/file_system.h"

namespace ustconv::testing {

template <typename Files>
class UnreadablePartWorkFile final : public Files {
 public:
  std::unique_ptr<InputFile> OpenInput(const std::string& path, std::uint64_t size_limit,
                                       InputFailure& failure) override {
    if (!path.ends_with(".PRT")) return Files::OpenInput(path, size_limit, failure);
    unread = path;
    return std::make_unique<Unreadable>();
  }

  std::string unread;  // the work file's path, once opened

 private:
  struct Unreadable final : InputFile {
    std::size_t Read(std::span<std::uint8_t>) override { return 0; }
    bool failed() const override { return true; }
  };
};

}  // namespace ustconv::testing

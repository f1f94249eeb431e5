#include "binary/interruption.h"

#include <filesystem>
#include <map>
#include <system_error>

#include "binary/native_path.h"

namespace ustconv {

namespace {

// The one list of the process (see the header); a signal is the process's too.
struct LeftoverList {
  std::recursive_mutex mutex;
  std::map<std::string, Leftover> paths;
};

LeftoverList& List() {
  static LeftoverList list;
  return list;
}

}  // namespace

void RemoveOnInterruption(const std::string& path, Leftover kind) {
  LeftoverList& list = List();
  std::lock_guard lock(list.mutex);
  list.paths[path] = kind;
}

void Forget(const std::string& path) {
  LeftoverList& list = List();
  std::lock_guard lock(list.mutex);
  list.paths.erase(path);
}

InterruptionsHeldOff::InterruptionsHeldOff() { List().mutex.lock(); }
InterruptionsHeldOff::~InterruptionsHeldOff() { List().mutex.unlock(); }

void RemoveLeftovers() {
  namespace fs = std::filesystem;
  LeftoverList& list = List();
  std::lock_guard lock(list.mutex);
  for (const auto& [name, kind] : list.paths) {
    const fs::path path = PathFromUtf8(name);
    std::error_code error;
    switch (kind) {
      case Leftover::kFile:
        fs::remove(path, error);
        break;
      case Leftover::kDirectory:
        // The converter may remove a file of it meanwhile, which ends a
        // removal early: tried again until nothing is there.
        for (int attempt = 0; attempt < 100 && fs::exists(fs::symlink_status(path, error)); ++attempt) {
          fs::remove_all(path, error);
        }
        break;
      case Leftover::kEmptyFile:
        if (fs::is_regular_file(fs::symlink_status(path, error)) && fs::file_size(path, error) == 0 && !error) {
          fs::remove(path, error);
        }
        break;
    }
  }
  list.paths.clear();
}

}  // namespace ustconv

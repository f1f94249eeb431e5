#include "commands/batch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <thread>

#include "binary/native_path.h"
#include "binary/file_system.h"
#include "binary/interruption.h"
#include "core/ascii_case.h"
#include "core/show_names.h"

namespace ustconv {

namespace {

constexpr int kFirstFreeShowNumber = 10;  // show 001.0
constexpr int kLastShowNumber = 9999;


std::string JoinPath(const std::string& directory, std::string_view file_name) {
  if (directory.empty()) return std::string(file_name);
  if (directory.back() == '/') return directory + std::string(file_name);
#ifdef _WIN32
  // The separator the folder's name already uses: out\shows gives out\shows\c0010.cue.
  if (directory.back() == '\\') return directory + std::string(file_name);
  const std::size_t last = directory.find_last_of("/\\");
  if (last != std::string::npos && directory[last] == '\\') return directory + "\\" + std::string(file_name);
#endif
  return directory + "/" + std::string(file_name);
}

// The four digits of a file name that is a show name of the family.
std::optional<int> ShowDigitsOf(std::string_view letters, std::string_view file_name) {
  if (!IsShowFileName(letters, file_name)) return std::nullopt;
  return std::stoi(std::string(file_name.substr(1, 4)));
}

// One item's conversion. An exception must not leave a worker thread (that
// would end the program): memory that runs out is that item's failure with
// the converters' message, any other exception a failure with its text, and
// the batch goes on.
ConversionStatus ConvertItem(const std::function<ConversionStatus(std::size_t, MessageSink&)>& convert,
                             std::size_t index, MessageSink& messages) {
  ConversionStatus status = kStatusFailure;
  std::string failure;
  try {
    return convert(index, messages);
  } catch (const std::bad_alloc&) {
    status = kStatusOutOfMemory;
  } catch (const std::exception& e) {
    failure = e.what();
  }
  try {
    messages.Show(MessageKind::kError,
                  status == kStatusOutOfMemory ? std::string(kOutOfMemoryMessage) : "\nERROR - " + failure + " !!!\n");
  } catch (const std::exception&) {
    // The status alone says it.
  }
  return status;
}

}  // namespace

std::vector<BatchItem> PlanBatch(const CommandInfo& command, std::span<const std::string> sources,
                                 const std::string& directory, std::span<const std::string> names_in_directory) {
  std::vector<BatchItem> items;
  items.reserve(sources.size());
  int highest_used = kFirstFreeShowNumber - 1;
  auto note_used = [&highest_used, &command](std::string_view file_name) {
    if (auto digits = ShowDigitsOf(command.show_letters, file_name)) highest_used = std::max(highest_used, *digits);
  };
  if (command.flow == CommandFlow::kImport) {
    for (const std::string& name : names_in_directory) note_used(name);
  }

  // First the names that the sources bring, so that a chosen name never takes
  // one of them, then the chosen ones in source order.
  for (const std::string& source : sources) {
    BatchItem item;
    item.source = source;
    std::string proposed = ProposeDestination(command, source);
    if (proposed != " ") {
      std::string file_name = FileNameOf(proposed);
      item.destination = JoinPath(directory, file_name);
      if (command.flow == CommandFlow::kImport) note_used(file_name);
    }
    items.push_back(std::move(item));
  }
  for (BatchItem& item : items) {
    if (!item.destination.empty()) continue;
    if (highest_used >= kLastShowNumber) {
      item.refusal = "no free show name left in " + directory;
      continue;
    }
    ++highest_used;
    char name[16];
    std::snprintf(name, sizeof name, "%c%04d%s", command.show_letters.front(), highest_used,
                  std::string(command.destination_extension).c_str());
    item.destination = JoinPath(directory, name);
    item.named_by_batch = true;
  }

  // Show files of one family differ only in the case of their names on some
  // file systems: compare destinations without it.
  std::vector<std::pair<std::string, std::string>> taken;  // lowered destination, source
  for (BatchItem& item : items) {
    if (item.destination.empty()) continue;
    std::string key = LowerCased(item.destination);
    auto earlier = std::find_if(taken.begin(), taken.end(), [&key](const auto& entry) { return entry.first == key; });
    if (earlier != taken.end()) {
      item.refusal = earlier->second == item.source
                         ? item.source + " is given twice"
                         : item.destination + " is already the destination of " + earlier->second;
      item.destination.clear();
      item.named_by_batch = false;
      continue;
    }
    taken.emplace_back(std::move(key), item.source);
  }
  return items;
}

std::vector<std::string> ReserveChosenNames(const CommandInfo& command, std::vector<BatchItem>& items,
                                            FileSystem& files) {
  std::set<std::string> taken;  // lowered destinations of the batch
  int highest = kFirstFreeShowNumber - 1;
  for (const BatchItem& item : items) {
    if (item.destination.empty()) continue;
    taken.insert(LowerCased(item.destination));
    if (auto digits = ShowDigitsOf(command.show_letters, FileNameOf(item.destination))) highest = std::max(highest, *digits);
  }
  std::vector<std::string> reserved;
  for (BatchItem& item : items) {
    if (!item.named_by_batch || !item.refusal.empty()) continue;
    const std::string directory = item.destination.substr(0, item.destination.size() - FileNameOf(item.destination).size());
    while (!files.CreateExclusively(item.destination)) {
      if (highest >= kLastShowNumber) {
        item.refusal = "no free show name left in " + directory;
        item.destination.clear();
        item.named_by_batch = false;
        break;
      }
      char name[16];
      std::snprintf(name, sizeof name, "%c%04d%s", command.show_letters.front(), ++highest,
                    std::string(command.destination_extension).c_str());
      std::string next = directory + name;
      if (!taken.insert(LowerCased(next)).second) continue;
      item.destination = std::move(next);
    }
    if (item.destination.empty()) continue;
    RemoveOnInterruption(item.destination, Leftover::kEmptyFile);
    reserved.push_back(item.destination);
  }
  return reserved;
}

void ReleaseReservedNames(FileSystem& files, std::span<const std::string> reserved) {
  for (const std::string& path : reserved) {
    InputFailure failure;
    // Read with a cap of nothing: only an empty file is read.
    if (ReadWholeFile(files, path, 0, failure)) files.RemoveFile(path);
    Forget(path);
  }
}

std::vector<std::string> FileNamesIn(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(PathFromUtf8(directory), error), end; !error && it != end;
       it.increment(error)) {
    names.push_back(Utf8FromPath(it->path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<BatchResult> RunBatch(std::size_t count, unsigned jobs,
                                  const std::function<ConversionStatus(std::size_t, MessageSink&)>& convert,
                                  const BatchObserver& observer) {
  std::vector<BatchResult> results(count);
  std::vector<bool> done(count, false);
  std::size_t done_count = 0;
  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<std::size_t> next{0};

  // Converts one item and keeps its result; returns holding the lock.
  auto run_item = [&](std::size_t index) {
    MessageRecorder messages;
    ConversionStatus status = ConvertItem(convert, index, messages);
    std::unique_lock lock(mutex);
    results[index] = BatchResult{status, messages.messages()};
    done[index] = true;
    ++done_count;
    return lock;
  };
  auto work = [&] {
    for (std::size_t index = next++; index < count; index = next++) {
      auto lock = run_item(index);
      changed.notify_one();
    }
  };

  const unsigned threads = static_cast<unsigned>(std::clamp<std::size_t>(jobs, 1, std::max<std::size_t>(count, 1)));
  // Joined however the reporting ends, even by an exception of an observer.
  std::vector<std::jthread> workers;
  for (unsigned t = 1; t < threads; ++t) workers.emplace_back(work);

  // With one thread the calling thread does the work itself; with more it
  // only reports, in order, as the items finish.
  std::size_t reported = 0;
  std::size_t finished = 0;
  auto report_ready = [&](std::unique_lock<std::mutex>& lock) {
    while (finished < done_count) {
      ++finished;
      if (observer.progress) {
        lock.unlock();
        observer.progress(finished);
        lock.lock();
      }
    }
    while (reported < count && done[reported]) {
      std::size_t index = reported++;
      if (observer.finished) {
        lock.unlock();
        observer.finished(index, results[index]);
        lock.lock();
      }
    }
  };

  if (workers.empty()) {
    for (std::size_t index = 0; index < count; ++index) {
      auto lock = run_item(index);
      report_ready(lock);
    }
  } else {
    std::unique_lock lock(mutex);
    // The last item may finish while its predecessor is reported: its
    // progress is still to come once every item has been reported.
    while (reported < count || finished < count) {
      changed.wait(lock, [&] { return done_count > finished; });
      report_ready(lock);
    }
  }
  for (std::jthread& worker : workers) worker.join();
  return results;
}

}  // namespace ustconv

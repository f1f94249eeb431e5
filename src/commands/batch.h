// Many runs of one conversion command: every source to a destination inside
// one directory, run on several threads with the same outputs as one by one.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/commands.h"
#include "core/conversion.h"

namespace ustconv {

// A message a converter showed, kept to be shown later.
struct RecordedMessage {
  MessageKind kind;
  std::string text;
};

// A MessageSink that keeps what it is shown, in order.
class MessageRecorder final : public MessageSink {
 public:
  void Show(MessageKind kind, std::string_view text) override { messages_.push_back({kind, std::string(text)}); }
  const std::vector<RecordedMessage>& messages() const { return messages_; }

 private:
  std::vector<RecordedMessage> messages_;
};

// One source of a batch and where it goes.
struct BatchItem {
  std::string source;
  std::string destination;  // empty when refused
  bool named_by_batch = false;  // a show name the batch chose: the source's own name is none
  std::string refusal;      // why the source is not converted, empty when it is
};

// The destination of every source inside `directory`, proposed as the
// command flow proposes it (the source's file name with the destination
// extension). An import source whose file name is no show name of the family
// gets the next free show name of the family: one above the highest show
// number that a file of `names_in_directory` or another source of the batch
// already uses, from 0010 (show 001.0) when there is none. A destination that
// an earlier source already takes is refused for the later one.
std::vector<BatchItem> PlanBatch(const CommandInfo& command, std::span<const std::string> sources,
                                 const std::string& directory, std::span<const std::string> names_in_directory);

class FileSystem;

// Takes every show name the batch chose by creating it, empty, where no
// file of that name is: another batch choosing in the same folder at the
// same time takes another name. An item whose name was taken meanwhile
// moves on to the next free one (refused when there is none). Returns the
// names reserved; an interruption removes those still empty.
std::vector<std::string> ReserveChosenNames(const CommandInfo& command, std::vector<BatchItem>& items,
                                            FileSystem& files);
// Removes the reserved names whose conversion left them empty (it failed).
void ReleaseReservedNames(FileSystem& files, std::span<const std::string> reserved);

// The file names inside a directory; none when it cannot be read.
std::vector<std::string> FileNamesIn(const std::string& directory);

// What one conversion of a batch gave.
struct BatchResult {
  ConversionStatus status = kStatusSuccess;
  std::vector<RecordedMessage> messages;
};

struct BatchObserver {
  // Called in item order, on the calling thread, as soon as an item and all
  // items before it are finished.
  std::function<void(std::size_t index, const BatchResult& result)> finished;
  // Called on the calling thread after each item finishes, with the count so far.
  std::function<void(std::size_t done)> progress;
};

// Runs convert(index, messages) for every index below `count` on up to `jobs`
// threads (at least one) and returns the results in index order. Each call
// must touch nothing that another call touches. A call that throws fails its
// item (kStatusOutOfMemory with its message for std::bad_alloc).
std::vector<BatchResult> RunBatch(std::size_t count, unsigned jobs,
                                  const std::function<ConversionStatus(std::size_t, MessageSink&)>& convert,
                                  const BatchObserver& observer);

}  // namespace ustconv

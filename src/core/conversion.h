// The contract between the front ends and the converters. A leaf header:
// both converter families include it and it includes nothing of the project.
#pragma once

#include <cstdint>
#include <string_view>

namespace ustconv {

// Result of every converter: 0 on success, a negative code for a failure.
// Most failures have already been shown through the MessageSink.
using ConversionStatus = std::int16_t;

// The status numbers of the converters. A number keeps one sense across the
// four conversions; the comment says which failures each converter gives it.
inline constexpr ConversionStatus kStatusSuccess = 0;
// R8 export: every failure but a part record that does not match the show.
// Imports: a bad destination name; a spot without a device definition; a
// show whose counts the show files cannot hold. Quill import: the source, a
// work file or a show file that cannot be opened or written.
inline constexpr ConversionStatus kStatusFailure = -1;
// Memory could not be had; shown with kOutOfMemoryMessage.
inline constexpr ConversionStatus kStatusOutOfMemory = -25;
// Exports: a show file whose data cannot be read (compressed, a bad header,
// records beyond the format's limits, a part record that does not match).
// Imports: TEMP is not set. R8 import: a show file or a work file that
// cannot be opened or written while the show files are joined.
inline constexpr ConversionStatus kStatusBadFile = -30;
// Quill export: a file that cannot be opened or written. R8 import: the
// source or a work file that cannot be opened for parsing.
inline constexpr ConversionStatus kStatusCannotOpen = -35;

// Shown by every converter whose memory ran out, with its status.
inline constexpr std::string_view kOutOfMemoryMessage = "\nError - memory allocation impossible !!!\n";

enum class MessageKind {
  kError,        // a failure: stop icon
  kPlain,        // a warning after which the converter goes on: no icon
  kInformation,  // a completion message
};

// A modal message box with one OK button; Show returns once it is closed.
class MessageSink {
 public:
  virtual void Show(MessageKind kind, std::string_view text) = 0;

 protected:
  ~MessageSink() = default;
};

// The bar of the progress window: 0 to 100 in steps of 10, starting again
// after it is full.
class ProgressSink {
 public:
  virtual void Step() = 0;

 protected:
  ~ProgressSink() = default;
};

// A ProgressSink that goes nowhere: for a run that shows no bar (a batch
// shows its own progress).
class NoProgress final : public ProgressSink {
 public:
  void Step() override {}
};

}  // namespace ustconv

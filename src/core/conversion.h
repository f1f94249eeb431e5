// The contract between the front ends and the converters. A leaf header:
// both converter families include it and it includes nothing of the project.
#pragma once

#include <cstdint>
#include <string_view>

namespace ustconv {

// Result of every converter: 0 on success, a negative code for a failure.
// Most failures have already been shown through the MessageSink.
using ConversionStatus = std::int16_t;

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

}  // namespace ustconv

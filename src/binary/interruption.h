// What an interruption (SIGINT, SIGTERM or SIGHUP; a console's close or
// break on Windows) must not leave behind: staged destinations and work
// directories are listed here while they exist, and removed when the
// process is interrupted, before it ends as the interruption would end it.
// The list belongs to the process, as the signals do; every file system on
// disk shares it.
#pragma once

#include <mutex>
#include <string>

namespace ustconv {

enum class Leftover {
  kFile,
  kDirectory,   // removed with whatever is in it
  kEmptyFile,   // a reserved name: removed only while still empty
};

// Lists `path` to be removed on an interruption until Forget(path).
void RemoveOnInterruption(const std::string& path, Leftover kind);
void Forget(const std::string& path);

// While one is alive an interruption waits: what is done under it (placing
// every file of a show) is done whole or not begun. Held by one thread at a
// time; the same thread may hold it again.
class InterruptionsHeldOff {
 public:
  InterruptionsHeldOff();
  ~InterruptionsHeldOff();
  InterruptionsHeldOff(const InterruptionsHeldOff&) = delete;
  InterruptionsHeldOff& operator=(const InterruptionsHeldOff&) = delete;
};

// Removes whatever is listed, each leftover once (an interruption's own
// work; public for the platforms' handlers and for tests).
void RemoveLeftovers();

// From now on an interruption removes the leftovers, then ends the process
// as it would have ended it. Call once, first thing in main, before any
// thread is started. Each platform has its own (posix_interruption.cpp).
void HandleInterruptions();

}  // namespace ustconv

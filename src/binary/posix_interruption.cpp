// Interruptions on POSIX: the three signals are blocked in every thread and
// taken by one thread of their own, which may then do what a signal handler
// may not (take the list's lock, wait for a show being placed, remove a
// folder), and ends the process by the same signal.
#include <pthread.h>
#include <signal.h>

#include <thread>

#include "binary/interruption.h"

namespace ustconv {

void HandleInterruptions() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  // Threads started later inherit the mask.
  if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) return;
  std::thread([signals] {
    int signal_number = 0;
    while (sigwait(&signals, &signal_number) != 0) {
    }
    // Waits for a show being placed, and keeps the lock to the end: nothing
    // is staged or placed any more.
    static_cast<void>(new InterruptionsHeldOff);
    RemoveLeftovers();
    signal(signal_number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal_number);
  }).detach();
}

}  // namespace ustconv

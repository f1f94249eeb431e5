// Interruptions on Windows: Ctrl+C, Ctrl+Break, the console window closed,
// the user logging off or the system shutting down. The system calls the
// handler on a thread of its own, which may take the list's lock, wait for
// a show being placed and remove folders; the process then ends with the
// status an interrupted console program has.
#include <windows.h>

#include "binary/interruption.h"

namespace ustconv {

namespace {

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  // Waits for a show being placed, and keeps the lock to the end: nothing
  // is staged or placed any more.
  static_cast<void>(new InterruptionsHeldOff);
  RemoveLeftovers();
  ExitProcess(STATUS_CONTROL_C_EXIT);
  return TRUE;
}

}  // namespace

void HandleInterruptions() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

}  // namespace ustconv

#pragma once
// A quit asked for from outside the program (SIGINT, SIGTERM) and a quit under way. The signal
// side only touches lock-free atomics, so a signal handler may call it; the rest is read by the
// application loop and by the Lua runtime, which stops a script that keeps a signalled quit
// waiting.
#include <cstdint>

namespace FW51 {

class TQuitRequest {
 public:
  // From a signal handler. The first call makes a quit pending and answers false; a call while a
  // quit is already pending answers true: the caller then ends the process at once.
  static bool Signal();
  // The application loop takes a signalled quit up: true once after each Signal.
  static bool TakeSignal();
  // An orderly quit has begun (window closed, exit requested): a signal now ends the process.
  static void SetPending();
  static bool IsPending();
  // True while a signalled quit has waited more than graceMs without the loop taking it up:
  // whatever runs on the main thread is stuck.
  static bool IsOverdue(uint32_t graceMs);
  // Forgets every request (tests, and a new application loop in the same process).
  static void Reset();
};

}  // namespace FW51

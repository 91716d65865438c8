#pragma once
// Ctrl+C and termination requests while the application loop runs. The first SIGINT or SIGTERM
// asks the loop to quit in order (FW51::TQuitRequest; a script that keeps the main thread from
// it is stopped by the Lua runtime); one that comes while a quit is pending, signalled or not,
// ends the process at once. Every save replaces its file whole, so nothing is left half-written.
#include <csignal>
#include <iterator>

namespace FW51 {

class TQuitSignals {
 public:
  static constexpr int kSignals[] = {SIGINT, SIGTERM};

  // Installs the handlers.
  TQuitSignals();
  // Puts the previous handlers back.
  ~TQuitSignals();
  TQuitSignals(const TQuitSignals&) = delete;
  TQuitSignals& operator=(const TQuitSignals&) = delete;

 private:
  struct sigaction mPrevious[std::size(kSignals)] = {};
};

}  // namespace FW51

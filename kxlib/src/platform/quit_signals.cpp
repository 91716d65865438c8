/*
 * Turns SIGINT and SIGTERM into a quit request, and a repeated one into immediate death by that
 * signal. The handler and the main loop share only the state in TQuitRequest.
 */
#include "platform/quit_signals.h"

#include <unistd.h>

#include <cerrno>
#include <iterator>

#include "core/quit_request.h"

namespace FW51 {
namespace {

constexpr char kEndingNow[] = "Quit: a second signal while quitting; the program ends now\n";

// Only async-signal-safe calls from here on.
void OnQuitSignal(int signal) {
  // The handler can interrupt code that is about to read errno, so the value must survive it.
  const int savedErrno = errno;
  if (!TQuitRequest::Signal()) {
    errno = savedErrno;
    return;
  }
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kEndingNow, sizeof kEndingNow - 1);
  // End as the signal's default action does, so the parent sees which signal ended us.
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  sigset_t unblocked;
  sigemptyset(&unblocked);
  sigaddset(&unblocked, signal);
  // A signal is blocked while its own handler runs; without this, raise would leave it pending and
  // _exit would hide the cause.
  sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
  raise(signal);
  _exit(128 + signal);
}

}  // namespace

TQuitSignals::TQuitSignals() {
  struct sigaction action = {};
  action.sa_handler = &OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    sigaction(kSignals[i], &action, &mPrevious[i]);
  }
}

TQuitSignals::~TQuitSignals() {
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    sigaction(kSignals[i], &mPrevious[i], nullptr);
  }
}

}  // namespace FW51

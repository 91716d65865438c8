/*
 * Keeps the state of a quit in atomics shared by a signal handler and ordinary code. The pending
 * mark lasts until Reset, the signalled mark only until TakeSignal. A signal that was taken is
 * therefore no longer overdue, yet another Signal still answers true.
 */
#include "core/quit_request.h"

#include <time.h>

#include <atomic>

namespace FW51 {
namespace {

std::atomic<bool> gPending{false};
std::atomic<bool> gSignalled{false};
// When the untaken signal came, on the monotonic clock in milliseconds.
std::atomic<int64_t> gSignalMs{0};

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int64_t>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

// clock_gettime may be called from a signal handler.
int64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

bool TQuitRequest::Signal() {
  if (gPending.exchange(true)) return true;
  // The time is stored before the flag, so IsOverdue cannot see the flag and still measure from
  // the initial 0.
  gSignalMs.store(MonotonicMs());
  gSignalled.store(true);
  return false;
}

bool TQuitRequest::TakeSignal() { return gSignalled.exchange(false); }

void TQuitRequest::SetPending() { gPending.store(true); }

bool TQuitRequest::IsPending() { return gPending.load(); }

bool TQuitRequest::IsOverdue(uint32_t graceMs) {
  return gSignalled.load() && MonotonicMs() - gSignalMs.load() > static_cast<int64_t>(graceMs);
}

void TQuitRequest::Reset() {
  gSignalled.store(false);
  gPending.store(false);
  gSignalMs.store(0);
}

}  // namespace FW51

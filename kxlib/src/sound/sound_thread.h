#pragma once
// The sound thread: every 300 ms, the sound manager's update (finished instances dropped,
// volumes and fades applied, buffers refilled).
#include <condition_variable>
#include <mutex>

#include "core/thread.h"

namespace FW51 {

class TSoundThread : public TThread {
 public:
  static constexpr int kPeriodMs = 300;

  TSoundThread();
  ~TSoundThread() override;

  void Run(const std::atomic<bool>* stopFlag) override;
  // Also wakes the thread, so that a stop never waits for the rest of a period.
  void RequestStop() override;

 private:
  std::mutex wakeLock;
  std::condition_variable wake;
};

}  // namespace FW51

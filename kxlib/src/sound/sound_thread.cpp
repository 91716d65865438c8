/*
 * Runs the sound manager's update once per period on its own thread, and sleeps on a condition
 * variable in between so that a stop request can cut the sleep short.
 */
#include "sound/sound_thread.h"

#include <chrono>

#include "sound/sound_manager.h"

namespace FW51 {

TSoundThread::TSoundThread() = default;

TSoundThread::~TSoundThread() { Stop(); }

void TSoundThread::Run(const std::atomic<bool>* stopFlag) {
  while (!stopFlag->load()) {
    {
      std::unique_lock<std::mutex> hold(wakeLock);
      wake.wait_for(hold, std::chrono::milliseconds(kPeriodMs),
                    [stopFlag] { return stopFlag->load(); });
    }
    if (stopFlag->load()) break;
    if (TSoundManager* manager = TSoundManager::GetInstance()) manager->Update();
  }
}

void TSoundThread::RequestStop() {
  TThread::RequestStop();
  // Holding wakeLock here keeps the notice from falling between the waiter's check of the flag and
  // its sleep, where it would be lost.
  std::lock_guard<std::mutex> hold(wakeLock);
  wake.notify_all();
}

}  // namespace FW51

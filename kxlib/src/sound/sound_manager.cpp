/*
 * Keeps the live instances in a map keyed by address. The sound thread's Update refills them and
 * moves finished ones to a second list, which the main thread empties in FrameHook or AddInstance.
 * One mutex guards the map, that list and the type volumes; the notices have their own lock.
 * Instances leave the map under the mutex but are released after it is unlocked, so their
 * destructors do not run inside it.
 */
#include "sound/sound_manager.h"

#include <utility>

#include "sound/sound_device.h"
#include "sound/sound_instance.h"
#include "sound/sound_lock.h"
#include "sound/sound_spooler.h"
#include "sound/sound_thread.h"

namespace FW51 {
namespace {

std::atomic<TSoundManager*> gInstance{nullptr};

// Notices are handled on every this-many-th frame.
constexpr int kNoticeFrames = 6;

}  // namespace

TSoundManager::TSoundManager() {
  // Published before the device and thread exist, so that code they run can already reach the
  // manager.
  gInstance.store(this);
  device = std::make_unique<TSoundDevice>();
  thread = std::make_unique<TSoundThread>();
  thread->Start();
}

TSoundManager::~TSoundManager() {
  // The thread goes first, so no Update pass can run while the rest is taken apart.
  thread.reset();
  StopSounds(-1);
  {
    std::lock_guard<std::mutex> hold(noticeLock);
    // Queued notices hold shared pointers that would otherwise keep their instances alive past the
    // device.
    notices.clear();
  }
  TInstanceMap live;
  {
    TSoundLock hold(mutex);
    live.swap(instances);
  }
  live.clear();
  ReleaseDropped();
  device.reset();
  // Cleared last, because the device's destructor still looks up the manager to stop its sounds.
  gInstance.store(nullptr);
}

TSoundManager* TSoundManager::GetInstance() { return gInstance.load(); }

float TSoundManager::GetVolume(int type) {
  return type == -1 ? masterVolume.load() : GetTypeVolume(type);
}

float TSoundManager::GetTypeVolume(int type) {
  TSoundLock hold(mutex);
  const auto it = typeVolumes.find(type);
  // With a master of 0.5 and a type volume of 0.4 the answer is 0.2.
  return it == typeVolumes.end() ? masterVolume.load() : masterVolume.load() * it->second;
}

void TSoundManager::SetMasterVolume(float volume) {
  if (IsPaused()) return;
  masterVolume.store(volume);
  ApplyVolumes();
}

void TSoundManager::SetTypeVolume(int type, float volume) {
  if (IsPaused()) return;
  {
    TSoundLock hold(mutex);
    typeVolumes[type] = volume;
  }
  ApplyVolumes();
}

void TSoundManager::ApplyVolumes() {
  if (IsPaused()) return;
  TSoundLock hold(mutex);
  // GetTypeVolume locks the mutex already held here, so this too relies on a mutex its own thread
  // can take again.
  for (const auto& [key, instance] : instances)
    instance->SetVolume(GetTypeVolume(instance->GetType()));
}

void TSoundManager::PauseSounds(bool pause, int type) {
  TSoundLock hold(mutex);
  for (const auto& [key, instance] : instances) {
    if (type == -1 || instance->GetType() == type) instance->SetPaused(pause, 0.0f);
  }
}

void TSoundManager::PauseSound(bool pause, const std::shared_ptr<TSound>& sound) {
  if (!sound) return;
  TSoundLock hold(mutex);
  for (const auto& [key, instance] : instances) {
    if (instance->GetSound() == sound) instance->SetPaused(pause, 0.0f);
  }
}

// Returning the stopped instances keeps them alive until the lock is gone. StopSounds and
// StopSound discard the result, which releases them at the end of that statement.
template <typename TMatch>
std::vector<std::shared_ptr<TSoundInstance>> TSoundManager::StopMatching(TMatch match) {
  std::vector<std::shared_ptr<TSoundInstance>> stopped;
  TSoundLock hold(mutex);
  for (auto it = instances.begin(); it != instances.end();) {
    if (!match(*it->second)) {
      ++it;
      continue;
    }
    it->second->Stop(0.0f);
    // The pointer is moved out before the erase, which would otherwise destroy the last reference
    // under the lock.
    stopped.push_back(std::move(it->second));
    it = instances.erase(it);
  }
  return stopped;
}

void TSoundManager::StopSounds(int type) {
  StopMatching(
      [type](TSoundInstance& instance) { return type == -1 || instance.GetType() == type; });
}

void TSoundManager::StopSound(const std::shared_ptr<TSound>& sound) {
  if (!sound) return;
  StopMatching([&sound](TSoundInstance& instance) { return instance.GetSound() == sound; });
}

void TSoundManager::SetPaused(bool pause) {
  TSoundLock hold(mutex);
  // Pauses are not counted: after two begins a single end resumes everything.
  if (pause == paused.load()) return;
  paused.store(pause);
  for (const auto& [key, instance] : instances) instance->SetSystemPaused(pause);
}

void TSoundManager::AddInstance(const std::shared_ptr<TSoundInstance>& instance) {
  if (!instance) return;
  ReleaseDropped();  // on the main thread, also when no frame hook runs
  TSoundLock hold(mutex);
  // Adding an instance that is already live changes nothing, as emplace keeps the existing entry.
  instances.emplace(instance.get(), instance);
}

void TSoundManager::Update() {
  TSoundLock hold(mutex);
  // Tested under the mutex that SetPaused also takes, so a pause cannot begin in the middle of a
  // pass.
  if (IsPaused()) return;
  for (auto it = instances.begin(); it != instances.end();) {
    TSoundInstance& instance = *it->second;
    if (instance.IsDonePlaying()) {
      dropped.push_back(std::move(it->second));
      it = instances.erase(it);
      continue;
    }
    instance.SetVolume(GetTypeVolume(instance.GetType()));
    instance.Update();
    ++it;
  }
}

void TSoundManager::QueueNotice(const TNotice& notice) {
  std::lock_guard<std::mutex> hold(noticeLock);
  notices.push_back(notice);
}

void TSoundManager::FrameHook() {
  ReleaseDropped();
  // Five calls count up from 0 to 5; the sixth resets the counter and handles the notices.
  if (frameCount < kNoticeFrames - 1) {
    ++frameCount;
    return;
  }
  frameCount = 0;
  ProcessNotices();
}

void TSoundManager::ProcessNotices() {
  size_t count = 0;
  {
    std::lock_guard<std::mutex> hold(noticeLock);
    // The count is fixed up front because notices not yet due go back into the same queue. With
    // three queued, exactly three are looked at, and looping until empty would spin on a waiting
    // one.
    count = notices.size();
  }
  for (size_t i = 0; i < count; ++i) {
    TNotice notice;
    {
      std::lock_guard<std::mutex> hold(noticeLock);
      // The lock is released between turns, so the queue may have shrunk since it was counted.
      if (notices.empty()) return;
      notice = std::move(notices.front());
      notices.pop_front();
    }
    // A notice whose sound is gone is dropped without a call. Listeners below are called with
    // neither lock taken here, so they may queue further notices.
    if (!notice.instance || !notice.listener || !notice.instance->GetSound()) continue;
    if (notice.dueTime == 0) {
      notice.listener->OnEntryConsumed(notice.instance);
      continue;
    }
    // A notice due at 1500 goes to the back while the clock shows 1200. A paused clock stands
    // still, so the notice waits through the pause as well.
    if (notice.instance->GetTime() < notice.dueTime) {
      std::lock_guard<std::mutex> hold(noticeLock);
      notices.push_back(std::move(notice));
      continue;
    }
    notice.listener->OnFinished(notice.instance);
  }
}

void TSoundManager::ReleaseDropped() {
  // Declared outside the locked block so that the instances are destroyed after the mutex is
  // released.
  std::vector<std::shared_ptr<TSoundInstance>> released;
  {
    TSoundLock hold(mutex);
    released.swap(dropped);
  }
}

size_t TSoundManager::GetInstanceCount() {
  TSoundLock hold(mutex);
  return instances.size();
}

bool TSoundManager::IsLive(const TSoundInstance* instance) {
  TSoundLock hold(mutex);
  // The pointer serves only as a key and is not followed, so asking about an instance already
  // destroyed is allowed.
  return instances.count(instance) != 0;
}

size_t TSoundManager::GetPendingNoticeCount() {
  std::lock_guard<std::mutex> hold(noticeLock);
  return notices.size();
}

}  // namespace FW51

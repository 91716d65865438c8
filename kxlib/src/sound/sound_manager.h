#pragma once
// The sound manager: owner of everything that plays. It keeps the live sound instances, the
// master volume and a volume per sound type (the game uses 0 for effects and 1 for music; -1
// means all types), the global pause of an audio-session interruption, the audio device and
// the sound thread.
//
// Locks, always in this order: the manager's mutex, an instance's mutex, a voice's mutex, the
// audio mutex, the stream-buffer mutex. The notice queue has a lock of its own under which
// nothing else is taken. Instances the sound thread drops are released on the main thread (at
// the next frame hook), so the sound thread never destroys anything a caller may hold.
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "core/mutex.h"

namespace FW51 {

class TSound;
class TSoundCompletionListener;
class TSoundDevice;
class TSoundInstance;
class TSoundThread;

class TSoundManager {
 public:
  // A completion notice of a voice, handled on the main thread.
  struct TNotice {
    std::shared_ptr<TSoundInstance> instance;
    TSoundCompletionListener* listener = nullptr;
    // Milliseconds on the instance's clock; 0 at once.
    uint32_t dueTime = 0;
  };

  // Opens the audio device and starts the sound thread; GetInstance answers this manager.
  TSoundManager();
  // Stops the thread and every sound, then closes the device.
  virtual ~TSoundManager();
  TSoundManager(const TSoundManager&) = delete;
  TSoundManager& operator=(const TSoundManager&) = delete;

  // The process's sound manager, null when there is none.
  static TSoundManager* GetInstance();

  // Master × the type's volume; the master alone for -1 or a type without a volume.
  float GetVolume(int type);
  // Master × the type's volume; the master alone for a type without a volume.
  float GetTypeVolume(int type);
  // Both store the value and apply it to every live instance; ignored while paused.
  void SetMasterVolume(float volume);
  void SetTypeVolume(int type, float volume);
  // Every live instance's volume := GetTypeVolume of its type; nothing while paused.
  void ApplyVolumes();

  // Pauses or resumes (no fade) the live instances of the type (-1 all) or of the sound.
  void PauseSounds(bool pause, int type);
  void PauseSound(bool pause, const std::shared_ptr<TSound>& sound);
  // Stops at once and unregisters the live instances of the type (-1 all) or of the sound.
  void StopSounds(int type);
  void StopSound(const std::shared_ptr<TSound>& sound);

  // The global pause of an interruption: every live instance is system paused or resumed.
  void SetPaused(bool pause);
  bool IsPaused() const { return paused.load(); }

  void AddInstance(const std::shared_ptr<TSoundInstance>& instance);
  // One sound-thread pass: drops finished instances, applies volumes and fades, refills voices.
  // Nothing while paused.
  void Update();

  void QueueNotice(const TNotice& notice);
  // Once per frame on the main thread: releases dropped instances; notices every sixth call.
  void FrameHook();
  // Hands due notices to their listeners; the others wait for a later call.
  void ProcessNotices();

  TSoundDevice* GetDevice() { return device.get(); }
  TSoundThread* GetThread() { return thread.get(); }
  // Live instances.
  size_t GetInstanceCount();
  bool IsLive(const TSoundInstance* instance);
  size_t GetPendingNoticeCount();

 private:
  using TInstanceMap = std::map<const TSoundInstance*, std::shared_ptr<TSoundInstance>>;

  // Takes out the live instances that match; the caller releases them after the lock.
  template <typename TMatch>
  std::vector<std::shared_ptr<TSoundInstance>> StopMatching(TMatch match);
  void ReleaseDropped();

  TMutex mutex;
  std::mutex noticeLock;
  std::deque<TNotice> notices;
  std::unique_ptr<TSoundDevice> device;
  std::atomic<bool> paused{false};
  std::unique_ptr<TSoundThread> thread;
  std::atomic<float> masterVolume{1.0f};
  std::map<int, float> typeVolumes;
  TInstanceMap instances;
  // Instances the sound thread dropped, released by the main thread.
  std::vector<std::shared_ptr<TSoundInstance>> dropped;
  int frameCount = 0;
};

}  // namespace FW51

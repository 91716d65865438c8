#pragma once
// One playing occurrence of a sound: owns the voice that feeds the audio output, keeps its own
// pause, stop and loop state and a clock, and is registered with the sound manager.
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/mutex.h"
#include "core/str.h"

namespace FW51 {

class TClock;
class TSound;
class TSoundVoice;

class TSoundInstance : public std::enable_shared_from_this<TSoundInstance> {
 public:
  // Used by TSound::Play: an instance of the sound's data, not yet playing.
  TSoundInstance(const std::shared_ptr<TSound>& sound, bool loop);
  virtual ~TSoundInstance();
  TSoundInstance(const TSoundInstance&) = delete;
  TSoundInstance& operator=(const TSoundInstance&) = delete;

  // Makes this instance its voice's owner; the instance must be held by a shared pointer.
  void AttachToVoice();

  // Starts from the beginning with a fade-in (seconds, 0 none); while the sound manager is
  // paused the voice waits and starts when the pause ends.
  void Play(float fadeIn);
  // Pauses or resumes with a fade (seconds). A stopped instance is never resumed.
  void SetPaused(bool pause, float fade);
  // The manager's pause of all sounds; a pause of the instance's own survives it.
  void SetSystemPaused(bool pause);
  // Final; at once for 0, else after a fade-out.
  void Stop(float fade);
  void SetVolume(float volume);
  // The sound's type, or the type kept from construction once the sound is gone.
  int GetType();
  // The sound, null once it is gone (only when the setting "warnondeadsound" is on).
  std::shared_ptr<TSound> GetSound();
  // The voice has played out or was stopped. With "warnondeadsound" on, a looping or
  // non-type-0 instance whose sound nobody holds any longer is killed here, with a trace line.
  bool IsDonePlaying();
  // One sound-thread pass: refills the voice.
  void Update();

  // The next sound of the voice's queue becomes the instance's sound.
  void SetSound(const std::shared_ptr<TSound>& sound);

  bool IsPaused();
  bool IsSystemPaused();
  bool IsStopped();
  bool IsLooping() const { return loop; }
  // Milliseconds the instance has been playing.
  uint32_t GetTime();
  TSoundVoice& GetVoice() { return *voice; }

 private:
  // Resumes a paused voice, or starts one that never started.
  void ResumeVoice(float fade);

  // Guards the flags and the clock, which the main thread, the sound thread and the audio
  // session's listener all reach; taken after the manager's mutex and before the voice's.
  TMutex mutex;
  bool paused = false;
  bool systemPaused = false;
  bool stopped = false;
  const bool loop;
  const int type;
  std::shared_ptr<TClock> clock;
  // The sound references, guarded by their own lock, under which nothing else is taken.
  std::mutex soundLock;
  std::weak_ptr<TSound> weakSound;
  str name;
  std::shared_ptr<TSound> strongSound;
  std::unique_ptr<TSoundVoice> voice;
};

}  // namespace FW51

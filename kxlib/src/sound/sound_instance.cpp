/*
 * Steers one voice and its clock by two independent pause flags, the instance's own and the
 * manager's. A change of one flag reaches the voice and clock only while the other is clear, so
 * sound resumes when both are off. Stopping is final and overrides both. The flags and clock are
 * guarded by the instance's mutex, the sound references by a separate lock.
 */
#include "sound/sound_instance.h"

#include "core/format.h"
#include "core/platform.h"
#include "core/system.h"
#include "script/clock.h"
#include "sound/sound.h"
#include "sound/sound_lock.h"
#include "sound/sound_manager.h"
#include "sound/sound_voice.h"

namespace FW51 {
namespace {

constexpr const char* kWarnOnDeadSound = "warnondeadsound";
constexpr const char* kNoOwner =
    "TSoundInstance[%p:%s]::IsDonePlaying() notices no owner - calls Kill.";

bool WarnOnDeadSound() { return TPlatform::GetSettingBool(kWarnOnDeadSound); }

}  // namespace

TSoundInstance::TSoundInstance(const std::shared_ptr<TSound>& sound, bool loop)
    : loop(loop), type(sound ? sound->GetType() : 0), clock(TClock::Create()) {
  SetSound(sound);
  voice = std::make_unique<TSoundVoice>(sound ? sound->GetDataSource() : nullptr, sound, loop);
}

TSoundInstance::~TSoundInstance() = default;

// Cannot be done in the constructor, where no shared pointer owns the instance yet and the weak
// reference is still empty.
void TSoundInstance::AttachToVoice() { voice->GetSpooler().SetOwner(weak_from_this().lock()); }

void TSoundInstance::SetSound(const std::shared_ptr<TSound>& sound) {
  // Read before locking, since nothing else may be taken under soundLock. When the setting is on,
  // only the weak reference is kept, so the sound can expire and IsDonePlaying can notice it.
  const bool weakOnly = WarnOnDeadSound();
  std::lock_guard<std::mutex> hold(soundLock);
  weakSound = sound;
  name = sound ? sound->GetName() : str();
  strongSound = weakOnly ? nullptr : sound;
}

std::shared_ptr<TSound> TSoundInstance::GetSound() {
  std::lock_guard<std::mutex> hold(soundLock);
  if (std::shared_ptr<TSound> alive = weakSound.lock()) return alive;
  return strongSound;
}

int TSoundInstance::GetType() {
  std::shared_ptr<TSound> sound = GetSound();
  return sound ? sound->GetType() : type;
}

void TSoundInstance::Play(float fadeIn) {
  TSoundManager* manager = TSoundManager::GetInstance();
  TSoundLock hold(mutex);
  // Picks up a manager pause already in force. It locks the mutex this thread already holds, so
  // TMutex has to allow that.
  SetSystemPaused(manager && manager->IsPaused());
  if (!systemPaused) voice->Play(true, fadeIn);
  paused = false;
  clock->Reset();
  if (!systemPaused) clock->Start();
}

void TSoundInstance::ResumeVoice(float fade) {
  // A voice whose Play was held back by a system pause has never started, so it needs Play instead
  // of an unpause.
  if (voice->IsStarted()) {
    voice->Pause(false, fade);
  } else {
    voice->Play(true, fade);
  }
}

void TSoundInstance::SetPaused(bool pause, float fade) {
  TSoundLock hold(mutex);
  if (stopped) {
    // Pausing during a fade-out ends the sound at once, as a stopped instance could not be resumed
    // to finish the fade.
    if (pause) voice->Stop(0.0f);
    return;
  }
  if (pause == paused) return;
  paused = pause;
  // The new flag is only recorded; SetSystemPaused acts on it when the manager's pause ends.
  if (systemPaused) return;
  if (pause) {
    voice->Pause(true, fade);
    clock->Pause();
  } else {
    ResumeVoice(fade);
    clock->Start();
  }
}

void TSoundInstance::SetSystemPaused(bool pause) {
  TSoundLock hold(mutex);
  if (stopped) {
    if (pause) voice->Stop(0.0f);
    return;
  }
  if (pause == systemPaused) return;
  systemPaused = pause;
  if (paused) return;  // the user's pause keeps the voice and the clock where they are
  if (pause) {
    voice->Pause(true, 0.0f);
    clock->Pause();
  } else {
    ResumeVoice(0.0f);
    clock->Start();
  }
}

void TSoundInstance::Stop(float fade) {
  TSoundLock hold(mutex);
  stopped = true;
  voice->Stop(fade);
}

void TSoundInstance::SetVolume(float volume) { voice->SetVolume(volume); }

bool TSoundInstance::IsDonePlaying() {
  TSoundLock hold(mutex);
  // A type 0 sound that does not loop is exempt: it ends by itself, so it may outlive its sound.
  if ((type != 0 || loop) && WarnOnDeadSound()) {
    bool gone = false;
    str kept;
    {
      // The name is copied out so that the trace and the voice's stop run without soundLock.
      std::lock_guard<std::mutex> sounds(soundLock);
      gone = weakSound.expired();
      kept = name;
    }
    if (gone) {
      TSystem::DebugOut(FormatSoundInstancePtrStr(kNoOwner, this, kept));
      stopped = true;
      voice->Stop(0.0f);
      return true;
    }
  }
  return voice->IsDone();
}

void TSoundInstance::Update() { voice->Update(); }

bool TSoundInstance::IsPaused() {
  TSoundLock hold(mutex);
  return paused;
}

bool TSoundInstance::IsSystemPaused() {
  TSoundLock hold(mutex);
  return systemPaused;
}

bool TSoundInstance::IsStopped() {
  TSoundLock hold(mutex);
  return stopped;
}

uint32_t TSoundInstance::GetTime() {
  TSoundLock hold(mutex);
  return clock->GetTime();
}

}  // namespace FW51

/*
 * Opens the default OpenAL device with one context, and idles and wakes both around an
 * interruption. Changes to the context are made under the audio mutex that the voices also use.
 * The manager's mutex comes earlier in the lock order, so calls into the manager are made before
 * that mutex is taken or after it is released. An interruption pauses the sounds before the
 * device, and its end wakes the device before the sounds.
 */
#include "sound/sound_device.h"

#include <AL/al.h>
#include <AL/alc.h>

#include "core/system.h"
#include "sound/sound_lock.h"
#include "sound/sound_manager.h"
#include "sound/sound_voice.h"

namespace FW51 {
namespace {

constexpr const char* kPauseDeviceExtension = "ALC_SOFT_pause_device";
constexpr int kRetrySleepMs = 1000;

ALCdevice* Device(void* device) { return static_cast<ALCdevice*>(device); }
ALCcontext* Context(void* context) { return static_cast<ALCcontext*>(context); }

using TPauseDevice = void (*)(ALCdevice*);

// Null when there is no device or the extension is absent; callers must check before calling the
// result.
TPauseDevice PauseFunction(ALCdevice* device, const char* name) {
  if (!device || !alcIsExtensionPresent(device, kPauseDeviceExtension)) return nullptr;
  return reinterpret_cast<TPauseDevice>(alcGetProcAddress(device, name));
}

}  // namespace

TSoundDevice::TSoundDevice() {
  TSoundLock audio(TSoundVoice::GetAudioMutex());
  device = alcOpenDevice(nullptr);
  if (device) {
    // The attribute list is pairs of key and value, ended by a 0.
    const ALCint attributes[] = {ALC_FREQUENCY, kOutputRate, 0};
    context = alcCreateContext(Device(device), attributes);
    if (context) alcMakeContextCurrent(Context(context));
  }
  alDistanceModel(AL_NONE);
}

TSoundDevice::~TSoundDevice() {
  // The manager is still registered at this point of its own destruction, so its sounds can be
  // stopped while the context exists.
  if (TSoundManager* manager = TSoundManager::GetInstance()) manager->StopSounds(-1);
  TSoundLock audio(TSoundVoice::GetAudioMutex());
  // The device's own context, also when an interruption left none current.
  if (context) {
    // A context must not be current when it is destroyed, and the device can be closed only after
    // its contexts are gone.
    if (alcGetCurrentContext() == Context(context)) alcMakeContextCurrent(nullptr);
    alcDestroyContext(Context(context));
  }
  if (device) alcCloseDevice(Device(device));
}

bool TSoundDevice::SetSessionActive(bool active) {
  ALCdevice* alDevice = Device(device);
  TPauseDevice change =
      PauseFunction(alDevice, active ? "alcDeviceResumeSOFT" : "alcDevicePauseSOFT");
  // Without the extension there is nothing to switch, which counts as success and so causes no
  // retries.
  if (!change) return true;
  // Reading the error also clears it, so the check after the change reports that change alone.
  alcGetError(alDevice);
  change(alDevice);
  return alcGetError(alDevice) == ALC_NO_ERROR;
}

bool TSoundDevice::ActivateWithRetries(const std::function<bool()>& activate,
                                       const std::function<void(int)>& sleep, int maxSleeps) {
  for (int sleeps = 0;; ++sleeps) {
    if (activate()) return true;
    // Tested after the attempt, so maxSleeps 10 allows eleven attempts with ten sleeps between
    // them.
    if (sleeps == maxSleeps) return false;
    sleep(kRetrySleepMs);
  }
}

void TSoundDevice::OnInterruption(int state) {
  TSoundManager* manager = TSoundManager::GetInstance();
  if (!manager) return;
  if (state == kBeginInterruption) {
    manager->SetPaused(true);
    TSoundLock audio(TSoundVoice::GetAudioMutex());
    SetSessionActive(false);
    alcMakeContextCurrent(nullptr);
    if (context) alcSuspendContext(Context(context));
    interrupted = true;
    return;
  }
  if (state != kEndInterruption) return;
  ActivateWithRetries(
      [this] {
        // The lock is taken anew for each attempt and is free during the sleeps, so other users of
        // the audio mutex are not held up for the whole retry time.
        TSoundLock audio(TSoundVoice::GetAudioMutex());
        return SetSessionActive(true);
      },
      TSystem::Sleep);
  {
    TSoundLock audio(TSoundVoice::GetAudioMutex());
    if (context) {
      alcMakeContextCurrent(Context(context));
      alcProcessContext(Context(context));
    }
    interrupted = false;
  }
  // Last, because resumed voices need the context current and processing again.
  manager->SetPaused(false);
}

void TSoundDevice::BeginInterruption() {
  if (TSoundManager* manager = TSoundManager::GetInstance()) {
    if (TSoundDevice* device = manager->GetDevice()) device->OnInterruption(kBeginInterruption);
  }
}

void TSoundDevice::EndInterruption() {
  if (TSoundManager* manager = TSoundManager::GetInstance()) {
    if (TSoundDevice* device = manager->GetDevice()) device->OnInterruption(kEndInterruption);
  }
}

}  // namespace FW51

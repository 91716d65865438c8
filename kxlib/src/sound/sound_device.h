#pragma once
// The audio device: the OpenAL device and context, owned by the sound manager, and the audio
// session's interruptions (the shell reports them: the window losing and regaining focus),
// during which every sound is paused and the device is idle.
#include <atomic>
#include <functional>

namespace FW51 {

class TSoundDevice {
 public:
  // Interruption states as the audio session reports them.
  static constexpr int kEndInterruption = 0;
  static constexpr int kBeginInterruption = 1;
  // Mixer output rate.
  static constexpr int kOutputRate = 22050;

  // Opens the default device and makes its context current. Without a device every voice
  // stays silent.
  TSoundDevice();
  // Stops every sound, then closes the context and the device.
  ~TSoundDevice();
  TSoundDevice(const TSoundDevice&) = delete;
  TSoundDevice& operator=(const TSoundDevice&) = delete;

  // The interruption listener: begin pauses every sound and idles the device; end wakes the
  // device (retrying once a second, at most ten times) and resumes. Acts only while the sound
  // manager exists; other states are ignored.
  void OnInterruption(int state);
  // Entry points for the shell: OnInterruption of the sound manager's device, when there is one.
  static void BeginInterruption();
  static void EndInterruption();

  bool IsOpen() const { return device && context; }
  bool IsInterrupted() const { return interrupted; }

  // Calls activate until it succeeds, sleeping one second (sleep's argument is milliseconds)
  // before each new try, at most maxSleeps times; answers whether it succeeded.
  static bool ActivateWithRetries(const std::function<bool()>& activate,
                                  const std::function<void(int)>& sleep, int maxSleeps = 10);

 private:
  // The session's active state: the device's mixing runs or pauses. False on failure.
  bool SetSessionActive(bool active);

  void* device = nullptr;   // ALCdevice
  void* context = nullptr;  // ALCcontext
  std::atomic<bool> interrupted{false};
};

}  // namespace FW51

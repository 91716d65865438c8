#pragma once
// The voice of a sound instance: an OpenAL source with two streaming buffers fed from its
// spooler, the instance's volume and a fade ramp. Driven from the main thread (play, stop,
// pause) and the sound thread (update, volume). Locks, always in this order: the voice's mutex,
// the audio mutex (around every OpenAL call), the stream-buffer mutex.
#include <cstdint>
#include <memory>

#include "core/mutex.h"
#include "sound/sound_spooler.h"

namespace FW51 {

class TClock;
class TSound;
class TSoundDataSource;

// A gain ramp over a clock that starts when the fade is made.
struct TSoundFade {
  TSoundFade(float duration, float from, float to, bool stopAtEnd, bool pauseAtEnd);

  // The value now; finished once more than the duration has passed (the value is then to).
  float Evaluate(bool& finished) const;

  std::shared_ptr<TClock> clock;
  float duration;  // seconds
  float from;
  float to;
  bool stopAtEnd;
  bool pauseAtEnd;
};

class TSoundVoice {
 public:
  // PCM bytes of one streaming buffer.
  static constexpr unsigned kChunkBytes = 131072;

  TSoundVoice(std::shared_ptr<TSoundDataSource> source, const std::shared_ptr<TSound>& sound,
              bool loop);
  // Stops at once.
  ~TSoundVoice();
  TSoundVoice(const TSoundVoice&) = delete;
  TSoundVoice& operator=(const TSoundVoice&) = delete;

  // Makes the source and buffers and starts playing, from the start of the data when reset;
  // nothing when already started. A voice that gets no source or buffers stays silent and
  // counts as done.
  void Play(bool reset, float fadeIn);
  // At once for 0, else after a fade-out that the volume updates advance.
  void Stop(float fadeOut);
  // With a fade, a pause takes effect when the fade ends; a resume plays at once, fading in.
  void Pause(bool pause, float fade);
  // The gain becomes volume × the fade's value; a finished fade is applied (stop or pause).
  void SetVolume(float volume);
  // Refills free buffers and restarts a source that ran dry; true while not done.
  bool Update();

  // The data has been played out, or the voice was stopped.
  bool IsDone();
  bool IsStarted();
  bool IsPaused();
  bool HasSource();
  bool IsBufferFree(int index);
  // The source's gain, -1 without a source.
  float GetGain();

  TSoundSpooler& GetSpooler() { return spooler; }

  // The process-wide mutex held around every OpenAL call.
  static TMutex& GetAudioMutex();

 private:
  void Stream();
  void Unqueue();

  static constexpr uint32_t kNone = UINT32_MAX;

  TSoundSpooler spooler;
  TMutex mutex;
  float volume = 1.0f;
  std::unique_ptr<TSoundFade> fade;
  bool loop;
  bool started = false;
  bool done = false;
  bool paused = false;
  bool bufferFree[2] = {true, true};
  uint32_t buffers[2] = {kNone, kNone};
  uint32_t source = kNone;
};

}  // namespace FW51

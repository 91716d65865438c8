/*
 * Streams 16-bit PCM through one OpenAL source with two queued buffers. Play creates the OpenAL
 * objects and does the first fill; after that, repeated Update calls take back played buffers and
 * refill them, while SetVolume calls move a fade on and carry out the stop or pause at its end.
 * The voice's mutex guards this state. Methods call each other while they hold it (SetVolume calls
 * Stop, Play calls SetVolume), so TMutex has to let the same thread lock it again.
 */
#include "sound/sound_voice.h"

#include <AL/al.h>

#include <utility>
#include <vector>

#include "script/clock.h"
#include "sound/sound_data_source.h"
#include "sound/sound_lock.h"

namespace FW51 {
namespace {

// The one buffer every refill decodes into, with its lock.
struct TStreamBuffer {
  TMutex mutex;
  std::vector<uint8_t> bytes = std::vector<uint8_t>(TSoundVoice::kChunkBytes);
};

TStreamBuffer& StreamBuffer() {
  static TStreamBuffer buffer;
  return buffer;
}

}  // namespace

TMutex& TSoundVoice::GetAudioMutex() {
  static TMutex mutex;
  return mutex;
}

TSoundFade::TSoundFade(float duration, float from, float to, bool stopAtEnd, bool pauseAtEnd)
    : clock(TClock::Create()),
      duration(duration),
      from(from),
      to(to),
      stopAtEnd(stopAtEnd),
      pauseAtEnd(pauseAtEnd) {
  clock->Start();
}

// Linear ramp over the clock's milliseconds: from 1 to 0 over 2 s, 500 ms gives t = 0.5, part =
// 0.25 and a value of 0.75. The division needs a duration above 0, which Play, Stop and Pause
// check before they make a fade.
float TSoundFade::Evaluate(bool& finished) const {
  const float t = static_cast<float>(clock->GetTime()) / 1000.0f;
  finished = t > duration;
  if (finished) return to;
  const float part = t / duration;
  return part * to + from * (1.0f - part);
}

TSoundVoice::TSoundVoice(std::shared_ptr<TSoundDataSource> source,
                         const std::shared_ptr<TSound>& sound, bool loop)
    : spooler(std::move(source), sound), loop(loop) {}

TSoundVoice::~TSoundVoice() { Stop(0.0f); }

void TSoundVoice::Play(bool reset, float fadeIn) {
  TSoundLock hold(mutex);
  if (started) return;
  if (reset) spooler.Rewind();
  TSoundLock audio(GetAudioMutex());
  // Clears any older error, so that the check below sees just the result of alGenBuffers.
  alGetError();
  alGenBuffers(2, buffers);
  if (alGetError() != AL_NO_ERROR) {
    buffers[0] = buffers[1] = kNone;
    done = true;  // nothing will ever play, so the instance can go
    return;
  }
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) {
    source = kNone;
    // The buffers were already made, so they are given back before the voice gives up.
    alDeleteBuffers(2, buffers);
    buffers[0] = buffers[1] = kNone;
    done = true;
    return;
  }
  // With no rolloff and a position relative to the listener, moving the listener does not change
  // the loudness.
  alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  fade = fadeIn > 0 ? std::make_unique<TSoundFade>(fadeIn, 0.0f, 1.0f, false, false) : nullptr;
  done = false;
  paused = false;
  bufferFree[0] = bufferFree[1] = true;
  // Must come before alSourcePlay: it puts a fade-in's gain near 0, where the source would
  // otherwise start at full gain.
  SetVolume(volume);
  Stream();
  alSourcePlay(source);
  started = true;
}

void TSoundVoice::Stream() {
  if (source == kNone || buffers[0] == kNone) return;
  Unqueue();
  for (int i = 0; i < 2; ++i) {
    if (!bufferFree[i]) continue;
    const int channels = spooler.GetChannels();
    const int rate = spooler.GetRate();
    TSoundLock audio(GetAudioMutex());
    TStreamBuffer& stream = StreamBuffer();
    {
      TSoundLock bytes(stream.mutex);
      unsigned got = 0;
      spooler.Fill(kChunkBytes, stream.bytes.data(), got, loop);
      // Out of data: this buffer stays free. The voice is done when both are free, so a last
      // buffer that is still queued gets to play out first.
      if (got == 0) break;
      // OpenAL copies the bytes, so the shared buffer can serve another refill as soon as this
      // returns.
      alBufferData(buffers[i], channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16,
                   stream.bytes.data(), static_cast<ALsizei>(got), rate);
    }
    alSourceQueueBuffers(source, 1, &buffers[i]);
    bufferFree[i] = false;
  }
  done = bufferFree[0] && bufferFree[1];
}

void TSoundVoice::Unqueue() {
  if (source == kNone) return;
  TSoundLock audio(GetAudioMutex());
  ALint processed = 0;
  alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
  for (ALint i = 0; i < processed; ++i) {
    ALuint name = kNone;
    alSourceUnqueueBuffers(source, 1, &name);
    if (name == buffers[0]) {
      bufferFree[0] = true;
    } else if (name == buffers[1]) {
      bufferFree[1] = true;
    }
  }
}

void TSoundVoice::SetVolume(float volume) {
  TSoundLock hold(mutex);
  TSoundLock audio(GetAudioMutex());
  this->volume = volume;
  float factor = 1.0f;
  if (fade) {
    bool finished = false;
    factor = fade->Evaluate(finished);
    if (finished) {
      // Copied out because the fade is destroyed before Stop or Pause runs.
      const bool stopAtEnd = fade->stopAtEnd;
      const bool pauseAtEnd = fade->pauseAtEnd;
      fade.reset();
      if (stopAtEnd) {
        Stop(0.0f);
      } else if (pauseAtEnd) {
        Pause(true, 0.0f);
      }
    }
  }
  // Not started yet, or just stopped by the fade above. The volume is kept, and Play applies it.
  if (source == kNone) return;
  const float gain = volume * factor;
  ALfloat current = 0.0f;
  alGetSourcef(source, AL_GAIN, &current);
  if (current != gain) alSourcef(source, AL_GAIN, gain);
}

void TSoundVoice::Stop(float fadeOut) {
  TSoundLock hold(mutex);
  fade.reset();
  if (fadeOut > 0) {
    fade = std::make_unique<TSoundFade>(fadeOut, 1.0f, 0.0f, true, false);
    return;
  }
  TSoundLock audio(GetAudioMutex());
  if (source != kNone) {
    bufferFree[0] = bufferFree[1] = true;
    alSourceStop(source);
    alDeleteSources(1, &source);
    source = kNone;
  }
  // Comes after the source is deleted, since OpenAL refuses to delete buffers that are still
  // queued on a source.
  if (buffers[0] != kNone) {
    alDeleteBuffers(2, buffers);
    buffers[0] = buffers[1] = kNone;
  }
  started = false;
  paused = false;
  done = true;
}

void TSoundVoice::Pause(bool pause, float fadeSeconds) {
  TSoundLock hold(mutex);
  fade.reset();
  if (fadeSeconds > 0) {
    fade = pause ? std::make_unique<TSoundFade>(fadeSeconds, 1.0f, 0.0f, false, true)
                 : std::make_unique<TSoundFade>(fadeSeconds, 0.0f, 1.0f, false, false);
  }
  TSoundLock audio(GetAudioMutex());
  if (pause) {
    // With a fade just the ramp is set up here; when it ends, SetVolume calls back with 0 seconds
    // and the source is paused then.
    if (fadeSeconds <= 0 && !paused) {
      if (source != kNone) alSourcePause(source);
      paused = true;
    }
    return;
  }
  if (paused) {
    if (source != kNone) alSourcePlay(source);
    paused = false;
  }
  // The gain may still be where a pause fade left it.
  SetVolume(volume);
}

bool TSoundVoice::Update() {
  TSoundLock hold(mutex);
  // A paused voice gives back its played buffers but gets no new data, and done keeps its value,
  // so a pause does not end the voice.
  if (paused || !started) {
    Unqueue();
  } else {
    Stream();
  }
  if (started && !paused && !done) {
    TSoundLock audio(GetAudioMutex());
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // A refill came too late and the source ran dry.
    if (state != AL_PLAYING) alSourcePlay(source);
  }
  return !done;
}

bool TSoundVoice::IsDone() {
  TSoundLock hold(mutex);
  return done;
}

bool TSoundVoice::IsStarted() {
  TSoundLock hold(mutex);
  return started;
}

bool TSoundVoice::IsPaused() {
  TSoundLock hold(mutex);
  return paused;
}

bool TSoundVoice::HasSource() {
  TSoundLock hold(mutex);
  return source != kNone;
}

bool TSoundVoice::IsBufferFree(int index) {
  TSoundLock hold(mutex);
  return index >= 0 && index < 2 && bufferFree[index];
}

float TSoundVoice::GetGain() {
  TSoundLock hold(mutex);
  if (source == kNone) return -1.0f;
  TSoundLock audio(GetAudioMutex());
  ALfloat gain = 0.0f;
  alGetSourcef(source, AL_GAIN, &gain);
  return gain;
}

}  // namespace FW51

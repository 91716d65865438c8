/*
 * Checks how a voice plays, stops, pauses, fades and loops, with sine tones held in memory as its
 * data. The tests take the sound thread's part themselves: they sleep and then call Update or
 * SetVolume, because refills and fades move on just with such calls. The sleeps keep clear of the
 * fade times, so that small delays do not change a result.
 */
#include "sound/sound_voice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "sound/sound_device.h"
#include "sound/sound_test_fixtures.h"

namespace FW51 {
namespace {

using soundtest::TToneSource;
using soundtest::WaitUntil;

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Voices are locals of the test bodies, so they are destroyed before the fixture and its device. A
// failed assertion in SetUp keeps the test body from running.
class SoundVoiceTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(device.IsOpen()); }
  TSoundDevice device;  // OpenAL Soft's null back end in tests
};

TEST_F(SoundVoiceTest, AShortSoundFillsOneBufferAndIsDoneOnceItPlayed) {
  TSoundVoice voice(std::make_shared<TToneSource>(0.1), nullptr, false);
  EXPECT_FALSE(voice.IsStarted());
  voice.Play(true, 0.0f);
  EXPECT_TRUE(voice.IsStarted());
  EXPECT_TRUE(voice.HasSource());
  // The tone is about 4,410 bytes (2,205 samples of 2 bytes), far less than one chunk: the first
  // fill takes it all and the second gets nothing.
  EXPECT_FALSE(voice.IsBufferFree(0));
  EXPECT_TRUE(voice.IsBufferFree(1));
  EXPECT_FALSE(voice.IsDone());
  EXPECT_FLOAT_EQ(voice.GetGain(), 1.0f);
  const int ms = WaitUntil([&] { return voice.IsDone(); }, [&] { voice.Update(); });
  ASSERT_GE(ms, 50);  // it had to play first
  EXPECT_TRUE(voice.IsBufferFree(0));
  EXPECT_TRUE(voice.IsBufferFree(1));
  EXPECT_FALSE(voice.Update());
}

TEST_F(SoundVoiceTest, PlayOnAStartedVoiceDoesNothing) {
  // 10 s are 441,000 bytes, more than the two chunks of 262,144 together, so the position stops
  // inside the data.
  TSoundVoice voice(std::make_shared<TToneSource>(10.0), nullptr, false);
  voice.Play(true, 0.0f);
  const uint32_t position = voice.GetSpooler().GetPosition();
  EXPECT_EQ(position, 2 * TSoundVoice::kChunkBytes);  // both buffers filled
  voice.Play(true, 0.0f);                             // would rewind when it started again
  EXPECT_EQ(voice.GetSpooler().GetPosition(), position);
}

TEST_F(SoundVoiceTest, StopAtOnceOrAfterAFade) {
  TSoundVoice now(std::make_shared<TToneSource>(0.5), nullptr, true);
  now.Play(true, 0.0f);
  now.Stop(0.0f);
  EXPECT_FALSE(now.HasSource());
  EXPECT_TRUE(now.IsDone());
  EXPECT_FALSE(now.IsStarted());

  TSoundVoice faded(std::make_shared<TToneSource>(0.5), nullptr, true);
  faded.Play(true, 0.0f);
  faded.SetVolume(0.8f);
  faded.Stop(1.0f);
  EXPECT_TRUE(faded.HasSource());
  float last = 0.8f;
  // At 150 and 300 ms of the 1 s fade, the gain is about 0.8 × 0.85 = 0.68 and 0.8 × 0.7 = 0.56.
  for (int step = 0; step < 2; ++step) {  // the sound thread's steps advance the fade
    SleepMs(150);
    faded.SetVolume(0.8f);
    ASSERT_TRUE(faded.HasSource());
    const float gain = faded.GetGain();
    EXPECT_LT(gain, last);
    last = gain;
  }
  // Brings the total to 1.1 s, past the fade's end, so the next SetVolume performs the stop.
  SleepMs(800);
  faded.SetVolume(0.8f);
  EXPECT_FALSE(faded.HasSource());
  EXPECT_TRUE(faded.IsDone());
}

TEST_F(SoundVoiceTest, PauseWithAFadeTakesEffectWhenTheFadeEnds) {
  TSoundVoice voice(std::make_shared<TToneSource>(0.5), nullptr, true);
  voice.Play(true, 0.0f);
  voice.Pause(true, 0.6f);
  EXPECT_FALSE(voice.IsPaused());
  SleepMs(150);
  // 150 of 600 ms gives a gain near 0.75; the later call, at 700 ms, finds the fade over and
  // pauses.
  voice.SetVolume(1.0f);
  EXPECT_FALSE(voice.IsPaused());
  EXPECT_LT(voice.GetGain(), 0.9f);
  SleepMs(550);
  voice.SetVolume(1.0f);
  EXPECT_TRUE(voice.IsPaused());

  voice.Pause(false, 0.3f);
  EXPECT_FALSE(voice.IsPaused());
  EXPECT_LT(voice.GetGain(), 0.2f);  // the fade-in starts from silence
  SleepMs(400);
  voice.SetVolume(1.0f);
  EXPECT_FLOAT_EQ(voice.GetGain(), 1.0f);

  voice.Pause(true, 0.0f);
  EXPECT_TRUE(voice.IsPaused());
  voice.Update();  // a paused voice is not restarted
  EXPECT_TRUE(voice.IsPaused());
}

TEST_F(SoundVoiceTest, FadeInRisesFromSilence) {
  TSoundVoice voice(std::make_shared<TToneSource>(0.5), nullptr, true);
  voice.SetVolume(0.5f);
  voice.Play(true, 1.0f);
  EXPECT_LT(voice.GetGain(), 0.05f);
  SleepMs(200);
  // At 200 ms the gain is about 0.5 × 0.2 = 0.1, well inside both bounds.
  voice.SetVolume(0.5f);
  EXPECT_GT(voice.GetGain(), 0.02f);
  EXPECT_LT(voice.GetGain(), 0.48f);
  SleepMs(900);
  voice.SetVolume(0.5f);
  EXPECT_FLOAT_EQ(voice.GetGain(), 0.5f);
}

TEST_F(SoundVoiceTest, ALoopingVoiceKeepsStreaming) {
  TSoundVoice voice(std::make_shared<TToneSource>(0.05), nullptr, true);
  voice.Play(true, 0.0f);
  // The tone ends within the first chunk, so a second filled buffer shows that the data started
  // over.
  EXPECT_FALSE(voice.IsBufferFree(0));
  EXPECT_FALSE(voice.IsBufferFree(1));
  for (int i = 0; i < 5; ++i) {
    SleepMs(50);
    EXPECT_TRUE(voice.Update());
  }
  EXPECT_FALSE(voice.IsDone());
}

TEST(SoundVoiceWithoutDeviceTest, StaysSilentAndCountsAsDone) {
  // No device, so no current context: OpenAL gives no buffers.
  TSoundVoice voice(std::make_shared<TToneSource>(0.1), nullptr, false);
  voice.Play(true, 0.0f);
  EXPECT_FALSE(voice.HasSource());
  EXPECT_FALSE(voice.IsStarted());
  EXPECT_TRUE(voice.IsDone());
  EXPECT_FALSE(voice.Update());
  // These calls have to cope without a source; each checks for one before using it.
  voice.SetVolume(0.5f);
  voice.Pause(true, 0.0f);
  voice.Stop(0.0f);
}

}  // namespace
}  // namespace FW51

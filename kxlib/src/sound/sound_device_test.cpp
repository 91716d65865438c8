// What the audio device really plays: OpenAL Soft's wave back end writes the mix to a file,
// which the test reads back. OpenAL Soft reads its configuration once per process, so the
// playing runs in a fresh process of this same test program.
#include "sound/sound_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "sound/ima4_data_source.h"
#include "sound/ogg_data_source.h"
#include "sound/sound.h"
#include "sound/sound_instance.h"
#include "sound/sound_manager.h"
#include "sound/sound_test_fixtures.h"
#include "testing/test_support.h"
#include "testing/wave_recording.h"

namespace FW51 {
namespace {

constexpr const char* kScenarioVariable = "KX_WAVE_SCENARIO_CONF";
constexpr const char* kScenarioTest = "WaveOutputScenario.LoopThenStopWithAFade";
constexpr int kRate = 22050;
constexpr double kPlaySeconds = 1.2;  // before the stop
constexpr double kFadeSeconds = 0.5;

void SleepSeconds(double seconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
}

// Runs in the child process only: plays a looping tone through the wave back end, stops it with
// a fade, and closes the device so that the file is complete.
TEST(WaveOutputScenario, LoopThenStopWithAFade) {
  const char* conf = std::getenv(kScenarioVariable);
  if (!conf) GTEST_SKIP() << "run by WaveOutputTest in a process of its own";
  kxtest::UseWaveBackEnd(conf);
  RegisterSoundSource("ogg", &TOggDataSourceBuilder::GetInstance());
  // 0.2 s of a 441 Hz tone: a whole number of periods, so the loop point is seamless.
  soundtest::MakeOgg("loop.ogg", 0.2, kRate, 1, 441.0);
  soundtest::ScanAssets();
  {
    TSoundManager manager;
    ASSERT_TRUE(manager.GetDevice()->IsOpen());
    std::shared_ptr<TSound> sound = TSound::Get("loop?inmemory", true);
    ASSERT_NE(sound, nullptr);
    std::shared_ptr<TSoundInstance> instance = sound->Play(true, 0.0f);
    ASSERT_NE(instance, nullptr);
    SleepSeconds(kPlaySeconds);
    instance->Stop(kFadeSeconds);
    SleepSeconds(1.4);
    EXPECT_FALSE(manager.IsLive(instance.get()));
  }
  RegisterSoundSource("ogg", nullptr);
  ClearFileMap();
}

TEST(WaveOutputTest, ALoopPlaysWithoutGapsAndAFadedStopEndsInSilence) {
  const std::string wav = kxtest::TempRoot() + "/out.wav";
  const std::string conf = kxtest::TempRoot() + "/alsoft.conf";
  ASSERT_TRUE(kxtest::WriteWaveConfig(conf, wav, kRate));
  ASSERT_TRUE(kxtest::RunTestInChild(kScenarioTest, kScenarioVariable, conf))
      << "the playing process failed";

  std::vector<float> samples;
  int rate = 0;
  ASSERT_TRUE(kxtest::ReadWav(wav, samples, rate));
  ASSERT_EQ(rate, kRate);
  const auto loud = [](float s) { return std::fabs(s) > 0.05f; };
  const auto first = std::find_if(samples.begin(), samples.end(), loud);
  ASSERT_NE(first, samples.end()) << "nothing audible in the output";
  const size_t onset = static_cast<size_t>(first - samples.begin());
  const size_t end =
      samples.size() -
      static_cast<size_t>(std::find_if(samples.rbegin(), samples.rend(), loud) - samples.rbegin());

  // Audible without a gap for a second: five loop points and a buffer refill or more.
  const size_t steady = onset + static_cast<size_t>(1.0 * kRate);
  ASSERT_LT(steady, end);
  size_t quietRun = 0, longestQuiet = 0;
  for (size_t i = onset; i < steady; ++i) {
    quietRun = std::fabs(samples[i]) < 0.01f ? quietRun + 1 : 0;
    longestQuiet = std::max(longestQuiet, quietRun);
  }
  EXPECT_LE(longestQuiet, 3u) << "a gap in the looping sound";
  const float full = kxtest::Rms(samples, onset, steady);
  EXPECT_GT(full, 0.2f);

  // The stop fades: the last stretch before the end is quieter than the steady tone.
  EXPECT_LT(kxtest::Rms(samples, end - kRate / 5, end), 0.75f * full);
  // Then silence to the end of the file.
  ASSERT_GT(samples.size(), end + kRate / 4);
  float after = 0;
  for (size_t i = end; i < samples.size(); ++i) after = std::max(after, std::fabs(samples[i]));
  EXPECT_LT(after, 0.05f);
  EXPECT_LT(kxtest::Rms(samples, samples.size() - kRate / 4, samples.size()), 0.001f);
}

}  // namespace
}  // namespace FW51

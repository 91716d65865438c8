// What the audio device really plays: OpenAL Soft's wave back end writes the mix to a file,
// which the test reads back. OpenAL Soft reads its configuration once per process, so the
// playing runs in a fresh process of this same test program.
#include "sound/sound_device.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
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

extern char** environ;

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
  setenv("ALSOFT_CONF", conf, 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);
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

// The samples of a 16-bit or float WAV file, channels averaged, in [-1, 1].
bool ReadWav(const std::string& path, std::vector<float>& samples, int& rate) {
  std::string bytes;
  if (!kxtest::ReadFile(path, bytes) || bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0)
    return false;
  auto u16 = [&](size_t at) { return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); };
  auto u32 = [&](size_t at) { return uint32_t(u16(at) | uint32_t(u16(at + 2)) << 16); };
  int format = 0, channels = 0, bits = 0;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    size_t size = u32(at + 4);
    const size_t body = at + 8;
    if (id == "fmt ") {
      format = u16(body);
      channels = u16(body + 2);
      rate = static_cast<int>(u32(body + 4));
      bits = u16(body + 14);
      if (format == 0xFFFE) format = u16(body + 24);  // extensible: the sub-format's tag
    } else if (id == "data") {
      size = std::min(size == 0 ? bytes.size() : size, bytes.size() - body);
      const int width = bits / 8;
      if (channels <= 0 || width <= 0) return false;
      for (size_t frame = body; frame + channels * width <= body + size;
           frame += channels * width) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) {
          const size_t s = frame + c * width;
          if (format == 3 && width == 4) {
            float value;
            uint32_t raw = u32(s);
            std::memcpy(&value, &raw, 4);
            sum += value;
          } else if (format == 1 && width == 2) {
            sum += static_cast<int16_t>(u16(s)) / 32768.0f;
          } else {
            return false;
          }
        }
        samples.push_back(sum / channels);
      }
      return true;
    }
    at = body + size + (size & 1);
  }
  return false;
}

float Rms(const std::vector<float>& samples, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += samples[i] * samples[i];
  return to > from ? static_cast<float>(std::sqrt(sum / (to - from))) : 0.0f;
}

TEST(WaveOutputTest, ALoopPlaysWithoutGapsAndAFadedStopEndsInSilence) {
  const std::string wav = kxtest::TempRoot() + "/out.wav";
  const std::string conf = kxtest::TempRoot() + "/alsoft.conf";
  ASSERT_TRUE(kxtest::WriteFile(conf,
                                "[general]\ndrivers = wave\nchannels = mono\n"
                                "sample-type = int16\nfrequency = 22050\n"
                                "[wave]\nfile = " +
                                    wav + "\n"));
  setenv(kScenarioVariable, conf.c_str(), 1);
  std::string filter = std::string("--gtest_filter=") + kScenarioTest;
  char* argv[] = {const_cast<char*>("sound-scenario"), filter.data(), nullptr};
  pid_t child = 0;
  const int spawned = posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environ);
  unsetenv(kScenarioVariable);
  ASSERT_EQ(spawned, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the playing process failed";

  std::vector<float> samples;
  int rate = 0;
  ASSERT_TRUE(ReadWav(wav, samples, rate));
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
  const float full = Rms(samples, onset, steady);
  EXPECT_GT(full, 0.2f);

  // The stop fades: the last stretch before the end is quieter than the steady tone.
  EXPECT_LT(Rms(samples, end - kRate / 5, end), 0.75f * full);
  // Then silence to the end of the file.
  ASSERT_GT(samples.size(), end + kRate / 4);
  float after = 0;
  for (size_t i = end; i < samples.size(); ++i) after = std::max(after, std::fabs(samples[i]));
  EXPECT_LT(after, 0.05f);
  EXPECT_LT(Rms(samples, samples.size() - kRate / 4, samples.size()), 0.001f);
}

}  // namespace
}  // namespace FW51

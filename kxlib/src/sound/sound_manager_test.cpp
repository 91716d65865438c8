/*
 * Plays small generated IMA4 files through a real TSoundManager and checks its volumes, pauses,
 * stops, notices and the release of finished instances. The fixture writes and scans the files,
 * registers the decoders and then creates the manager. Some tests leave the sound thread running
 * and wait for its effect. Others stop it first and call Update, FrameHook or ProcessNotices
 * themselves, so that each pass happens at a known point. The device tests at the end work without
 * a manager.
 */
#include "sound/sound_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/asset_manager.h"
#include "core/file.h"
#include "core/platform.h"
#include "core/system.h"
#include "sound/ima4_data_source.h"
#include "sound/ogg_data_source.h"
#include "sound/sound.h"
#include "sound/sound_device.h"
#include "sound/sound_instance.h"
#include "sound/sound_spooler.h"
#include "sound/sound_test_fixtures.h"
#include "sound/sound_thread.h"
#include "sound/sound_voice.h"

namespace FW51 {
namespace {

using soundtest::WaitUntil;

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Sounds as IMA4 files of a given length; the sound manager on OpenAL Soft's null back end.
class SoundManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    TAssetManager::SetInstance(&assets);
    RegisterSoundSource("ogg", &TOggDataSourceBuilder::GetInstance());
    RegisterSoundSource("caf", &TIma4DataSourceBuilder::GetInstance());
    for (const auto& [name, seconds] : {std::pair{"short", 0.1}, {"long", 1.0}}) {
      const int frames = static_cast<int>(seconds * 22050);
      const auto packets = soundtest::EncodeIma4(soundtest::Sine(frames, 1, 50.0, 9000), 1);
      ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/" + name + ".caf",
                                    soundtest::CafBytes(packets, 22050, 1)));
    }
    soundtest::ScanAssets();
    manager = std::make_unique<TSoundManager>();
    ASSERT_EQ(TSoundManager::GetInstance(), manager.get());
  }
  void TearDown() override {
    // The manager goes first, while the decoders, file map and asset manager its sounds came from
    // are still in place.
    manager.reset();
    EXPECT_EQ(TSoundManager::GetInstance(), nullptr);
    RegisterSoundSource("ogg", nullptr);
    RegisterSoundSource("caf", nullptr);
    // One test turns this on through a static call, so it is overwritten here, where the code runs
    // even after a failed ASSERT.
    TPlatform::SetSetting("warnondeadsound", "");
    ClearFileMap();
    TAssetManager::SetInstance(nullptr);
  }

  // Drives the updates by hand.
  void StopThread() { manager->GetThread()->Stop(); }

  // The local reference to the sound ends with the call, so a caller holds the instance alone; the
  // test about ownerless sounds depends on that. An unknown name fails the check and returns null.
  std::shared_ptr<TSoundInstance> Play(const char* name, bool loop) {
    std::shared_ptr<TSound> sound = TSound::Get(name, true);
    EXPECT_NE(sound, nullptr) << name;
    return sound ? sound->Play(loop, 0.0f) : nullptr;
  }

  TAssetManager assets;
  std::unique_ptr<TSoundManager> manager;
  std::vector<std::string> lines;
  TSystem::TDebugOutHook hook{[this](std::string_view line) { lines.emplace_back(line); }};
};

TEST_F(SoundManagerTest, Volumes) {
  EXPECT_FLOAT_EQ(manager->GetVolume(-1), 1.0f);
  std::shared_ptr<TSoundInstance> music = Play("long?group=1", true);
  std::shared_ptr<TSoundInstance> effect = Play("long", true);
  manager->SetMasterVolume(0.5f);
  manager->SetTypeVolume(1, 0.5f);
  manager->SetTypeVolume(-1, 0.1f);  // a volume of type -1 is not the master's
  // Type 1 gets 0.5 * 0.5 = 0.25. Types 0 and 2 were not set and follow the master's 0.5 alone, as
  // does -1, which here means the master itself.
  const struct {
    int type;
    float volume;
  } cases[] = {{-1, 0.5f}, {0, 0.5f}, {1, 0.25f}, {2, 0.5f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(manager->GetVolume(c.type), c.volume) << c.type;
  // GetTypeVolume includes the master too, and treats -1 like any other type: 0.5 * 0.1 = 0.05.
  EXPECT_FLOAT_EQ(manager->GetTypeVolume(1), 0.25f);
  EXPECT_FLOAT_EQ(manager->GetTypeVolume(-1), 0.05f);
  // Both were playing before the volumes changed, so a change has to reach the voices of live
  // instances.
  EXPECT_FLOAT_EQ(music->GetVoice().GetGain(), 0.25f);
  EXPECT_FLOAT_EQ(effect->GetVoice().GetGain(), 0.5f);

  manager->SetTypeVolume(1, 0.0f);  // mutes live and later music
  EXPECT_FLOAT_EQ(music->GetVoice().GetGain(), 0.0f);
  EXPECT_FLOAT_EQ(Play("short?group=1", false)->GetVoice().GetGain(), 0.0f);
}

TEST_F(SoundManagerTest, StopSoundsOfEffectsLeavesMusicPlaying) {
  std::shared_ptr<TSoundInstance> music = Play("long?group=1", true);
  std::shared_ptr<TSoundInstance> effect = Play("long", true);
  // An explicit group=0 and no group at all are both type 0, so both must stop.
  std::shared_ptr<TSoundInstance> other = Play("short?group=0", true);
  EXPECT_EQ(manager->GetInstanceCount(), 3u);
  manager->StopSounds(0);
  EXPECT_TRUE(effect->IsStopped());
  EXPECT_TRUE(other->IsStopped());
  // Unlike a stop with a fade, this gives the source back at once, without waiting for a pass.
  EXPECT_FALSE(effect->GetVoice().HasSource());
  EXPECT_FALSE(manager->IsLive(effect.get()));
  EXPECT_TRUE(manager->IsLive(music.get()));
  EXPECT_FALSE(music->IsStopped());
  EXPECT_TRUE(music->GetVoice().HasSource());
  SleepMs(400);  // a sound-thread pass later it still plays
  EXPECT_TRUE(manager->IsLive(music.get()));
  EXPECT_FALSE(music->IsDonePlaying());
  manager->StopSounds(-1);
  EXPECT_EQ(manager->GetInstanceCount(), 0u);
}

TEST_F(SoundManagerTest, AFinishedOneShotLeavesTheLiveSetWithinOnePeriod) {
  std::shared_ptr<TSoundInstance> instance = Play("short", false);
  ASSERT_TRUE(manager->IsLive(instance.get()));
  TSoundVoice& voice = instance->GetVoice();
  ASSERT_GE(WaitUntil([&] { return voice.IsDone(); }, [] {}), 0);
  // The clock starts only once the voice is done, so ms is the delay until the thread's next pass
  // and leaves out the 0.1 s of playing.
  const int ms = WaitUntil([&] { return !manager->IsLive(instance.get()); }, [] {});
  ASSERT_GE(ms, 0);
  // One period of the sound thread, plus what a busy machine adds to waking it.
  EXPECT_LE(ms, TSoundThread::kPeriodMs + 150);
}

TEST_F(SoundManagerTest, TheFirstPassAfterTheVoiceIsDoneDropsTheInstance) {
  StopThread();
  std::weak_ptr<TSoundInstance> weak;
  {
    std::shared_ptr<TSoundInstance> instance = Play("short", false);
    weak = instance;
  }
  // The raw pointer serves as an identity until FrameHook, because the manager keeps the instance
  // until then.
  TSoundInstance* instance = weak.lock().get();
  // Update stands in for the stopped thread while waiting. The wait ends when IsDone turns true,
  // before a further Update, which is why the instance is still live below.
  ASSERT_GE(WaitUntil([&] { return weak.lock()->GetVoice().IsDone(); }, [&] { manager->Update(); }),
            0);
  EXPECT_TRUE(manager->IsLive(instance));
  // This pass sees the finished voice and takes the instance out of the live set, but a reference
  // is kept for FrameHook to drop.
  manager->Update();
  EXPECT_FALSE(manager->IsLive(instance));
  // Released on the main thread, at the next frame.
  EXPECT_FALSE(weak.expired());
  manager->FrameHook();
  EXPECT_TRUE(weak.expired());
}

TEST_F(SoundManagerTest, GlobalPause) {
  StopThread();
  std::shared_ptr<TSoundInstance> music = Play("long?group=1", true);
  // An instance has a system pause and a user pause, kept apart; its voice runs only when neither
  // is set.
  manager->SetPaused(true);
  EXPECT_TRUE(manager->IsPaused());
  EXPECT_TRUE(music->IsSystemPaused());
  EXPECT_TRUE(music->GetVoice().IsPaused());

  // Volume changes are lost, not deferred.
  manager->SetMasterVolume(0.3f);
  manager->SetTypeVolume(1, 0.0f);
  // Still the 1.0 from before the pause, though the master was given 0.3 and type 1 zero. The same
  // check after the resume shows that nothing was stored for later.
  EXPECT_FLOAT_EQ(manager->GetVolume(1), 1.0f);

  // Started meanwhile: it waits, and plays when the pause ends.
  std::shared_ptr<TSoundInstance> late = Play("long", true);
  EXPECT_TRUE(late->IsSystemPaused());
  EXPECT_FALSE(late->GetVoice().IsStarted());
  manager->Update();  // nothing while paused
  EXPECT_EQ(manager->GetInstanceCount(), 2u);

  // Paused by its user meanwhile: the end of the system pause leaves it paused.
  music->SetPaused(true, 0.0f);

  // Lifts the system pause from both: music stays silent through its user pause, while late gets
  // its first start here.
  manager->SetPaused(false);
  EXPECT_FALSE(music->IsSystemPaused());
  EXPECT_TRUE(music->IsPaused());
  EXPECT_TRUE(music->GetVoice().IsPaused());
  EXPECT_TRUE(late->GetVoice().IsStarted());
  EXPECT_FALSE(late->GetVoice().IsPaused());
  EXPECT_FLOAT_EQ(manager->GetVolume(1), 1.0f);
  music->SetPaused(false, 0.0f);
  EXPECT_FALSE(music->GetVoice().IsPaused());
}

TEST_F(SoundManagerTest, PausesOfTheUserAndOfTheSystem) {
  StopThread();
  std::shared_ptr<TSoundInstance> a = Play("long", true);
  std::shared_ptr<TSoundInstance> b = Play("long?group=1", true);

  // The user's pause survives a system pause and its end.
  a->SetPaused(true, 0.0f);
  manager->SetPaused(true);
  manager->SetPaused(false);
  EXPECT_TRUE(a->IsPaused());
  EXPECT_TRUE(a->GetVoice().IsPaused());
  EXPECT_FALSE(b->GetVoice().IsPaused());
  a->SetPaused(false, 0.0f);
  EXPECT_FALSE(a->GetVoice().IsPaused());

  // Pausing a type, then all types, then resuming all resumes everything.
  a->SetPaused(true, 0.0f);
  manager->PauseSounds(true, 1);
  EXPECT_TRUE(b->IsPaused());
  manager->PauseSounds(true, -1);
  // b was paused twice, by type and then with all, yet one resume frees it: pauses do not add up.
  // The resume also clears the pause that a was given directly.
  manager->PauseSounds(false, -1);
  EXPECT_FALSE(a->IsPaused());
  EXPECT_FALSE(b->IsPaused());
  EXPECT_FALSE(a->GetVoice().IsPaused());

  // By sound.
  std::shared_ptr<TSound> sound = a->GetSound();
  // Both instances play the same file, but b's name has an option and so belongs to another
  // TSound, which this leaves untouched.
  sound->Pause(true);
  EXPECT_TRUE(a->IsPaused());
  EXPECT_FALSE(b->IsPaused());
  manager->PauseSound(true, nullptr);
  sound->Stop();
  EXPECT_TRUE(a->IsStopped());
  EXPECT_FALSE(manager->IsLive(a.get()));
  EXPECT_TRUE(manager->IsLive(b.get()));

  // A stopped instance stays stopped.
  a->SetPaused(false, 0.0f);
  a->SetSystemPaused(false);
  EXPECT_TRUE(a->IsStopped());
  EXPECT_FALSE(a->GetVoice().IsStarted());
}

TEST_F(SoundManagerTest, StopWithAFadeEndsAfterTheFade) {
  std::shared_ptr<TSoundInstance> music = Play("long?group=1", true);
  // IsStopped turns true at the call, while the voice keeps its source until the 0.4 s fade is
  // over; the running sound thread then removes the instance.
  music->Stop(0.4f);
  EXPECT_TRUE(music->IsStopped());
  EXPECT_TRUE(music->GetVoice().HasSource());  // still fading
  EXPECT_GE(WaitUntil([&] { return !manager->IsLive(music.get()); }, [] {}), 0);
  EXPECT_FALSE(music->GetVoice().HasSource());
}

// Records what it is told.
struct TRecordingListener : TSoundCompletionListener {
  void OnEntryConsumed(const std::shared_ptr<TSoundInstance>& instance) override {
    events.push_back("consumed");
    last = instance;
  }
  void OnFinished(const std::shared_ptr<TSoundInstance>& instance) override {
    events.push_back("finished");
    last = instance;
  }
  std::vector<std::string> events;
  std::shared_ptr<TSoundInstance> last;
};

TEST_F(SoundManagerTest, NoticesAreHandledEverySixthFrame) {
  StopThread();
  std::shared_ptr<TSoundInstance> instance = Play("long", true);
  TRecordingListener listener;
  int handled = 0;
  for (int frame = 1; frame <= 18; ++frame) {
    // Queued at frames 1, 7 and 13 with due time 0, the notices are ready at once, yet they are
    // handled at frames 6, 12 and 18, when FrameHook's count comes round.
    if (frame % 6 == 1) manager->QueueNotice({instance, &listener, 0});
    manager->FrameHook();
    if (listener.events.size() > static_cast<size_t>(handled)) {
      EXPECT_EQ(frame % 6, 0) << frame;
      handled = static_cast<int>(listener.events.size());
    }
  }
  EXPECT_EQ(handled, 3);
  EXPECT_EQ(listener.last, instance);

  // Dropped: no instance, no listener.
  manager->QueueNotice({nullptr, &listener, 0});
  manager->QueueNotice({instance, nullptr, 0});
  // Kept until the instance's clock reaches the due time.
  manager->QueueNotice({instance, &listener, 60000});
  // Called directly, ProcessNotices does not wait for a sixth frame. Of the three notices just
  // queued, only the one due at 60000 ms is left pending.
  manager->ProcessNotices();
  EXPECT_EQ(listener.events.size(), 3u);
  EXPECT_EQ(manager->GetPendingNoticeCount(), 1u);
  // A non-zero due time marks the end of the last entry, so this one arrives as finished once the
  // clock has passed 1 ms.
  manager->QueueNotice({instance, &listener, 1});
  SleepMs(20);
  manager->ProcessNotices();
  EXPECT_EQ(listener.events.back(), "finished");
  EXPECT_EQ(manager->GetPendingNoticeCount(), 1u);
}

TEST_F(SoundManagerTest, ASpooledSequenceTellsItsListener) {
  StopThread();
  std::shared_ptr<TSound> first = TSound::Get("short", true);
  std::shared_ptr<TSound> second = TSound::Get("short?group=1", true);
  // Built by hand instead of through TSound::Play, so that a second entry can be queued before
  // playing starts.
  auto instance = std::make_shared<TSoundInstance>(first, false);
  instance->AttachToVoice();
  TRecordingListener listener;
  TSoundSpooler& spooler = instance->GetVoice().GetSpooler();
  spooler.Append(second->GetDataSource(), second);
  // Has to precede Play: the first fill already ends both entries, and an entry that ends without
  // a listener queues no notice.
  spooler.SetListener(&listener);
  instance->Play(0.0f);
  manager->AddInstance(instance);
  // Both entries fit in the first buffer: the second's sound and type are the instance's now.
  EXPECT_EQ(instance->GetSound(), second);
  EXPECT_EQ(instance->GetType(), 1);
  // The first entry's notice is due at 0, the second's after its own length of about 100 ms, so
  // the first ProcessNotices delivers just one.
  EXPECT_EQ(manager->GetPendingNoticeCount(), 2u);
  manager->ProcessNotices();
  EXPECT_EQ(listener.events, std::vector<std::string>{"consumed"});
  ASSERT_GE(
      WaitUntil([&] { return listener.events.size() == 2; }, [&] { manager->ProcessNotices(); }),
      0);
  EXPECT_EQ(listener.events[1], "finished");
  EXPECT_GE(instance->GetTime(), 100u);
}

TEST_F(SoundManagerTest, AnOwnerlessLoopIsKilledWhenDeadSoundsAreWatched) {
  StopThread();
  TPlatform::SetSetting("warnondeadsound", "1");
  // Three cases without an owner: a type-0 loop, a type-1 one-shot and a type-0 one-shot. A single
  // pass kills the first two and spares the third.
  std::shared_ptr<TSoundInstance> loop = Play("long", true);
  std::shared_ptr<TSoundInstance> music = Play("short?group=1", false);
  std::shared_ptr<TSoundInstance> effect = Play("short", false);
  ASSERT_EQ(loop->GetSound(), nullptr);  // nobody holds the sounds any longer
  manager->Update();
  char address[3][32];
  std::snprintf(address[0], sizeof address[0], "%p", static_cast<void*>(loop.get()));
  std::snprintf(address[1], sizeof address[1], "%p", static_cast<void*>(music.get()));
  std::vector<std::string> expected = {
      std::string("TSoundInstance[") + address[0] +
          ":long.caf]::IsDonePlaying() notices no owner - calls Kill.",
      std::string("TSoundInstance[") + address[1] +
          ":short.caf]::IsDonePlaying() notices no owner - calls Kill."};
  if (loop.get() > music.get()) std::swap(expected[0], expected[1]);  // address order
  EXPECT_EQ(lines, expected);
  EXPECT_TRUE(loop->IsStopped());
  EXPECT_FALSE(manager->IsLive(loop.get()));
  EXPECT_FALSE(manager->IsLive(music.get()));
  // A type-0 one-shot plays to its end.
  EXPECT_TRUE(manager->IsLive(effect.get()));
  EXPECT_FALSE(effect->IsStopped());
  EXPECT_EQ(effect->GetType(), 0);
  EXPECT_EQ(music->GetType(), 1);  // kept from construction
}

TEST_F(SoundManagerTest, InterruptionsPauseAndResumeEverything) {
  StopThread();
  std::shared_ptr<TSoundInstance> music = Play("long?group=1", true);
  // The static calls name no device; they act on that of the current manager, whose instances are
  // paused and resumed with it.
  TSoundDevice::BeginInterruption();
  EXPECT_TRUE(manager->IsPaused());
  EXPECT_TRUE(manager->GetDevice()->IsInterrupted());
  EXPECT_TRUE(music->IsSystemPaused());
  TSoundDevice::EndInterruption();
  EXPECT_FALSE(manager->IsPaused());
  EXPECT_FALSE(manager->GetDevice()->IsInterrupted());
  EXPECT_FALSE(music->IsSystemPaused());
  EXPECT_FALSE(music->GetVoice().IsPaused());
  manager->GetDevice()->OnInterruption(7);  // no such state
  EXPECT_FALSE(manager->IsPaused());
  // The device plays again.
  std::shared_ptr<TSoundInstance> effect = Play("short", false);
  EXPECT_TRUE(effect->GetVoice().HasSource());
}

TEST(SoundDeviceTest, InterruptionsWithoutAManagerDoNothing) {
  TSoundDevice::BeginInterruption();
  TSoundDevice::EndInterruption();
  TSoundDevice device;
  device.OnInterruption(TSoundDevice::kBeginInterruption);
  EXPECT_FALSE(device.IsInterrupted());
}

TEST(SoundDeviceTest, ActivationIsRetriedOnceASecondAtMostTenTimes) {
  // The first attempt is not a retry, so there are up to 11 calls and 10 sleeps: 10 failures still
  // succeed on the 11th call, 11 do not.
  const struct {
    int failures;
    bool result;
    int sleeps;
  } cases[] = {{0, true, 0}, {3, true, 3}, {10, true, 10}, {11, false, 10}, {1000, false, 10}};
  for (const auto& c : cases) {
    int calls = 0;
    std::vector<int> sleeps;
    // Succeeds from call number failures + 1 on. The sleeps are recorded instead of slept, so the
    // test need not wait.
    const bool result = TSoundDevice::ActivateWithRetries([&] { return calls++ >= c.failures; },
                                                          [&](int ms) { sleeps.push_back(ms); });
    EXPECT_EQ(result, c.result) << c.failures;
    EXPECT_EQ(sleeps, std::vector<int>(c.sleeps, 1000)) << c.failures;
  }
}

}  // namespace
}  // namespace FW51

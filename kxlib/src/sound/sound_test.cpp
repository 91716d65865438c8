/*
 * Checks how a TSound is named, shared, loaded and played. SoundTest works on a one-byte file with
 * an .ogg name, enough for lookup and options because nothing there decodes it. PlayingSoundTest
 * adds the real decoders, a decodable tone, a file of rubbish and a sound manager, so that its
 * tests can follow a sound from its first load to the release of its instance. Both collect debug
 * output, and several tests require it to stay empty.
 */
#include "sound/sound.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/asset_manager.h"
#include "core/file.h"
#include "core/system.h"
#include "sound/ima4_data_source.h"
#include "sound/mem_data_source.h"
#include "sound/ogg_data_source.h"
#include "sound/sound_data_source.h"
#include "sound/sound_instance.h"
#include "sound/sound_manager.h"
#include "sound/sound_test_fixtures.h"
#include "sound/sound_voice.h"
#include "testing/test_support.h"

namespace FW51 {
namespace {

class SoundTest : public testing::Test {
 protected:
  void SetUp() override {
    TAssetManager::SetInstance(&manager);
    ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/audio/click.ogg", "x"));
    ScanAssetFolder(kxtest::AssetDir().c_str(), ".");
  }
  void TearDown() override { ClearFileMap(); }

  std::vector<std::string> lines;
  TSystem::TDebugOutHook hook{[this](std::string_view line) { lines.emplace_back(line); }};
  TAssetManager manager;
};

TEST_F(SoundTest, OptionsAreCutFromTheName) {
  // The text after the question mark sets the type and the memory use but is not part of GetName;
  // a group that is no number falls back to type 0.
  const struct {
    const char* name;
    int type;
    bool inMemory;
  } cases[] = {
      {"audio/click.ogg", 0, false},         {"audio/click.ogg?group=1", 1, false},
      {"audio/click.ogg?inmemory", 0, true}, {"audio/click.ogg?group=2,inmemory", 2, true},
      {"audio/click.ogg?group=x", 0, false},
  };
  for (const auto& c : cases) {
    std::shared_ptr<TSound> sound = TSound::Get(c.name, false);
    ASSERT_NE(sound, nullptr) << c.name;
    EXPECT_EQ(sound->GetName(), str("audio/click.ogg"));
    EXPECT_EQ(sound->GetType(), c.type) << c.name;
    EXPECT_EQ(sound->IsInMemory(), c.inMemory) << c.name;
    EXPECT_EQ(sound->GetState(), TAsset::kNotLoaded);
  }
}

TEST_F(SoundTest, SharedUnderItsFullName) {
  std::shared_ptr<TSound> plain = TSound::Get("audio/click.ogg", false);
  // Group 0 is the default type, yet the cache key is the full text with its options, so this is a
  // second sound.
  std::shared_ptr<TSound> grouped = TSound::Get("audio/click.ogg?group=0", false);
  EXPECT_NE(plain, grouped);  // two entries for one file
  EXPECT_EQ(TSound::Get("audio/click.ogg", false), plain);
  EXPECT_EQ(manager.GetAsset("audio/click.ogg?group=0"), grouped);
  EXPECT_EQ(manager.GetAsset("audio/click"), nullptr);  // sounds get no extra names
  EXPECT_EQ(manager.GetCacheEntryCount(), 2u);
}

TEST_F(SoundTest, MissingOrEmptyNameGivesNull) {
  EXPECT_EQ(TSound::Get("", false), nullptr);
  EXPECT_EQ(TSound::Get("audio/none.ogg?inmemory", true), nullptr);
  EXPECT_TRUE(lines.empty());
}

TEST_F(SoundTest, LoadFailsWithoutADataSource) {
  // Both formats lose their builder, so the load fails; Get still returns the sound, in state
  // kLoadFailed, rather than null.
  RegisterSoundSource("ogg", nullptr);
  RegisterSoundSource("caf", nullptr);
  std::shared_ptr<TSound> sound = TSound::Get("audio/click.ogg", true);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->GetState(), TAsset::kLoadFailed);
  EXPECT_EQ(lines, std::vector<std::string>{"TSound Loader: No valid sound file found: "
                                            "audio/click.ogg"});
  EXPECT_STREQ(sound->GetClassName(), "TSound");
  EXPECT_TRUE(sound->IsKindOf(TSound::ClassId()));
  EXPECT_TRUE(sound->IsKindOf(TAsset::ClassId()));
}

TEST_F(SoundTest, AssetManagerMakesSoundsUnloaded) {
  // LoadAsset finds the file without its extension, and the sound can then be looked up under the
  // full file name.
  std::shared_ptr<TAsset> asset = manager.LoadAsset("audio/click", false, false);
  ASSERT_NE(asset, nullptr);
  ASSERT_TRUE(asset->IsKindOf(TSound::ClassId()));
  EXPECT_EQ(asset->GetState(), TAsset::kNotLoaded);
  EXPECT_EQ(manager.GetAsset("audio/click.ogg"), asset);
  EXPECT_TRUE(lines.empty());
}

// Real decoders and a sound manager on OpenAL Soft's null back end.
class PlayingSoundTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    RegisterSoundSource("ogg", &TOggDataSourceBuilder::GetInstance());
    RegisterSoundSource("caf", &TIma4DataSourceBuilder::GetInstance());
    soundtest::MakeOgg("tone.ogg", 0.3);
    ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/bad.ogg", std::string(3000, 'z')));
    // Scanned again, as tone.ogg and bad.ogg were written after the scan in the base class.
    soundtest::ScanAssets();
    soundManager = std::make_unique<TSoundManager>();
  }
  void TearDown() override {
    // The manager goes before the decoders and the file map it plays from.
    soundManager.reset();
    RegisterSoundSource("ogg", nullptr);
    RegisterSoundSource("caf", nullptr);
    SoundTest::TearDown();
  }
  std::unique_ptr<TSoundManager> soundManager;
};

TEST_F(PlayingSoundTest, AnUndecodableFilePlaysNothing) {
  EXPECT_EQ(TSound::Get("nothing", true), nullptr);  // missing: no sound, no message
  EXPECT_EQ(TSound::Get("nothing.ogg?inmemory", false), nullptr);
  EXPECT_TRUE(lines.empty());
  // bad.ogg exists, so Get returns a sound; its contents are not tried until Play loads it.
  std::shared_ptr<TSound> sound = TSound::Get("bad", false);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->GetName(), str("bad.ogg"));
  EXPECT_EQ(sound->Play(false, 0.0f), nullptr);
  EXPECT_EQ(lines, (std::vector<std::string>{"OGG file could not be opened",
                                             "TSound Loader: No valid sound file found: bad.ogg"}));
  EXPECT_EQ(sound->GetState(), TAsset::kLoadFailed);
  lines.clear();
  // The failed state is kept: no message appears, so the decoder was not tried again.
  EXPECT_EQ(sound->Play(true, 1.0f), nullptr);  // failed once, failed for good
  EXPECT_FLOAT_EQ(sound->GetDuration(), 0.0f);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(soundManager->GetInstanceCount(), 0u);
}

TEST_F(PlayingSoundTest, LoadsAtTheFirstPlay) {
  // Set before the sound starts, so the new voice has to pick up 0.5 * 0.5 = 0.25 for type 2.
  soundManager->SetMasterVolume(0.5f);
  soundManager->SetTypeVolume(2, 0.5f);
  std::shared_ptr<TSound> sound = TSound::Get("tone?group=2,inmemory", false);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->GetState(), TAsset::kNotLoaded);
  EXPECT_EQ(sound->GetDataSource(), nullptr);
  std::shared_ptr<TSoundInstance> instance = sound->Play(false, 0.0f);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(sound->GetState(), TAsset::kLoaded);
  // With inmemory the source is a TMemDataSource; without it, as for the second sound below, the
  // Ogg source is used directly.
  EXPECT_NE(dynamic_cast<TMemDataSource*>(sound->GetDataSource().get()), nullptr);
  EXPECT_TRUE(soundManager->IsLive(instance.get()));
  EXPECT_EQ(instance->GetSound(), sound);
  EXPECT_EQ(instance->GetType(), 2);
  EXPECT_FLOAT_EQ(instance->GetVoice().GetGain(), 0.25f);
  EXPECT_TRUE(instance->GetVoice().IsStarted());
  EXPECT_TRUE(lines.empty());

  // Streamed without the option; the duration loads the sound first.
  std::shared_ptr<TSound> streamed = TSound::Get("tone", false);
  EXPECT_NEAR(streamed->GetDuration(), 0.3, 1e-3);
  EXPECT_EQ(streamed->GetState(), TAsset::kLoaded);
  EXPECT_NE(dynamic_cast<TOggDataSource*>(streamed->GetDataSource().get()), nullptr);
}

TEST_F(PlayingSoundTest, ADroppedInstanceKeepsPlaying) {
  std::shared_ptr<TSound> sound = TSound::Get("tone", true);
  // The weak pointer does not keep the instance; the manager does, which is why playing goes on.
  std::weak_ptr<TSoundInstance> weak = sound->Play(false, 0.0f);  // the caller drops it at once
  ASSERT_FALSE(weak.expired());
  EXPECT_TRUE(soundManager->IsLive(weak.lock().get()));
  // It plays out, leaves the live set and is released on the main thread.
  EXPECT_GE(soundtest::WaitUntil([&] { return soundManager->GetInstanceCount() == 0; }, [] {}), 0);
  // Leaving the live set is not yet the release; the manager's last reference goes here, in
  // FrameHook.
  soundManager->FrameHook();
  EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace FW51

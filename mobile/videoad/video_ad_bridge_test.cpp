/*
 * Drives the bridge through its Lua functions and plays the ad network's part by calling the
 * delegate that a fake client recorded. The first fixture checks zones, outcomes, the finished
 * callback, activation and the readiness wait. The second adds two playing sounds to see what an
 * advertisement pauses and resumes, and the third replaces the fake with the build's own client.
 * Each fixture builds on the one before, so the order of set-up and teardown matters: the
 * controller keeps raw pointers to the fixture's preferences.
 */
#include "mobile/videoad/video_ad_bridge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/asset_manager.h"
#include "core/platform.h"
#include "mobile/mobile_test_support.h"
#include "mobile/videoad/local_video_ad_client.h"
#include "mobile/videoad/video_ad_view_controller.h"
#include "sound/sound.h"
#include "sound/sound_instance.h"
#include "sound/sound_manager.h"
#include "sound/sound_test_fixtures.h"
#include "windows/event.h"

namespace {

using FW51::str;

// An ad client that records what it is asked and plays nothing by itself: the test plays the
// network's part through the delegate.
class TFakeAdClient : public TVideoAdClient {
 public:
  void Initialise(TVideoAdClientDelegate* given) override { delegate = given; }
  void PlayVideo(const str& zone, TVideoAdClientDelegate* given, bool popupBefore,
                 bool popupAfter) override {
    // Both flags become suffixes, so a bare "zone-b" in the list also proves that neither popup
    // was asked for.
    plays.push_back(std::string(zone.c_str()) + (popupBefore ? " before" : "") +
                    (popupAfter ? " after" : ""));
    delegate = given;
  }
  void ResumeVideo(const str& zone) override { resumed.emplace_back(zone.c_str()); }
  int GetZoneStatus(const str&) override {
    // Counts from 1: with readyAt at 3, queries 1 and 2 answer 1 and the third answers kZoneReady.
    // The counters are atomic because the readiness thread calls this while the test reads them.
    const int query = ++queries;
    return readyAt > 0 && query >= readyAt ? kZoneReady : 1;
  }
  bool IsVideoPlaying() override { return playing; }

  TVideoAdClientDelegate* delegate = nullptr;
  std::vector<std::string> plays;
  std::vector<std::string> resumed;
  std::atomic<int> queries{0};
  // The query from which on the zone is ready; 0: never.
  std::atomic<int> readyAt{0};
  bool playing = false;
};

// The bridge owns the fake client; the client pointer here is only a view of it and dies with the
// bridge.
class VideoAdBridgeTest : public mobile_testing::MobileTest {
 protected:
  void SetUp() override {
    MobileTest::SetUp();
    auto fake = std::make_unique<TFakeAdClient>();
    client = fake.get();
    bridge = TVideoAdBridge::Create(prefs.get(), std::move(fake));
    controller = TVideoAdBridge::GetViewController();
    Lua("finished = 0; function OnInterstitialFinished() finished = finished + 1 end");
  }
  void TearDown() override {
    // Destroyed before the base fixture's parts, because the bridge's destructor looks up the
    // window script and the controller holds the preferences by raw pointer.
    TVideoAdBridge::Destroy();
    MobileTest::TearDown();
  }

  TFakeAdClient* client = nullptr;
  TVideoAdBridge* bridge = nullptr;
  VideoAdViewController* controller = nullptr;
};

TEST_F(VideoAdBridgeTest, ShowInterstitialBeforeAnyZonePlaysNothing) {
  // The script gets true even when nothing plays; DidAdPlay is what tells the outcome. The
  // callback count stays 0 because the client was not asked and so reports no end.
  EXPECT_EQ(Lua("return ShowInterstitial()"), "true");
  EXPECT_EQ(Lua("return DidAdPlay()"), "false");
  EXPECT_TRUE(client->plays.empty());
  EXPECT_FALSE(controller->IsShowingVideoAds());
  EXPECT_EQ(Lua("return finished"), "0");
}

TEST_F(VideoAdBridgeTest, AZoneAddedTwiceIsKeptOnceAndOnlyKnownZonesAreSwitchedTo) {
  bridge->Configure("app-1", "zone-a");
  // The second call replaces the application identifier, but finds the zone in the table and adds
  // nothing.
  bridge->Configure("app-2", "zone-a");
  EXPECT_EQ(controller->GetZones(), (std::map<int, str>{{1, "zone-a"}}));
  EXPECT_EQ(controller->GetApplicationId(), str("app-2"));
  controller->AddZone("zone-b");
  // Adding a known zone again neither renumbers it nor makes it current: zone-a stays 1 and zone-b
  // gets 2.
  controller->AddZone("zone-a");
  EXPECT_EQ(controller->GetZoneTable(), (std::map<int, str>{{1, "zone-a"}, {2, "zone-b"}}));
  EXPECT_EQ(controller->GetCurrentZone(), str("zone-a"));

  Lua("SwitchZone('zone-b')");
  EXPECT_EQ(controller->GetCurrentZone(), str("zone-b"));
  Lua("SwitchZone('zone-x')");
  // An unknown zone and a missing argument both leave zone-b current.
  Lua("SwitchZone()");
  EXPECT_EQ(controller->GetCurrentZone(), str("zone-b"));

  controller->AddZone("");
  EXPECT_EQ(controller->GetZones().size(), 2u);
  EXPECT_TRUE(Traced("Video ads: an empty zone identifier is ignored"));

  Lua("ShowInterstitial()");
  EXPECT_EQ(client->plays, (std::vector<std::string>{"zone-b"}));
  // Still showing, because the fake has reported no end.
  EXPECT_TRUE(controller->IsShowingVideoAds());
}

TEST_F(VideoAdBridgeTest, TheEndOfAnAdSetsDidAdPlayAndRunsTheFinishedCallbackOnce) {
  bridge->Configure("app", "zone-a");
  bridge->InitAdEngine();
  EXPECT_EQ(client->delegate, controller);

  Lua("ShowInterstitial()");
  // The beginning only pauses sounds; the flags and the callback depend on the end.
  client->delegate->OnTakeoverBegan();
  client->delegate->OnTakeoverEnded();
  EXPECT_EQ(Lua("return DidAdPlay()"), "true");
  EXPECT_EQ(Lua("return finished"), "1");
  EXPECT_FALSE(controller->IsShowingVideoAds());

  // An end the script did not ask for runs no callback.
  client->delegate->OnTakeoverEnded();
  EXPECT_EQ(Lua("return finished"), "1");

  Lua("ShowInterstitial()");
  // Asking for a new advertisement clears the result of the one before.
  EXPECT_EQ(Lua("return DidAdPlay()"), "false");
  client->delegate->OnNotServed();
  EXPECT_EQ(Lua("return DidAdPlay()"), "false");
  // The callback runs for an advertisement that was not served as well, so the script can go on
  // either way.
  EXPECT_EQ(Lua("return finished"), "2");

  // The callback's name is a setting; a name that is no function runs nothing.
  FW51::TPlatform::SetSetting(VideoAdViewController::kFinishedCallbackSetting, "AdDone");
  Lua("done = 0; function AdDone() done = done + 1 end");
  Lua("ShowInterstitial()");
  client->delegate->OnNotServed();
  EXPECT_EQ(Lua("return done"), "1");
  FW51::TPlatform::SetSetting(VideoAdViewController::kFinishedCallbackSetting, "nothing.here()");
  Lua("ShowInterstitial()");
  // The stack height is compared around the call to show that a failed lookup of the callback
  // leaves nothing behind. The sum stays at 3: two runs of the default callback and one of AdDone.
  const int top = LuaTop();
  client->delegate->OnNotServed();
  EXPECT_EQ(LuaTop(), top);
  EXPECT_EQ(Lua("return finished + done"), "3");
}

TEST_F(VideoAdBridgeTest, BecomingActiveResumesAnAdThatIsNotPlaying) {
  FW51::TEvent active;
  active.type = FW51::TEvent::kActivation;
  active.code = 1;
  FW51::TEvent inactive = active;
  inactive.code = 0;

  bridge->Configure("app", "zone-a");
  bridge->OnAppEvent(active);  // nothing shown yet
  Lua("ShowInterstitial()");
  bridge->OnAppEvent(inactive);
  // While the client says it is playing, activation resumes nothing. The list at the end therefore
  // holds one entry, from the last event alone.
  client->playing = true;
  bridge->OnAppEvent(active);
  EXPECT_TRUE(client->resumed.empty());
  client->playing = false;
  bridge->OnAppEvent(active);
  EXPECT_EQ(client->resumed, (std::vector<std::string>{"zone-a"}));
}

TEST_F(VideoAdBridgeTest, TheReadinessWaitEndsWhenTheZoneIsReadyOrTheAttemptsRunOut) {
  bridge->Configure("app", "zone-a");
  // With no pause between queries, all the attempts run out quickly.
  controller->SetZonePollInterval(std::chrono::milliseconds(0));
  client->readyAt = 3;
  Lua("StartLoadingVideoAd()");
  ASSERT_TRUE(WaitFor([&] { return !controller->IsLoadingVideoAd(); }));
  // Exactly 3: the first query is made without waiting, and the wait stops at the query that
  // answers ready.
  EXPECT_EQ(client->queries.load(), 3);

  // Resetting the counter is sound here, since the thread makes no query after it clears the
  // loading flag.
  client->queries = 0;
  client->readyAt = 0;
  Lua("StartLoadingVideoAd()");
  ASSERT_TRUE(WaitFor([&] { return !controller->IsLoadingVideoAd(); }));
  EXPECT_EQ(client->queries.load(), VideoAdViewController::kZonePollAttempts);
}

TEST_F(VideoAdBridgeTest, DestroyDuringTheReadinessWaitReturnsAtOnceAndRemovesTheLuaFunctions) {
  bridge->Configure("app", "zone-a");
  // The second request finds the loading flag set and starts no second thread.
  Lua("StartLoadingVideoAd(); StartLoadingVideoAd()");
  EXPECT_TRUE(controller->IsLoadingVideoAd());
  // The wait polls every 100 ms for up to 30 s.
  EXPECT_LT(Millis([] { TVideoAdBridge::Destroy(); }), 1000);
  // TearDown calls Destroy once more, which then deletes null and changes nothing.
  EXPECT_EQ(TVideoAdBridge::GetInstance(), nullptr);
  EXPECT_EQ(TVideoAdBridge::GetViewController(), nullptr);
  EXPECT_EQ(Lua("return type(ShowInterstitial) .. type(DidAdPlay) .. type(SwitchZone)"),
            "nilnilnil");
}

TEST_F(VideoAdBridgeTest, ShowBannerAdDoesNothing) {
  bridge->Configure("app", "zone-a");
  Lua("ShowBannerAd(true)");
  EXPECT_TRUE(client->plays.empty());
  EXPECT_FALSE(controller->IsShowingVideoAds());
}

// With sounds playing on OpenAL Soft's null back end.
class VideoAdSoundTest : public VideoAdBridgeTest {
 protected:
  // The asset manager has to be in place before the scan and before the sounds are fetched by
  // name. One sound has a group in its name and one has none, so a paused count of 2 shows that
  // the pause reached both.
  void SetUp() override {
    VideoAdBridgeTest::SetUp();
    FW51::TAssetManager::SetInstance(&assets);
    const auto packets =
        FW51::soundtest::EncodeIma4(FW51::soundtest::Sine(22050, 1, 50.0, 9000), 1);
    ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/tone.caf",
                                  FW51::soundtest::CafBytes(packets, 22050, 1)));
    FW51::soundtest::ScanAssets();
    sound = std::make_unique<FW51::TSoundManager>();
    for (const char* name : {"tone", "tone?group=1"}) {
      std::shared_ptr<FW51::TSound> tone = FW51::TSound::Get(name, true);
      ASSERT_NE(tone, nullptr) << name;
      instances.push_back(tone->Play(true, 0.0f));
      ASSERT_NE(instances.back(), nullptr);
    }
    bridge->Configure("app", "zone-a");
  }
  // Runs in the reverse order of SetUp: the instances go before the sound manager, and the manager
  // before the assets.
  void TearDown() override {
    instances.clear();
    sound.reset();
    FW51::TAssetManager::SetInstance(nullptr);
    VideoAdBridgeTest::TearDown();
  }

  int PausedCount() {
    int paused = 0;
    for (const auto& instance : instances) paused += instance->IsPaused() ? 1 : 0;
    return paused;
  }

  FW51::TAssetManager assets;
  std::unique_ptr<FW51::TSoundManager> sound;
  std::vector<std::shared_ptr<FW51::TSoundInstance>> instances;
};

TEST_F(VideoAdSoundTest, AnAdPausesEverySoundAndItsEndResumesThemUnlessTheMusicIsMuted) {
  // The current user's number is the preferences section in which the mute option is read. In the
  // first row user 0 has 1 in section 0, so both sounds stay paused. In the third row the user is
  // 1, whose section holds 0, so the 1 in section 0 is not seen and both resume. Without a stored
  // user the section is -1, the shared one.
  const struct {
    int currentUser;  // -2: none stored
    int section;
    int musicMute;
    int pausedAfter;
  } cases[] = {
      {0, 0, 1, 2},                  // the current player muted the music
      {0, 0, 0, 0},   {1, 0, 1, 0},  // another player's option does not count
      {-2, -1, 1, 2},                // without a current player the shared option counts
      {-2, 0, 1, 0},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(testing::Message()
                 << row.currentUser << " " << row.section << " " << row.musicMute);
    // The old bridge goes before the preferences are replaced, because its controller points to
    // them.
    TVideoAdBridge::Destroy();
    prefs = std::make_unique<FW51::TPrefs>(true);
    prefs->SetInt("musicmute", 0, 1, false);
    if (row.currentUser != -2) prefs->SetInt("curuser", row.currentUser, -1, false);
    prefs->SetInt("musicmute", row.musicMute, row.section, false);
    auto fake = std::make_unique<TFakeAdClient>();
    client = fake.get();
    bridge = TVideoAdBridge::Create(prefs.get(), std::move(fake));
    bridge->Configure("app", "zone-a");
    // A row with the music muted leaves both sounds paused, so the next one starts by resuming
    // them.
    sound->PauseSounds(false, -1);

    Lua("ShowInterstitial()");
    // InitAdEngine was not called for this bridge; the delegate comes from PlayVideo.
    ASSERT_NE(client->delegate, nullptr);
    client->delegate->OnTakeoverBegan();
    EXPECT_EQ(PausedCount(), 2);
    client->delegate->OnTakeoverEnded();
    EXPECT_EQ(PausedCount(), row.pausedAfter);
    EXPECT_EQ(Lua("return DidAdPlay()"), "true");
  }
}

// This build's bridge, with no ad network behind it.
class LocalVideoAdTest : public VideoAdSoundTest {
 protected:
  // The fake client dies with the first bridge, so tests of this fixture must not use the client
  // pointer and go through Lua and the controller instead.
  void SetUp() override {
    VideoAdSoundTest::SetUp();
    TVideoAdBridge::Destroy();
    bridge = TVideoAdBridge::Create(prefs.get());
    controller = TVideoAdBridge::GetViewController();
    bridge->Configure("app", "zone-a");
    bridge->InitAdEngine();
  }
};

TEST_F(LocalVideoAdTest, APlayEndsNotServedAndNoZoneIsEverReady) {
  // Paused beforehand, so that a count of 0 afterwards shows that the end of the request resumed
  // them although no takeover began.
  sound->PauseSounds(true, -1);
  EXPECT_EQ(Lua("return ShowInterstitial()"), "true");
  EXPECT_EQ(Lua("return DidAdPlay()"), "false");
  // Already 1 when the Lua call has returned, because the local client reports OnNotServed from
  // within PlayVideo.
  EXPECT_EQ(Lua("return finished"), "1");
  EXPECT_FALSE(controller->IsShowingVideoAds());
  EXPECT_EQ(PausedCount(), 0);

  EXPECT_EQ(controller->GetClient()->GetZoneStatus("zone-a"), TLocalVideoAdClient::kZoneOff);
  Lua("StartLoadingVideoAd()");
  // The status stays 0 and the wait needs 3, so it is still running when Destroy has to stop it.
  EXPECT_TRUE(controller->IsLoadingVideoAd());
  EXPECT_LT(Millis([] { TVideoAdBridge::Destroy(); }), 1000);
}

}  // namespace

#pragma once
// The video-ad client's delegate: keeps the ad network's application identifier and the zone
// table, plays a zone's advertisement on request, pauses every sound while one plays and, when
// it ends, resumes them unless the current player muted the music and runs the script's
// finished callback. A readiness wait polls the current zone's status on a thread of its own.
// Main thread only, apart from that wait.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/str.h"
#include "mobile/videoad/video_ad_client.h"

namespace FW51 {
class TPrefsBase;
}

class VideoAdViewController : public TVideoAdClientDelegate {
 public:
  // The readiness wait: this many status queries, this far apart.
  static constexpr int kZonePollAttempts = 300;
  static constexpr std::chrono::milliseconds kZonePollInterval{100};
  // The global Lua function run when an advertisement asked for by ShowInterstitial ends is
  // named by this setting.
  static constexpr const char* kFinishedCallbackSetting = "videoad.finishedcallback";
  static constexpr const char* kDefaultFinishedCallback = "OnInterstitialFinished";
  // Preferences read when an advertisement ends.
  static constexpr const char* kCurrentUserKey = "curuser";
  static constexpr const char* kMusicMuteKey = "musicmute";

  // Over the client (owned) and the store of the players' options (not owned; may be null).
  VideoAdViewController(std::unique_ptr<TVideoAdClient> client, FW51::TPrefsBase* prefs);
  // Stops and joins the readiness wait.
  ~VideoAdViewController() override;

  // Starts the client with this controller as its delegate.
  void initAdEngine();
  // Adds the zone unless it is there; the first zone added becomes the current zone.
  void AddZone(const FW51::str& zone);
  // Makes a zone of the table the current zone; any other leaves it as it is.
  void SwitchZone(const FW51::str& zone);
  // Plays the current zone's advertisement; without a zone nothing plays.
  void ShowInterstitial();
  // Resumes the advertisement in progress.
  void Unpause();
  // Starts the readiness wait unless it runs.
  void loadFullScreenVideoAd();

  void setPublisherID(const FW51::str& publisherId) { mPublisherID = publisherId; }
  const FW51::str& GetPublisherID() const { return mPublisherID; }
  const std::map<int, FW51::str>& GetZones() const { return mVideoZoneIDs; }
  // The current zone, empty when none was added.
  std::optional<FW51::str> GetCurrentZone();
  bool IsShowingVideoAds() const { return mShowingVideoAds.load(); }
  bool IsLoadingVideoAd() const { return mLoadingVideoAd.load(); }
  bool DidAdPlay() const { return mAdDidPlay.load(); }
  TVideoAdClient* GetClient() const { return client.get(); }
  // Tests shorten the readiness wait.
  void SetZonePollInterval(std::chrono::milliseconds interval);

  // The client's queries and notifications.
  FW51::str GetApplicationId() override { return mPublisherID; }
  std::map<int, FW51::str> GetZoneTable() override { return mVideoZoneIDs; }
  void OnNoFill(const FW51::str&) override {}
  void OnAdsReady(const FW51::str&) override {}
  void OnAdsNotReady(const FW51::str&) override {}
  void OnTakeoverBegan() override;
  void OnTakeoverEnded() override;
  void OnNotServed() override;

 private:
  // The readiness wait (the body of its thread): queries the current zone until it is ready,
  // the attempts run out or the controller is destroyed, then clears mLoadingVideoAd.
  void loadCheck();
  // Resumes the sounds unless the music is muted, then runs the finished callback when the
  // advertisement came from ShowInterstitial.
  void EndAdvertisement();
  void RunFinishedCallback();

  std::unique_ptr<TVideoAdClient> client;
  FW51::TPrefsBase* prefs;
  FW51::str mPublisherID;
  std::map<int, FW51::str> mVideoZoneIDs;
  // The current zone, as plain text under zoneLock: the readiness thread reads it.
  std::mutex zoneLock;
  std::optional<std::string> mVideoZoneID;
  std::atomic<bool> mShowingVideoAds{false};
  std::atomic<bool> mLoadingVideoAd{false};
  std::atomic<bool> mAdDidPlay{false};

  // The readiness thread's wait, which destruction interrupts.
  std::mutex waitLock;
  std::condition_variable wake;
  bool stopping = false;
  std::chrono::milliseconds pollInterval = kZonePollInterval;
  std::thread loadThread;
};

#pragma once
// The video-ad bridge: gives the window manager's script five Lua functions over the video-ad
// view controller, which it creates and owns: StartLoadingVideoAd(), ShowInterstitial(),
// ShowBannerAd(on), SwitchZone(zone) and DidAdPlay(). One process-wide instance, created after
// the window manager; the game does not create it. Main thread only.
#include <memory>

#include "core/str.h"
#include "mobile/videoad/video_ad_client.h"

namespace FW51 {
class TPrefsBase;
struct TEvent;
}  // namespace FW51

class VideoAdViewController;

class TVideoAdBridge {
 public:
  // Makes the bridge over the client (null: this build's, which never has an advertisement)
  // and the store of the players' options (not owned), registers its Lua functions and
  // publishes it; an existing bridge is kept and answered.
  static TVideoAdBridge* Create(FW51::TPrefsBase* prefs,
                                std::unique_ptr<TVideoAdClient> client = nullptr);
  // The bridge or null.
  static TVideoAdBridge* GetInstance();
  // Deletes the bridge: its Lua functions are removed and its view controller's readiness wait
  // is stopped and joined.
  static void Destroy();
  // The bridge's view controller, null without a bridge.
  static VideoAdViewController* GetViewController();

  TVideoAdBridge(const TVideoAdBridge&) = delete;
  TVideoAdBridge& operator=(const TVideoAdBridge&) = delete;
  virtual ~TVideoAdBridge();

  // The ad network's application identifier and a zone to add.
  void Configure(const FW51::str& applicationId, const FW51::str& zoneId);
  void InitAdEngine();
  // On becoming active, resumes an advertisement that is not playing.
  void OnAppEvent(const FW51::TEvent& event);

 private:
  TVideoAdBridge(FW51::TPrefsBase* prefs, std::unique_ptr<TVideoAdClient> client);

  // The Lua functions (video_ad_bridge_lua.cpp).
  void RegisterLuaFunctions();
  void UnregisterLuaFunctions();
  void StartLoadingVideoAd();
  bool ShowInterstitial();
  void ShowBannerAd(bool show);
  void SwitchZone(const FW51::str& zone);
  bool DidAdPlay();
};

/*
 * Keeps one bridge in gBridge and its view controller in gViewController, and passes requests from
 * the script and the program on to the controller. The destructor removes the Lua functions before
 * it deletes the controller, so the script cannot call into one that is gone. The methods use
 * gViewController without a null test, because it exists from the end of the constructor until the
 * destructor.
 */
#include "mobile/videoad/video_ad_bridge.h"

#include <utility>

#include "mobile/videoad/local_video_ad_client.h"
#include "mobile/videoad/video_ad_view_controller.h"
#include "windows/event.h"

namespace {

TVideoAdBridge* gBridge = nullptr;
VideoAdViewController* gViewController = nullptr;

}  // namespace

TVideoAdBridge* TVideoAdBridge::Create(FW51::TPrefsBase* prefs,
                                       std::unique_ptr<TVideoAdClient> client) {
  if (!gBridge) gBridge = new TVideoAdBridge(prefs, std::move(client));
  return gBridge;
}

TVideoAdBridge* TVideoAdBridge::GetInstance() { return gBridge; }

void TVideoAdBridge::Destroy() {
  // Cleared before the delete, so GetInstance answers null while the destructor runs.
  TVideoAdBridge* bridge = gBridge;
  gBridge = nullptr;
  delete bridge;
}

VideoAdViewController* TVideoAdBridge::GetViewController() { return gViewController; }

TVideoAdBridge::TVideoAdBridge(FW51::TPrefsBase* prefs, std::unique_ptr<TVideoAdClient> client) {
  RegisterLuaFunctions();
  if (!client) client = std::make_unique<TLocalVideoAdClient>();
  gViewController = new VideoAdViewController(std::move(client), prefs);
}

TVideoAdBridge::~TVideoAdBridge() {
  UnregisterLuaFunctions();
  delete gViewController;
  gViewController = nullptr;
}

void TVideoAdBridge::Configure(const FW51::str& applicationId, const FW51::str& zoneId) {
  gViewController->setPublisherID(applicationId);
  gViewController->AddZone(zoneId);
}

void TVideoAdBridge::InitAdEngine() { gViewController->initAdEngine(); }

void TVideoAdBridge::OnAppEvent(const FW51::TEvent& event) {
  if (event.type != FW51::TEvent::kActivation || event.code != 1) return;
  // The client is not null here, since the constructor puts the local one in for null. Unpause
  // itself does nothing unless an advertisement is showing.
  if (!gViewController->GetClient()->IsVideoPlaying()) gViewController->Unpause();
}

void TVideoAdBridge::StartLoadingVideoAd() { gViewController->loadFullScreenVideoAd(); }

bool TVideoAdBridge::ShowInterstitial() {
  gViewController->ShowInterstitial();
  return true;
}

void TVideoAdBridge::ShowBannerAd(bool) {}

void TVideoAdBridge::SwitchZone(const FW51::str& zone) { gViewController->SwitchZone(zone); }

bool TVideoAdBridge::DidAdPlay() { return gViewController->DidAdPlay(); }

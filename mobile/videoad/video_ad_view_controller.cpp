/*
 * Carries a request from the script to the client and the client's outcome back to the sounds and
 * the Lua callback. ShowInterstitial sets the flags and calls PlayVideo; OnTakeoverEnded or
 * OnNotServed records the result, and both finish in EndAdvertisement. The readiness wait runs
 * beside this on loadThread. It shares the current zone under zoneLock and the stop flag and
 * interval under waitLock, and reports its end by clearing mLoadingVideoAd.
 */
#include "mobile/videoad/video_ad_view_controller.h"

#include <lua.hpp>

#include <utility>

#include "core/platform.h"
#include "core/prefs.h"
#include "core/system.h"
#include "script/lua_function.h"
#include "sound/sound_manager.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

using FW51::str;

namespace {

constexpr const char* kEmptyZone = "Video ads: an empty zone identifier is ignored";
constexpr int kSharedSection = -1;
constexpr int kAllSoundTypes = -1;

std::string ToStd(const str& text) {
  return std::string(text.c_str(), static_cast<size_t>(text.ByteLength()));
}

// A string of its own (no buffer shared with another thread's handles).
str FromStd(const std::string& text) { return str(text.c_str(), static_cast<int>(text.size())); }

}  // namespace

VideoAdViewController::VideoAdViewController(std::unique_ptr<TVideoAdClient> client,
                                             FW51::TPrefsBase* prefs)
    : client(std::move(client)), prefs(prefs) {}

VideoAdViewController::~VideoAdViewController() {
  {
    // Set under the lock the wait tests it with, so the thread cannot check the flag and then
    // sleep through the notification. The join has to come before the members go, since the thread
    // uses the client and both locks.
    std::lock_guard<std::mutex> hold(waitLock);
    stopping = true;
  }
  wake.notify_all();
  if (loadThread.joinable()) loadThread.join();
}

void VideoAdViewController::initAdEngine() {
  if (client) client->Initialise(this);
}

void VideoAdViewController::AddZone(const str& zone) {
  if (zone.IsEmpty()) {
    FW51::TSystem::DebugOut(kEmptyZone);
    return;
  }
  for (const auto& [number, known] : mVideoZoneIDs) {
    if (known == zone) return;
  }
  // Zones are not removed, so the size plus one is the next free number: the first zone gets 1,
  // the second 2.
  mVideoZoneIDs[static_cast<int>(mVideoZoneIDs.size()) + 1] = zone;
  std::lock_guard<std::mutex> hold(zoneLock);
  if (!mVideoZoneID) mVideoZoneID = ToStd(zone);
}

void VideoAdViewController::SwitchZone(const str& zone) {
  for (const auto& [number, known] : mVideoZoneIDs) {
    if (known == zone) {
      std::lock_guard<std::mutex> hold(zoneLock);
      mVideoZoneID = ToStd(zone);
      return;
    }
  }
}

std::optional<str> VideoAdViewController::GetCurrentZone() {
  std::lock_guard<std::mutex> hold(zoneLock);
  if (!mVideoZoneID) return std::nullopt;
  return FromStd(*mVideoZoneID);
}

void VideoAdViewController::ShowInterstitial() {
  const std::optional<str> zone = GetCurrentZone();
  if (!zone || !client) {
    mShowingVideoAds = false;
    mAdDidPlay = false;
    return;
  }
  // Both flags are set before the call, because a client may report the outcome from inside
  // PlayVideo, as the local one does; EndAdvertisement needs to find the showing flag set.
  mShowingVideoAds = true;
  mAdDidPlay = false;
  client->PlayVideo(*zone, this, false, false);
}

void VideoAdViewController::Unpause() {
  if (!mShowingVideoAds || !client) return;
  if (const std::optional<str> zone = GetCurrentZone()) client->ResumeVideo(*zone);
}

void VideoAdViewController::loadFullScreenVideoAd() {
  // Set here rather than on the thread, so that a second request made before the thread runs
  // starts no second wait.
  if (mLoadingVideoAd.exchange(true)) return;
  // A wait that cleared the flag has ended or is about to.
  if (loadThread.joinable()) loadThread.join();
  loadThread = std::thread(&VideoAdViewController::loadCheck, this);
}

void VideoAdViewController::loadCheck() {
  std::unique_lock<std::mutex> wait(waitLock);
  for (int attempt = 0; attempt < kZonePollAttempts && !stopping; ++attempt) {
    // The first query comes at once, so 300 attempts at 100 ms make 299 pauses, about 29.9 s. The
    // lock is released only during this wait, and a true result means that the controller is being
    // destroyed.
    if (attempt > 0 && wake.wait_for(wait, pollInterval, [this] { return stopping; })) break;
    std::optional<std::string> zone;
    {
      // Copied anew for each attempt, so a SwitchZone during the wait takes effect at the next
      // query, and the client is queried without zoneLock held.
      std::lock_guard<std::mutex> hold(zoneLock);
      zone = mVideoZoneID;
    }
    if (zone && client && client->GetZoneStatus(FromStd(*zone)) == TVideoAdClient::kZoneReady)
      break;
  }
  mLoadingVideoAd = false;
}

void VideoAdViewController::SetZonePollInterval(std::chrono::milliseconds interval) {
  std::lock_guard<std::mutex> hold(waitLock);
  pollInterval = interval;
}

void VideoAdViewController::OnTakeoverBegan() {
  if (FW51::TSoundManager* sound = FW51::TSoundManager::GetInstance()) {
    sound->PauseSounds(true, kAllSoundTypes);
  }
}

void VideoAdViewController::OnTakeoverEnded() {
  mAdDidPlay = true;
  EndAdvertisement();
}

void VideoAdViewController::OnNotServed() {
  mAdDidPlay = false;
  EndAdvertisement();
}

void VideoAdViewController::EndAdvertisement() {
  // The stored user number serves as the section for the mute option: user 2 reads section 2, and
  // without a stored user -1 leads to the shared section. Without preferences the music counts as
  // not muted.
  const int user = prefs ? prefs->GetInt(kCurrentUserKey, -1, kSharedSection) : -1;
  const int musicMuted = prefs ? prefs->GetInt(kMusicMuteKey, 0, user) : 0;
  if (musicMuted == 0) {
    if (FW51::TSoundManager* sound = FW51::TSoundManager::GetInstance()) {
      sound->PauseSounds(false, kAllSoundTypes);
    }
  }
  if (mShowingVideoAds) RunFinishedCallback();
  mShowingVideoAds = false;
}

void VideoAdViewController::RunFinishedCallback() {
  FW51::TWindowManager* windows = FW51::TWindowManager::GetInstance();
  FW51::TWindowScript* script = windows ? windows->GetScript() : nullptr;
  lua_State* state = script ? script->GetLuaState() : nullptr;
  if (!state) return;
  const str name = FW51::TPlatform::GetSetting(kFinishedCallbackSetting, kDefaultFinishedCallback);
  // Looked up by name, never pasted into Lua text: the setting names a function, nothing more.
  std::unique_ptr<FW51::TLuaFunction> callback(script->GetGlobalFunction(name));
  if (!callback) return;
  callback->Push(state);
  // A failed call leaves one value on the stack, which is taken off to keep the stack level.
  if (script->RunFunction(0, 0) != 0) lua_pop(state, 1);
}

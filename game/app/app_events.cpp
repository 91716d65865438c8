/*
 * Takes each engine event and passes it on in a fixed order: the play-time tracker is made or
 * rebound first, then moves to and from the background and URL results are handled, then the
 * options module, the windows and the promotional network get their turn. Touches leave this path
 * early with the dispatcher's answer. The time of the last move to the background is kept here
 * between events, so a return can tell how long the player was away.
 */
#include "game/app/app_events.h"

#include "core/platform.h"
#include "game/app/game_init.h"
#include "game/screens/main_menu.h"
#include "game/screens/mouse_cursor.h"
#include "game/session/game_session.h"
#include "game/session/lua_helpers.h"
#include "script/clock.h"
#include "script/lua_owned_binding.h"
#include "services/promotional_network.h"
#include "windows/event.h"
#include "windows/message.h"
#include "windows/touch_dispatcher.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

using FW51::str;
using FW51::TEvent;

namespace {

constexpr const char kCloseConnectingLua[] = "PopModal('connecting')";
// Two separate chunks run in this order, so the waiting notice is closed before the failure notice
// opens. Each text must fit in 48 characters with its ending zero.
constexpr const char kConnectionFailedLua[][48] = {"PopModal('connecting')",
                                                    "DoModal('scripts/connection_failed.lua')"};
constexpr const char kHeartbeatBlock[] = "Heartbeat_Device";
constexpr const char kHeartbeatNone[] = "none";
constexpr const char kDeviceModel[] = "device.model";
constexpr const char kDeviceSystemVersion[] = "device.systemVersion";
constexpr const char kUnknown[] = "Unknown";
constexpr const char kNotSupported[] = "Not Supported";
constexpr const char kNotificationLaunchBlock[] = "Launched Via Notification";

// Zero doubles as "no move to the background yet", so a move stamped at time 0 does not count as
// one.
uint32_t gBackgroundTime = 0;
TPlayTimeTracker* gTracker = nullptr;

// The message is queued, not delivered here; listeners get it when the manager dispatches its
// messages. Without a manager nothing is made.
void Post(FW51::TWindowManager* manager, int type) {
  if (manager) manager->PostMessage(new FW51::TMessage(type, str(), nullptr));
}

// The values carry no names and are told apart by position alone, so their order and number must
// stay: "none", model, system version, 0, "Not Supported".
void SendHeartbeat() {
  StartMetric(kHeartbeatBlock);
  SetMetricStr(kHeartbeatNone);
  SetMetricStr(FW51::TPlatform::GetSetting(kDeviceModel, kUnknown));
  SetMetricStr(FW51::TPlatform::GetSetting(kDeviceSystemVersion, kUnknown));
  SetMetricInt(0);
  SetMetricStr(kNotSupported);
  EndMetric(kHeartbeatBlock);
}

void SendNotificationLaunch() {
  StartMetric(kNotificationLaunchBlock);
  SetMetricStr(GetCurrentTimeStamp());
  EndMetric(kNotificationLaunchBlock);
}

// A reminder that came due while the game was away, shown over the menu with its text; only
// to a player who asked for reminders and still wants them.
void ShowReminder(const str& text) {
  const TGameSession* session = TGameSession::GetInstance();
  if (text.IsEmpty() || !session || !session->WasNotificationAlertShown() ||
      !TGameSession::AreNotificationsEnabled()) {
    return;
  }
  TMainMenu::ShowReminder(text);
}

// Code 0 is the move to the background and 1 the return; other codes do nothing here.
void OnActivation(FW51::TWindowManager* manager, const TEvent& event) {
  TGameSession* session = TGameSession::GetInstance();
  if (event.code == 0) {
    // Every receiver sees the message twice in a row.
    Post(manager, kAppBackgroundMessage);
    Post(manager, kAppBackgroundMessage);
    gBackgroundTime = FW51::TClock::GetPlatformTime();
    if (session) session->OnAppActivation(false);
  } else if (event.code == 1) {
    // Posted before the heartbeat is written, so the message is already waiting when the heartbeat
    // block begins.
    Post(manager, kAppForegroundMessage);
    if (session) session->CheckOtherMusic();
    // An absence of exactly 1200000 ms counts and one of 1199999 does not. The stored time stays
    // after the return, until the next move away or a reset.
    if (gBackgroundTime != 0 &&
        FW51::TClock::GetPlatformTime() - gBackgroundTime >= kLongAbsenceMs) {
      EndFirstLaunch();
    }
    if (session) session->OnAppActivation(true);
    SendHeartbeat();
  }
}

}  // namespace

int HandleAppEvent(FW51::TPlatform* platform, const TEvent& event) {
  // Called for its side effect: it makes the tracker and binds its globals to the current script,
  // even for an event that goes no further.
  TPlayTimeTracker::GetInstance();
  if (event.type == TEvent::kScriptResume) return 0;
  FW51::TWindowManager* manager = platform ? platform->GetWindowManager() : nullptr;
  // Activation does not end the handling; the event still goes on to the receivers below.
  if (event.type == TEvent::kActivation) OnActivation(manager, event);
  if (event.type == TEvent::kUrlFailed && manager && manager->GetScript()) {
    for (const char* text : kConnectionFailedLua) manager->GetScript()->DoLuaString(text, -1, 0);
  }
  // A page that opened ends the wait too; otherwise its notice would stay until cancelled.
  if (event.type == TEvent::kUrlOpened && manager && manager->GetScript()) {
    manager->GetScript()->DoLuaString(kCloseConnectingLua, -1, 0);
  }
  // Comes before the touch branch, so the options module is handed touches as well.
  if (TModuleBootstrap* bootstrap = TModuleBootstrap::GetInstance()) {
    bootstrap->ForwardEvent(event);
  }
  if (event.type == TEvent::kTouches) {
    // A touch event without a list counts as unclaimed and must not be dereferenced.
    if (!event.touches) return 0;
    return FW51::TTouchDispatcher::GetInstance()->Dispatch(*event.touches) ? 1 : 0;
  }
  if (event.type == TEvent::kPointerQuery) {
    // The mouse over what chooses no cursor (every screen but the game's floor) shows the arrow.
    TMouseCursor* cursor = TMouseCursor::GetInstance();
    // The count is read before the windows see the query and compared afterwards; a choice made in
    // between changes it, and the arrow then leaves that choice alone. With no manager nothing can
    // choose, so the arrow is set.
    const unsigned choices = cursor->GetChoices();
    if (manager) manager->HandleEvent(event);
    if (cursor->GetChoices() == choices) cursor->SetCursor(TMouseCursor::kArrow);
  } else if (manager) {
    manager->HandleEvent(event);
  }
  if (TPromotionalNetwork* network = TPromotionalNetwork::GetInstance()) {
    network->OnAppEvent(event);
  }
  if (event.type == TEvent::kNotificationLaunch) {
    SendNotificationLaunch();
    ShowReminder(event.text);
  }
  return 1;
}

uint32_t GetBackgroundTime() { return gBackgroundTime; }

void ResetBackgroundTime() { gBackgroundTime = 0; }

TPlayTimeTracker* TPlayTimeTracker::GetInstance() {
  if (!gTracker) gTracker = new TPlayTimeTracker();
  // Checked on each call because the window manager may have got another script since the last
  // one.
  gTracker->BindToScript();
  return gTracker;
}

// Clearing the pointer lets the next GetInstance make a new tracker and makes a second Destroy
// harmless.
void TPlayTimeTracker::Destroy() {
  delete gTracker;
  gTracker = nullptr;
}

TPlayTimeTracker::TPlayTimeTracker() : comicScreenClock(FW51::TClock::Create()) {}

void TPlayTimeTracker::BindToScript() {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindowScript* script = manager ? manager->GetScript() : nullptr;
  // Without a script nothing is remembered, so a later call tries again.
  if (!script) return;
  // The address alone is not enough: a new script may be allocated where a deleted one was. The
  // flag shared with the old script tells the two apart.
  if (script == boundScript && boundScriptAlive && *boundScriptAlive) return;
  boundScript = script;
  boundScriptAlive = script->GetAlive();
  lua_State* state = script->GetLuaState();
  FW51::LPCD::RegisterOwnedMember(state, "StartComicScreenTimer", luaOwner, this,
                                  &TPlayTimeTracker::StartComicScreenTimer);
  FW51::LPCD::RegisterOwnedMember(state, "PauseComicScreenTimer", luaOwner, this,
                                  &TPlayTimeTracker::PauseComicScreenTimer);
}

void TPlayTimeTracker::StartComicScreenTimer() { comicScreenClock->Start(); }

void TPlayTimeTracker::PauseComicScreenTimer() { comicScreenClock->Pause(); }

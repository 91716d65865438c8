#pragma once
// What the game does with every engine event: touches go to the touch dispatcher only; a move to
// the background posts the user message 1000 twice and schedules the reminders, a return posts
// 1001, cancels them and reports a device heartbeat; a URL that failed to open shows the
// connection notice; every other event goes to the options module, the window manager and the
// promotional network, and a launch from a notification is reported and its reminder shown over
// the main menu (when the player wants reminders).
#include <cstdint>
#include <memory>

#include "script/lua_owned_binding.h"

namespace FW51 {
class TClock;
class TPlatform;
class TScript;
struct TEvent;
}  // namespace FW51

// The user messages posted on a move to the background and back.
inline constexpr int kAppBackgroundMessage = 1000;
inline constexpr int kAppForegroundMessage = 1001;
// A stay in the background at least this long (ms) ends the first launch.
inline constexpr uint32_t kLongAbsenceMs = 1200000;

// 0 for an event of type 0 (which reaches nobody), the touch dispatcher's answer for touches, 1
// for everything else.
int HandleAppEvent(FW51::TPlatform* platform, const FW51::TEvent& event);

// The platform time (ms) at the last move to the background; 0 before the first.
uint32_t GetBackgroundTime();
// Forgets the background time (a new game).
void ResetBackgroundTime();

// Keeps the comic-screen clock the scripts start and pause through StartComicScreenTimer and
// PauseComicScreenTimer. Made on the first engine event; its globals follow the window
// manager's script.
class TPlayTimeTracker {
 public:
  // The tracker, made on first use; binds its globals when the window manager's script is not
  // the one they were bound in.
  static TPlayTimeTracker* GetInstance();
  // Deletes the tracker (tests and a tidy exit).
  static void Destroy();

  void StartComicScreenTimer();
  void PauseComicScreenTimer();
  const std::shared_ptr<FW51::TClock>& GetComicScreenClock() const { return comicScreenClock; }

 private:
  TPlayTimeTracker();
  void BindToScript();

  // Created paused.
  std::shared_ptr<FW51::TClock> comicScreenClock;
  FW51::TScript* boundScript = nullptr;
  std::shared_ptr<bool> boundScriptAlive;
  FW51::TLuaBindingOwner luaOwner;
};

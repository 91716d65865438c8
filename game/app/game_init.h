#pragma once
// The game's start and end on the running engine. InitGame carries saves over from the older
// install location, fixes the logical screen, loads the non-localised strings, creates the
// game's services in order, points the online services at their servers, registers the game's
// window types and its global Lua functions, and runs "scripts/mainloop.lua", which opens the
// first screen. ShutdownGame takes the path of a move to the background, then ends the
// services. Main thread only.
#include <lua.hpp>

#include <span>

#include "core/str.h"
#include "windows/window.h"

namespace FW51 {
class TPlatform;
class TWindowManager;
struct TEvent;
}  // namespace FW51

// The script that opens the first screen, and the name the root screen gets before it runs.
inline constexpr const char kMainLoopScript[] = "scripts/mainloop.lua";
inline constexpr const char kSplashScreenName[] = "splashscreen";
// The strings every language shares.
inline constexpr const char kNonLocalizedStrings[] = "non_localized_strings.xml";
// The logical screen.
inline constexpr int kScreenWidth = 1024;
inline constexpr int kScreenHeight = 768;
// Where an older install kept the preferences, below the folder above the user's data folder.
inline constexpr const char kOldPrefsLocation[] = "Library/Preferences/BistrovaJX/prefs.dat";
inline constexpr const char kPrefsFile[] = "user:prefs.dat";

void InitGame(FW51::TPlatform* platform);
// Runs once after InitGame; later calls do nothing.
void ShutdownGame(FW51::TPlatform* platform);

// When "user:prefs.dat" does not exist, copies the older install's file (byte for byte, in one
// write) to its place; nothing when there is none. True when a file was copied.
bool CarryOverOldPrefs();
// The setting "version" with its first "d" taken out.
FW51::str PromoGameVersion();

// A window type the game registers, with the class name its windows answer.
struct TGameWindowType {
  const char* typeName;
  FW51::TWindow::TCreateFunction create;
  const char* className;
};
// The game's window types, in registration order.
std::span<const TGameWindowType> GetGameWindowTypes();
void RegisterGameWindowTypes(FW51::TWindowManager* manager);

// The module bootstrap: makes the options module, the profiles module (the preferences store
// exists from then on) and the credits module's registration. Kept for the process.
class TModuleBootstrap {
 public:
  // Makes the bootstrap (an earlier one is deleted first).
  static void Create();
  static TModuleBootstrap* GetInstance();
  // Deletes the bootstrap and the options and profiles modules (nothing in the game does; tests
  // and a tidy exit may).
  static void Destroy();

  // Hands the event to the options module's handler.
  void ForwardEvent(const FW51::TEvent& event);

 private:
  TModuleBootstrap();
};

// The main file's twelve Lua globals.
void RegisterGameGlobals(lua_State* state);
// Shows GetVersion in the text window "version" under the top modal window.
void SetVersion();
// Kept; nothing on this platform reads them.
void AllowQuitCofirm(bool on);
void InQuitCofirm(bool on);
bool IsQuitConfirmAllowed();
bool IsInQuitConfirm();
// True: pauses the session clock and answers whether it was running. False: starts it and
// answers true.
bool QuitConfirmPause(bool pause);
// The root window holds a window named "maingamewindow".
bool CurrentlyInGame();
void SetTopModalOnly(bool on);
void ShowAnyCursor(bool on);
// Shows and enables (true) or hides and disables (false) the window "toplevelmainmenu".
void HideMainMenu(bool visible);
FW51::str GetLocalization();
// The setting "version", "0.0.0" without one.
FW51::str GetVersion();
// Computed at the first call: true unless the profiles module has a user. A long stay in the
// background (EndFirstLaunch) makes it false.
bool IsFirstLaunch();
void EndFirstLaunch();
// Forgets the first-launch value and the quit-confirm flags (a new game).
void ResetGameGlobals();

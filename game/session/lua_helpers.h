#pragma once
// The Lua helper library: small functions the game's scripts (as Lua globals) and the game's
// code use over and over: named windows under the current screen, settings, scaling of script
// coordinates, status blocks for the game state, time stamps and time windows, UUIDs, the
// system version and opening URLs. Main thread only.
//
// A named window is looked for under the window manager's top modal window at any depth (the
// window itself first); "with fallback" also looks under that window's parent when it is not
// found there. Without a top modal window nothing is found.
#include <lua.hpp>

#include <ctime>
#include <optional>

#include "core/rect.h"
#include "core/str.h"
#include "core/wall_clock.h"

namespace FW51 {
class TWindow;
}

// Registers the library's 26 Lua globals on the state.
void RegisterLuaHelpers(lua_State* state);

// Named windows.
FW51::TWindow* FindNamedWindow(const FW51::str& name, bool withFallback);
// on = 1 shows, then enables the window; anything else hides and disables it, and a button
// loses its hover state. A null window is ignored.
void EnableWindow(FW51::TWindow* window, int on);
// With fallback.
void EnableNamedWindow(const FW51::str& name, int on);
// The named window under the parent (any depth, the parent first).
void EnableChildWindow(FW51::TWindow* parent, const FW51::str& name, int on);
// A button's toggle state; false for another window or none.
bool GetChecked(const FW51::str& name);
void SetChecked(const FW51::str& name, bool on);
// With fallback: reads the window file through the window script's ReadFile, the file name
// passed as an argument, with the window as the parent of the windows the file makes.
void CreateChild(const FW51::str& name, const FW51::str& file);
// With fallback: gives the window the input focus.
void KludgeSetFocus(const FW51::str& name);
// Gives the window (null: none) the input focus, first telling the window that had it that it
// lost it, which the window manager leaves to its caller: a text edit ends its editing then.
void MoveFocus(FW51::TWindow* next);
// The left and top edges of the window's rectangle; 0 when not found.
int GetWindowX(const FW51::str& name);
int GetWindowY(const FW51::str& name);
// The top modal window (or a window holding it) is popped; another window, found with
// fallback, is taken out of its parent and destroyed at the window manager's next safe point.
void CloseNamedWindow(const FW51::str& name);
// The text of a text window.
void SetNamedWindowText(const FW51::str& name, const FW51::str& text);
// A text window's text through the string table's "formattext.outline_rgb_cpp" format: the four
// integers are its arguments 1 to 4 and the text argument 5.
void SetOutlinedText(const FW51::str& name, const FW51::str& text, int a, int b, int c, int d);
void SetOutlinedNumber(const FW51::str& name, int number, int a, int b, int c, int d);
// Moves the window by (dx, dy); true when it was found.
bool MoveNamedWindowBy(const FW51::str& name, int dx, int dy);

// Settings.
bool IsSettingEnabled(const FW51::str& name);
FW51::str GetSetting(const FW51::str& name, const FW51::str& defaultValue);

// Script coordinates on this screen: FW51::ScaleCoordinate (platform/coordinate_scaling.h).
int ScaleCoordinate(int value);
// Forgets the kept scale so that the next call reads it again (tests).
void ResetDisplayScaling();

// Status blocks of the game state: "begin-status", "add-value", "end-status".
void StartMetric(const FW51::str& name);
void EndMetric(const FW51::str& name);
void SetMetricInt(int value);
void SetMetricStr(const FW51::str& text);

// Time. The current local time in the C library's asctime form (24 characters and a line
// break); seconds since 1970 (UTC).
FW51::str GetCurrentTimeStamp();
double GetCurrentEpochTime();
// "%Y-%m-%d %H:%M" as local time with seconds 0; none for a text off the pattern.
std::optional<std::time_t> ParseLocalTime(const FW51::str& text);
// from <= now <= to, both "%Y-%m-%d %H:%M"; false, with a trace line, for a text off it.
bool IsCurrentTimeInRange(const FW51::str& from, const FW51::str& to);
// The local time as "%Y%m%d%H%M" compared with each text over the text's length: false when
// from is greater, else whether to is greater or equal.
bool IsCurrentTimeBetween(const FW51::str& from, const FW51::str& to);

// The calendar clock's test hook, under the name the game's tests know.
using TCurrentTimeHook = FW51::TWallClock::THook;

// A new random UUID: 36 characters, upper-case hexadecimal digits in groups of 8, 4, 4, 4 and
// 12 joined by hyphens.
FW51::str GenerateUuid();
// The parts of the setting "device.systemVersion" ("12.4"): 0 for a missing part.
int GetMajorSystemVersion();
int GetMinorSystemVersion();
// Copies a file between native paths; false when it fails or the target exists.
bool CopyFile(const FW51::str& source, const FW51::str& target);
// One turn added to a negative angle, or taken from one above a turn (radians).
void WrapAngle(float& angle);
float GetPi();
// Halfway between the edges, each halving truncated toward zero.
FW51::TPoint GetRectCenter(const FW51::TRect& rect);
// Hands an http, https or mailto URL to the desktop's opener; anything else is refused with a
// trace line. No engine event follows.
void OpenUrl(const FW51::str& url);
// No visible effect: no e-mail text input is set up.
void EnableEmailKeys(bool on);
bool RuntimeDebugCheck();

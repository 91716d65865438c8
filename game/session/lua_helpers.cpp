/*
 * Free functions over the window manager, settings, game state and clocks. Those for windows take
 * a name and look it up anew on each call, starting at the top modal window, and mostly do nothing
 * when it is not found. The status functions pass a begin, values and an end to the game state, so
 * their calls must come in that order. The time functions compare the present moment with limits
 * given as text.
 */
#include "game/session/lua_helpers.h"

#include <uuid/uuid.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/format.h"
#include "core/platform.h"
#include "core/string_table.h"
#include "core/system.h"
#include "core/wall_clock.h"
#include "platform/coordinate_scaling.h"
#include "platform/url_opener.h"
#include "windows/button.h"
#include "windows/game_state.h"
#include "windows/text.h"
#include "windows/window.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

using FW51::str;
using FW51::TWindow;

namespace {

constexpr const char kReadFileGlobal[] = "ReadFile";
constexpr const char kOutlineLabel[] = "formattext.outline_rgb_cpp";
constexpr const char kSystemVersionSetting[] = "device.systemVersion";
constexpr const char kBeginStatus[] = "begin-status";
constexpr const char kAddValue[] = "add-value";
constexpr const char kEndStatus[] = "end-status";
constexpr const char kTimePattern[] = "%Y-%m-%d %H:%M";
constexpr const char kBadTimeText[] =
    "IsCurrentTimeInRange: \"%s\" is not a time of the form YYYY-MM-DD HH:MM";
constexpr const char kKeepsOpenScreen[] =
    "CloseNamedWindow: \"%s\" is the root window, which stays";
constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;

FW51::TWindowManager* Manager() { return FW51::TWindowManager::GetInstance(); }

// Climbs from `of` through its parents, so a window also counts as its own ancestor. A null `of`
// gives false.
bool IsAncestorOrSelf(const TWindow* window, const TWindow* of) {
  for (const TWindow* w = of; w; w = w->GetParent()) {
    if (w == window) return true;
  }
  return false;
}

// Without a game state the value is dropped silently.
void SetGameState(const char* name, const str& value) {
  if (FW51::TGameState* state = FW51::TGameState::GetInstance()) state->SetState(name, value);
}

// "a.b.c" part index (0 or 1) as an integer; 0 when the part is missing.
int SystemVersionPart(int part) {
  // For "16.4.1" and part 1, the first dot is at index 2, so the number is read from index 3 on.
  const str version = FW51::TPlatform::GetSetting(kSystemVersionSetting, str());
  int start = 0;
  for (int i = 0; i < part; ++i) {
    const int dot = version.FindChar('.', 0, start);
    if (dot < 0) return 0;
    start = dot + 1;
  }
  return version.ToInt(start);
}

}  // namespace

// Named windows

TWindow* FindNamedWindow(const str& name, bool withFallback) {
  // Only the top modal window is searched at first, so a name in a screen beneath it stays hidden.
  // The fallback starts again from that window's parent, if it has one.
  FW51::TWindowManager* manager = Manager();
  TWindow* top = manager ? manager->GetTopModal() : nullptr;
  if (!top) return nullptr;
  if (TWindow* found = top->FindChild(name, -1)) return found;
  TWindow* parent = withFallback ? top->GetParent() : nullptr;
  return parent ? parent->FindChild(name, -1) : nullptr;
}

void EnableWindow(TWindow* window, int on) {
  if (!window) return;
  // Only exactly 1 switches the window on; any other number, 2 or -1 included, hides and disables
  // it.
  if (on == 1) {
    window->SetFlags(window->GetFlags() | TWindow::kFlagVisible);
    window->SetFlags(window->GetFlags() | TWindow::kFlagEnabled);
    return;
  }
  window->SetFlags(window->GetFlags() & ~TWindow::kFlagVisible);
  window->SetFlags(window->GetFlags() & ~TWindow::kFlagEnabled);
  // Sent whether or not the pointer was over the button.
  if (auto* button = FW51::window_cast<FW51::TButton>(window)) button->OnMouseLeave();
}

void EnableNamedWindow(const str& name, int on) { EnableWindow(FindNamedWindow(name, true), on); }

void EnableChildWindow(TWindow* parent, const str& name, int on) {
  if (parent) EnableWindow(parent->FindChild(name, -1), on);
}

// A missing window and one that is not a button both read as unchecked.
bool GetChecked(const str& name) {
  const auto* button = FW51::window_cast<FW51::TButton>(FindNamedWindow(name, false));
  return button && button->GetToggleState();
}

void SetChecked(const str& name, bool on) {
  if (auto* button = FW51::window_cast<FW51::TButton>(FindNamedWindow(name, false))) {
    button->SetToggleState(on);
  }
}

void CreateChild(const str& name, const str& file) {
  TWindow* window = FindNamedWindow(name, true);
  FW51::TWindowScript* script = Manager() ? Manager()->GetScript() : nullptr;
  lua_State* state = script ? script->GetLuaState() : nullptr;
  // Every check comes before the push, so an early return cannot leave a parent on the script's
  // stack.
  if (!window || !state) return;
  // Makes `window` the parent while the file runs, so that the windows it creates go there. The
  // pop below must match this push.
  script->PushParentWindow(window);
  lua_getglobal(state, kReadFileGlobal);
  lua_pushlstring(state, file.c_str(), static_cast<size_t>(file.ByteLength()));
  // One argument, the file name pushed above, and no results.
  script->RunFunction(1, 0);
  script->PopParentWindow();
}

void KludgeSetFocus(const str& name) {
  // Manager() cannot be null here, because without one FindNamedWindow() finds nothing.
  if (TWindow* window = FindNamedWindow(name, true)) Manager()->SetFocus(window);
}

void MoveFocus(TWindow* next) {
  FW51::TWindowManager* manager = Manager();
  if (!manager) return;
  TWindow* previous = manager->GetFocus();
  // The old window hears of the loss, and who comes next, before the focus moves. Nothing is sent
  // when the focus stays where it is.
  if (previous && previous != next) previous->OnLoseFocus(next);
  manager->SetFocus(next);
}

// 0 also stands for a window that was not found, so a caller cannot tell it from one at the left
// edge.
int GetWindowX(const str& name) {
  const TWindow* window = FindNamedWindow(name, false);
  return window ? window->GetRect().left : 0;
}

int GetWindowY(const str& name) {
  const TWindow* window = FindNamedWindow(name, false);
  return window ? window->GetRect().top : 0;
}

// Takes one of two ways: a window that holds the top modal one is closed through the modal stack,
// any other is detached and destroyed directly.
void CloseNamedWindow(const str& name) {
  FW51::TWindowManager* manager = Manager();
  TWindow* top = manager ? manager->GetTopModal() : nullptr;
  if (!top) return;
  TWindow* window = FindNamedWindow(name, true);
  if (!window) return;
  // A window that holds the open screen goes by popping modal windows down to it.
  if (IsAncestorOrSelf(window, top)) {
    // The root window is an ancestor too, and popping down to it would leave no screen, so it is
    // refused with a log line.
    if (window == manager->GetRootWindow()) {
      FW51::TSystem::DebugOut(FW51::Format(kKeepsOpenScreen, name));
      return;
    }
    manager->DoPopModal(name);
    return;
  }
  // Detached first, so the parent no longer lists a window that is about to be destroyed.
  if (TWindow* parent = window->GetParent()) parent->RemoveChild(window);
  manager->SafeDestroyWindow(window);
}

void SetNamedWindowText(const str& name, const str& text) {
  if (auto* window = FW51::window_cast<FW51::TText>(FindNamedWindow(name, false))) {
    window->SetLabel(text);
  }
}

void SetOutlinedText(const str& name, const str& text, int a, int b, int c, int d) {
  auto* window = FW51::window_cast<FW51::TText>(FindNamedWindow(name, false));
  FW51::TStringTable* strings = FW51::TPlatform::GetStrings();
  if (!window || !strings) return;
  // The format comes from the string table and receives the four numbers before the text, so the
  // entry has to take them in that order.
  const str format = strings->GetString(kOutlineLabel, str(), str(), str(), str(), str());
  window->SetLabel(FW51::Format(format, a, b, c, d, text));
}

void SetOutlinedNumber(const str& name, int number, int a, int b, int c, int d) {
  SetOutlinedText(name, FW51::Format("%d", number), a, b, c, d);
}

bool MoveNamedWindowBy(const str& name, int dx, int dy) {
  TWindow* window = FindNamedWindow(name, false);
  if (!window) return false;
  const FW51::TRect rect = window->GetRect();
  window->SetPosition(rect.left + dx, rect.top + dy);
  return true;
}

// Settings

bool IsSettingEnabled(const str& name) { return FW51::TPlatform::GetSettingBool(name); }

str GetSetting(const str& name, const str& defaultValue) {
  return FW51::TPlatform::GetSetting(name, defaultValue);
}

// Display scaling

int ScaleCoordinate(int value) { return FW51::ScaleCoordinate(value); }

void ResetDisplayScaling() { FW51::ResetCoordinateScaling(); }

// Status blocks

void StartMetric(const str& name) { SetGameState(kBeginStatus, name); }
void EndMetric(const str& name) { SetGameState(kEndStatus, name); }
// Numbers and texts go out under the same state name, a number as decimal text.
void SetMetricInt(int value) { SetGameState(kAddValue, FW51::Format("%d", value)); }
void SetMetricStr(const str& text) { SetGameState(kAddValue, text); }

// Time

str GetCurrentTimeStamp() { return FW51::TWallClock::GetTimeStamp(); }

double GetCurrentEpochTime() { return FW51::TWallClock::GetEpochSeconds(); }

std::optional<std::time_t> ParseLocalTime(const str& text) {
  // Starts from zeros, because strptime() fills in just the fields its pattern names.
  std::tm local{};
  const char* end = strptime(text.c_str(), kTimePattern, &local);
  // The whole text must match: one that ends in "10:30:15" leaves ":15" unread and is refused.
  if (!end || *end != '\0') return std::nullopt;
  local.tm_sec = 0;
  // -1 lets mktime() work out whether daylight saving time applies on that day.
  local.tm_isdst = -1;
  const std::time_t time = std::mktime(&local);
  if (time == static_cast<std::time_t>(-1)) return std::nullopt;
  return time;
}

bool IsCurrentTimeInRange(const str& from, const str& to) {
  const std::optional<std::time_t> start = ParseLocalTime(from);
  const std::optional<std::time_t> end = ParseLocalTime(to);
  if (!start || !end) {
    // Reports `from` when it is unreadable, even if both are, and otherwise `to`.
    FW51::TSystem::DebugOut(FW51::Format(kBadTimeText, start ? to : from));
    return false;
  }
  const std::time_t now = FW51::TWallClock::GetTime();
  // Both limits belong to the range, but their seconds are 0: an end of 10:30 still includes
  // 10:30:00 and not 10:30:01. Limits in reverse order give false.
  return *start <= now && now <= *end;
}

bool IsCurrentTimeBetween(const str& from, const str& to) {
  return FW51::TWallClock::IsLocalTimeBetween(from, to);
}

// The rest

str GenerateUuid() {
  uuid_t uuid;
  uuid_generate_random(uuid);
  // 32 hexadecimal digits, 4 hyphens and the closing zero.
  char text[37];
  uuid_unparse_upper(uuid, text);
  return str(text);
}

int GetMajorSystemVersion() { return SystemVersionPart(0); }
int GetMinorSystemVersion() { return SystemVersionPart(1); }

bool CopyFile(const str& source, const str& target) {
  std::error_code error;
  // Without further options copy_file() does not overwrite: an existing target gives false and
  // stays as it is. The error code keeps a failure from throwing.
  return std::filesystem::copy_file(source.c_str(), target.c_str(), error) && !error;
}

void WrapAngle(float& angle) {
  if (angle < 0.0f) {
    angle += kTwoPi;
  } else if (angle > kTwoPi) {
    angle -= kTwoPi;
  }
}

float GetPi() { return kPi; }

FW51::TPoint GetRectCenter(const FW51::TRect& rect) {
  // Half the width is added to the left edge, and whole-number division drops the fraction: 10 to
  // 15 gives 10 + 2 = 12.
  return FW51::TPoint(rect.left + (rect.right - rect.left) / 2,
                      rect.top + (rect.bottom - rect.top) / 2);
}

void OpenUrl(const str& url) {
  FW51::OpenUrlInBrowser(std::string(url.c_str(), static_cast<size_t>(url.ByteLength())));
}

void EnableEmailKeys(bool) {}

bool RuntimeDebugCheck() { return false; }

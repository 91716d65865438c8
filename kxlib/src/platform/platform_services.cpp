/*
 * Passes requests from game and window code on to TPlatformData, TIPhoneDisplay and the URL
 * opener, and routes events back the other way. Window code comes in through a TWindowShell
 * adapter whose overrides end in the same static calls. Events go through RaiseEvent to one
 * replaceable handler, or to the game's event callback when none is set.
 */
#include "platform/platform_services.h"

#include "core/platform.h"
#include "core/system.h"
#include "platform/engine_platform.h"
#include "platform/iphone_display.h"
#include "platform/platform_data.h"
#include "platform/url_opener.h"
#include "windows/event.h"
#include "windows/window_shell.h"

namespace FW51 {
namespace {

constexpr const char kWebOnly[] = "TPlatformServices::OpenURL could not open %s";

TPlatformServices::TEventHandler gEventHandler = nullptr;

// Has no state of its own, so one shared object serves every window.
class TServicesWindowShell : public TWindowShell {
 public:
  void ShowKeyboard(int keyboardKind, int capitalization) override {
    TPlatformServices::ShowKeyboard(keyboardKind, capitalization);
  }
  void HideKeyboard() override { TPlatformServices::HideKeyboard(); }
  void SetKeyboardText(const str& text) override { TPlatformServices::SetKeyboardText(text); }
  // The qualifier is needed: unqualified, the name would find this member and call itself without
  // end.
  bool OpenWebLink(std::string_view url) override { return FW51::OpenWebLink(url); }
};

}  // namespace

// Made at the first call and kept until the process ends, so callers may hold on to the reference.
TWindowShell& TPlatformServices::GetWindowShell() {
  static TServicesWindowShell shell;
  return shell;
}

TPlatformServices* TPlatformServices::GetInstance() {
  static TPlatformServices services;
  return &services;
}

str TPlatformServices::GetLanguage() { return TSystem::GetLanguage(); }

// The two hints are stored before the keyboard is shown, so it opens with this call's values
// rather than the previous ones.
void TPlatformServices::ShowKeyboard(int keyboardKind, int capitalization) {
  TPlatformData::SetKeyboardType(keyboardKind);
  TPlatformData::SetKeyboardCapitalization(capitalization);
  TPlatformData::ShowKeyboard();
}

void TPlatformServices::HideKeyboard() { TPlatformData::HideKeyboard(); }

void TPlatformServices::SetKeyboardText(const str& text) { TPlatformData::SetKeyboardText(text); }

int TPlatformServices::GetDisplayKind() { return TIPhoneDisplay::GetDisplayKind(); }

float TPlatformServices::GetContentScale() { return TIPhoneDisplay::GetContentScale(); }

void TPlatformServices::StartActivityIndicator(int style, int x, int y) {
  TPlatformData::StartActivityIndicator(style, x, y);
}

void TPlatformServices::StopActivityIndicator() { TPlatformData::StopActivityIndicator(); }

void TPlatformServices::SetDisplayMode(const TScaledDisplayMode& mode) {
  TIPhoneDisplay* display = TIPhoneDisplay::GetInstance();
  // Without a display the mode is dropped, and the root window keeps its size too.
  if (!display) return;
  // A refused mode still resizes the root window, to the mode that stays.
  display->SetScaledDisplayMode(mode);
  TEnginePlatform::SetScreenMode(*display->GetScreenMode());
}

void TPlatformServices::GetDisplayMode(TScaledDisplayMode& mode) {
  const TIPhoneDisplay* display = TIPhoneDisplay::GetInstance();
  mode = display ? *display->GetScaledDisplayMode() : TScaledDisplayMode();
}

bool TPlatformServices::IsOtherAudioPlaying() { return false; }

void TPlatformServices::OpenURL(const str& url, int escape, int followRedirects) {
  TPlatformData::OpenURL(url.c_str(), escape, followRedirects);
}

bool TPlatformServices::OpenURL(const str& url) {
  // The refusal is raised before the return, so the event handler runs inside this call.
  if (!IsWebUrl(url.c_str())) {
    TSystem::DebugOut(str::Format(kWebOnly, url.c_str()));
    RaiseUrlResult(false);
    return false;
  }
  // The result arrives through the callback; true means only that the URL was handed over, not
  // that it opened.
  const bool handed = OpenUrlInBrowser(url.c_str(), RaiseUrlResult);
  if (!handed) TSystem::DebugOut(str::Format(kWebOnly, url.c_str()));
  return handed;
}

// The previous handler is returned so that a temporary one can be undone by passing the old one
// back, null included.
TPlatformServices::TEventHandler TPlatformServices::SetEventHandler(TEventHandler handler) {
  const TEventHandler previous = gEventHandler;
  gEventHandler = handler;
  return previous;
}

// A handler replaces the game's event callback rather than adding to it. The int that SendEvent
// answers is dropped.
void TPlatformServices::RaiseEvent(const TEvent& event) {
  if (gEventHandler) {
    gEventHandler(event);
  } else {
    TPlatformData::SendEvent(event);
  }
}

}  // namespace FW51

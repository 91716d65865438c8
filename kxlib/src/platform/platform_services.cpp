#include "platform/platform_services.h"

#include "platform/iphone_display.h"
#include "platform/platform_data.h"
#include "platform/url_opener.h"
#include "render/renderer.h"
#include "windows/event.h"
#include "windows/screen.h"
#include "windows/window.h"
#include "windows/window_manager.h"

namespace FW51 {
namespace {

constexpr const char kWebOnly[] = "TPlatformServices::OpenURL could not open %s";

TPlatformServices::TEventHandler gEventHandler = nullptr;

constexpr const char kInitCacheSetting[] = "initcache";
constexpr const char kWidthSetting[] = "width";
constexpr const char kHeightSetting[] = "height";

// The engine's side of a display mode change: the root window (a screen, made when there is
// none) takes the render size, which also becomes the renderer's clip rectangle; the renderer
// sizes its draw cache for the mode.
void ApplyScreenMode(const TPlatform::TDisplayMode& mode) {
  if (mode.renderWidth == TPlatform::TDisplayMode::kUnset ||
      mode.renderHeight == TPlatform::TDisplayMode::kUnset) {
    return;
  }
  if (TWindowManager* manager = TWindowManager::GetInstance()) {
    if (!manager->GetRootWindow()) manager->SetRootWindow(new TScreen());
    manager->GetRootWindow()->SetSize(mode.renderWidth, mode.renderHeight);
  }
  TRenderer* renderer = TRenderer::FindInstance();
  if (!renderer) return;
  renderer->PopClipRect();
  renderer->PushClipRect(TRect(0, 0, mode.renderWidth, mode.renderHeight));
  renderer->OnSetting(kInitCacheSetting, "1");
  renderer->OnSetting(kWidthSetting, str::Format("%d", mode.width));
  renderer->OnSetting(kHeightSetting, str::Format("%d", mode.height));
}

}  // namespace

TPlatformServices* TPlatformServices::GetInstance() {
  static TPlatformServices services;
  return &services;
}

str TPlatformServices::GetLanguage() { return TPlatformData::GetLanguage(); }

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
  if (!display) return;
  // A refused mode still resizes the root window, to the mode that stays.
  display->SetScaledDisplayMode(mode);
  ApplyScreenMode(*display->GetScreenMode());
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
  const bool opened = IsWebUrl(url.c_str()) && OpenUrlInBrowser(url.c_str());
  if (!opened) TPlatformData::DebugOut(str::Format(kWebOnly, url.c_str()));
  RaiseUrlResult(opened);
  return opened;
}

TPlatformServices::TEventHandler TPlatformServices::SetEventHandler(TEventHandler handler) {
  const TEventHandler previous = gEventHandler;
  gEventHandler = handler;
  return previous;
}

void TPlatformServices::RaiseEvent(const TEvent& event) {
  if (gEventHandler) {
    gEventHandler(event);
  } else {
    TPlatformData::SendEvent(event);
  }
}

}  // namespace FW51

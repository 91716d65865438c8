#include "platform/platform_services.h"

#include "platform/iphone_display.h"
#include "platform/platform_data.h"
#include "windows/window.h"
#include "windows/window_manager.h"

namespace FW51 {
namespace {

// What the engine does when the display mode changed: the root window takes the render size.
void OnDisplayModeChanged(const TPlatform::TDisplayMode& mode) {
  TWindowManager* manager = TWindowManager::GetInstance();
  TWindow* root = manager ? manager->GetRootWindow() : nullptr;
  if (!root || mode.renderWidth == TPlatform::TDisplayMode::kUnset ||
      mode.renderHeight == TPlatform::TDisplayMode::kUnset) {
    return;
  }
  root->SetSize(mode.renderWidth, mode.renderHeight);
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
  OnDisplayModeChanged(*display->GetScreenMode());
}

void TPlatformServices::GetDisplayMode(TScaledDisplayMode& mode) {
  const TIPhoneDisplay* display = TIPhoneDisplay::GetInstance();
  mode = display ? *display->GetScaledDisplayMode() : TScaledDisplayMode();
}

bool TPlatformServices::IsOtherAudioPlaying() { return false; }

void TPlatformServices::OpenURL(const str& url, int escape, int followRedirects) {
  TPlatformData::OpenURL(url.c_str(), escape, followRedirects);
}

}  // namespace FW51

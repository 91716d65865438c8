/*
 * Makes the options window type known to the window manager and carries the stored mute options to
 * the sound or to another user. Creation registers the type once, so the window manager must exist
 * by then for it to take effect. Applying and copying both start from the current user's options
 * and do nothing without the profiles module.
 */
#include "game/session/options_module.h"

#include "core/prefs.h"
#include "game/session/options.h"
#include "game/session/profiles_module.h"
#include "sound/sound_manager.h"
#include "windows/window_manager.h"

namespace {

TOptionsModule* gInstance = nullptr;

void SetMuted(int soundType, bool muted) {
  if (FW51::TSoundManager* sound = FW51::TSoundManager::GetInstance()) {
    sound->SetTypeVolume(soundType, muted ? 0.0f : 1.0f);
  }
}

}  // namespace

// The pointer is not lost: the constructor stores it in gInstance.
void TOptionsModule::Create() { new TOptionsModule(); }

TOptionsModule* TOptionsModule::GetInstance() { return gInstance; }

void TOptionsModule::Destroy() { delete gInstance; }

TOptionsModule::TOptionsModule() {
  gInstance = this;
  if (FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance()) {
    manager->RegisterWindowClass(TOptions::kTypeName, &TOptions::Create);
  }
}

TOptionsModule::~TOptionsModule() {
  // Clears the pointer only if it still refers to this module, so a newer one stays reachable.
  if (gInstance == this) gInstance = nullptr;
}

void TOptionsModule::OnEvent(const FW51::TEvent&) {}

void TOptionsModule::ApplyMuteSettings() {
  TProfilesModule* profiles = TProfilesModule::GetInstance();
  if (!profiles) return;
  FW51::TPrefsBase* prefs = profiles->GetPrefs();
  const int user = profiles->GetCurrentUser();
  SetMuted(kEffectsType, prefs->GetInt(kEffectsMuteKey, 0, user) == 1);
  SetMuted(kMusicType, prefs->GetInt(kMusicMuteKey, 0, user) == 1);
}

void TOptionsModule::CopyMuteSettingsToUser(int user) {
  TProfilesModule* profiles = TProfilesModule::GetInstance();
  if (!profiles) return;
  FW51::TPrefsBase* prefs = profiles->GetPrefs();
  const int current = profiles->GetCurrentUser();
  // An option the current user never stored reads as 0, so the other user gets an explicit unmuted
  // value.
  const int effects = prefs->GetInt(kEffectsMuteKey, 0, current);
  const int music = prefs->GetInt(kMusicMuteKey, 0, current);
  prefs->SetInt(kEffectsMuteKey, effects, user, true);
  prefs->SetInt(kMusicMuteKey, music, user, true);
}

/*
 * Flips, stores and shows the music and effects mute options. A flip needs no options window: it
 * inverts the stored value, saves it, sets the sound type's volume and then writes a status block.
 * PostChildrenInit goes the other way and loads the stored values into the toggle buttons. Without
 * the profiles module no option is read or saved, while a missing sound manager only skips the
 * volume.
 */
#include "game/session/options.h"

#include "core/prefs.h"
#include "game/session/lua_helpers.h"
#include "game/session/options_module.h"
#include "game/session/profiles_module.h"
#include "sound/sound_manager.h"
#include "windows/button.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

using FW51::str;

namespace {

constexpr const char kVolumeBlock[] = "Volume";
constexpr const char kMusicLabel[] = "Music";
constexpr const char kEffectsLabel[] = "Effect";
constexpr const char kMutedValue[] = "Off";
constexpr const char kUnmutedValue[] = "On";

// Flips the option of the user "curuser" names, applies it to the sound type, saves it and
// reports it as a "Volume" status block.
void Toggle(const char* key, int soundType, const char* label) {
  TProfilesModule* profiles = TProfilesModule::GetInstance();
  if (!profiles) return;
  FW51::TPrefsBase* prefs = profiles->GetPrefs();
  // Gives -1 as the section when no current user is stored.
  const int user =
      prefs->GetInt(TProfilesModule::kCurrentUserKey, -1, TProfilesModule::kSharedSection);
  // This is the new state, not the stored one: a stored 1 gives false and saves 0, while 0 or a
  // missing option gives true and saves 1.
  const bool muted = prefs->GetInt(key, 0, user) != 1;
  prefs->SetInt(key, muted ? 1 : 0, user, true);
  if (FW51::TSoundManager* sound = FW51::TSoundManager::GetInstance()) {
    sound->SetTypeVolume(soundType, muted ? 0.0f : 1.0f);
  }
  StartMetric(kVolumeBlock);
  SetMetricStr(GetCurrentTimeStamp());
  SetMetricStr(label);
  SetMetricStr(muted ? kMutedValue : kUnmutedValue);
  EndMetric(kVolumeBlock);
}

}  // namespace

TOptions::TOptions() {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindowScript* script = manager ? manager->GetScript() : nullptr;
  // Manager, script and Lua state may each be absent; the window is then built without the
  // globals.
  if (lua_State* state = script ? script->GetLuaState() : nullptr) RegisterLuaFunctions(state);
}

FW51::TWindow* TOptions::Create() { return new TOptions(); }

// The function's address differs from that of other classes' creation functions, so it can serve
// as an id.
const void* TOptions::ClassId() { return reinterpret_cast<const void*>(&TOptions::Create); }

const char* TOptions::ClassName() const { return "TOptions"; }

bool TOptions::IsKindOf(const void* classId) const {
  return classId == ClassId() || TWindow::IsKindOf(classId);
}

bool TOptions::IsA(const void* classId) const { return IsKindOf(classId); }

void TOptions::PostChildrenInit(const FW51::TWindowStyle& style) {
  TWindow::PostChildrenInit(style);
  if (FW51::TSoundManager* sound = FW51::TSoundManager::GetInstance()) {
    sound->SetMasterVolume(1.0f);
  }
  TProfilesModule* profiles = TProfilesModule::GetInstance();
  if (!profiles) return;
  FW51::TPrefsBase* prefs = profiles->GetPrefs();
  const int user = profiles->GetCurrentUser();
  prefs->SetInt(kSoundOffKey, 0, user, true);
  for (const char* key : {TOptionsModule::kMusicMuteKey, TOptionsModule::kEffectsMuteKey}) {
    // The option key is also the button's name; a layout without that button is accepted.
    if (auto* button = FW51::window_cast<FW51::TButton>(FindChild(key, -1))) {
      button->SetToggleState(prefs->GetInt(key, 0, user) == 1);
    }
  }
}

void TOptions::ToggleMusicMute() {
  Toggle(TOptionsModule::kMusicMuteKey, TOptionsModule::kMusicType, kMusicLabel);
}

void TOptions::ToggleEffectsMute() {
  Toggle(TOptionsModule::kEffectsMuteKey, TOptionsModule::kEffectsType, kEffectsLabel);
}

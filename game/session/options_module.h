#pragma once
// The options module: each player's two sound options, music muted ("musicmute") and sound
// effects muted ("effectsmute"), kept in the user's section of the profiles module's store and
// applied to the sound manager's volume of sound type 1 (music) and 0 (effects). It registers
// the options window ("Options"). Main thread only.
#include "game/session/event_manager.h"

class TOptionsModule : public TEventHandler {
 public:
  static constexpr const char* kMusicMuteKey = "musicmute";
  static constexpr const char* kEffectsMuteKey = "effectsmute";
  static constexpr int kEffectsType = 0;
  static constexpr int kMusicType = 1;

  // Makes the module the global instance; it registers the window type "Options" with the
  // window manager when there is one.
  static void Create();
  static TOptionsModule* GetInstance();
  // Deletes the global module (nothing in the game does).
  static void Destroy();

  TOptionsModule();
  ~TOptionsModule() override;

  // Engine events reach the module through the game's event handler; it needs none of them.
  void OnEvent(const FW51::TEvent& event) override;

  // Sets the volume of the effects and of the music to 0 for a muted option (stored 1) and to 1
  // otherwise, from the current user's section (the shared one without a current user).
  static void ApplyMuteSettings();
  // Copies the current user's two options (0 when absent) to the user, saving the store.
  static void CopyMuteSettingsToUser(int user);
};

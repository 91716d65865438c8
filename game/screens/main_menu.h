#pragma once
// The main menu (window type "MainMenu"): the root of the game's home screen. It plays the menu
// music, fades the screen in (the first menu of a run from half dark over two seconds of the
// session clock, later ones not), shows the welcome line for the current player, picks the
// portrait or landscape parts, asks once per installation whether the player wants reminder
// notifications, shows a reminder that came due while the game was away (once it is the top
// screen, so one that came due during a day shows after it), and offers its script the
// Lua functions of the menu's buttons. Its scenery, button slide, cross-sell tab and fade are
// windows of their own in its layout.
//
// Lua globals, bound to the newest menu; once it is gone they answer defaults (false):
// SetWelcomeName(), SetDefaultGameSettings(), ShowIntroComic(), OpenAppStore(link),
// RegisterHelpPressedMetric(), RegisterGameModeMetric(), OpenTellAFriend(), LogoutPressed(),
// PreloadAssets(), CreateGuestUser().
#include <lua.hpp>

#include <cstdint>
#include <memory>

#include "core/str.h"
#include "game/screens/screen_identity.h"
#include "platform/local_notifications.h"
#include "script/lua_owned_binding.h"

namespace FW51 {
class TAnimatedSprite;
class TSound;
}  // namespace FW51

class TScreenFade;

class TMainMenu : public TScreenIdentity<TMainMenu> {
 public:
  static constexpr const char* kClassName = "TMainMenu";
  static constexpr const char* kTypeName = "MainMenu";
  static constexpr const char* kMusic = "audio/music/music_h?group=1";
  static constexpr const char* kLoadingScript = "scripts/loading.lua";
  // The reminder question's panel and its answers.
  static constexpr const char* kRemindersScript = "scripts/reminders.lua";
  static constexpr const char* kRemindersYes = "reminderyes";
  static constexpr const char* kRemindersNo = "reminderno";
  // The panel of a reminder that came due while the game was away, and its text window.
  static constexpr const char* kReminderScript = "scripts/reminder_due.lua";
  static constexpr const char* kReminderText = "body";
  static constexpr int kFadeMs = 2000;
  static constexpr float kFirstFadeAlpha = 0.5f;
  static constexpr int kAnimateMs = 16;
  // The message that restarts the music.
  static constexpr int kRestartMusicMessage = 1004;

  // Answers the notification prompt.
  class TAlertCallback : public FW51::TLocalNotifications::TNotificationAlertCallback {
   public:
    // Records the choice: reminders on for the other button (1), off for the cancel button.
    void OnAlertButton(int button) override;
  };

  // Binds the Lua globals, starts the music and the hair and eyes animations, makes staged
  // promotional content live and, unless that was asked before, has the notification question
  // asked once the menu shows.
  TMainMenu();
  // Stops the music.
  ~TMainMenu() override;

  // The welcome line, the parts of this platform and orientation, and the fade.
  void PostChildrenInit(const FW51::TWindowStyle& style) override;
  // Nothing of its own.
  void Draw() override {}
  // Message 1004 restarts the music.
  bool OnMessage(FW51::TMessage* message) override;
  // The fade's step; once the menu is the top screen, the reminder question when it is due,
  // else a reminder waiting to be shown. Always true.
  bool Animate() override;
  // The social buttons and the cross-sell tab hear of a press; always consumed.
  bool OnMouseDown(const FW51::TPoint& point) override;
  // With cheats on, PageUp or PageDown shows the editors.
  virtual bool OnEditorKey(int key);
  // (0, 0, 1024, 768).
  virtual bool GetDesignRect(FW51::TRect* rect);
  // Orientation 0 shows the portrait parts and hides the landscape ones; any other the reverse.
  virtual void ApplyOrientation(int orientation);

  // The Lua functions.
  void SetWelcomeName();
  void SetDefaultGameSettings();
  bool ShowIntroComic();
  void OpenAppStore(const FW51::str& link);
  void RegisterHelpPressedMetric();
  void RegisterGameModeMetric();
  void OpenTellAFriend();
  void LogoutPressed();
  void PreloadAssets();
  void CreateGuestUser();
  // The answer of the reminder question: yes turns reminders on, no off.
  void AnswerReminders(bool yes);

  // (Re)starts the menu music, looping.
  void StartMusic();

  // Whether the window and every window up to its first modal window are visible and enabled;
  // false without a modal window above it.
  static bool IsShown(const FW51::TWindow* window);
  // The first menu of a run fades; tests start each case as a fresh run (no reminder waiting).
  static void ResetFirstMenuForTests();
  // The reminder's panel with this text over the menu, as soon as a menu is the top screen (one
  // that came due while a day is played waits for the menu after it); a later reminder replaces
  // one that has not shown yet, and none shows once reminders were switched off meanwhile.
  static void ShowReminder(const FW51::str& text);
  // The text of the reminder waiting for the menu; "" when none waits.
  static const FW51::str& GetWaitingReminder();

  float GetFadeStartAlpha() const { return fadeStartAlpha; }
  uint32_t GetFadeStartTime() const { return fadeStartTime; }
  TScreenFade* GetFade() const { return fade; }
  const std::shared_ptr<FW51::TSound>& GetMusic() const { return music; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetHair() const { return hair; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetEyes() const { return eyes; }
  TAlertCallback& GetAlertCallback() { return alertCallback; }
  // The reminder question waits for the menu to show.
  bool IsReminderQuestionDue() const { return reminderQuestionDue; }

 private:
  // main_menu_lua.cpp
  void RegisterLuaFunctions(lua_State* state);

  std::shared_ptr<FW51::TSound> music;
  std::shared_ptr<FW51::TAnimatedSprite> hair;
  std::shared_ptr<FW51::TAnimatedSprite> eyes;
  TScreenFade* fade = nullptr;
  float fadeStartAlpha = 0;
  uint32_t fadeStartTime = 0;
  TAlertCallback alertCallback;
  bool reminderQuestionDue = false;
  FW51::TLuaBindingOwner luaOwner;
};

/*
 * Calls the session's Lua globals the way a script does and checks both the answer, which comes
 * back as text, and its effect on the session, the store or the windows. The fixture supplies the
 * Lua state, the windows and the list of recorded states. Where a value must have been saved, a
 * new TPrefs reads it from the file. The last test destroys the session under the globals and
 * binds them to a new one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/prefs.h"
#include "game/session/game_session.h"
#include "game/session/lua_helpers.h"
#include "game/session/profiles_module.h"
#include "game/testing/session_test_support.h"
#include "script/script_test_support.h"
#include "windows/button.h"

namespace {

using FW51::str;
using FW51::TWindow;
using FW51::testing::TTraceLines;

// A window that records the focus changes it is told of.
class TFocusWindow : public TWindow {
 public:
  void OnLoseFocus(TWindow* next) override {
    lost.push_back(next ? next->GetName().c_str() : "<none>");
    TWindow::OnLoseFocus(next);
  }
  // The names of the windows that took the focus away, oldest first.
  std::vector<std::string> lost;
};

using GameSessionLuaTest = session_test::ProgressTest;

TEST_F(GameSessionLuaTest, TheThirtyNineGlobalsAreFunctions) {
  // These are the names registered by RegisterLuaFunctions. A global added there is not noticed
  // here until its name joins the list.
  const char* kNames[] = {"SetCurrentGameMode",
                          "GetCurrentGameMode",
                          "GetLevelMode",
                          "SetLevelMode",
                          "SetLevelFile",
                          "GetCurrentLevel",
                          "SetCurrentLevel",
                          "ActivateHelpClock",
                          "ActivatePauseClock",
                          "EnterUpgradeScreen",
                          "HasCheckedLoadGame",
                          "CheckedLoadGame",
                          "SetCurrentRestaurant",
                          "GetCurrentRestaurant",
                          "GetCurrentVenue",
                          "GetCurrentLevelTag",
                          "GetCurrentRestaurantFolder",
                          "GetLevelScore",
                          "LevelUnlocked",
                          "GotExpert",
                          "GotGoal",
                          "GetNumBeatLevels",
                          "GetNumUnlockedLevels",
                          "GetLastUnlockedRestaurant",
                          "GetAnimateNeloOnMap",
                          "SetAnimateNeloOnMap",
                          "CustomSetFocus",
                          "CheckOtherMusic",
                          "PrintLRUTextureCache",
                          "ToggleNotifications",
                          "SetNotificationButtonState",
                          "OpenBrowser",
                          "SetAppRated",
                          "GetAppRated",
                          "GetAppRateFlag",
                          "SetAppRateFlag",
                          "GetElapsedTimeInSec",
                          "GetBVJXProfileId",
                          "CheatsEnabled"};
  EXPECT_EQ(std::size(kNames), 39u);
  for (const char* name : kNames) {
    // An unset global has the type "nil", so a missing name fails this check with its name and
    // raises no Lua error.
    EXPECT_EQ(Eval(std::string("return type(") + name + ")"), "function") << name;
  }
}

TEST_F(GameSessionLuaTest, NumbersTruncateTowardZero) {
  // The negative rows tell truncation from rounding down, which would give -1 for -0.5 and -2 for
  // -1.7.
  const struct {
    double level;
    int stored;
  } kCases[] = {{2.9, 2}, {-0.5, 0}, {-1.7, -1}, {12, 12}};
  for (const auto& c : kCases) {
    Call("SetCurrentLevel", {c.level});
    EXPECT_EQ(Session().GetCurrentLevel(), c.stored) << c.level;
  }
  EXPECT_EQ(Call("GetCurrentLevel"), "12");
  // The level is 12 before this call, so the 0 comes from the missing argument and is not a
  // leftover.
  Call("SetCurrentLevel");
  EXPECT_EQ(Call("GetCurrentLevel"), "0");
}

TEST_F(GameSessionLuaTest, ThinBindingsReachTheSession) {
  Call("SetCurrentGameMode", {1.0});
  EXPECT_EQ(Call("GetCurrentGameMode"), "1");
  // An unknown game mode is refused and the earlier one stays. The level mode below has no such
  // check and takes even -3.
  Call("SetCurrentGameMode", {7.0});
  EXPECT_EQ(Call("GetCurrentGameMode"), "1");
  Call("SetLevelMode", {-3.0});
  EXPECT_EQ(Call("GetLevelMode"), "-3");
  Call("SetCurrentRestaurant", {std::string("toshiros")});
  Call("SetCurrentLevel", {3.0});
  EXPECT_EQ(Call("GetCurrentRestaurant"), "toshiros");
  EXPECT_EQ(Call("GetCurrentVenue"), "2");
  EXPECT_EQ(Call("GetCurrentLevelTag"), "13");
  EXPECT_EQ(Call("GetCurrentRestaurantFolder"), "restaurants/toshiros/");
  // A number is taken as its text.
  Call("SetCurrentRestaurant", {42.0});
  EXPECT_EQ(Call("GetCurrentRestaurant"), "42");
  Call("SetCurrentRestaurant");
  EXPECT_EQ(Call("GetCurrentRestaurant"), "");

  EXPECT_EQ(Call("HasCheckedLoadGame"), "false");
  Call("CheckedLoadGame");
  EXPECT_EQ(Call("HasCheckedLoadGame"), "true");
  // By Lua's rule any string is true, whatever it says. A missing argument counts as false.
  Call("SetAnimateNeloOnMap", {std::string("anything")});
  EXPECT_EQ(Call("GetAnimateNeloOnMap"), "true");
  Call("SetAnimateNeloOnMap");
  EXPECT_EQ(Call("GetAnimateNeloOnMap"), "false");

  // Only the score and the goal are set, so the expert question must answer false for the same
  // level.
  TLevelStats stats;
  stats.score = 640;
  stats.goalReached = 1;
  ASSERT_TRUE(Session().SaveLevelStats("diner", 0, stats));
  EXPECT_EQ(Call("GetLevelScore", {std::string("diner"), 0.0}), "640");
  EXPECT_EQ(Call("GotGoal", {std::string("diner"), 0.0}), "true");
  EXPECT_EQ(Call("GotExpert", {std::string("diner"), 0.0}), "false");
  EXPECT_EQ(Call("GetNumBeatLevels", {std::string("diner")}), "1");
  // Beating level 0 opens the next one: levels 0 and 1 make two unlocked, and level 2 stays shut.
  EXPECT_EQ(Call("GetNumUnlockedLevels", {std::string("diner")}), "2");
  EXPECT_EQ(Call("LevelUnlocked", {std::string("diner"), 1.0}), "true");
  EXPECT_EQ(Call("LevelUnlocked", {std::string("diner"), 2.0}), "false");
  EXPECT_EQ(Call("GetLastUnlockedRestaurant"), "diner");
  EXPECT_EQ(Call("EnterUpgradeScreen"), "true");
  // The first call uses the answer up, so asking twice is not harmless for a script.
  EXPECT_EQ(Call("EnterUpgradeScreen"), "false");

  Call("SetAppRated", {true});
  EXPECT_EQ(Call("GetAppRated"), "true");
  Call("SetAppRateFlag", {false});
  EXPECT_EQ(Call("GetAppRateFlag"), "false");
  // The default of -1 tells a stored 0 from a flag that was never written.
  EXPECT_EQ(Prefs().GetInt("app_rate_flag", -1, -1), 0);
  EXPECT_EQ(Call("GetElapsedTimeInSec"), "0");
  FW51::TPlatform::SetSetting("cheatsenabled", "1");
  EXPECT_EQ(Call("CheatsEnabled"), "true");
  // select('#') counts the results, which tells a function that returns nothing from one that
  // returns nil.
  EXPECT_EQ(Eval("return select('#', PrintLRUTextureCache())"), "0");
}

TEST_F(GameSessionLuaTest, AnEmptyRestaurantNameHasNoUnlockedLevel) {
  // Level 0 is the one that would be open without a beaten level before it, so the false here
  // comes from the empty name. The call without arguments amounts to the same name and level.
  EXPECT_EQ(Call("LevelUnlocked", {std::string(""), 0.0}), "false");
  EXPECT_EQ(Call("LevelUnlocked"), "false");
  EXPECT_EQ(Call("GetLevelScore"), "0");
}

TEST_F(GameSessionLuaTest, ToggleNotificationsFlipsTheSwitchAndReportsIt) {
  // The clock is held still, so that the stamp worked out here equals the one the session reports
  // a moment later.
  TCurrentTimeHook now(ParseLocalTime("2014-02-03 10:20").value());
  const std::string stamp = std::string("add-value=") + GetCurrentTimeStamp().c_str();
  states->clear();
  Call("ToggleNotifications");
  // Read from the file through a new TPrefs: the toggle saves at once and stores the switch as
  // text.
  EXPECT_EQ(FW51::TPrefs(false).GetString("notifications", "", -1), str("0"));
  EXPECT_EQ(*states, (std::vector<std::string>{"begin-status=Notifications Disabled", stamp,
                                               "end-status=Notifications Disabled"}));
  // Without this the second comparison would also see the block of the first toggle.
  states->clear();
  Call("ToggleNotifications");
  EXPECT_TRUE(TGameSession::AreNotificationsEnabled());
  EXPECT_EQ(*states, (std::vector<std::string>{"begin-status=Notifications Enabled", stamp,
                                               "end-status=Notifications Enabled"}));
}

TEST_F(GameSessionLuaTest, TheNotificationButtonShowsTheSwitch) {
  Eval(R"(MakeDialog{
    Window{ name = 'options', w = 100, h = 100,
      Button{ name = 'notificationOptions', type = kToggle, w = 10, h = 10 },
    },
  })");
  // The dialog just made is the top modal window. window_cast gives null for a window of another
  // class, so the check below covers both a missing button and a wrong type.
  auto* button = FW51::window_cast<FW51::TButton>(
      windows->GetTopModal()->FindChild("notificationOptions", -1));
  ASSERT_NE(button, nullptr);
  Call("SetNotificationButtonState");
  EXPECT_TRUE(button->GetToggleState());
  Session().SetNotificationsEnabled(false);
  // The switch was changed through the session and not by a press, so the button has to be brought
  // into line by this call.
  Call("SetNotificationButtonState");
  EXPECT_FALSE(button->GetToggleState());
}

TEST_F(GameSessionLuaTest, TheProfileIdIsMadeOnceAndKept) {
  const std::string first = Call("GetBVJXProfileId");
  EXPECT_EQ(first.size(), 36u);
  // The same text twice shows that the id is not made anew for each call.
  EXPECT_EQ(Call("GetBVJXProfileId"), first);
  EXPECT_EQ(std::string(FW51::TPrefs(false).GetString("profileid", "", -1).c_str()), first);
  // The new session has made no id of its own yet, so the equal answer must come from the store.
  TGameSession::Create();
  EXPECT_EQ(Call("GetBVJXProfileId"), first);
}

TEST_F(GameSessionLuaTest, CustomSetFocusMovesOrClearsTheFocus) {
  auto* first = new TFocusWindow();
  first->SetName("first");
  dialog->AddChild(first, true);
  auto* second = new TFocusWindow();
  second->SetName("second");
  dialog->AddChild(second, true);

  // Windows are found by name, which is why both were named before this.
  Call("CustomSetFocus", {std::string("first")});
  EXPECT_EQ(windows->GetFocus(), first);
  Call("CustomSetFocus", {std::string("second")});
  EXPECT_EQ(windows->GetFocus(), second);
  EXPECT_EQ(first->lost, (std::vector<std::string>{"second"}));
  // An empty name takes the focus away without giving it to another window.
  Call("CustomSetFocus", {std::string("")});
  EXPECT_EQ(windows->GetFocus(), nullptr);
  EXPECT_EQ(second->lost, (std::vector<std::string>{"<none>"}));
  Call("CustomSetFocus", {std::string("first")});
  Call("CustomSetFocus", {std::string("missing")});
  EXPECT_EQ(windows->GetFocus(), nullptr);
  EXPECT_EQ(first->lost, (std::vector<std::string>{"second", "<none>"}));
}

TEST_F(GameSessionLuaTest, AfterDestroyACallOnlyTracesAndANewSessionBindsAgain) {
  // The globals stay in the Lua state after this; only the session behind them is gone.
  TGameSession::Destroy();
  {
    TTraceLines trace;
    // A call without an owner returns no value at all, not a 0 that a script could take for a
    // level.
    EXPECT_EQ(Eval("return select('#', GetCurrentLevel())"), "0");
    Eval("SetCurrentLevel(3)");
    // One line for each call, starting with the name the global was registered under.
    EXPECT_EQ(trace.lines,
              (std::vector<std::string>{"GetCurrentLevel: called after its owner was destroyed",
                                        "SetCurrentLevel: called after its owner was destroyed"}));
  }
  // Creating the session registers the globals again, and the same names reach the new one with no
  // further step.
  TGameSession::Create();
  Call("SetCurrentLevel", {3.0});
  EXPECT_EQ(Call("GetCurrentLevel"), "3");
}

}  // namespace

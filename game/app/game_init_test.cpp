/*
 * Tests the start and end of the game on a fixture that supplies the platform, the window manager,
 * a root window and the traced lines. Most tests call StartGame, then look at the singletons, the
 * engine settings or the text a Lua call returns. What the start itself reads, such as a script or
 * the older install's file, therefore has to be in place before StartGame. Two carry-over tests
 * call CarryOverOldPrefs directly on files, and two others go on through ShutdownGame to see what
 * ends and what stays.
 */
#include "game/app/game_init.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/platform.h"
#include "core/prefs.h"
#include "core/system.h"
#include "game/app/credits.h"
#include "game/screens/game_loader.h"
#include "game/screens/mouse_cursor.h"
#include "game/session/event_manager.h"
#include "game/session/game_session.h"
#include "game/session/options.h"
#include "game/session/options_module.h"
#include "game/session/profiles_module.h"
#include "game/session/unlock_manager.h"
#include "game/sim/restaurant_list.h"
#include "game/stations/dish.h"
#include "game/testing/app_test_support.h"
#include "platform/metrics_manager.h"
#include "services/core_services.h"
#include "services/core_services_settings.h"
#include "services/email_capture_service.h"
#include "services/promotional_network.h"
#include "testing/test_support.h"
#include "windows/event.h"
#include "windows/text.h"

namespace {

namespace fs = std::filesystem;
using app_test::GameTest;
using FW51::str;

// Every window type of the game with the class its windows answer, in registration order.
struct TExpectedType {
  const char* typeName;
  const char* className;
};
// The first column is compared as a whole list with GetGameWindowTypes, so a type added to the
// game needs its row at the same position here, and the expected count of 43 changes with it.
constexpr TExpectedType kAllTypes[] = {
    {"GameWindow", "TGame"},
    {"GameUILayer", "TGameUILayer"},
    {"GameLoader", "TGameLoader"},
    {"UpgradeFlash", "TUpgradeFlash"},
    {"GamePostUILayer", "TGamePostUILayer"},
    {"GameTimer", "TGameTimer"},
    {"LockedLevels", "TLockedLevels"},
    {"CoinJar", "TCoinJar"},
    {"PreLoader", "TPreLoader"},
    {"ScreenFade", "TScreenFade"},
    {"ComicPanel", "TComic"},
    {"Doodle", "TLevelIntroDoodle"},
    {"AnimWindow", "TAnimWindow"},
    {"NeloWindow", "TNeloWindow"},
    {"SpriteWindow", "TSpriteWindow"},
    {"UnlockWindow", "TUnlockWindow"},
    {"HiscoreWindow", "THiscore"},
    {"ChoosePlayerWindow", "TChoosePlayer"},
    {"EnterNameWindow", "TEnterName"},
    {"LevelIntro", "TLevelIntro"},
    {"LevelOver", "TLevelOver"},
    {"LevelOverExpert", "TLevelOverExpert"},
    {"LevelOverDoodle", "TLevelOverDoodle"},
    {"ChooseRestaurant", "TChooseRestaurant"},
    {"ChooseRestaurantGoddess", "TChooseRestaurantGoddess"},
    {"UpgradePicker", "TUpgradePicker"},
    {"MainMenu", "TMainMenu"},
    {"CrossSell", "TCrossSell"},
    {"Connecting", "TConnecting"},
    {"ConnectionFailed", "TConnectionFailed"},
    {"CookingGestureWindow", "TCookingGestureWindow"},
    {"ButtonsSlide", "TButtonsSlide"},
    {"ActivityIndicator", "TActivityIndicator"},
    {"ResultsSummary", "TResultsSummary"},
    {"MapNelo", "TMapNelo"},
    {"MainMenuForegroundAnimations", "TMainMenuForegroundAnimations"},
    {"MainMenuMiddlegroundAnimations", "TMainMenuMiddlegroundAnimations"},
    {"MainMenuBackgroundAnimations", "TMainMenuBackgroundAnimations"},
    {"MainMenuTitleAnimations", "TMainMenuTitleAnimations"},
    {"TwoPlayerWelcome", "TTwoPlayerWelcome"},
    {"MainMenuVidadUzivezAnimations", "TMainMenuVidadUzivezAnimations"},
    {"TextEdit", "TTextEditExtra"},
    {"TextDropButton", "TTextDropButton"},
};
// The game's global Lua functions, by who registers them.
const std::vector<const char*> kGlobals = {
    // The main file's twelve.
    "SetVersion", "AllowQuitCofirm", "InQuitCofirm", "QuitConfirmPause", "CurrentlyInGame",
    "SetTopModalOnly", "ShowAnyCursor", "HideMainMenu", "PI", "GetLocalization", "GetVersion",
    "IsFirstLaunch",
    // The session's 38.
    "SetCurrentGameMode", "GetCurrentGameMode", "GetLevelMode", "SetLevelMode", "GetCurrentLevel",
    "SetCurrentLevel", "ActivateHelpClock", "ActivatePauseClock", "EnterUpgradeScreen",
    "HasCheckedLoadGame", "CheckedLoadGame", "SetCurrentRestaurant", "GetCurrentRestaurant",
    "GetCurrentVenue", "GetCurrentLevelTag", "GetCurrentRestaurantFolder", "GetLevelScore",
    "LevelUnlocked", "GotExpert", "GotGoal", "GetNumBeatLevels", "GetNumUnlockedLevels",
    "GetLastUnlockedRestaurant", "GetAnimateNeloOnMap", "SetAnimateNeloOnMap", "CustomSetFocus",
    "CheckOtherMusic", "PrintLRUTextureCache", "ToggleNotifications",
    "SetNotificationButtonState", "OpenBrowser", "SetAppRated", "GetAppRated", "GetAppRateFlag",
    "SetAppRateFlag", "GetElapsedTimeInSec", "GetBVJXProfileId", "CheatsEnabled",
    // The comic-screen timer's two.
    "StartComicScreenTimer", "PauseComicScreenTimer",
    // The profiles' nine.
    "GetNumUsers", "CreateNewUser", "SetCurrentUser", "ChangeCurrentUserName", "DeleteUser",
    "IsNameInUse", "GetProfileId", "SetSavedGlobalFlag", "GetSavedGlobalFlag",
    // The options' two.
    "ToggleMusicMute", "ToggleEffectsMute",
    // The helper library's 26.
    "OpenUrl", "GetChecked", "SetChecked", "CreateChild", "EnableWindow", "KludgeSetFocus",
    "GetWindowX", "GetWindowY", "CloseNamedWindow", "IsSettingEnabled", "GetSetting",
    "EnableEmailKeys", "RuntimeDebugCheck", "IsCurrentTimeInRange", "ScaleX", "ScaleY",
    "ScaleCoordinate", "StartMetric", "EndMetric", "SetMetricInt", "SetMetricStr",
    "GetCurrentTimeStamp", "GetCurrentEpochTime", "GenerateUuid", "GetMajorSystemVersion",
    "GetMinorSystemVersion",
    // The analytics' four.
    "LogCurrentLocation", "LogAppRatingEvent", "LogStartLevelEvent", "LogCompleteLevelEvent",
    // The unlock manager's one.
    "IsSomethingNewUnlocked",
    // The metrics' three.
    "RecordMetric", "FlushMetrics", "PostMetrics"};

class GameInitTest : public GameTest {
 protected:
  // The file of an older install: where InitGame looks for it, as a native path.
  static std::string OldPrefsPath() {
    // The older location is relative to the parent of the user folder: for a user folder /a/user
    // the file is /a/Library/Preferences/BistrovaJX/prefs.dat.
    return (fs::path(kxtest::UserDir()).parent_path() / kOldPrefsLocation).string();
  }
};

TEST_F(GameInitTest, TheGameStartsItsServicesNamesTheRootAndRunsTheMainLoop) {
  StartGame();
  // Running the script is the last step of the start, so its trace shows that the steps before it
  // got through.
  EXPECT_TRUE(Traced("mainloop: ran"));
  // Nothing was pushed over the root window, so it is still the top modal and keeps the name it
  // got before the script ran.
  EXPECT_EQ(windows->GetTopModal(), root);
  EXPECT_EQ(std::string(root->GetName().c_str()), kSplashScreenName);
  EXPECT_EQ(FW51::TPlatform::GetSetting("windowtitle", ""), str("Test Table"));

  EXPECT_NE(TEventManager::GetInstance(), nullptr);
  EXPECT_NE(TModuleBootstrap::GetInstance(), nullptr);
  EXPECT_NE(TOptionsModule::GetInstance(), nullptr);
  EXPECT_NE(TProfilesModule::GetInstance(), nullptr);
  EXPECT_NE(TAnalytics::GetInstance(), nullptr);
  EXPECT_NE(TGameSession::GetInstance(), nullptr);
  // Credits and Options are not in kAllTypes, so RegisterGameWindowTypes is not what makes these
  // two lookups succeed.
  EXPECT_EQ(windows->FindWindowClass("Credits"), &TCredits::Create);
  EXPECT_EQ(windows->FindWindowClass("Options"), &TOptions::Create);

  // The online services point at the environments of the settings, "prod" active.
  ASSERT_NE(TCoreServices::GetInstance(), nullptr);
  const TCoreServicesSettings* settings = TCoreServices::GetInstance()->GetSettings();
  // An ASSERT and not an EXPECT, because the next line reads through this pointer.
  ASSERT_NE(settings->GetActiveSapiEnvironment(), nullptr);
  EXPECT_EQ(settings->GetActiveSapiEnvironment()->name, str("prod"));
  EXPECT_EQ(settings->GetActivePpnEnvironment()->name, str("prod"));
  // The same pointer, not an equal store: the services use the preferences of the profiles module,
  // so that module has to exist before they are set up.
  EXPECT_EQ(settings->GetPrefs(), TProfilesModule::GetInstance()->GetPrefs());
  ASSERT_NE(TEmailCaptureService::GetInstance(), nullptr);
  EXPECT_EQ(TEmailCaptureService::GetInstance()->GetInterval(), 5u);
  ASSERT_NE(TPromotionalNetwork::GetInstance(), nullptr);
  EXPECT_TRUE(TPromotionalNetwork::GetInstance()->GetAutoUpdate());
  EXPECT_EQ(FW51::TPlatform::GetSetting("promo_game_handle", ""), str(KX_GAME_NAME));

  // The usage sessions were declared once the session existed.
  ASSERT_FALSE(states->empty());
  // Counting instead of searching makes a session that is declared twice fail as well.
  EXPECT_EQ(std::count(states->begin(), states->end(), "begin-session=Help"), 1);
}

TEST_F(GameInitTest, TheStartRunsTheKitchensDishTablesBeforeTheMainLoop) {
  // The dishes are there before the first screen opens: the main loop reads one.
  Write(TDish::kDishScript, "SaladDish = { icon = 'cooking/icons/salad', steps = {} }\n");
  // The script reports the order itself: type(SaladDish) is "table" when the dishes were loaded
  // first and would be "nil" if the main loop ran before them.
  Write(kMainLoopScript, "_ALERT('mainloop: ' .. type(SaladDish))\n");
  StartGame();
  EXPECT_TRUE(Traced("mainloop: table"));
  EXPECT_FALSE(Traced("did not run"));
}

TEST_F(GameInitTest, WithoutTheKitchensScriptTheStartSaysSoAndGoesOn) {
  // No dish script is written in this test, so the start takes the path for a script that did not
  // run: it traces one line and still reaches the main loop.
  StartGame();
  EXPECT_TRUE(Traced("Dishes: scripts/dishes.lua did not run; no dish can be cooked"));
  EXPECT_TRUE(Traced("mainloop: ran"));
}

TEST_F(GameInitTest, ThePromotionalVersionIsTheVersionWithoutItsFirstD) {
  const struct {
    const char* version;
    const char* promo;
  } cases[] = {{"1.2.3d", "1.2.3"}, {"d1.d2", "1.d2"}, {"1.0", "1.0"}, {"", ""}};
  for (const auto& c : cases) {
    FW51::TPlatform::SetSetting("version", c.version);
    EXPECT_EQ(PromoGameVersion(), str(c.promo)) << c.version;
  }
  // The loop above ends with an empty version, so it is set again, and before StartGame, which
  // derives promo_game_version from it.
  FW51::TPlatform::SetSetting("version", "1.2.3d");
  StartGame();
  EXPECT_EQ(FW51::TPlatform::GetSetting("promo_game_version", "?"), str("1.2.3"));
  // The d is taken out of a copy; the setting that GetVersion reads keeps it.
  EXPECT_EQ(Call("GetVersion"), "1.2.3d");
}

TEST_F(GameInitTest, EveryGameWindowTypeMakesItsClassAndTextEditIsTheGames) {
  StartGame();
  // Strings instead of the raw pointers, so that the lists are compared by their text and not by
  // address.
  std::vector<std::string> order;
  for (const TGameWindowType& type : GetGameWindowTypes()) order.emplace_back(type.typeName);
  std::vector<std::string> expected;
  for (const TExpectedType& type : kAllTypes) expected.emplace_back(type.typeName);
  EXPECT_EQ(order, expected);
  EXPECT_EQ(order.size(), 43u);
  for (const TExpectedType& type : kAllTypes) {
    // Looked up in the window manager and not taken from the table, so a name that another
    // registration had taken over would show here.
    FW51::TWindow::TCreateFunction create = windows->FindWindowClass(type.typeName);
    ASSERT_NE(create, nullptr) << type.typeName;
    // The factory hands back a bare pointer; the unique_ptr deletes each window at the end of its
    // pass.
    std::unique_ptr<FW51::TWindow> window(create());
    EXPECT_STREQ(window->ClassName(), type.className) << type.typeName;
    // Each class answers to its own id, which is its factory's address.
    EXPECT_TRUE(window->IsKindOf(reinterpret_cast<const void*>(create))) << type.typeName;
    EXPECT_TRUE(window->IsKindOf(FW51::TWindow::ClassId())) << type.typeName;
  }
  // A window file's text edit is the game's.
  Eval("MakeDialog{ TextEdit{ name = 'edit', w = 100, h = 30 } }");
  FW51::TWindow* edit = windows->GetTopModal()->FindChild("edit", -1);
  ASSERT_NE(edit, nullptr);
  EXPECT_STREQ(edit->ClassName(), "TTextEditExtra");
}

TEST_F(GameInitTest, AfterOneEventAndOneOptionsWindowEveryGlobalIsThere) {
  // The engine's start makes the metrics manager, whose globals are the game's too.
  TMetricsManager metrics("user:metrics.dat");
  StartGame();
  // The full list is expected only after the game has handled an event and made an options window,
  // so the test does one of each before it looks.
  FW51::TEvent event;
  event.type = FW51::TEvent::kMemoryWarning;
  HandleAppEvent(platform.get(), event);
  Eval("MakeDialog{ Options{ name = 'options' } }");
  // Names are collected instead of asserted one by one, so a single run reports how many are
  // missing.
  std::vector<std::string> missing;
  for (const char* name : kGlobals) {
    if (!IsFunction(name)) missing.emplace_back(name);
  }
  // The groups above add up: 12 + 38 + 2 + 9 + 2 + 26 + 4 + 1 + 3 = 97.
  EXPECT_EQ(kGlobals.size(), 97u);
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(missing.empty()) << missing.size() << " missing, the first " << missing.front();
  // A set drops repeats, so equal sizes show that no name is listed twice.
  EXPECT_EQ(std::set<std::string>(kGlobals.begin(), kGlobals.end()).size(), kGlobals.size());
}

TEST_F(GameInitTest, QuitConfirmPauseAnswersWhetherTheSessionClockRan) {
  StartGame();
  // The session clock runs after the start, so the first pause answers true; the second finds it
  // already paused and answers false.
  EXPECT_EQ(Call("QuitConfirmPause", {true}), "true");
  EXPECT_EQ(Call("QuitConfirmPause", {true}), "false");
  EXPECT_TRUE(TGameSession::GetInstance()->GetSessionClock()->IsPaused());
  EXPECT_EQ(Call("QuitConfirmPause", {false}), "true");
  EXPECT_FALSE(TGameSession::GetInstance()->GetSessionClock()->IsPaused());
  // Starting answers true even when the clock already runs, so this answer says nothing about the
  // earlier state. The pause after it finds the clock running and answers true again.
  EXPECT_EQ(Call("QuitConfirmPause", {false}), "true");
  EXPECT_EQ(Call("QuitConfirmPause", {true}), "true");
}

TEST_F(GameInitTest, TheQuitConfirmFlagsAreKept) {
  StartGame();
  EXPECT_FALSE(IsQuitConfirmAllowed());
  Call("AllowQuitCofirm", {true});
  // A Lua number is passed for the bool parameter here, and 1.0 arrives as true.
  Call("InQuitCofirm", {1.0});
  EXPECT_TRUE(IsQuitConfirmAllowed());
  EXPECT_TRUE(IsInQuitConfirm());
  Call("InQuitCofirm", {false});
  EXPECT_FALSE(IsInQuitConfirm());
}

TEST_F(GameInitTest, TheScreenFunctionsFindTheirWindows) {
  StartGame();
  EXPECT_EQ(Call("CurrentlyInGame"), "false");
  // The game window is nested inside the menu window, so CurrentlyInGame has to search deeper than
  // the direct children of the root.
  Eval("MakeDialog{ Window{ name = 'toplevelmainmenu', w = 10, h = 10,"
       "  Window{ name = 'maingamewindow', w = 5, h = 5 } },"
       "  Text{ name = 'version', w = 100, h = 20 } }");
  EXPECT_EQ(Call("CurrentlyInGame"), "true");
  FW51::TWindow* menu = root->FindChild("toplevelmainmenu", -1);
  ASSERT_NE(menu, nullptr);
  // The argument is the wanted visibility, so false is the call that hides the menu, and it clears
  // the enabled flag along with the visible one.
  Call("HideMainMenu", {false});
  EXPECT_FALSE(menu->HasFlags(FW51::TWindow::kFlagVisible));
  EXPECT_FALSE(menu->HasFlags(FW51::TWindow::kFlagEnabled));
  Call("HideMainMenu", {true});
  EXPECT_TRUE(menu->HasFlags(FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled));

  // SetVersion reads the setting when it is called, so a version changed after the start still
  // reaches the text window.
  FW51::TPlatform::SetSetting("version", "2.1");
  Call("SetVersion");
  auto* version = FW51::window_cast<FW51::TText>(root->FindChild("version", -1));
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->GetLabel(), str("2.1"));

  Call("SetTopModalOnly", {true});
  EXPECT_TRUE(windows->IsTopModalOnly());
  Call("SetTopModalOnly", {false});
  EXPECT_FALSE(windows->IsTopModalOnly());
  // This is pi as a float, 3.14159274101257, printed with 14 significant digits. Pi in double
  // precision would print as 3.1415926535898.
  EXPECT_EQ(Call("PI"), "3.1415927410126");
  EXPECT_EQ(Call("GetLocalization"), FW51::TSystem::GetLanguage().c_str());
}

TEST_F(GameInitTest, TheFirstLaunchHoldsForTheRunEvenAfterAUserIsMade) {
  StartGame();
  // This first call fixes the answer: there is no user yet, so it is true. The kept value is what
  // the next call returns, although a user exists by then.
  EXPECT_EQ(Call("IsFirstLaunch"), "true");
  TProfilesModule::GetInstance()->CreateNewUser("Ann");
  EXPECT_EQ(Call("IsFirstLaunch"), "true");
  // Overwrites the kept value; the user made above has no part in the change.
  EndFirstLaunch();
  EXPECT_EQ(Call("IsFirstLaunch"), "false");
}

TEST_F(GameInitTest, AStoreWithAUserIsNoFirstLaunch) {
  StartGame();
  // The test does not ask for IsFirstLaunch before the restart, because the answer is worked out
  // at the first call and then kept.
  TProfilesModule::GetInstance()->CreateNewUser("Ann");
  ShutdownGame(platform.get());
  // ShutdownGame leaves the modules alive, so the bootstrap is destroyed as well. The second start
  // then makes a new profiles module, which has to find the user in the saved store and not in
  // memory.
  TModuleBootstrap::Destroy();
  StartGame();
  EXPECT_EQ(Call("IsFirstLaunch"), "false");
}

TEST_F(GameInitTest, WithoutAStoreTheOlderInstallsFileIsCopiedByteForByte) {
  std::string bytes = "KXPF";
  // Since 37 is odd, i * 37 % 256 runs through all 256 byte values, zero and line ends included. A
  // copy made as text could change or cut such content.
  for (int i = 0; i < 3000; ++i) bytes.push_back(static_cast<char>(i * 37 % 256));
  ASSERT_TRUE(kxtest::WriteFile(OldPrefsPath(), bytes));
  EXPECT_TRUE(CarryOverOldPrefs());
  std::string copied;
  ASSERT_TRUE(kxtest::ReadFile(kxtest::UserDir() + "/prefs.dat", copied));
  EXPECT_EQ(copied, bytes);
  // With a store there the older file is not looked at.
  ASSERT_TRUE(kxtest::WriteFile(OldPrefsPath(), "other"));
  // False means that nothing was copied, which here is the normal case of a store that already
  // exists and not an error.
  EXPECT_FALSE(CarryOverOldPrefs());
  ASSERT_TRUE(kxtest::ReadFile(kxtest::UserDir() + "/prefs.dat", copied));
  EXPECT_EQ(copied, bytes);
}

TEST_F(GameInitTest, TheCopiedStoreIsTheOneTheProfilesLoad) {
  // An older install's store with one user, written under the same key.
  {
    // The store lives only inside this block, so it is gone before its file is moved below.
    FW51::TPrefs old(true);
    old.SetString("name", "Old Player", 0, false);
    old.SetString("keep", "yes", TProfilesModule::kSharedSection, true);
  }
  ASSERT_TRUE(fs::exists(kxtest::UserDir() + "/prefs.dat"));
  // rename does not create folders, so the target's folder is made first. Moving the file instead
  // of copying it leaves the user folder without a store, which is the condition for the
  // carry-over.
  fs::create_directories(fs::path(OldPrefsPath()).parent_path());
  fs::rename(kxtest::UserDir() + "/prefs.dat", OldPrefsPath());
  StartGame();
  FW51::TPrefsBase* prefs = TProfilesModule::GetInstance()->GetPrefs();
  EXPECT_EQ(prefs->GetString("keep", "", TProfilesModule::kSharedSection), str("yes"));
  EXPECT_EQ(TProfilesModule::GetInstance()->GetNumUsers(), 1);
  // The carry-over copies and does not move, so the older install keeps its file.
  EXPECT_TRUE(fs::exists(OldPrefsPath()));
}

TEST_F(GameInitTest, NoOlderFileAndNoStoreLeaveNothing) {
  EXPECT_FALSE(CarryOverOldPrefs());
  EXPECT_FALSE(fs::exists(kxtest::UserDir() + "/prefs.dat"));
  // Having no older install is an ordinary case, so not even a trace line is expected.
  EXPECT_TRUE(lines.empty()) << lines.front();
}

TEST_F(GameInitTest, ShutdownEndsTheServicesOnceAndSchedulesTheReminders) {
  StartGame();
  // Puts one asset into the level's set, so that the count of 0 after the shutdown shows it was
  // emptied.
  TGameLoader::GetLevelAssets().AddAsset("level/x", std::make_shared<FW51::TAsset>());
  // Clears whatever was scheduled up to here, so the three reminders counted below come from the
  // shutdown.
  FW51::TLocalNotifications::CancelAllLocalNotifications();
  ShutdownGame(platform.get());
  EXPECT_EQ(TGameSession::GetInstance(), nullptr);
  EXPECT_EQ(TEventManager::GetInstance(), nullptr);
  EXPECT_EQ(TCoreServices::GetInstance(), nullptr);
  EXPECT_EQ(TEmailCaptureService::GetInstance(), nullptr);
  EXPECT_EQ(TPromotionalNetwork::GetInstance(), nullptr);
  EXPECT_EQ(TGameLoader::GetLevelAssets().GetCount(), 0u);
  // The reminders belong to the move to the background, whose path ShutdownGame takes before it
  // ends the services.
  EXPECT_EQ(FW51::TLocalNotifications::GetScheduledNotifications().size(), 3u);
  // The modules, the analytics and the window types stay for the process.
  EXPECT_NE(TModuleBootstrap::GetInstance(), nullptr);
  EXPECT_NE(TProfilesModule::GetInstance(), nullptr);
  EXPECT_NE(TAnalytics::GetInstance(), nullptr);
  EXPECT_NE(windows->FindWindowClass("MainMenu"), nullptr);
  // A second shutdown changes nothing.
  ShutdownGame(platform.get());
  // Still three and not six, so the second call added no reminders.
  EXPECT_EQ(FW51::TLocalNotifications::GetScheduledNotifications().size(), 3u);
}

}  // namespace

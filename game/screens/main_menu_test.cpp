/*
 * Drives the main menu from outside, as its scripts and the window system would. A case writes
 * small Lua layouts, opens the menu in a modal window, then calls Lua globals or steps the session
 * clock and looks at windows, preferences, metrics and trace lines. Some state outlives a menu or
 * a whole case: the first-menu mark, the waiting reminder, the preloaded sprites and the stored
 * answer to the reminder question. SetUp puts these back to a known start, and a case that needs
 * another start changes them before it opens the menu.
 */
#include "game/screens/main_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/key_names.h"
#include "core/platform.h"
#include "game/screens/cross_sell.h"
#include "game/screens/pre_loader.h"
#include "game/screens/screen_fade.h"
#include "game/session/lua_helpers.h"
#include "game/session/profiles_module.h"
#include "game/testing/screens_test_support.h"
#include "sprites/animated_sprite.h"
#include "sprites/text_graphic.h"
#include "sprites/text_test_support.h"
#include "testing/gl_context.h"
#include "windows/button.h"
#include "windows/message.h"
#include "windows/modal_window.h"
#include "windows/text.h"

namespace {

using screens_test::ProgressScreensTest;

// Serves as the script's path and as the name of the modal window it runs in, which is how
// CloseMenu finds that window again.
constexpr const char kMenuScript[] = "scripts/mainmenu.lua";
// Holds both orientations' parts at once, since the menu hides one set rather than loading another
// layout. It has no cross-sell tab and no social buttons; the cases about those write their own
// layout to the same path.
constexpr const char kMenuFile[] = R"(
local function Part(name) return Window{ name = name, x = 0, y = 0, w = 10, h = 10 } end
MakeDialog{
  MainMenu{ name = 'mainmenu', x = 0, y = 0, w = 1024, h = 768,
    Part('portrait_kelvanelogo'), Part('gamemode1_portrait_button_group'),
    Part('options_portrait_button_group'), Part('highscores_portrait_button_group'),
    Part('help_portrait_button_group'), Part('landscape_kelvanelogo'),
    Part('gamemode1_landscape_button_group'), Part('options_landscape_button_group'),
    Part('highscores_landscape_button_group'), Part('help_landscape_button_group'),
    Text{ name = 'welcomePortrait', x = 0, y = 0, w = 300, h = 30 },
    Text{ name = 'welcomeLandscape', x = 0, y = 0, w = 300, h = 30 },
    Button{ name = 'changeplayer_portrait', x = 0, y = 0, w = 10, h = 10 },
    Button{ name = 'changeplayer_landscape', x = 0, y = 0, w = 10, h = 10 },
    Part('moregames'), Part('editors'), Part('language_selectors'),
    ScreenFade{ name = 'screenfade', x = 0, y = 0, w = 1024, h = 768 },
  },
})";

// The reminder question's panel: a modal window of its script's name, with its two answers.
constexpr const char kRemindersFile[] = R"(
MakeDialog{ Window{ name = 'reminders', x = 0, y = 0, w = 100, h = 100,
  Button{ name = 'reminderyes', x = 0, y = 0, w = 10, h = 10 },
  Button{ name = 'reminderno', x = 20, y = 0, w = 10, h = 10 } } })";

// A reminder's panel: a modal window of its script's name with the text window for the
// reminder's text.
constexpr const char kReminderFile[] = R"(
MakeDialog{ Window{ name = 'reminder', x = 0, y = 0, w = 300, h = 100,
  Text{ name = 'body', x = 0, y = 0, w = 300, h = 50, label = '#Waiting' } } })";

constexpr int kShown = FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled;
// These names must match the layout above: Shown answers false for a window that does not exist,
// so a misspelt name fails in the orientation that expects it.
constexpr const char* kPortraitParts[] = {
    "portrait_kelvanelogo", "gamemode1_portrait_button_group", "options_portrait_button_group",
    "highscores_portrait_button_group", "help_portrait_button_group"};
constexpr const char* kLandscapeParts[] = {
    "landscape_kelvanelogo", "gamemode1_landscape_button_group", "options_landscape_button_group",
    "highscores_landscape_button_group", "help_landscape_button_group"};

// Opens and closes menus for the cases and reads back what their windows show.
class MainMenuTest : public ProgressScreensTest {
 protected:
  void SetUp() override {
    ProgressScreensTest::SetUp();
    // The first-menu mark and the waiting reminder are static. Without this reset the second case
    // would open a menu that does not fade, and a reminder left waiting by one case would cover
    // the menu of the next.
    TMainMenu::ResetFirstMenuForTests();
    // Sprites preloaded by an earlier case would make PreloadAssets skip the loading screen that
    // some cases wait for.
    TPreLoader::ReleaseAssets();
    FW51::TPlatform::SetSetting("alert.autoanswer", "0");
    // The link cases look for the OpenURL trace line, not for an opened browser or mail program.
    FW51::TPlatform::SetSetting("openurl.dryrun", "1");
    // The placeholders are filled in by the menu: %1% becomes the player's name, so "Welcome,
    // %1%!" reads "Welcome, Guest!", and the two URL words become the links from the platform
    // settings.
    Strings({{"formattext.welcome", "Welcome, %1%!"},
             {"notifications.prompt_title", "Reminders"},
             {"notifications.prompt_body", "Remind you?"},
             {"notifications.prompt_button_no", "No"},
             {"notifications.prompt_button_yes", "Yes"},
             {"tellafriend.subject", "Try it"},
             {"tellafriend.body", "Get it at FULL_VERSION_URL or LITE_VERSION_URL."}});
    // Written anew for every case, so a case may overwrite this path with a layout of its own
    // before it calls OpenMenu.
    Write(kMenuScript, kMenuFile);
    Write(TMainMenu::kRemindersScript, kRemindersFile);
    Write(TMainMenu::kReminderScript, kReminderFile);
    // Answered, unless a case asks it again: the question's panel would cover the menu.
    Prefs().SetInt(TGameSession::kNotificationAlertKey, 1, TProfilesModule::kSharedSection, true);
  }
  void TearDown() override {
    TPreLoader::ReleaseAssets();
    ProgressScreensTest::TearDown();
  }

  // Opens the menu as its scripts do: a new modal window with the menu's file run in it.
  TMainMenu* OpenMenu() {
    auto* modal = new FW51::TModalWindow();
    // CloseMenu pops by this name, so the two must stay the same.
    modal->SetName(kMenuScript);
    windows->PushModal(modal);
    windows->RunScriptInWindow(modal, kMenuScript);
    // Null when the script made no menu, which is why callers assert the result before they use
    // it.
    return Find<TMainMenu>("mainmenu");
  }
  // Once both calls have run the menu is destroyed, not just hidden; the case about the globals'
  // defaults depends on that.
  void CloseMenu() {
    windows->DoPopModal(kMenuScript);
    windows->Update();
  }
  // Looks at the window's own flags and not at its parents, unlike TMainMenu::IsShown. A missing
  // window counts as not shown, so a false answer does not prove that the window exists.
  bool Shown(const char* name) {
    FW51::TWindow* window = Find(name);
    return window && window->HasFlags(kShown);
  }
  std::string Label(const char* name) {
    auto* text = Find<FW51::TText>(name);
    return text ? text->GetLabel().c_str() : "<none>";
  }
};

TEST_F(MainMenuTest, TheFirstMenuOfARunFadesInOverTwoSecondsAndLaterOnesDoNot) {
  TMainMenu* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  auto* fade = Find<TScreenFade>("screenfade");
  ASSERT_EQ(menu->GetFade(), fade);
  // The first menu starts half dark, and the alpha then falls in a straight line with the clock:
  // 0.5 * (1 - t / 2000).
  EXPECT_FLOAT_EQ(fade->GetFade(), 0.5f);
  Step(16);
  // After 16 ms that is 0.5 * 0.992 = 0.496.
  EXPECT_NEAR(fade->GetFade(), 0.5f * (1.0f - 16.0f / 2000.0f), 1e-5);
  // 16 + 984 makes 1000 ms, half of the fade, so half of the starting alpha is left.
  Step(984);
  EXPECT_NEAR(fade->GetFade(), 0.25f, 1e-5) << "1 s of session clock";
  Step(1000);
  EXPECT_EQ(fade->GetFade(), 0.0f);
  // Now at 3000 ms, where the formula alone would give -0.25: the alpha has to stop at 0.
  Step(1000);
  EXPECT_EQ(fade->GetFade(), 0.0f);
  // The fade asked for redraws and nothing has been drawn since, so the mark is still set. It
  // takes a real draw to clear it, hence the GL context below.
  EXPECT_TRUE(windows->IsDirty());
  {
    // Faded in, the menu's own steps ask for no more pictures.
    kxtest::TScopedGLContext context(64, 48);
    ASSERT_TRUE(context.IsValid());
    StartRenderer(64, 48);
    windows->Draw();
    // Makes sure the draw cleared the mark; otherwise the check after the ten steps would say
    // nothing about the menu.
    ASSERT_FALSE(windows->IsDirty());
    for (int i = 0; i < 10; ++i) Step(16);
    EXPECT_FALSE(windows->IsDirty());
  }
  CloseMenu();

  menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  fade = Find<TScreenFade>("screenfade");
  // The second menu of the same run starts at alpha 0, so its steps have nothing to fade.
  EXPECT_EQ(fade->GetFade(), 0.0f);
  EXPECT_EQ(menu->GetFadeStartAlpha(), 0.0f);
  Step(16);
  EXPECT_EQ(fade->GetFade(), 0.0f);
}

TEST_F(MainMenuTest, WithoutProfilesTheGuestIsMadeAndWelcomed) {
  ASSERT_EQ(TProfilesModule::GetInstance()->GetNumUsers(), 0);
  ASSERT_NE(OpenMenu(), nullptr);
  // With no current player there is nobody to greet or to change from, so the line and the button
  // are hidden in both orientations.
  for (const char* name :
       {"welcomePortrait", "welcomeLandscape", "changeplayer_portrait", "changeplayer_landscape"}) {
    EXPECT_FALSE(Shown(name)) << name;
  }
  Call("CreateGuestUser");
  ASSERT_EQ(TProfilesModule::GetInstance()->GetNumUsers(), 1);
  EXPECT_EQ(TProfilesModule::GetInstance()->GetCurrentUserName(), FW51::str("Guest"));
  // The menu opened before the guest existed, so the welcome line has to be set again to pick up
  // the new name.
  Call("SetWelcomeName");
  for (const char* name :
       {"welcomePortrait", "welcomeLandscape", "changeplayer_portrait", "changeplayer_landscape"}) {
    EXPECT_TRUE(Shown(name)) << name;
  }
  // Both orientations get the text, whichever one is in use, so turning the device needs no new
  // welcome.
  EXPECT_EQ(Label("welcomePortrait"), "Welcome, Guest!");
  EXPECT_EQ(Label("welcomeLandscape"), "Welcome, Guest!");
  // With a profile, a second guest is not made.
  Call("CreateGuestUser");
  EXPECT_EQ(TProfilesModule::GetInstance()->GetNumUsers(), 1);
}

// A name is what the player typed: markup in it shows as typed, on one line, never as a style.
TEST_F(MainMenuTest, AGreetedNameShowsAsTypedNotAsMarkup) {
  ASSERT_NE(OpenMenu(), nullptr);
  TProfilesModule::GetInstance()->CreateNewUser("<b>x</b><br><br>");
  Call("SetWelcomeName");
  for (const char* name : {"welcomePortrait", "welcomeLandscape"}) {
    SCOPED_TRACE(name);
    // Checks the laid-out text rather than the label, because the label alone does not tell
    // whether the tags were taken as markup.
    const FW51::TTextGraphic* graphic = Find<FW51::TText>(name)->GetGraphic();
    ASSERT_NE(graphic, nullptr);
    // Had the two <br> been obeyed, the text would break into several lines; one line with the
    // tags in it shows they were taken literally.
    EXPECT_EQ(FW51::testing::ShownLines(*graphic),
              std::vector<std::string>{"Welcome, <b>x</b><br><br>!"});
    EXPECT_FALSE(FW51::testing::ShowsBold(*graphic));
  }
}

TEST_F(MainMenuTest, EachOrientationShowsExactlyItsFiveParts) {
  TMainMenu* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  // 2 stands for the values other than 0 and 1: whatever is not 0 counts as landscape.
  for (const int orientation : {0, 1, 2}) {
    SCOPED_TRACE(orientation);
    menu->ApplyOrientation(orientation);
    // Both sets are compared on every pass, so a part left over from the other orientation fails
    // as surely as one that is missing.
    for (const char* name : kPortraitParts) EXPECT_EQ(Shown(name), orientation == 0) << name;
    for (const char* name : kLandscapeParts) EXPECT_EQ(Shown(name), orientation != 0) << name;
  }
}

TEST_F(MainMenuTest, OpeningTheMenuHidesItsOptionalPartsAndTakesTheScreen) {
  TMainMenu* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  // The part depends on whether a cross-sell file is present; the next case adds one and expects
  // the opposite.
  EXPECT_FALSE(Shown("moregames")) << "no cross-sell file";
  EXPECT_FALSE(Shown("editors"));
  EXPECT_FALSE(Shown("language_selectors"));
  FW51::TModalWindow* modal = menu->GetModalParent();
  EXPECT_EQ(modal->GetDefaultFocus(), menu);
  // OpenMenu gives the modal window no size, so 1024 by 768 comes from opening the menu.
  EXPECT_EQ(modal->GetWidth(), 1024);
  EXPECT_EQ(modal->GetHeight(), 768);
  // The button groups come to the top, the portrait ones last.
  EXPECT_EQ(menu->GetChildren().front()->GetName(), FW51::str("help_portrait_button_group"));
  FW51::TRect design;
  EXPECT_TRUE(menu->GetDesignRect(&design));
  EXPECT_EQ(design, FW51::TRect(0, 0, 1024, 768));
  // These belong to the menu object itself; the layout has no windows for them.
  ASSERT_NE(menu->GetHair(), nullptr);
  ASSERT_NE(menu->GetEyes(), nullptr);
}

TEST_F(MainMenuTest, TheCrossSellFileKeepsMoreGames) {
  // An empty list is enough: the file's presence decides, not what it offers.
  Write("xsell/xsell.xml", "<dataroot/>");
  // The file map is rebuilt after the write and before the menu opens, so that the menu's look for
  // the file finds it.
  FW51::ClearFileMap();
  FW51::BuildFileMap();
  ASSERT_NE(OpenMenu(), nullptr);
  EXPECT_TRUE(Shown("moregames"));
}

TEST_F(MainMenuTest, TheReminderQuestionIsAskedInTheGameOnceTheMenuShowsAndItsAnswerKept) {
  // Takes back the answer stored by SetUp. This must come before OpenMenu, because the menu's
  // constructor decides whether the question is due.
  Prefs().SetInt(TGameSession::kNotificationAlertKey, 0, TProfilesModule::kSharedSection, true);
  Write(TMainMenu::kLoadingScript, "MakeDialog{ Window{ name = 'loadingpart', w = 10, h = 10 } }");
  TMainMenu* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  FW51::TWindow* menuModal = windows->GetTopModal();
  // Opening the menu just marks the question as due; the panel comes from a later Animate, once
  // the menu is the top screen.
  EXPECT_TRUE(menu->IsReminderQuestionDue());
  // Not while the loading screen covers the menu.
  Call("PreloadAssets");
  // A step with the loading screen on top must neither open the panel nor lose the question.
  Step(16);
  EXPECT_EQ(windows->GetTopModal()->GetName(), FW51::str(TMainMenu::kLoadingScript));
  windows->DoPopModal(TMainMenu::kLoadingScript);
  windows->Update();
  ASSERT_EQ(windows->GetTopModal(), menuModal);
  Step(16);
  // The mark is cleared when the panel opens, not when the player answers. The stored answer
  // changes only with AnswerReminders, so the two can differ for as long as the panel is open.
  EXPECT_FALSE(menu->IsReminderQuestionDue());
  ASSERT_NE(windows->GetTopModal(), menuModal);
  EXPECT_EQ(windows->GetTopModal()->GetName(), FW51::str(TMainMenu::kRemindersScript));
  EXPECT_NE(Find("reminderyes"), nullptr);
  EXPECT_FALSE(Traced("ALERT:")) << "no system message box";
  EXPECT_FALSE(Session().WasNotificationAlertShown()) << "not answered yet";

  // One call stores that the question was answered, switches reminders on and reports the choice
  // as a metric. The case then closes the panel itself.
  Call("AnswerReminders", {true});
  EXPECT_TRUE(Session().WasNotificationAlertShown());
  EXPECT_TRUE(TGameSession::AreNotificationsEnabled());
  const auto blocks = session_test::StatusBlocks(*states, "Notifications Enabled");
  ASSERT_EQ(blocks.size(), 1u);
  // A starts-with check: rfind from position 0 can match nowhere else. The value after the equals
  // sign is left open.
  EXPECT_EQ(blocks[0][1].rfind("add-value=", 0), 0u);
  windows->DoPopModal(TMainMenu::kRemindersScript);
  windows->Update();
  CloseMenu();

  // Asked once per device.
  menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  // The answer is kept in the shared preferences, so a new menu object finds it and does not ask.
  EXPECT_FALSE(menu->IsReminderQuestionDue());
  menuModal = windows->GetTopModal();
  Step(16);
  EXPECT_EQ(windows->GetTopModal(), menuModal);
}

TEST_F(MainMenuTest, NoTurnsRemindersOffAndAQuestionNotAnsweredIsAskedAgain) {
  Prefs().SetInt(TGameSession::kNotificationAlertKey, 0, TProfilesModule::kSharedSection, true);
  ASSERT_NE(OpenMenu(), nullptr);
  Step(16);
  ASSERT_EQ(windows->GetTopModal()->GetName(), FW51::str(TMainMenu::kRemindersScript));
  Call("AnswerReminders", {false});
  EXPECT_TRUE(Session().WasNotificationAlertShown());
  EXPECT_FALSE(TGameSession::AreNotificationsEnabled());
  EXPECT_EQ(session_test::StatusBlocks(*states, "Notifications Disabled").size(), 1u);
  windows->DoPopModal(TMainMenu::kRemindersScript);
  windows->Update();
  CloseMenu();

  // A question left open when the menu closed is asked by the next menu.
  Prefs().SetInt(TGameSession::kNotificationAlertKey, 0, TProfilesModule::kSharedSection, true);
  ASSERT_NE(OpenMenu(), nullptr);
  Step(16);
  ASSERT_EQ(windows->GetTopModal()->GetName(), FW51::str(TMainMenu::kRemindersScript));
  // Closes the panel without calling AnswerReminders, as when the player leaves the question open.
  windows->DoPopModal(TMainMenu::kRemindersScript);
  windows->Update();
  CloseMenu();
  EXPECT_FALSE(Session().WasNotificationAlertShown());
  TMainMenu* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->IsReminderQuestionDue());
}

TEST_F(MainMenuTest, AReminderShowsItsTextOverTheMenuOnceItIsTheTopScreen) {
  // Handed over before any menu exists, as at the program's start.
  TMainMenu::ShowReminder("Your guests miss you");
  // There is one slot and no queue, so this text takes the place of the one above.
  TMainMenu::ShowReminder("Your guests are waiting");
  Write(TMainMenu::kLoadingScript, "MakeDialog{ Window{ name = 'loadingpart', w = 10, h = 10 } }");
  TMainMenu* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  FW51::TWindow* menuModal = windows->GetTopModal();
  Call("PreloadAssets");
  Step(16);
  EXPECT_EQ(windows->GetTopModal()->GetName(), FW51::str(TMainMenu::kLoadingScript))
      << "not while the loading screen covers the menu";
  // Being covered does not use the reminder up; it stays for a later step.
  EXPECT_EQ(TMainMenu::GetWaitingReminder(), FW51::str("Your guests are waiting"));
  windows->DoPopModal(TMainMenu::kLoadingScript);
  windows->Update();
  Step(16);
  ASSERT_NE(windows->GetTopModal(), menuModal);
  EXPECT_EQ(windows->GetTopModal()->GetName(), FW51::str(TMainMenu::kReminderScript));
  EXPECT_EQ(Label(TMainMenu::kReminderText), "Your guests are waiting") << "the latest only";
  // The slot is emptied as the panel opens, which is why the step after closing it brings no
  // second panel.
  EXPECT_TRUE(TMainMenu::GetWaitingReminder().IsEmpty());
  windows->DoPopModal(TMainMenu::kReminderScript);
  windows->Update();
  Step(16);
  EXPECT_EQ(windows->GetTopModal(), menuModal) << "shown once";

  // One that comes due with no menu open after the first (a day in play) waits for the next
  // menu, and its text shows as written, never as markup.
  CloseMenu();
  TMainMenu::ShowReminder("<b>Hi</b><br>");
  // The slot is static, so it holds the text while no menu object exists.
  EXPECT_EQ(TMainMenu::GetWaitingReminder(), FW51::str("<b>Hi</b><br>"));
  ASSERT_NE(OpenMenu(), nullptr);
  Step(16);
  ASSERT_EQ(windows->GetTopModal()->GetName(), FW51::str(TMainMenu::kReminderScript));
  {
    const FW51::TTextGraphic* graphic = Find<FW51::TText>(TMainMenu::kReminderText)->GetGraphic();
    ASSERT_NE(graphic, nullptr);
    // As with the player's name, an obeyed <br> would end the line and drop the tag from the shown
    // text.
    EXPECT_EQ(FW51::testing::ShownLines(*graphic), std::vector<std::string>{"<b>Hi</b><br>"});
    EXPECT_FALSE(FW51::testing::ShowsBold(*graphic));
  }
  windows->DoPopModal(TMainMenu::kReminderScript);
  windows->Update();
  CloseMenu();

  // Switched off before the menu came back: not shown.
  TMainMenu::ShowReminder("Not wanted");
  // Switched off after the reminder was handed over, so the setting has to be looked at when the
  // panel would open, not just on arrival.
  Prefs().SetInt(TGameSession::kNotificationsKey, 0, TProfilesModule::kSharedSection, true);
  ASSERT_NE(OpenMenu(), nullptr);
  Step(16);
  EXPECT_NE(windows->GetTopModal()->GetName(), FW51::str(TMainMenu::kReminderScript));
  // The reminder is dropped rather than held back, so switching reminders on again later does not
  // bring it up.
  EXPECT_TRUE(TMainMenu::GetWaitingReminder().IsEmpty());
  CloseMenu();

  // The reminder question, when it is due, comes first.
  Prefs().SetInt(TGameSession::kNotificationAlertKey, 0, TProfilesModule::kSharedSection, true);
  ASSERT_NE(OpenMenu(), nullptr);
  // Reminders are still switched off from the part above. The text survives all the same, because
  // the step that asks the question leaves the waiting reminder alone.
  TMainMenu::ShowReminder("Later");
  Step(16);
  EXPECT_EQ(windows->GetTopModal()->GetName(), FW51::str(TMainMenu::kRemindersScript));
  EXPECT_EQ(TMainMenu::GetWaitingReminder(), FW51::str("Later"));
}

TEST_F(MainMenuTest, TheMenusSettingsAndMetrics) {
  ASSERT_NE(OpenMenu(), nullptr);
  // All four values differ from the defaults, so each check after SetDefaultGameSettings proves a
  // real change.
  Session().SetCurrentRestaurant("karmas");
  Session().SetCurrentLevel(4);
  Session().SetCurrentGameMode(TGameSession::kEndlessMode);
  Session().SetLevelMode(2);
  // Reports the mode that is current at the moment of the call: Endless before the reset and Story
  // after it, in that order in the blocks below.
  Call("RegisterGameModeMetric");
  Call("SetDefaultGameSettings");
  EXPECT_EQ(Session().GetCurrentRestaurant(), FW51::str("diner"));
  EXPECT_EQ(Session().GetCurrentLevel(), 0);
  EXPECT_EQ(Session().GetCurrentGameMode(), TGameSession::kStoryMode);
  EXPECT_EQ(Session().GetLevelMode(), 0);
  Call("RegisterGameModeMetric");
  const auto blocks = session_test::StatusBlocks(*states, "Games Played");
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0][1], "add-value=Endless");
  EXPECT_EQ(blocks[1][1], "add-value=Story");

  Call("RegisterHelpPressedMetric");
  Call("RegisterHelpPressedMetric");
  // The count is kept in the game state as text, so two presses read "2".
  EXPECT_EQ(FW51::TGameState::GetInstance()->GetState("HelpPressedCount"), FW51::str("2"));

  EXPECT_EQ(Call("ShowIntroComic"), "true") << "one level open in all";
  // Beating the first diner level opens a second one, and the comic is meant for a player with a
  // single level open.
  Beat("diner", 1);
  EXPECT_EQ(Call("ShowIntroComic"), "false") << "two";
}

TEST_F(MainMenuTest, TheStoreLinkAndTheTellAFriendMailOpenThroughThePlatform) {
  ASSERT_NE(OpenMenu(), nullptr);
  // Drops the trace of opening the menu, so a match can come only from the call that follows.
  lines.clear();
  Call("OpenAppStore", {std::string("mailto:store@example.com")});
  // Opening the link also counts as a cross-sell click.
  EXPECT_EQ(FW51::TGameState::GetInstance()->GetState("XSellClickThruCount"), FW51::str("1"));
  EXPECT_TRUE(Traced("OpenURL: mailto:store@example.com"));

  FW51::TPlatform::SetSetting("tellafriend.full_version_url", "https://full.example");
  FW51::TPlatform::SetSetting("tellafriend.lite_version_url", "https://lite.example");
  lines.clear();
  Call("OpenTellAFriend");
  // The body is wrapped in html and body tags and then escaped: a space becomes %20, < becomes %3C
  // and > becomes %3E, while the colons and slashes of the links stay as they are. On failure the
  // last trace line is printed, if there is one.
  ASSERT_TRUE(
      Traced("OpenURL: mailto:?subject=Try%20it&body=%3Chtml%3E%3Cbody%3EGet%20it%20at%20"
             "https://full.example%20or%20https://lite.example.%3C/body%3E%3C/html%3E"))
      << (lines.empty() ? "" : lines.back());
}

TEST_F(MainMenuTest, MessagesKeysAndPresses) {
  TMainMenu* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  FW51::TMessage restart(TMainMenu::kRestartMusicMessage, "", nullptr);
  // True means the message was consumed; the button press below gets false and is left for others.
  EXPECT_TRUE(menu->OnMessage(&restart));
  FW51::TMessage other(FW51::TMessage::kButtonPress, "play", nullptr);
  EXPECT_FALSE(menu->OnMessage(&other));

  EXPECT_FALSE(menu->OnEditorKey(FW51::kKeyPageUp)) << "cheats off";
  // Set while the menu is open and obeyed at the next key, so the setting is read at each press
  // and not kept from the opening.
  FW51::TPlatform::SetSetting("cheatmode", "1");
  // With cheats on, a key other than the two page keys is still refused and shows nothing.
  EXPECT_FALSE(menu->OnEditorKey('a'));
  EXPECT_FALSE(Shown("editors"));
  EXPECT_TRUE(menu->OnEditorKey(FW51::kKeyPageDown));
  EXPECT_TRUE(Shown("editors"));

  EXPECT_TRUE(menu->OnMouseDown(FW51::TPoint(5, 5))) << "always taken";
}

TEST_F(MainMenuTest, ThePressOnTheMenuClosesAMaximisedCrossSellTab) {
  // None of the usual parts are in this layout, so the menu also has to open without them.
  Write(kMenuScript, R"(MakeDialog{ MainMenu{ name = 'mainmenu', x = 0, y = 0, w = 1024, h = 768,
    CrossSell{ name = 'CrossSell', x = 0, y = 0, w = 300, h = 400 } } })");
  TMainMenu* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  auto* tab = Find<TCrossSell>("CrossSell");
  ASSERT_NE(tab, nullptr);
  Call("PressedCrossSellTab");
  // Steps the tab by hand until its slide is over; the assertion after the loop confirms that 20
  // steps are enough.
  for (int i = 0; i < 20; ++i) tab->Animate();
  ASSERT_TRUE(tab->IsMaximized());
  // The point lies outside the tab's 300 by 400 area in the layout, so it is the menu that passes
  // the press on to the tab.
  EXPECT_TRUE(menu->OnMouseDown(FW51::TPoint(900, 100)));
  EXPECT_EQ(tab->GetState(), TCrossSell::kClosing);
}

TEST_F(MainMenuTest, TheSocialButtonsFollowWhatIsShown) {
  Write(kMenuScript, R"(MakeDialog{ MainMenu{ name = 'mainmenu', x = 0, y = 0, w = 1024, h = 768,
    Window{ name = 'facebook_login_button_window', x = 0, y = 0, w = 10, h = 10,
      Button{ name = 'friendfeed_connect_button', x = 0, y = 0, w = 10, h = 10 } },
    Window{ name = 'facebook_logout_button_window', x = 0, y = 0, w = 10, h = 10 } } })");
  TMainMenu* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  // Opening the menu may have posted messages of its own, so the checks compare with this count
  // and not with zero.
  const size_t before = windows->GetPostedMessageCount();
  Call("LogoutPressed");
  EXPECT_EQ(windows->GetPostedMessageCount(), before) << "the logout window is shown: nothing";
  // Disabling is enough: a window must be both visible and enabled to count as shown.
  EnableNamedWindow("facebook_logout_button_window", 0);
  Call("LogoutPressed");
  EXPECT_EQ(windows->GetPostedMessageCount(), before + 1) << "the connect button is pressed";
  EXPECT_FALSE(TMainMenu::IsShown(nullptr));
  // Without a modal window above it the answer is false, whatever the window's own flags are.
  FW51::TWindow loose;
  EXPECT_FALSE(TMainMenu::IsShown(&loose)) << "no modal window above it";
  EXPECT_TRUE(TMainMenu::IsShown(menu));
}

TEST_F(MainMenuTest, PreloadingOpensTheLoadingScreenOncePerRun) {
  Write(TMainMenu::kLoadingScript, "MakeDialog{ Window{ name = 'loadingpart', w = 10, h = 10 } }");
  TMainMenu* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  FW51::TWindow* menuModal = windows->GetTopModal();
  Call("PreloadAssets");
  // The loading screen opens within the call itself, with no step of the clock in between.
  ASSERT_NE(windows->GetTopModal(), menuModal);
  EXPECT_EQ(windows->GetTopModal()->GetName(), FW51::str(TMainMenu::kLoadingScript));
  EXPECT_NE(Find("loadingpart"), nullptr);
  windows->DoPopModal(TMainMenu::kLoadingScript);
  windows->Update();

  // The preloader holds its sprites: nothing more to load.
  Write("scripts/preload.lua", "MakeDialog{ PreLoader{ name = 'preloader' } }");
  // Running this script creates the preloader, which then holds the sprites; the assertion below
  // guards the real check, which would otherwise fail for the wrong reason.
  Eval("ReadFile('scripts/preload.lua')");
  ASSERT_TRUE(TPreLoader::IsPreloaded());
  Call("PreloadAssets");
  EXPECT_EQ(windows->GetTopModal(), menuModal);
}

TEST_F(MainMenuTest, TheGlobalsFollowTheNewestMenuAndAnswerDefaultsOnceItIsGone) {
  ASSERT_NE(OpenMenu(), nullptr);
  // True while the menu lives, with the same profile state as below, so the later false can come
  // only from the missing owner and not from the number of open levels.
  EXPECT_EQ(Call("ShowIntroComic"), "true");
  CloseMenu();
  lines.clear();
  EXPECT_EQ(Call("ShowIntroComic"), "false");
  // The call must not reach the destroyed menu: no profile appears, and the trace names the
  // function that was called too late.
  Call("CreateGuestUser");
  EXPECT_EQ(TProfilesModule::GetInstance()->GetNumUsers(), 0);
  EXPECT_TRUE(Traced("CreateGuestUser: called after its owner was destroyed"));
}

}  // namespace

// The bundle's window files of the game application, opened on the running game headless: the
// endless shop with its offers, the options, the credits and the unlock window; the player
// choice, name entry, high scores, results, extra levels, pause, difficulty, locked restaurant,
// connection notices, the two comics and the main menu's scenery. Each screen is kept in
// build/test/artifacts for a person to look at.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform.h"
#include "core/string_table.h"
#include "core/system.h"
#include "game/app/analytics.h"
#include "game/app/app_events.h"
#include "game/app/game_init.h"
#include "game/app/game_main.h"
#include "game/app/upgrade_picker.h"
#include "game/screens/ambient_animations.h"
#include "game/screens/buttons_slide.h"
#include "game/screens/choose_player.h"
#include "game/screens/choose_restaurant.h"
#include "game/screens/comic.h"
#include "game/screens/game_loader.h"
#include "game/screens/hiscore.h"
#include "game/screens/level_intro.h"
#include "game/screens/level_over.h"
#include "game/screens/locked_levels.h"
#include "game/screens/main_menu.h"
#include "game/screens/map_nelo.h"
#include "game/screens/screen_fade.h"
#include "game/screens/tutorial.h"
#include "game/session/game_session.h"
#include "game/session/profiles_module.h"
#include "game/session/upgrade_catalog.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/stations/nelo.h"
#include "game/stations/nelo_window.h"
#include "game/testing/app_test_support.h"
#include "game/testing/screen_run_test_support.h"
#include "platform/platform_main.h"
#include "script/clock.h"
#include "sprites/animated_sprite.h"
#include "testing/gl_context.h"
#include "testing/image_compare.h"
#include "testing/test_support.h"
#include "windows/button.h"
#include "windows/image.h"
#include "windows/message.h"
#include "windows/text.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace {

using app_test::ExpectNear;
using app_test::Rgb;
using FW51::str;

// One screen: how it is opened, and what the test checks once it is drawn.
struct TScreen {
  // Goes into the picture's file name, "bundle_" plus this name, and into the trace of each failed
  // check. Both tests write to the same artifact folder, so a name used twice would overwrite the
  // earlier screen's picture.
  const char* name;
  // Platform milliseconds the screen runs before it is kept.
  uint32_t settleMs;
  // Called once from Update, while the game is running. It has to leave one more modal window on
  // the stack than it found, because Draw pops exactly one after the check.
  std::function<void()> open;
  // Called from Draw with the top modal and the full screen just read back, before the modal is
  // popped. An ASSERT in it leaves this function alone: the modal is still popped and the run goes
  // on to the next screen.
  std::function<void(FW51::TWindow* top, const kxtest::TImage& image)> check;
  // When given, the screen is kept only once it answers true.
  std::function<bool(FW51::TWindow* top)> ready = nullptr;
};

// Progress of one run, shared by Update and Draw. Update opens screen number `current` and sets
// `shownAt`; Draw keeps and checks it, sets `shownAt` back to -1 and advances `current`, which
// lets the next Update open the following screen.
struct TRun {
  std::vector<TScreen> screens;
  size_t current = 0;
  // Value of `frames` when the current screen was opened, or -1 while none is open. Both callbacks
  // read it to tell whether it is their turn to act.
  int shownAt = -1;
  // Platform time taken right after the screen was opened. It has a meaning only while `shownAt`
  // is not -1.
  uint32_t shownTime = 0;
  int frames = 0;
  // Turns true once the top modal has a child named "quit", which is how the run recognises the
  // game's main menu. No screen is opened before that.
  bool firstScreenUp = false;
  std::vector<std::string> errors;
};
// The game takes its callbacks as plain functions, so they reach the run through this pointer. It
// is set for the length of RunScreens only, and Update and Draw use it without a null check.
TRun* gRun = nullptr;

// Bound on the updates of a whole run, all screens together. A screen that never becomes ready
// uses up the frames, the game is asked to exit, and RunScreens reports the shortfall in the
// number of screens done.
constexpr int kFrameLimit = 5000;
// Frames a screen is drawn before it is kept.
constexpr int kSettleFrames = 4;

FW51::TWindowManager* Windows() { return FW51::TWindowManager::GetInstance(); }

// Opens the window file in a new modal window, as the game's scripts do.
void OpenFile(const char* modalName, const char* file) {
  // Both arguments are pasted between single quotes into one line of Lua, so neither may hold a
  // quote. The modal has to be pushed first, since the file's windows go into the one on top.
  Windows()->GetScript()->DoLuaString(
      (std::string("PushModal('") + modalName + "') ReadFile('" + file + "')").c_str(), -1, 0);
}

// A null parent gives null, so a screen that did not open shows up as missing parts in the checks
// instead of crashing the helper.
FW51::TWindow* Child(FW51::TWindow* top, const char* name) {
  return top ? top->FindChild(name, -1) : nullptr;
}

std::string Label(FW51::TWindow* top, const char* name) {
  auto* text = FW51::window_cast<FW51::TText>(Child(top, name));
  return text ? text->GetLabel().c_str() : "<none>";
}

// A child that does not exist counts as not shown, so an expected false cannot tell a hidden part
// from one the file no longer has.
bool Shown(FW51::TWindow* top, const char* name) {
  const FW51::TWindow* window = Child(top, name);
  return window && window->HasFlags(FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled);
}

// Opens the window file in a new modal window and leaves the check of a plain notice: its
// named parts are there.
TScreen Notice(const char* name, const char* file, std::vector<const char*> parts) {
  // The file's path doubles as the modal's name. The lambdas hold the bare `file` and part
  // pointers, so callers must pass strings that outlive the run, as the literals below do; the
  // vector itself is copied.
  return {name, 0, [file] { OpenFile(file, file); },
          [parts](FW51::TWindow* top, const kxtest::TImage&) {
            // EXPECT rather than ASSERT, so one run lists every missing part of the notice.
            for (const char* part : parts) EXPECT_NE(Child(top, part), nullptr) << part;
          }};
}

// One step of the run: the game moves on, the reminder question is answered if it is up, a redraw
// is asked for and the frame is counted. Only then is it decided whether to open a screen or to
// end the run.
void Update(float seconds) {
  GameUpdateCallback(seconds);
  screen_run::AnswerReminderQuestion();
  app_test::DrawNextFrame();
  ++gRun->frames;
  FW51::TWindow* top = Windows()->GetTopModal();
  if (!gRun->firstScreenUp) {
    // Looks at the top modal alone, so a panel over the menu without a "quit" child delays the
    // start. Finding the menu uses up this update; the first screen opens in the next one, through
    // the branch below.
    gRun->firstScreenUp = Child(top, "quit") != nullptr;
  } else if (gRun->shownAt < 0 && gRun->current < gRun->screens.size()) {
    // The frame and the time are noted after `open` returns, so time spent reading the file does
    // not count towards `settleMs`. They are noted even when an ASSERT ended `open` early, so the
    // screen's check still runs.
    gRun->screens[gRun->current].open();
    gRun->shownAt = gRun->frames;
    gRun->shownTime = FW51::TClock::GetPlatformTime();
  }
  // `frames` grows by one for each update, so the equality cannot step over the limit. A finished
  // run gets here in the update after Draw has checked the last screen.
  if (gRun->current == gRun->screens.size() || gRun->frames == kFrameLimit) {
    FW51::TPlatform::GetInstance()->RequestExit();
  }
}

// Draws the game's frame first, so the pixels read back further down belong to this frame. Three
// gates follow, for frames, time and readiness, and the screen is kept in the first frame that
// passes them all.
void Draw() {
  GameDrawCallback();
  // A screen opened at frame 10 passes here from frame 14 on. The test for -1 must come first,
  // because it also covers the time after the last screen, when `current` is no longer a valid
  // index.
  if (gRun->shownAt < 0 || gRun->frames < gRun->shownAt + kSettleFrames) return;
  const TScreen& screen = gRun->screens[gRun->current];
  if (FW51::TClock::GetPlatformTime() - gRun->shownTime < screen.settleMs) return;
  // Asked again in each frame once the frames and the time are up. A screen without a `ready`
  // function is kept right away.
  if (screen.ready && !screen.ready(Windows()->GetTopModal())) return;
  const kxtest::TImage image = kxtest::ReadPixels(0, 0, kScreenWidth, kScreenHeight, true);
  // Saved before the check runs, so a person can look at the picture of a screen whose check
  // fails.
  kxtest::SavePng(kxtest::ArtifactDir() + "/bundle_" + screen.name + ".png", image);
  SCOPED_TRACE(screen.name);
  // Must run before the modal is popped, since the checks look up children of the window on top.
  screen.check(Windows()->GetTopModal(), image);
  Windows()->PopModal();
  gRun->shownAt = -1;
  ++gRun->current;
}

// Runs the game on the built bundle and opens the screens over its main menu, each kept once
// drawn; the first start's reminder question, the game's panel over the menu, is answered "no"
// at once.
void RunScreens(TRun& run) {
  // Has to be set before the game starts below, as the setting is meant for the whole run.
  FW51::TPlatform::SetSetting("alert.autoanswer", "0");
  gRun = &run;
  int status = -1;
  {
    // Listens to the debug output for as long as this inner block lasts. Matching lines are
    // collected and become failures after the run, so the message itself has to tell which file or
    // screen it came from.
    FW51::TSystem::TDebugOutHook hook([&](std::string_view line) {
      // The match is case-sensitive. "ERROR", "Lua Error" and "missing" count anywhere in a line,
      // but "Lua error" only at its start: "Lua error: x" is kept, while "no Lua error" is not.
      if (line.find("ERROR") != std::string_view::npos ||
          line.find("Lua Error") != std::string_view::npos || line.find("Lua error") == 0 ||
          line.find("missing") != std::string_view::npos) {
        // The line is copied into a string here, because the view need not stay valid after the
        // hook returns.
        run.errors.emplace_back(line);
      }
    });
    status = app_test::RunGame(&GameInitCallback, &GameEventCallback, &Draw, &Update);
  }
  gRun = nullptr;

  EXPECT_EQ(status, 0);
  // `current` falls short when the frame limit ended the run or the game quit by itself. The frame
  // number tells the two apart: 5000 means the limit.
  EXPECT_EQ(run.current, run.screens.size()) << "stopped at frame " << run.frames;
  for (const std::string& error : run.errors) ADD_FAILURE() << error;
}

// The screens run in list order within one game and build on each other: the three shop screens
// share a game, and the players made for the player choice supply the high scores and the results.
// Moving or removing an entry can break those after it.
TEST(BundleScreens, TheShopOptionsCreditsAndUnlockWindowsOpenFromTheirFiles) {
  const std::filesystem::path assets = app_test::BuiltAssets();
  for (const char* file : {"scripts/upgradepicker.lua",
                           "scripts/options.lua",
                           "scripts/credits.lua",
                           "scripts/unlockwindow.lua",
                           "credits.txt",
                           "scripts/chooseplayer.lua",
                           "scripts/entername.lua",
                           "scripts/highscores.lua",
                           "scripts/results.lua",
                           "scripts/lockedlevels.lua",
                           "scripts/pause.lua",
                           "scripts/choosedifficulty.lua",
                           "scripts/restaurantpopup_unlock.lua",
                           "scripts/connection_failed.lua",
                           "scripts/connecting.lua",
                           "scripts/reminders.lua",
                           "scripts/reminder_due.lua",
                           "scripts/comic_intro_01.lua",
                           "scripts/comic_end_01.lua",
                           "scripts/mainmenu_scenery.lua",
                           "mainmenu/grandma.ani",
                           "config/levels/bonuslevel_01.xml"}) {
    // Stops at the first missing file, before the game is started, so a bundle that was not fully
    // built is reported by file name and not as a row of broken screens.
    ASSERT_TRUE(std::filesystem::exists(assets / file)) << file;
  }
  // The last argument, 1, replaces a value already in the environment, so the game reads the built
  // bundle whatever the caller had set. It has to come before RunScreens starts the game.
  setenv("KX_ASSET_DIR", assets.c_str(), 1);

  TRun run;
  // Made by the first shop screen and used by all three. The lambdas capture it and `tablesBefore`
  // by reference, which holds because RunScreens returns before these locals go out of scope.
  TGame* game = nullptr;
  size_t tablesBefore = 0;
  // The shop over an endless game of the diner.
  const auto openShop = [&] {
    // The game is made here and not in the test's body, because the session and the windows are
    // those of the running game, and that does not run before RunScreens.
    if (!game) {
      TGameSession* session = TGameSession::GetInstance();
      session->SetCurrentGameMode(TGameSession::kEndlessMode);
      session->SetCurrentRestaurant("diner");
      // A fixed seed makes whatever is drawn from the session's random numbers repeat from run to
      // run.
      session->GetRandom().Seed(3);
      game = new TGame();
      game->SetName("maingamewindow");
      // Hung under the root window and not under the shop's modal, so it is still there for the
      // next shop screen after Draw has popped this one.
      Windows()->GetRootWindow()->AddChild(game, true);
    }
    OpenFile("shop", "scripts/upgradepicker.lua");
    auto* picker =
        FW51::window_cast<TUpgradePicker>(Child(Windows()->GetTopModal(), "upgradepicker"));
    EXPECT_NE(picker, nullptr);
    // The picker comes into being when the file is read, so it can be set up only now. When it is
    // missing, the failure is noted and null is returned; the callers that press offers test for
    // that.
    if (picker) picker->Setup(game, false, true);
    return picker;
  };
  run.screens = {
      {"shop", 0, [&] { openShop(); },
       [&](FW51::TWindow* top, const kxtest::TImage& image) {
         for (const char* name :
              {"descrip", "item1", "item2", "item3", "continue", "drinks", "podium", "maitred",
               "stereo", "shoes", "oven", "heatlamp", "upgrade0", "upgrade1", "upgrade2"}) {
           EXPECT_NE(Child(top, name), nullptr) << name;
         }
         auto* picker = FW51::window_cast<TUpgradePicker>(Child(top, "upgradepicker"));
         ASSERT_NE(picker, nullptr);
         for (int slot = 0; slot < 3; ++slot) {
           EXPECT_FALSE(picker->GetOfferId(slot).IsEmpty()) << slot;
           // Every offer's picture is in the bundle: its button has the picture's size.
           const FW51::TWindow* button = Child(top, ("upgrade" + std::to_string(slot)).c_str());
           // Without its picture the button would not get the picture's width of 120. The failure
           // message names the icon to look for.
           EXPECT_EQ(button->GetWidth(), 120) << picker->GetOfferIcon(slot).c_str();
         }
         auto* item = FW51::window_cast<FW51::TText>(Child(top, "item1"));
         ASSERT_NE(item, nullptr);
         // The text names count from one and the buttons from zero, so "item1" belongs to slot 0,
         // the slot where the table offer is expected.
         EXPECT_EQ(item->GetLabel(), str("More Tables"));
         // The table card's face in slot 0, on the shop's panel.
         ExpectNear(Rgb(image, 230, 100), {0xf7, 0xef, 0xdc}, "card", 10);
         ExpectNear(Rgb(image, 800, 620), {0xfb, 0xf3, 0xe2}, "panel", 10);
       }},
      {"shop_bought", 700,
       [&] {
         TUpgradePicker* picker = openShop();
         if (!picker) return;
         // An offer the inventory column lists.
         int slot = 2;
         // Searches from slot 2 down for an offer whose id is also the name of a window in the
         // shop. If slot 2 has none but slot 1 does, slot 1 is pressed. Slot 0 is taken without a
         // test, and the check then reports it if its line is missing.
         while (slot > 0 && !Child(Windows()->GetTopModal(), picker->GetOfferId(slot).c_str())) {
           --slot;
         }
         // The press is made by hand and given straight to the picker, so no mouse position or
         // button state is involved. The picker tells the offers apart by the button's name, here
         // "upgrade2" for slot 2.
         FW51::TMessage press(FW51::TMessage::kButtonPress,
                              ("upgrade" + std::to_string(slot)).c_str(), nullptr);
         // Buying takes two presses of the same offer: the first picks it and shows its
         // description, the second buys it. The next screen checks the state after each press.
         picker->OnMessage(&press);
         picker->OnMessage(&press);
       },
       [&](FW51::TWindow* top, const kxtest::TImage&) {
         auto* picker = FW51::window_cast<TUpgradePicker>(Child(top, "upgradepicker"));
         ASSERT_NE(picker, nullptr);
         EXPECT_TRUE(Child(top, "continue")->HasFlags(FW51::TWindow::kFlagVisible));
         EXPECT_FALSE(Child(top, "upgrade0")->HasFlags(FW51::TWindow::kFlagVisible));
         // The slot was chosen while opening the screen, so the check asks the picker which one it
         // was rather than assuming a number.
         const int slot = picker->GetPressedSlot();
         auto* bought =
             FW51::window_cast<FW51::TText>(Child(top, picker->GetOfferId(slot).c_str()));
         ASSERT_NE(bought, nullptr) << picker->GetOfferId(slot).c_str();
         EXPECT_FALSE(bought->GetLabel().IsEmpty());
       }},
      // The table offer says what it adds, and once bought, the restaurant lists it.
      {"shop_tables", 700,
       [&] {
         TUpgradePicker* picker = openShop();
         if (!picker) return;
         // The endless day's own tables, as its start places them.
         game->StartLevel();
         // Taken before the offer is bought and compared in the check: with 2 tables here, 3 are
         // expected afterwards.
         tablesBefore = game->GetFloor()->GetTables().size();
         EXPECT_GE(tablesBefore, 2u);
         FW51::TMessage press(FW51::TMessage::kButtonPress, "upgrade0", nullptr);
         picker->OnMessage(&press);
         // Read between the two presses, while the offer is picked but not yet bought.
         EXPECT_EQ(Label(Windows()->GetTopModal(), "descrip"),
                   "One more table, for more guests at once.");
         picker->OnMessage(&press);
       },
       [&](FW51::TWindow* top, const kxtest::TImage&) {
         auto* picker = FW51::window_cast<TUpgradePicker>(Child(top, "upgradepicker"));
         ASSERT_NE(picker, nullptr);
         EXPECT_EQ(picker->GetOfferId(0), str(TUpgradeCatalog::kTableId));
         EXPECT_EQ(game->GetFloor()->GetTables().size(), tablesBefore + 1);
         EXPECT_EQ(Label(top, "tables"), "One more table");
         EXPECT_TRUE(Shown(top, "tables"));
       }},
      {"options", 0, [] { OpenFile("options", "scripts/options.lua"); },
       [](FW51::TWindow* top, const kxtest::TImage& image) {
         for (const char* name : {"musicmute", "effectsmute"}) {
           auto* button = FW51::window_cast<FW51::TButton>(Child(top, name));
           ASSERT_NE(button, nullptr) << name;
           EXPECT_EQ(button->GetType(), FW51::TButton::kToggle) << name;
           // Both names say mute, so an untouched switch that reads false means the music and the
           // effects are on.
           EXPECT_FALSE(button->GetToggleState()) << name;
         }
         // The music switch shows the sound on.
         ExpectNear(Rgb(image, 232 + 394 + 20, 184 + 102 + 24), {0x2e, 0x7a, 0x3c}, "switch", 10);
         // The reminders' switch shows the answer to the first start's question (no): its knob
         // on the left, the track on the right.
         auto* reminders = FW51::window_cast<FW51::TButton>(Child(top, "notificationOptions"));
         ASSERT_NE(reminders, nullptr);
         EXPECT_EQ(reminders->GetType(), FW51::TButton::kToggle);
         // Follows from Update answering the first start's question with no. The session's setting
         // and the button are checked separately, so a switch that shows the wrong state is
         // noticed.
         EXPECT_FALSE(TGameSession::AreNotificationsEnabled());
         EXPECT_FALSE(reminders->GetToggleState());
         // The sums come to (652, 434) here and (696, 434) in the next line: two points in the
         // same row, 44 pixels apart. Together they tell which side the knob is on, which one
         // point could not.
         ExpectNear(Rgb(image, 232 + 394 + 26, 184 + 226 + 24), {0xfb, 0xf8, 0xf1}, "knob", 10);
         ExpectNear(Rgb(image, 232 + 394 + 70, 184 + 226 + 24), {0xb8, 0xab, 0x93}, "track", 10);
         EXPECT_EQ(Label(top, "reminderslabel"), "Reminders");
       }},
      {"credits", 3000, [] { OpenFile("credits", "scripts/credits.lua"); },
       [](FW51::TWindow* top, const kxtest::TImage&) {
         // Only the parts are checked, but the credits run for three seconds first, and an error
         // line logged in that time fails the test through the debug hook.
         EXPECT_NE(Child(top, "credits"), nullptr);
         EXPECT_NE(Child(top, "back"), nullptr);
         EXPECT_NE(Child(top, "website"), nullptr);
       }},
      {"unlock", 0, [] { OpenFile("unlock", "scripts/unlockwindow.lua"); },
       [](FW51::TWindow* top, const kxtest::TImage&) {
         EXPECT_NE(Child(top, "unlock"), nullptr);
         EXPECT_NE(Child(top, "body"), nullptr);
         EXPECT_NE(Child(top, "ok"), nullptr);
       }},
      {"chooseplayer", 0,
       [] {
         TProfilesModule* profiles = TProfilesModule::GetInstance();
         // The players get the indexes 0, 1 and 2 in this order, and the windows checked below
         // carry the same numbers. Bob is 1, and the first free place is 3.
         for (const char* name : {"Ann", "Bob", "Cyd"}) profiles->CreateNewUser(name);
         profiles->SetCurrentUser(1, true);
         // Scores for the high scores below, saved for Ann and Bob.
         for (int user : {0, 1}) {
           // The stats are saved for the current player, so each one has to be made current first.
           // Ann gets 1234 * 1 = 1234 and Bob 1234 * 2 = 2468.
           profiles->SetCurrentUser(user, true);
           TLevelStats stats;
           stats.score = 1234 * (user + 1);
           stats.served = 7;
           TGameSession::GetInstance()->SaveLevelStats("diner", 0, stats);
         }
         // Back to Bob, whom the choice must show as selected. The results screen further down
         // also relies on him being the current player.
         profiles->SetCurrentUser(1, true);
         OpenFile("screen_chooseplayer", "scripts/chooseplayer.lua");
       },
       [](FW51::TWindow* top, const kxtest::TImage&) {
         EXPECT_NE(FW51::window_cast<TChoosePlayer>(Child(top, "chooseplayer")), nullptr);
         // Ann and Cyd have plain plates, Bob the selected one, and place 3 offers a new player.
         // Place 4 must not offer one as well, which is checked below.
         for (const char* part : {"buttonon0", "buttonselected1", "buttonon2", "newplayer3"}) {
           EXPECT_TRUE(Shown(top, part)) << part;
         }
         EXPECT_FALSE(Shown(top, "buttonselected0"));
         EXPECT_FALSE(Shown(top, "newplayer4"));
         EXPECT_NE(Label(top, "buttontext1").find("Bob"), std::string::npos);
       }},
      {"chooseplayer_entry", 0,
       [] {
         OpenFile("screen_chooseplayer", "scripts/chooseplayer.lua");
         // Has to run after the file is read, since it acts on the windows the file made.
         Windows()->GetScript()->DoLuaString("StartEnterName()", -1, 0);
       },
       [](FW51::TWindow* top, const kxtest::TImage&) {
         // Three players exist, so the name is entered in place 3. Nothing has been typed yet: the
         // box still shows its prompt and there is no OK to press.
         EXPECT_TRUE(Shown(top, "nameedit3"));
         EXPECT_TRUE(Shown(top, "cancel3"));
         EXPECT_FALSE(Shown(top, "ok3"));
         EXPECT_EQ(Label(top, "nameeditbox3"), "Your name");
       }},
      {"entername", 0, [] { OpenFile("screen_entername", "scripts/entername.lua"); },
       [](FW51::TWindow* top, const kxtest::TImage&) {
         EXPECT_EQ(Label(top, "nameedit"), "Guest") << "the guest's name offered";
         EXPECT_TRUE(Shown(top, "enterok"));
       }},
      {"highscores", 0, [] { OpenFile("screen_highscores", "scripts/highscores.lua"); },
       [](FW51::TWindow* top, const kxtest::TImage&) {
         EXPECT_NE(FW51::window_cast<THiscore>(Child(top, "hiscore")), nullptr);
         // Bob's 2468 beats Ann's 1234, so he comes first. Cyd has no score, so there is no third
         // row.
         EXPECT_EQ(Label(top, "name1"), "Bob");
         EXPECT_EQ(Label(top, "score1"), "2,468");
         EXPECT_EQ(Label(top, "1"), "1");
         EXPECT_FALSE(Shown(top, "name3"));
         EXPECT_FALSE(Shown(top, "left"));
         EXPECT_TRUE(Shown(top, "right"));
       }},
      {"results", 0,
       [] {
         TGameSession::GetInstance()->SetCurrentRestaurant("diner");
         TGameSession::GetInstance()->SetCurrentLevel(0);
         OpenFile("screen_results", "scripts/results.lua");
       },
       [](FW51::TWindow* top, const kxtest::TImage&) {
         // The labels hold markup, and the number is matched together with the brackets around it,
         // so ">1<" does not match 12. Level 0 is shown as 1, and the score and the count are
         // those saved for Bob.
         EXPECT_NE(Label(top, "level").find(">1<"), std::string::npos) << Label(top, "level");
         EXPECT_NE(Label(top, "best_score_val").find(">2468<"), std::string::npos);
         EXPECT_NE(Label(top, "customers_served_val").find(">7<"), std::string::npos);
       }},
      {"lockedlevels", 0, [] { OpenFile("screen_lockedlevels", "scripts/lockedlevels.lua"); },
       [](FW51::TWindow* top, const kxtest::TImage&) {
         auto* screen = FW51::window_cast<TLockedLevels>(Child(top, "lockedlevels"));
         ASSERT_NE(screen, nullptr);
         // One pack is expected, so row 1 is filled and row 2 has to stay without a button.
         ASSERT_EQ(screen->GetPacks().size(), 1u);
         EXPECT_EQ(Label(top, "leveltext_1"), "Midnight Rush");
         EXPECT_EQ(Label(top, "statustext_1"), "Locked");
         EXPECT_FALSE(Shown(top, "gamebutton_1")) << "a locked pack offers no Play";
         EXPECT_FALSE(Shown(top, "gamebutton_2"));
       }},
      Notice("pause", "scripts/pause.lua", {"resume", "restart", "options", "mainmenu"}),
      Notice("choosedifficulty", "scripts/choosedifficulty.lua",
             {"easy", "medium", "hard", "back"}),
      Notice("restaurantpopup_unlock", "scripts/restaurantpopup_unlock.lua", {"body", "ok"}),
      Notice("connection_failed", "scripts/connection_failed.lua", {"connectionfailed", "ok"}),
      Notice("reminder_due", "scripts/reminder_due.lua", {"reminder", "title", "body", "ok"}),
      {"reminders", 0, [] { OpenFile("screen_reminders", "scripts/reminders.lua"); },
       [](FW51::TWindow* top, const kxtest::TImage&) {
         for (const char* part : {"reminders", "reminderyes", "reminderno"})
           EXPECT_NE(Child(top, part), nullptr) << part;
       }},
      {"connecting", 250, [] { OpenFile("connecting", "scripts/connecting.lua"); },
       [](FW51::TWindow* top, const kxtest::TImage&) {
         EXPECT_EQ(top->GetName(), str("connecting"));
         EXPECT_NE(Child(top, "arrow4"), nullptr);
       }},
      Notice("comic_intro_01", "scripts/comic_intro_01.lua", {"caption1", "caption3", "letsgo"}),
      {"comic_end_01", 100, [] { OpenFile("comic_end_01", "scripts/comic_end_01.lua"); },
       [](FW51::TWindow* top, const kxtest::TImage&) {
         auto* panel = FW51::window_cast<TComic>(Child(top, "comic_6_1"));
         ASSERT_NE(panel, nullptr);
         for (const auto& figure : panel->GetFigures()) EXPECT_NE(figure.texture, nullptr);
       }},
      {"mainmenu_scenery", 500,
       [] {
         // The scenery file is read into a modal that already holds a street picture, so the kept
         // image shows its pieces in front of their background. That is why OpenFile is not used
         // here.
         Windows()->GetScript()->DoLuaString(
             "PushModal('scenery') MakeDialog{ Bitmap{ name = 'street', image = "
             "'mainmenu/street' } } ReadFile('scripts/mainmenu_scenery.lua')",
             -1, 0);
       },
       [](FW51::TWindow* top, const kxtest::TImage&) {
         // Every item is home: the groups where the file put them, the shifted ones at (0, 0).
         const struct {
           const char* name;
           int x;
           int y;
         } homes[] = {{"gamemode1_landscape_button_group", 520, 250},
                      {"help_landscape_button_group", 520, 490},
                      {"logo", 250, 20},
                      {"leaf", 0, 0},
                      {"mainmenunelo", 0, 0},
                      {"vidad_uzivez_landscape", 0, 0},
                      {"upgrade_button", 780, 690}};
         for (const auto& home : homes) {
           const FW51::TWindow* item = Child(top, home.name);
           ASSERT_NE(item, nullptr) << home.name;
           EXPECT_EQ(item->GetRect().left, home.x) << home.name;
           EXPECT_EQ(item->GetRect().top, home.y) << home.name;
         }
         auto* slide = FW51::window_cast<TButtonsSlide>(Child(top, "buttonsslide"));
         ASSERT_NE(slide, nullptr);
         // The number of moving items the file sets up. An item added to the scenery or taken out
         // of it changes this number.
         EXPECT_EQ(slide->GetSlides().size(), 10u);
         // Every animation of the five layers has its file.
         for (const char* name :
              {"backgroundanimations", "middlegroundanimations", "titleanimations",
               "vidaduzivezanimations", "foregroundanimations"}) {
           auto* layer = dynamic_cast<TAmbientAnimations*>(Child(top, name));
           ASSERT_NE(layer, nullptr) << name;
           for (const auto& animation : layer->GetAnimations()) {
             EXPECT_NE(animation->sprite->GetAnimatedTexture(), nullptr) << animation->name.c_str();
             // An animation must have a sound exactly when it is touchable or of kind 17. One that
             // is not touchable and of kind 3 has to come without a sound; make it touchable, and
             // a missing sound fails.
             EXPECT_EQ(animation->sound == nullptr,
                       animation->touchable == false && animation->kindId != 17)
                 << animation->name.c_str();
           }
         }
       },
       // The slide moves its items once a frame at most: kept once every item is home.
       [](FW51::TWindow* top) {
         auto* slide = FW51::window_cast<TButtonsSlide>(Child(top, "buttonsslide"));
         // Without a slide there is nothing to wait for. Answering true lets the check run and
         // report the missing window, instead of running into the frame limit.
         if (!slide) return true;
         for (const TButtonsSlide::TSlide& item : slide->GetSlides()) {
           // An item is home once its progress has passed 1: at exactly 1.0 it still counts as
           // moving, at 1.02 it is done.
           if (item.progress <= 1.0f) return false;
         }
         return true;
       }},
  };
  RunScreens(run);
}

// The slide moves its items once a frame at most: a menu is kept once every item is home.
bool MenuSettled(FW51::TWindow* top) {
  // Works on a null or missing slide too: it then answers true at once, and the screen's own check
  // reports what is wrong.
  auto* slide = FW51::window_cast<TButtonsSlide>(Child(top, "buttonsslide"));
  if (!slide) return true;
  for (const TButtonsSlide::TSlide& item : slide->GetSlides()) {
    if (item.progress <= 1.0f) return false;
  }
  return true;
}

// Draws the tutorial overlay of a floor's first level over the screen.
class TTutorialLayer : public FW51::TWindow {
 public:
  // The window system calls this when a script names the class, so the layer can be placed from
  // Lua like a built-in window. It has to be registered before such a script runs.
  static FW51::TWindow* Create() { return new TTutorialLayer(); }
  void Draw() override {
    // The layer is created by the script before the test hands it a tutorial, so drawing has to
    // cope with none.
    if (tutorial) tutorial->Draw();
  }
  // Owned by the layer, so it goes when the layer is destroyed. The test sets it after the window
  // exists.
  std::unique_ptr<TTutorial> tutorial;
};

// The screens share one session and one player. The map with a single unlocked restaurant has to
// come before the beaten story, which saves a win for every level, and the menu comes first
// because it makes the guest player.
TEST(BundleScreens, TheMenuMapLoadingScreenIntroLevelEndAndTutorialOpenFromTheirFiles) {
  const std::filesystem::path assets = app_test::BuiltAssets();
  for (const char* file :
       {"scripts/mainmenu.lua", "scripts/chooserestaurant.lua", "scripts/gameloading.lua",
        "scripts/levelintro.lua", "scripts/levelover.lua", "restaurants/toshiros.xml",
        "map/background.png", "backgrounds/levelintro.png", "backgrounds/level_over.png",
        "ui/tutorial_box.png", "audio/music/music_h.ogg", "nelo/twoleggedjumpdown.ani"}) {
    ASSERT_TRUE(std::filesystem::exists(assets / file)) << file;
  }
  setenv("KX_ASSET_DIR", assets.c_str(), 1);
  // The launched mark is static and outlives a single game, so another test in the same process
  // may have left it set. The loading screen's check needs it to start out false.
  TGameLoader::ResetLaunchedForTests();

  // Asks for the session at each use. The lambdas that call it run inside the game, while this
  // body runs before the game has started.
  const auto session = [] { return TGameSession::GetInstance(); };
  // Puts the session on a story day of the diner. Levels count from zero, so level 4 is the day
  // the screens show as 5.
  const auto story = [&](int level) {
    session()->SetCurrentGameMode(TGameSession::kStoryMode);
    session()->SetCurrentRestaurant("diner");
    session()->SetCurrentLevel(level);
  };
  // The intro or the level's end in a new modal window, as the game window opens them.
  const auto openLevelIntro = [&](int level, bool tutorial, const char* text) {
    // The session is set before the file is read, so the window opens on the right day. The texts
    // are filled in afterwards, because the intro window exists only then.
    story(level);
    OpenFile("scripts/levelintro.lua", "scripts/levelintro.lua");
    auto* intro = FW51::window_cast<TLevelIntro>(Child(Windows()->GetTopModal(), "levelintrowin"));
    EXPECT_NE(intro, nullptr);
    if (intro) intro->FillLevelInfo(tutorial, text, 1200, 1800);
  };
  const auto openLevelOver = [&](int level, bool passed, bool expert, const char* doodle = "") {
    story(level);
    OpenFile("scripts/levelover.lua", "scripts/levelover.lua");
    auto* over = FW51::window_cast<TLevelOver>(Child(Windows()->GetTopModal(), "leveloverwin"));
    EXPECT_NE(over, nullptr);
    if (!over) return;
    over->EnableHighScoreButton();
    // The counts are handed over as finished texts. Only the day depends on the argument: level 4
    // is passed as "5".
    over->SetStats("7", "1", str::Format("%d", level + 1), "9", "$42", "3", "-10", "1,234");
    // The first two flags are opposites here, so a card is either won or lost. Without a doodle
    // name the empty default is passed on.
    over->SetOutcome(passed, !passed, doodle);
    over->SetExpertReached(expert);
    over->SetLevelInfoText("The lunch crowd loved it.");
  };
  const auto overDone = [](FW51::TWindow* top) {
    auto* over = FW51::window_cast<TLevelOver>(Child(top, "leveloverwin"));
    // Waits for the card's own last phase, which is why these screens ask for no settling time. A
    // missing window counts as done, so the check can report it.
    return !over || over->GetPhase() == TLevelOver::kDone;
  };

  TRun run;
  run.screens = {
      {"mainmenu", 2100,
       [] {
         // A menu of its own over the first one: the run's first menu had the fade. Nobody
         // has made a player: the guest is made and welcomed.
         OpenFile("scripts/mainmenu.lua", "scripts/mainmenu.lua");
         // The script functions come from the menu file just read. The guest has to be made before
         // the welcome line is set, since that line shows the player's name.
         Windows()->GetScript()->DoLuaString("CreateGuestUser() SetWelcomeName()", -1, 0);
       },
       [](FW51::TWindow* top, const kxtest::TImage& image) {
         auto* menu = FW51::window_cast<TMainMenu>(Child(top, "mainmenu"));
         ASSERT_NE(menu, nullptr);
         EXPECT_EQ(menu->GetFadeStartAlpha(), 0.0f) << "the second menu of the run";
         EXPECT_NE(Label(top, "welcomeLandscape").find("Guest"), std::string::npos)
             << Label(top, "welcomeLandscape");
         for (const char* name :
              {"landscape_kelvanelogo", "gamemode1_landscape_button_group",
               "help_landscape_button_group", "quit", "changeplayer_landscape"}) {
           EXPECT_TRUE(Shown(top, name)) << name;
         }
         for (const char* name :
              {"portrait_kelvanelogo", "gamemode1_portrait_button_group",
               "options_portrait_button_group", "highscores_portrait_button_group",
               "help_portrait_button_group", "editors", "moregames"}) {
           // The window is in landscape, so the portrait twins from the same file have to stay
           // hidden.
           EXPECT_FALSE(Shown(top, name)) << name;
         }
         EXPECT_EQ(TProfilesModule::GetInstance()->GetCurrentUserName(), str("Guest"));
         // Set because the first menu of this run asked the reminder question and Update answered
         // it.
         EXPECT_TRUE(TGameSession::GetInstance()->WasNotificationAlertShown());
         // The sky over the street, and Quit's face.
         ExpectNear(Rgb(image, 300, 230), {0xa9, 0xdc, 0xf2}, "sky", 10);
         ExpectNear(Rgb(image, 894, 50), {0xb2, 0x3a, 0x48}, "quit", 10);
       },
       MenuSettled},
      {"chooserestaurant", 1500,
       [&] {
         story(0);
         OpenFile("scripts/chooserestaurant.lua", "scripts/chooserestaurant.lua");
       },
       [](FW51::TWindow* top, const kxtest::TImage& image) {
         auto* map = FW51::window_cast<TChooseRestaurant>(Child(top, "chooserestaurant"));
         ASSERT_NE(map, nullptr);
         // The story's four restaurants, each after the first waiting for the one before.
         ASSERT_EQ(map->GetRestaurants().size(), 4u);
         // The guest has won nothing yet, so the first restaurant alone is open, and within it the
         // first level.
         EXPECT_TRUE(map->GetRestaurants()[0]->unlocked);
         for (size_t i = 1; i < map->GetRestaurants().size(); ++i)
           EXPECT_FALSE(map->GetRestaurants()[i]->unlocked) << map->GetRestaurants()[i]->name.c_str();
         EXPECT_TRUE(Shown(top, "level0"));
         for (const char* name : {"level1", "level9", "level10"}) {
           EXPECT_FALSE(Shown(top, name)) << name;
         }
         EXPECT_EQ(Label(top, "metamap_instructions"),
                   "Click a restaurant, pick a level and press Play.");
         TMapNelo* nelo = map->GetNelo();
         ASSERT_NE(nelo, nullptr);
         // She stands in front of the diner, where the first day is played.
         const std::optional<FW51::TPoint> spot = map->GetNeloSpot(0);
         ASSERT_TRUE(spot.has_value());
         // Target and position are the same point, so she is standing there and not still on her
         // way.
         EXPECT_EQ(nelo->GetTarget(), *spot);
         EXPECT_EQ(nelo->GetPosition(),
                   FW51::TVec2(static_cast<float>(spot->x), static_cast<float>(spot->y)));
         // The grass of the map, and the heroine drawn above her feet.
         ExpectNear(Rgb(image, 700, 500), {0xa6, 0xd2, 0x7a}, "grass", 10);
         // A point 35 pixels above her feet must differ from plain grass, which shows that she is
         // really drawn.
         EXPECT_NE(Rgb(image, spot->x, spot->y - 35), Rgb(image, 700, 500));
         // On whichever of the diner's days' spots she stands, every button shows as it does with
         // her on the first: she covers none of them.
         for (int level = 1; level < 10; ++level) {
           const std::optional<FW51::TPoint> at = map->GetNeloSpot(level);
           ASSERT_TRUE(at.has_value());
           nelo->SetTarget(at->x, at->y, 180.0f);
           // Position and target are set to the same spot, so she stands there at once instead of
           // walking for many frames. The step then brings her figure up to date before the
           // redraw.
           nelo->SetPosition(FW51::TVec2(static_cast<float>(at->x), static_cast<float>(at->y)));
           nelo->Step(FW51::TClock::GetPlatformTime());
           // Drawn again within the check, once for each spot, because the kept picture shows her
           // on the first spot only.
           GameDrawCallback();
           const kxtest::TImage shown = kxtest::ReadPixels(0, 0, kScreenWidth, kScreenHeight, true);
           for (const char* name : {"play", "results", "back", "level0"}) {
             // Pixels are read in screen coordinates, so the button's global rectangle is needed.
             // Right and bottom are left out of the loops, as they lie just outside the button.
             const FW51::TRect button = Child(top, name)->GetGlobalRect();
             // Counts the pixels that differ from the first picture; a single one fails. A button
             // she covered in that first picture would be noticed too, since it looks different
             // once she has moved away.
             int covered = 0;
             for (int y = button.top; y < button.bottom; ++y) {
               for (int x = button.left; x < button.right; ++x)
                 covered += Rgb(shown, x, y) != Rgb(image, x, y);
             }
             EXPECT_EQ(covered, 0) << name << " with the heroine on plate " << level + 1;
           }
         }
       }},
      // The story beaten: the end comic's Continue opens the map, where the heroine walks from
      // the last plate to the game's end spot, with the diner's last level current.
      {"chooserestaurant_game_end", 1500,
       [&] {
         story(0);
         TLevelStats won;
         won.score = 100;
         won.goalReached = 1;
         // Wins all 40 levels, ten in each of the four restaurants, as the story counts as beaten
         // only then. The wins stay with the player for the screens that follow.
         for (const char* restaurant : {"diner", "toshiros", "karmas", "museum"})
           for (int level = 0; level < 10; ++level)
             session()->SaveLevelStats(restaurant, level, won);
         OpenFile("scripts/comic_end_01.lua", "scripts/comic_end_01.lua");
         auto* next = FW51::window_cast<FW51::TButton>(Child(Windows()->GetTopModal(), "continue"));
         ASSERT_NE(next, nullptr);
         // Pressing the button runs the game's own way from the comic to the map. The map takes
         // the comic's place, so there is still one modal for Draw to pop.
         next->Press();
       },
       [&](FW51::TWindow* top, const kxtest::TImage&) {
         EXPECT_EQ(top->GetName(), str("scripts/chooserestaurant.lua"));
         // The comic must be gone from the whole stack and not merely be covered by the map.
         for (const FW51::TWindow* modal : Windows()->GetModalStack())
           EXPECT_NE(modal->GetName(), str("scripts/comic_end_01.lua")) << "closed";
         auto* map = FW51::window_cast<TChooseRestaurant>(Child(top, "chooserestaurant"));
         ASSERT_NE(map, nullptr);
         TMapNelo* nelo = map->GetNelo();
         ASSERT_NE(nelo, nullptr);
         EXPECT_EQ(nelo->GetTarget(), FW51::TPoint(602, 533));
         EXPECT_FALSE(session()->GetAnimateNeloOnMap());
         const FW51::TRect plate = Child(top, "level19")->GetRect();
         // Her starting point, taken from the last plate: 40 pixels right of its left edge and 30
         // above its top.
         const FW51::TVec2 from(static_cast<float>(plate.left + 40),
                                static_cast<float>(plate.top - 30));
         const auto distance = [](const FW51::TVec2& a) {
           return std::hypot(a.x - 602.0f, a.y - 533.0f);
         };
         // Compares how far she is from the end spot with how far her starting point is. If that
         // was 200 pixels away, she must now be closer than 199, so standing still does not pass.
         EXPECT_LT(distance(nelo->GetPosition()), distance(from) - 1.0f)
             << "she walks from the last plate toward the end spot";
         EXPECT_EQ(session()->GetCurrentRestaurant(), str("diner"));
         // The screen was opened with level 0 current, so 9 shows that the map itself moved on to
         // the diner's last level.
         EXPECT_EQ(session()->GetCurrentLevel(), 9);
         EXPECT_TRUE(Shown(top, "level9"));
       }},
      {"gameloading", 0,
       [&] {
         story(0);
         OpenFile("scripts/gameloading.lua", "scripts/gameloading.lua");
       },
       [](FW51::TWindow* top, const kxtest::TImage&) {
         auto* loader = FW51::window_cast<TGameLoader>(Child(top, "gameloader"));
         // This screen asks for no settling time, so it is kept a few frames after opening. With a
         // longer wait the loader could have started the game and closed itself.
         ASSERT_NE(loader, nullptr) << "kept before the loader launched the game";
         EXPECT_FALSE(TGameLoader::HasLaunched());
         EXPECT_GT(TGameLoader::GetLevelAssets().GetCount(), 0u);
         EXPECT_EQ(Label(top, "loading"), "Setting the tables...");
       }},
      {"levelintro", 100, [&] { openLevelIntro(4, false, "A critic is coming. Serve her well!"); },
       [](FW51::TWindow* top, const kxtest::TImage& image) {
         auto* picture = FW51::window_cast<FW51::TImage>(Child(top, "chalkpicside"));
         ASSERT_NE(picture, nullptr);
         EXPECT_NE(picture->GetTexture(), nullptr) << "ui/nelos_intro/level5businesswoman";
         // The heroine waves at the player from the left of the chalk tray, her feet at
         // (165, 268): the board stands over the kitchen, the floor in sight below it.
         auto* heroine = FW51::window_cast<TNeloWindow>(Child(top, "introheroine"));
         ASSERT_NE(heroine, nullptr);
         EXPECT_TRUE(Shown(top, "introheroine"));
         EXPECT_EQ(heroine->GetFigure()->GetFacing(), eFacingDown);
         const std::shared_ptr<FW51::TAnimatedSprite>& body = heroine->GetFigure()->GetBody();
         EXPECT_TRUE(body->IsAnimating(-1)) << "she waves";
         // The wave switches between these two frames, and the picture can be taken during either.
         EXPECT_TRUE(body->GetFrame() == 8 || body->GetFrame() == 10) << body->GetFrame();
         EXPECT_LT(heroine->GetRect().top, 268);
         EXPECT_GE(heroine->GetRect().bottom, 268);
         ExpectNear(Rgb(image, 165, 212), {0xd8, 0x43, 0x3a}, "her dress", 10);
         EXPECT_TRUE(Shown(top, "chalkpicside"));
         EXPECT_TRUE(Shown(top, "careerintroside"));
         EXPECT_FALSE(Shown(top, "tutoriallevel"));
         // Placed by the game as ever; its holder brings it onto the board's right, and the
         // board ends above the floor.
         EXPECT_EQ(picture->GetRect().left, 512 - picture->GetWidth() / 2 + 204);
         EXPECT_LE(picture->GetGlobalRect().bottom, 306);
         EXPECT_LE(Child(top, "introbackground")->GetGlobalRect().bottom, 306);
         EXPECT_NE(Label(top, "level").find(">5<"), std::string::npos) << Label(top, "level");
       }},
      // A day whose picture is not the side one: the picture shows on the board's right too,
      // drawn there, the text left of it.
      {"levelintro_picture", 100,
       [&] { openLevelIntro(2, false, "Four tables, and guests who love their colours."); },
       [](FW51::TWindow* top, const kxtest::TImage& image) {
         auto* picture = FW51::window_cast<FW51::TImage>(Child(top, "chalkpic"));
         ASSERT_NE(picture, nullptr);
         EXPECT_EQ(picture->GetTexture(), FW51::TTexture::Get("ui/nelos_intro/level3soup"));
         EXPECT_TRUE(Shown(top, "chalkpic"));
         EXPECT_FALSE(Shown(top, "chalkpicside"));
         EXPECT_TRUE(Shown(top, "careerintro"));
         const FW51::TRect shown = picture->GetGlobalRect();
         const FW51::TRect board = Child(top, "board")->GetGlobalRect();
         EXPECT_GE(shown.left, board.left);
         EXPECT_LE(shown.right, board.right);
         EXPECT_GE(shown.top, board.top);
         EXPECT_LE(shown.bottom, 306) << "the board ends above the floor";
         // Compares the text's right edge with the picture's left edge; touching is allowed,
         // overlapping is not.
         EXPECT_LE(Child(top, "careerintro")->GetGlobalRect().right, shown.left)
             << "the text stands left of the picture";
         // The chalk lines differ from the board's green somewhere in the picture.
         const auto boardGreen = Rgb(image, shown.left + 2, shown.top + 2);
         int chalk = 0;
         // Every second pixel of every second row is enough, and a quarter of the work.
         for (int y = shown.top; y < shown.bottom; y += 2) {
           for (int x = shown.left; x < shown.right; x += 2) {
             const auto pixel = Rgb(image, x, y);
             int difference = 0;
             for (int c = 0; c < 3; ++c) difference += std::abs(pixel[c] - boardGreen[c]);
             // The differences of the three colour channels are added up: 60 + 50 + 50 = 160
             // counts as chalk, 50 + 50 + 50 = 150 does not. Small shifts in the green therefore
             // stay out of the count.
             if (difference > 150) ++chalk;
           }
         }
         EXPECT_GT(chalk, 50) << "the picture is drawn";
       }},
      // The bonus day is named on its board by its own name and mark, with its own line and
      // no story day's picture.
      {"levelintro_bonus", 100,
       [&] {
         ASSERT_TRUE(session()->SetLevelFile("assets/config/levels/bonuslevel_01.xml"));
         // The mode and the level file have to be in place before the intro opens, as the board
         // takes its name and mark from them. The mode goes back to 0 right after opening, so the
         // next screens are story days again.
         session()->SetLevelMode(1);
         FW51::TStringTable* strings = FW51::TPlatform::GetInstance()->GetStringTable();
         openLevelIntro(0, false, strings->GetString("bonuslevel_01_intro").c_str());
         session()->SetLevelMode(0);
       },
       [](FW51::TWindow* top, const kxtest::TImage&) {
         EXPECT_NE(Label(top, "restaurant_name").find("Midnight Rush"), std::string::npos)
             << Label(top, "restaurant_name");
         EXPECT_NE(Label(top, "level").find("★"), std::string::npos) << Label(top, "level");
         // The session's level is 0, which a story day would show as 1. The star checked above has
         // to stand in its place.
         EXPECT_EQ(Label(top, "level").find(">1<"), std::string::npos);
         EXPECT_FALSE(Shown(top, "chalkpic"));
         EXPECT_FALSE(Shown(top, "chalkpicside"));
         EXPECT_TRUE(Shown(top, "careerintro"));
         EXPECT_NE(Label(top, "careerintro").find("late-night"), std::string::npos)
             << Label(top, "careerintro");
       }},
      {"levelintro_tutorial", 100,
       [&] { openLevelIntro(0, true, "Your first guests are at the door. Nelo shows you how."); },
       [](FW51::TWindow* top, const kxtest::TImage&) {
         EXPECT_TRUE(Shown(top, "chalkpicside"));
         EXPECT_TRUE(Shown(top, "careerintroside"));
         EXPECT_TRUE(Shown(top, "tutoriallevel"));
       }},
      {"levelover", 0, [&] { openLevelOver(4, true, true); },
       [](FW51::TWindow* top, const kxtest::TImage&) {
         EXPECT_TRUE(Shown(top, "continue"));
         EXPECT_TRUE(Shown(top, "restart"));
         EXPECT_TRUE(Shown(top, "quit")) << "a won day leads back to the menu too";
         EXPECT_TRUE(Shown(top, "highscorebutton"));
         EXPECT_FALSE(Shown(top, "tryagain"));
         EXPECT_TRUE(Shown(top, "upgradetext"));
         auto* stamp = FW51::window_cast<TLevelOverExpert>(Child(top, "expertwin"));
         ASSERT_NE(stamp, nullptr);
         // The stamp exists on every card; it is active here because the screen was opened with
         // the expert goal reached.
         EXPECT_TRUE(stamp->IsActive());
         auto* upgrade = FW51::window_cast<FW51::TImage>(Child(top, "upgradeimage"));
         ASSERT_NE(upgrade, nullptr);
         EXPECT_NE(upgrade->GetTexture(), nullptr) << "backgrounds/nelo_upgrade_5_planterbox";
       },
       overDone},
      // A restaurant's last level won: its doodle in the card's margin, clear of the counts.
      {"levelover_doodle", 0, [&] { openLevelOver(9, true, false, "restaurant_done"); },
       [](FW51::TWindow* top, const kxtest::TImage& image) {
         auto* doodle = FW51::window_cast<TLevelOverDoodle>(Child(top, "leveloverdoodle"));
         ASSERT_NE(doodle, nullptr);
         EXPECT_NE(doodle->GetTexture(), nullptr) << "ui/doodles/restaurant_done";
         ExpectNear(Rgb(image, 195, 195), {0xf4, 0xc4, 0x30}, "the doodle's star", 10);
         EXPECT_GE(Child(top, "tablesserved")->GetGlobalRect().left, 262)
             << "the counts stand right of the doodle";
       },
       overDone},
      // A won extra level leads on to the other extra levels, plays again or goes to the menu,
      // each button clear of the others.
      {"levelover_extra_won", 0,
       [&] {
         ASSERT_TRUE(session()->SetLevelFile("assets/config/levels/bonuslevel_01.xml"));
         session()->SetLevelMode(1);
         openLevelOver(0, true, false, "midnight");
       },
       [&](FW51::TWindow* top, const kxtest::TImage&) {
         // Done first, so a failing ASSERT further down could not leave the next screens in extra
         // level mode. Unlike at the bonus intro, the mode stays on while the card runs through
         // its phases.
         session()->SetLevelMode(0);
         const char* const shown[] = {"extralevels", "restart", "quit"};
         for (const char* name : shown) EXPECT_TRUE(Shown(top, name)) << name;
         EXPECT_FALSE(Shown(top, "tryagain"));
         EXPECT_FALSE(Shown(top, "continue"));
         // Searched below the button and not from the top, because "label" is a name other buttons
         // may use too.
         EXPECT_EQ(Label(Child(top, "extralevels"), "label"), "Extra Levels");
         std::vector<FW51::TRect> areas;
         for (const char* name : shown) areas.push_back(Child(top, name)->GetGlobalRect());
         for (size_t a = 0; a < areas.size(); ++a) {
           // Starts at a + 1, so each pair is compared once and no button with itself: three
           // buttons give three pairs.
           for (size_t b = a + 1; b < areas.size(); ++b) {
             const FW51::TRect& p = areas[a];
             const FW51::TRect& q = areas[b];
             // Two rectangles overlap when they do so in both directions. The comparisons are
             // strict, so buttons that merely share an edge, one ending at 100 and the next
             // starting there, pass.
             EXPECT_FALSE(p.left < q.right && q.left < p.right && p.top < q.bottom &&
                          q.top < p.bottom)
                 << a << " and " << b << " overlap";
           }
         }
       },
       overDone},
      // The heroine in her summer dress: the card's portraits wear it too.
      {"levelover_summerdress", 0,
       [&] {
         // Set before the card opens, so its portraits are chosen for this dress.
         session()->SetOutfit("summerdress");
         openLevelOver(6, true, false);
       },
       [&](FW51::TWindow* top, const kxtest::TImage& image) {
         // Back to her own dress before anything can end the check early, so the lost card that
         // follows shows her as usual.
         session()->SetOutfit("");
         auto* face = FW51::window_cast<FW51::TImage>(Child(top, "nelowinface"));
         ASSERT_NE(face, nullptr);
         ASSERT_NE(face->GetTexture(), nullptr);
         EXPECT_EQ(std::string(face->GetTexture()->GetName().c_str()),
                   "nelo/summerdress/levelover_win");
         // The dress's sky blue, where the own dress is red.
         const FW51::TRect at = face->GetGlobalRect();
         // Measured from the portrait's corner, so the point stays on the dress when the card's
         // layout moves.
         ExpectNear(Rgb(image, at.left + 40, at.top + 100), {0x4f, 0xb0, 0xe0}, "the dress", 12);
       },
       overDone},
      {"levelover_lost", 0, [&] { openLevelOver(3, false, false); },
       [](FW51::TWindow* top, const kxtest::TImage&) {
         EXPECT_TRUE(Shown(top, "tryagain"));
         EXPECT_TRUE(Shown(top, "quit"));
         EXPECT_FALSE(Shown(top, "continue"));
         EXPECT_TRUE(Shown(top, "levelinfo"));
         EXPECT_TRUE(Shown(top, "nelolose"));
         // The closing text's widest line would read on from a count's last digit.
         const FW51::TRect info = Child(top, "levelinfo")->GetGlobalRect();
         // Requires a gap of at least 16 pixels: a count that ends at 300 needs the text to start
         // at 316 or further right.
         for (const char* count : {"served", "lost", "level", "levelscore"})
           EXPECT_GE(info.left, Child(top, count)->GetGlobalRect().right + 16) << count;
       },
       overDone},
      {"tutorial", 100,
       [&] {
         story(0);
         // The name has to match the one the script below uses, and the class must be known before
         // that script runs.
         Windows()->RegisterWindowClass("TutorialLayer", &TTutorialLayer::Create);
         Windows()->GetScript()->DoLuaString(
             "PushModal('tutorial') MakeDialog{ Bitmap{ name = 'floor', x = 0, y = 0, image = "
             "'restaurants/diner/background' }, TutorialLayer{ name = 'layer', x = 0, y = 0, "
             "w = 1024, h = 768 } }",
             -1, 0);
         auto* layer = dynamic_cast<TTutorialLayer*>(Child(Windows()->GetTopModal(), "layer"));
         ASSERT_NE(layer, nullptr);
         layer->tutorial = std::make_unique<TTutorial>();
         // The tutorial is reset before it gets events. They follow in the order of play, the
         // group arriving before it is picked up, and lead to the step the check expects.
         layer->tutorial->ResetForLevel();
         layer->tutorial->OnEvent(eTutorialGroupArrived, -1);
         layer->tutorial->OnEvent(eTutorialPartyPickedUp, -1);
       },
       [](FW51::TWindow* top, const kxtest::TImage&) {
         auto* layer = dynamic_cast<TTutorialLayer*>(Child(top, "layer"));
         ASSERT_NE(layer, nullptr);
         EXPECT_EQ(layer->tutorial->GetStepIndex(), 3);
         EXPECT_EQ(layer->tutorial->GetText(), str("Drop them on a table."));
       }},
  };
  RunScreens(run);
}

}  // namespace

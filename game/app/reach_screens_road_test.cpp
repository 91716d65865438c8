// Road tests of the screens around play, each a run of the program as ./run.sh starts it (fresh
// folders, the built bundle, pointer and key events as the desktop delivers them):
// - the options' music and effects switches turned off, the volumes silent at once and again
//   after the program is started anew in the same folders, where the switches show them off;
//   the credits from the options, with no website button while no page is named;
// - reminders: the first start's question answered yes, the options' switch shown on, the
//   three reminders written at Quit; two days on, the program's next start shows the one that
//   came due over the menu with its text; the switch turned off there, Quit writes none, and a
//   month on no reminder shows and the switch still shows off;
// - the first Play's name entry, a name typed and Enter; the menu greeting each player chosen
//   at once; a player made in the player choice with Enter; a name begun, given up with Escape
//   and begun again, its prompt gone at the first key each time; the player choice left by its
//   Close and by Escape; the extra levels' locked pack with no Play, saying what opens it;
// - the maps: the first one with the plate to play ringed and each locked restaurant saying what
//   opens it; the endless one with no lock on any restaurant; an endless shift at the diner, its
//   tutorial running, whose scoreboard counts its goals from 1 beside the money jar drawn whole;
// - a fresh profile's road: the menu's cross-sell tab opened and closed; a locked restaurant and
//   a locked plate pressed on the first map, whose Play still starts the diner's first day,
//   after the intro comic;
// - the diner played through, going on from what the program saved at the end of the player's
//   road (its first three days) and of each piece after it, the money jar drawn whole empty and
//   full on each day of the pieces: two players switched on in the fourth day and their
//   welcome, with the second scoreboard saying the day's goal; the sixth's end announces the
//   summer dress, which the heroine wears from the seventh on, the tenth's the bonus level; the
//   welcome banner at each level's start; then the map with the next restaurant open, the
//   diner's plates with the picked one ringed, the best score of the diner's first plate and its
//   results, and the menu's extra levels, whose Play starts the bonus level, played to its
//   level-end card with its doodle, its best score shown after;
// - the desktop's mouse and keys on the menu's panels: the cross-sell tab's board up over the
//   menu's buttons, which it hides; Escape on the options and the results; the more-games list
//   turned by the wheel to its fourth game, whose picture opens its page through the desktop's
//   opener, dragged back, a pressed game let go by a release off the list and by the focus
//   lost; with no opener on the computer a page says "No connection", which Escape closes;
// - a reminder that came due while the window had no focus in the middle of the first day,
//   shown over the menu the player goes back to after it, and closed by Escape.
// The screens are kept in build/<preset>/artifacts/reach_*/ for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/string_table.h"
#include "core/wall_clock.h"
#include "game/app/credits.h"
#include "game/screens/choose_player.h"
#include "game/screens/choose_restaurant.h"
#include "game/screens/comic.h"
#include "game/screens/cross_sell.h"
#include "game/screens/level_over.h"
#include "game/screens/locked_levels.h"
#include "game/screens/main_menu.h"
#include "game/screens/results_summary.h"
#include "game/screens/two_player_welcome.h"
#include "game/session/game_session.h"
#include "game/session/options.h"
#include "game/session/options_module.h"
#include "game/session/profiles_module.h"
#include "game/session/unlock_manager.h"
#include "game/session/unlock_window.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/stations/nelo.h"
#include "game/testing/app_test_support.h"
#include "game/testing/road_run_test_support.h"
#include "game/testing/sim_test_support.h"
#include "platform/local_notifications.h"
#include "services/more_games.h"
#include "services/more_games_list.h"
#include "services/more_games_row.h"
#include "sound/sound_manager.h"
#include "testing/gl_context.h"
#include "testing/test_support.h"
#include "windows/button.h"
#include "windows/image.h"

namespace {

using app_test::Rgb;
using FW51::TWindow;
using road_test::TLevelResult;
using road_test::TProgramRun;
using road_test::TRoadWalker;
using screen_run::Child;
using screen_run::FindKind;
using screen_run::Label;
using screen_run::Shown;

constexpr std::time_t kWallClock = 1700000000;
constexpr int kFramesPerMinute = 60 * road_test::kFramesPerSecond;

// One step of a test's own road: it waits for its screen (the window file the top modal window
// was opened from) and acts there; the action answers true once it is done. An action presses
// at most one button a call: the walker calls again once the gesture is done.
struct TStep {
  const char* screen;
  std::function<bool(TWindow* top)> act;
};

// Goes the steps in order on the walker's looks; a screen that is not the next step's is the
// walker's to leave (the reminder question, the levels). A step's screen is the window file the
// top modal window was opened from, or the modal window's own name ("xselldialog"). After the
// last step the run ends.
class TSteps {
 public:
  TSteps(TProgramRun& run, TRoadWalker& walker) : run(run), walker(walker) {
    walker.onLeave = [this](const std::string&, TWindow* top) { return Act(top); };
  }

  void Go(std::vector<TStep> road) { steps = std::move(road); }
  bool AllDone() const { return next == steps.size(); }
  // The screen of the step the run stopped at.
  std::string Pending() const { return AllDone() ? "" : steps[next].screen; }

  // The steps' actions.
  std::function<bool(TWindow*)> Press(const char* button) {
    return [this, button](TWindow* top) { return walker.Press(top, button); };
  }
  std::function<bool(TWindow*)> Keep(std::string name,
                                     std::function<void(TWindow*, const kxtest::TImage&)> check) {
    return [this, name, check](TWindow* top) {
      SCOPED_TRACE(name);
      check(top, walker.Keep(name));
      return true;
    };
  }
  // Text typed on the desktop's keyboard, once the screen takes input.
  static std::function<bool(TWindow*)> Type(const char* text) {
    return [text](TWindow*) {
      if (!screen_run::AcceptsInput()) return false;
      kxtest::PushTextInput(text);
      return true;
    };
  }
  // The key, once the button it presses is shown.
  static std::function<bool(TWindow*)> KeyFor(const char* key, const char* button) {
    return [key, button](TWindow* top) {
      if (!screen_run::AcceptsInput() || !Shown(top, button)) return false;
      kxtest::PushKeyDown(key);
      return true;
    };
  }
  static std::function<bool(TWindow*)> EnterFor(const char* button) {
    return KeyFor("Return", button);
  }
  static std::function<bool(TWindow*)> Done() {
    return [](TWindow*) { return true; };
  }

 private:
  // Nothing on a screen that is not the next step's: the walker's way off it. Otherwise false,
  // so that the walker looks again for the next step on the same screen.
  std::optional<bool> Act(TWindow* top) {
    if (AllDone()) {
      run.Stop();
      return true;
    }
    TStep& step = steps[next];
    if (top->GetName() != FW51::str(("scripts/" + std::string(step.screen) + ".lua").c_str()) &&
        top->GetName() != FW51::str(step.screen) && !IsKind(top, step.screen))
      return std::nullopt;
    if (step.act(top)) ++next;
    return false;
  }

  // A screen a script swapped into another's modal window keeps that window's name: its kind
  // names it then ("MainMenu" for "mainmenu").
  static bool IsKind(TWindow* top, const char* screen) {
    std::string kind = road_test::ScreenKind(top);
    for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return !kind.empty() && kind == screen;
  }

  TProgramRun& run;
  TRoadWalker& walker;
  std::vector<TStep> steps;
  size_t next = 0;
};

bool ToggleOn(TWindow* top, const char* name) {
  auto* button = FW51::window_cast<FW51::TButton>(Child(top, name));
  return button && button->GetToggleState();
}

float Volume(int type) {
  FW51::TSoundManager* sound = FW51::TSoundManager::GetInstance();
  return sound ? sound->GetTypeVolume(type) : -1.0f;
}

std::string Welcome(TWindow* top) { return Label(top, "welcomeLandscape"); }

std::string Text(const char* label) {
  return FW51::TPlatform::GetInstance()->GetStringTable()->GetString(label).c_str();
}

// The name entry's prompt, as its field shows it.
std::string Prompt() { return Text("enter.your.name"); }

void ExpectCleanRun(const TProgramRun& run, const TSteps& steps) {
  EXPECT_FALSE(run.HasGivenUp()) << "still running at frame " << run.GetFrame();
  EXPECT_TRUE(steps.AllDone()) << "stopped before the step on \"" << steps.Pending() << "\"";
  for (const std::string& fault : run.GetFaults()) ADD_FAILURE() << fault;
}

// Pixels of the picture inside the rectangle that differ from its colour at the corner: some
// text or art was drawn there.
int Drawn(const kxtest::TImage& image, int left, int top, int right, int bottom) {
  const auto background = Rgb(image, left, top);
  int drawn = 0;
  for (int y = top; y < bottom; y += 2) {
    for (int x = left; x < right; x += 2) drawn += Rgb(image, x, y) != background;
  }
  return drawn;
}

// The plate's left rim, 7 px in from its left and at its middle's height, is the picked plate's
// red ring (an unpicked plate is gold there).
bool PlateRinged(TWindow* top, const kxtest::TImage& image, int plate) {
  TWindow* button = Child(top, ("level" + std::to_string(plate)).c_str());
  if (!button) return false;
  const FW51::TRect at = button->GetGlobalRect();
  const auto rgb = Rgb(image, at.left + 7, at.top + 34);
  return rgb[0] > 180 && rgb[1] < 110 && rgb[2] < 100;
}

// Pixels of the padlock's grey (the lock's body or its shade) in the rectangle, every other one.
int PadlockPixels(const kxtest::TImage& image, const FW51::TRect& r) {
  int count = 0;
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, 768); y += 2) {
    for (int x = std::max(r.left, 0); x < std::min(r.right, 1024); x += 2) {
      const auto rgb = Rgb(image, x, y);
      for (const std::array<int, 3>& grey : {std::array<int, 3>{0x8c, 0x8c, 0x96},
                                             std::array<int, 3>{0x6b, 0x6b, 0x75}}) {
        count += std::abs(rgb[0] - grey[0]) + std::abs(rgb[1] - grey[1]) +
                     std::abs(rgb[2] - grey[2]) <
                 12;
      }
    }
  }
  return count;
}

constexpr const char* kMapRestaurants[] = {"diner", "toshiros", "karmas", "museum"};

TEST(ReachScreens, SoundSwitchedOffStaysOffAfterARestartAndTheCreditsOpenFromTheOptions) {
  bool refusedPage = false;
  {
    TProgramRun run("reach_options", 3 * kFramesPerMinute);
    run.onTrace = [&](std::string_view line) {
      refusedPage = refusedPage || line.find("OpenURL: refused") != std::string_view::npos;
    };
    TRoadWalker walker(run);
    TSteps steps(run, walker);
    steps.Go({
        {"mainmenu", steps.Press("options")},
        {"options", steps.Keep("options_on",
                               [](TWindow* top, const kxtest::TImage&) {
                                 EXPECT_NE(FindKind<TOptions>(top), nullptr);
                                 EXPECT_FALSE(ToggleOn(top, "musicmute"));
                                 EXPECT_FALSE(ToggleOn(top, "effectsmute"));
                                 EXPECT_EQ(Volume(TOptionsModule::kMusicType), 1.0f);
                                 EXPECT_EQ(Volume(TOptionsModule::kEffectsType), 1.0f);
                               })},
        {"options", steps.Press("musicmute")},
        {"options", steps.Press("effectsmute")},
        {"options",
         [](TWindow* top) { return ToggleOn(top, "musicmute") && ToggleOn(top, "effectsmute"); }},
        {"options", steps.Keep("options_off",
                               [](TWindow*, const kxtest::TImage&) {
                                 EXPECT_EQ(Volume(TOptionsModule::kMusicType), 0.0f);
                                 EXPECT_EQ(Volume(TOptionsModule::kEffectsType), 0.0f);
                               })},
        {"options", steps.Press("credits")},
        // A second of scrolling.
        {"credits",
         [&](TWindow* top) {
           auto* credits = FindKind<TCredits>(top);
           return credits && credits->GetScrollOffset() < credits->GetStartScrollOffset() - 50;
         }},
        {"credits",
         steps.Keep("credits",
                    [](TWindow* top, const kxtest::TImage& image) {
                      auto* credits = FindKind<TCredits>(top);
                      ASSERT_NE(credits, nullptr);
                      ASSERT_NE(credits->GetTextGraphic(), nullptr);
                      const int y = static_cast<int>(credits->GetScrollOffset());
                      EXPECT_GT(Drawn(image, 200, std::max(0, y), 824, std::min(600, y + 200)), 200)
                          << "the names scroll up the board";
                    })},
        // No page is named in the bundle: no website button is offered.
        {"credits",
         [](TWindow* top) {
           EXPECT_NE(Child(top, "website"), nullptr);
           EXPECT_FALSE(Shown(top, "website"));
           return true;
         }},
        {"credits", steps.Press("back")},
        {"options", steps.Press("done")},
        {"mainmenu", TSteps::Done()},
    });
    EXPECT_EQ(run.Run(kWallClock), 0);
    ExpectCleanRun(run, steps);
    EXPECT_FALSE(refusedPage) << "no page was asked for";
  }

  // The program started anew in the same folders: the switches and the volumes as left.
  TProgramRun run("reach_options_restart", kFramesPerMinute);
  TRoadWalker walker(run);
  bool asked = false;
  walker.onScreen = [&](const std::string&, TWindow* top, const kxtest::TImage&) {
    asked = asked || Child(top, TMainMenu::kRemindersNo) != nullptr;
  };
  TSteps steps(run, walker);
  steps.Go({
      {"mainmenu", steps.Keep("menu_silent",
                              [](TWindow*, const kxtest::TImage&) {
                                EXPECT_EQ(Volume(TOptionsModule::kMusicType), 0.0f);
                                EXPECT_EQ(Volume(TOptionsModule::kEffectsType), 0.0f);
                              })},
      {"mainmenu", steps.Press("options")},
      {"options", steps.Keep("options_still_off",
                             [](TWindow* top, const kxtest::TImage&) {
                               EXPECT_TRUE(ToggleOn(top, "musicmute"));
                               EXPECT_TRUE(ToggleOn(top, "effectsmute"));
                               EXPECT_EQ(Volume(TOptionsModule::kMusicType), 0.0f);
                             })},
  });
  EXPECT_EQ(run.Run(kWallClock + 60), 0);
  ExpectCleanRun(run, steps);
  EXPECT_FALSE(asked) << "the reminder question was answered in the first run";
}

TEST(ReachScreens, AReminderWrittenAtQuitShowsAtTheNextStartUntilTheOptionsSwitchItOff) {
  using FW51::TLocalNotifications;
  constexpr std::time_t kDay = 86400;
  const auto remindersOn = [](TWindow* top) { return ToggleOn(top, "notificationOptions"); };
  {
    TProgramRun run("reach_reminders", 2 * kFramesPerMinute);
    TRoadWalker walker(run);
    TSteps steps(run, walker);
    steps.Go({
        {"reminders", steps.Keep("question", [](TWindow*, const kxtest::TImage&) {})},
        {"reminders", steps.Press(TMainMenu::kRemindersYes)},
        {"mainmenu", steps.Press("options")},
        {"options", steps.Keep("options_reminders_on",
                               [&](TWindow* top, const kxtest::TImage&) {
                                 EXPECT_TRUE(remindersOn(top));
                                 EXPECT_TRUE(TGameSession::AreNotificationsEnabled());
                               })},
        {"options", steps.Press("done")},
        {"mainmenu", steps.Press("quit")},
    });
    EXPECT_EQ(run.Run(kWallClock), 0);
    ExpectCleanRun(run, steps);
  }
  const auto written = TLocalNotifications::GetScheduledNotifications();
  ASSERT_EQ(written.size(), 3u) << "written at Quit";
  EXPECT_EQ(written[0].fireTime, kWallClock + 7 * kDay);
  EXPECT_EQ(written[1].fireTime, kWallClock + 3 * kDay);
  EXPECT_EQ(written[2].fireTime, kWallClock + kDay);

  // Two days on: the day's reminder came due.
  {
    TProgramRun run("reach_reminders_due", 2 * kFramesPerMinute);
    TRoadWalker walker(run);
    TSteps steps(run, walker);
    steps.Go({
        {"reminder_due",
         steps.Keep(
             "reminder",
             [](TWindow* top, const kxtest::TImage& image) {
               EXPECT_EQ(Label(top, TMainMenu::kReminderText), Text("notifications.remind_body"));
               EXPECT_EQ(Label(top, "title"), Text("reminderdue.title"));
               EXPECT_NE(FindKind<TMainMenu>(screen_run::Windows()->GetRootWindow()), nullptr)
                   << "over the menu";
               EXPECT_GT(Drawn(image, 282, 294, 742, 464), 300) << "its text on the panel";
             })},
        {"reminder_due", steps.Press("ok")},
        {"mainmenu", steps.Press("options")},
        {"options",
         steps.Keep("options_reminders_still_on",
                    [&](TWindow* top, const kxtest::TImage&) { EXPECT_TRUE(remindersOn(top)); })},
        {"options", steps.Press("notificationOptions")},
        {"options",
         [&](TWindow* top) {
           return !remindersOn(top) && !TGameSession::AreNotificationsEnabled();
         }},
        {"options", steps.Keep("options_reminders_off", [](TWindow*, const kxtest::TImage&) {})},
        {"options", steps.Press("done")},
        {"mainmenu", steps.Press("quit")},
    });
    EXPECT_EQ(run.Run(kWallClock + 2 * kDay), 0);
    ExpectCleanRun(run, steps);
  }
  EXPECT_TRUE(TLocalNotifications::GetScheduledNotifications().empty())
      << "none written with reminders off";

  // A month on: no reminder, and the switch as it was left.
  TProgramRun run("reach_reminders_off", 2 * kFramesPerMinute);
  TRoadWalker walker(run);
  bool reminded = false;
  walker.onScreen = [&](const std::string&, TWindow* top, const kxtest::TImage&) {
    reminded = reminded || top->GetName() == FW51::str(TMainMenu::kReminderScript);
  };
  TSteps steps(run, walker);
  steps.Go({
      {"mainmenu", steps.Press("options")},
      {"options",
       steps.Keep("options_reminders_kept_off",
                  [&](TWindow* top, const kxtest::TImage&) { EXPECT_FALSE(remindersOn(top)); })},
      {"options", steps.Press("done")},
      {"mainmenu", steps.Press("quit")},
  });
  EXPECT_EQ(run.Run(kWallClock + 30 * kDay), 0);
  ExpectCleanRun(run, steps);
  EXPECT_FALSE(reminded);
  EXPECT_TRUE(TLocalNotifications::GetScheduledNotifications().empty());
}

TEST(ReachScreens, TypedNamesMakePlayersWithEnterAndTheMenuGreetsTheChosenOneAtOnce) {
  TProgramRun run("reach_players", 3 * kFramesPerMinute);
  TRoadWalker walker(run);
  const auto players = [] {
    std::vector<std::string> names;
    TProfilesModule* profiles = TProfilesModule::GetInstance();
    for (int i = 0; profiles && i < profiles->GetNumUsers(); ++i)
      names.emplace_back(profiles->GetUserName(i).c_str());
    return names;
  };
  const auto current = [] {
    TProfilesModule* profiles = TProfilesModule::GetInstance();
    return profiles ? std::string(profiles->GetCurrentUserName().c_str()) : std::string();
  };
  TSteps steps(run, walker);
  steps.Go({
      {"mainmenu", steps.Keep("menu_no_player",
                              [](TWindow* top, const kxtest::TImage&) {
                                EXPECT_FALSE(Shown(top, "welcomeLandscape"));
                                EXPECT_FALSE(Shown(top, "changeplayer_landscape"));
                              })},
      {"mainmenu", steps.Press("play")},
      {"entername", steps.Keep("name_entry",
                               [](TWindow* top, const kxtest::TImage&) {
                                 EXPECT_EQ(Label(top, "nameedit"), "Guest");
                                 EXPECT_TRUE(Shown(top, "enterok"));
                               })},
      {"entername", TSteps::Type("Ann")},
      {"entername", [](TWindow* top) { return Label(top, "nameedit") == "Ann"; }},
      {"entername", TSteps::EnterFor("enterok")},
      {"chooserestaurant", steps.Keep("map_as_ann",
                                      [&](TWindow*, const kxtest::TImage&) {
                                        EXPECT_EQ(players(), std::vector<std::string>{"Ann"});
                                        EXPECT_EQ(current(), "Ann");
                                      })},
      {"chooserestaurant", steps.Press("back")},
      {"mainmenu", steps.Keep("menu_ann",
                              [](TWindow* top, const kxtest::TImage&) {
                                EXPECT_EQ(Welcome(top), "Welcome, Ann!");
                              })},
      {"mainmenu", steps.Press("changeplayer_landscape")},
      {"chooseplayer", steps.Press("newplayer1")},
      {"chooseplayer", TSteps::Type("Bob")},
      {"chooseplayer", TSteps::EnterFor("ok1")},
      {"chooseplayer", [&](TWindow*) { return players().size() == 2; }},
      {"chooseplayer", steps.Keep("players_bob",
                                  [&](TWindow* top, const kxtest::TImage&) {
                                    EXPECT_EQ(players(), (std::vector<std::string>{"Ann", "Bob"}));
                                    EXPECT_EQ(current(), "Bob");
                                    EXPECT_TRUE(Shown(top, "buttonselected1"));
                                    EXPECT_TRUE(Shown(top, "newplayer2"));
                                  })},
      // A name begun, given up with Escape, and begun again: the prompt goes at the first key
      // each time.
      {"chooseplayer", steps.Press("newplayer2")},
      {"chooseplayer", steps.Keep("name_begun",
                                  [](TWindow* top, const kxtest::TImage&) {
                                    EXPECT_EQ(Label(top, "nameeditbox2"), Prompt())
                                        << "the click that began it leaves the prompt";
                                  })},
      {"chooseplayer", TSteps::Type("Zed")},
      {"chooseplayer", [](TWindow* top) { return Label(top, "nameeditbox2") == "Zed"; }},
      {"chooseplayer", TSteps::KeyFor("Escape", "cancel2")},
      {"chooseplayer", [](TWindow* top) { return Shown(top, "newplayer2"); }},
      {"chooseplayer", steps.Press("newplayer2")},
      {"chooseplayer", steps.Keep("name_begun_again",
                                  [](TWindow* top, const kxtest::TImage&) {
                                    EXPECT_EQ(Label(top, "nameeditbox2"), Prompt());
                                  })},
      {"chooseplayer", TSteps::Type("Q")},
      {"chooseplayer", [](TWindow* top) { return Label(top, "nameeditbox2") != Prompt(); }},
      {"chooseplayer", steps.Keep("name_typed_again",
                                  [&](TWindow* top, const kxtest::TImage& image) {
                                    EXPECT_EQ(Label(top, "nameeditbox2"), "Q");
                                    // The field holds one letter's width of ink, not the prompt's.
                                    const FW51::TRect field =
                                        Child(top, "nameeditbox2")->GetGlobalRect();
                                    EXPECT_LT(Drawn(image, field.left + 40, field.top, field.right,
                                                    field.bottom),
                                              4)
                                        << "only the Q, at the field's left";
                                  })},
      {"chooseplayer", TSteps::KeyFor("Escape", "cancel2")},
      {"chooseplayer", [&](TWindow* top) {
         return Shown(top, "newplayer2") && players().size() == 2;
       }},
      {"chooseplayer", steps.Press("resume")},
      {"mainmenu", steps.Keep("menu_bob",
                              [](TWindow* top, const kxtest::TImage&) {
                                EXPECT_EQ(Welcome(top), "Welcome, Bob!") << "at once";
                              })},
      {"mainmenu", steps.Press("changeplayer_landscape")},
      {"chooseplayer", steps.Press("buttonon0")},
      {"chooseplayer",
       [&](TWindow* top) { return current() == "Ann" && Shown(top, "buttonselected0"); }},
      {"chooseplayer", steps.Press("buttonselected0")},
      {"mainmenu", steps.Keep("menu_ann_again",
                              [](TWindow* top, const kxtest::TImage&) {
                                EXPECT_EQ(Welcome(top), "Welcome, Ann!") << "at once";
                              })},
      // The player choice left as it is: by its Close, then by Escape.
      {"mainmenu", steps.Press("changeplayer_landscape")},
      {"chooseplayer", steps.Press("close")},
      {"mainmenu", steps.Press("changeplayer_landscape")},
      {"chooseplayer", TSteps::KeyFor("Escape", "close")},
      {"mainmenu", steps.Keep("menu_after_escape",
                              [&](TWindow* top, const kxtest::TImage&) {
                                EXPECT_EQ(Welcome(top), "Welcome, Ann!");
                                EXPECT_EQ(players(), (std::vector<std::string>{"Ann", "Bob"}));
                              })},
      // The extra levels: the bonus pack is locked and offers no Play.
      {"mainmenu", steps.Press("extralevels")},
      {"lockedlevels", steps.Keep("extra_levels_locked",
                                  [](TWindow* top, const kxtest::TImage&) {
                                    EXPECT_EQ(Label(top, "statustext_1"), "Locked");
                                    EXPECT_EQ(Label(top, "descriptiontext_1"),
                                              "Win all ten days at the diner to open it.");
                                    EXPECT_FALSE(Shown(top, "gamebutton_1"));
                                  })},
      {"lockedlevels", steps.Press("back")},
      {"mainmenu", TSteps::Done()},
  });
  EXPECT_EQ(run.Run(kWallClock), 0);
  ExpectCleanRun(run, steps);
}

// A new player's first map: the plate of the day to play ringed; each locked restaurant, pressed,
// saying what opens it. Then the endless map, where every restaurant can be played and none shows
// a lock, and an endless shift at the diner, whose tutorial runs: its scoreboard counts the
// shift's goals from 1, as every endless shift does, beside the money jar drawn whole.
TEST(ReachScreens, TheMapsRingThePlateToPlayNameWhatOpensARestaurantAndTheEndlessDinerCountsFromOne) {
  TProgramRun run("reach_maps", 3 * kFramesPerMinute);
  TRoadWalker walker(run);
  const auto session = []() -> TGameSession& { return *TGameSession::GetInstance(); };
  const auto tap = [&](const char* restaurant) {
    return [&walker, restaurant](TWindow* top) {
      const std::optional<FW51::TPoint> at = road_test::RestaurantOnMap(top, restaurant);
      if (at) walker.Tap(*at);
      return at.has_value();
    };
  };
  TSteps steps(run, walker);
  std::vector<TStep> road = {
      {"mainmenu", steps.Press("play")},
      {"chooserestaurant", steps.Keep("first_map",
                                      [&](TWindow* top, const kxtest::TImage& image) {
                                        EXPECT_TRUE(PlateRinged(top, image, 0))
                                            << "the first day's plate, the one Play starts";
                                      })},
  };
  // What opens each locked restaurant: the one before it, finished.
  const struct {
    const char* restaurant;
    const char* says;
  } locked[] = {{"toshiros", "Finish the diner's ten days to open Toshiro's."},
                {"karmas", "Finish Toshiro's ten days to open Karma's."},
                {"museum", "Finish Karma's ten days to open the Museum Café."}};
  for (const auto& lock : locked) {
    road.push_back({"chooserestaurant", tap(lock.restaurant)});
    road.push_back({"restaurantpopup_unlock",
                    steps.Keep(std::string("locked_") + lock.restaurant,
                               [&session, lock](TWindow* top, const kxtest::TImage& image) {
                                 EXPECT_EQ(Label(top, "body"), lock.says);
                                 EXPECT_GT(Drawn(image, 282, 294, 742, 464), 300) << "its words";
                                 EXPECT_EQ(session().GetCurrentRestaurant(), FW51::str("diner"));
                               })});
    road.push_back({"restaurantpopup_unlock", steps.Press("ok")});
  }
  road.push_back({"chooserestaurant", steps.Press("back")});
  road.push_back({"mainmenu", steps.Press("endless")});
  road.push_back(
      {"chooserestaurant",
       steps.Keep("endless_map", [](TWindow* top, const kxtest::TImage& image) {
         for (const char* restaurant : kMapRestaurants) {
           SCOPED_TRACE(restaurant);
           auto* picture = FW51::window_cast<FW51::TImage>(
               Child(top, (std::string(restaurant) + "_picture").c_str()));
           ASSERT_NE(picture, nullptr);
           ASSERT_NE(picture->GetTexture(), nullptr);
           EXPECT_EQ(std::string(picture->GetTexture()->GetName().c_str()),
                     std::string("restaurants/") + restaurant + "/map/up");
           EXPECT_EQ(PadlockPixels(image, picture->GetGlobalRect()), 0) << "no padlock";
         }
       })});
  road.push_back({"chooserestaurant", tap("diner")});
  road.push_back({"choosedifficulty", steps.Press("easy")});
  // Into the shift, whose checks end the run: the step is never done.
  bool intoPlay = false;
  road.push_back({"levelintro", [&](TWindow* top) {
                    intoPlay = intoPlay || walker.Press(top, "letsplay");
                    return false;
                  }});
  steps.Go(std::move(road));
  bool played = false;
  int playingFrom = -1;
  walker.onPlay = [&](TGame& game, bool seen) {
    TGameFloor& floor = *game.GetFloor();
    if (floor.GetLevelPhase() != ePhasePlaying) return false;
    if (playingFrom < 0) playingFrom = run.GetFrame();
    if (run.GetFrame() - playingFrom < 3 * road_test::kFramesPerSecond) return false;
    if (!seen) return true;
    TWindow* screen = game.GetParent();
    const kxtest::TImage image = walker.Keep("endless_diner");
    EXPECT_TRUE(floor.GetTutorial() && floor.GetTutorial()->IsEnabled())
        << "the diner's first shift runs its tutorial";
    EXPECT_EQ(Label(screen, "levelval"), "1") << "its first goal, as at every restaurant";
    road_test::ExpectJarWhole(screen, image, "the empty jar");
    played = true;
    run.Stop();
    return false;
  };
  EXPECT_EQ(run.Run(kWallClock), 0);
  EXPECT_FALSE(run.HasGivenUp()) << "still running at frame " << run.GetFrame();
  for (const std::string& fault : run.GetFaults()) ADD_FAILURE() << fault;
  EXPECT_TRUE(played);
}


// An unlock announcement as the player saw it: the day whose end announced it and what it says.
struct TAnnouncement {
  int day;
  std::string body;
  bool operator==(const TAnnouncement&) const = default;
};

void PrintTo(const TAnnouncement& announcement, std::ostream* out) {
  *out << "{" << announcement.day << ", \"" << announcement.body << "\"}";
}

// The program makes its session when it starts.
TGameSession& Session() { return *TGameSession::GetInstance(); }

std::string Current() {
  return std::string(Session().GetCurrentRestaurant().c_str()) + " " +
         std::to_string(Session().GetCurrentLevel() + 1);
}

const TMapRestaurant* MapArea(TWindow* top, const char* restaurant) {
  auto* map = FindKind<TChooseRestaurant>(top);
  if (!map) return nullptr;
  for (const auto& area : map->GetRestaurants()) {
    if (area->name == FW51::str(restaurant)) return area.get();
  }
  return nullptr;
}

bool TapArea(TRoadWalker& walker, TWindow* top, const char* restaurant) {
  const std::optional<FW51::TPoint> at = road_test::RestaurantOnMap(top, restaurant);
  if (at) walker.Tap(*at);
  return at.has_value();
}

// The diner's days as one player plays them, in pieces handed on through what the program saved
// at each piece's end (road_test::TRoadSave), so that each piece is a test of its own: the first
// three days are the player's road's (player_road_test.cpp); the fourth to sixth days, with two
// players switched on in the fourth, end in the summer dress announced; the seventh to tenth,
// played in it, in the bonus level announced; after the diner, the map, the results and the
// bonus level. Every day of a piece must be won; each shows its welcome banner over its first
// moments, and the heroine wears at its start the outfit earned before it.
constexpr const char* kDinersSixthDaySave = "diner_sixth_day";
constexpr const char* kDinerDoneSave = "diner_done";
// The podium would keep more guests in line on the last days: longer days, the same screens.
constexpr road_test::TPlayerOptions kDinerPlayer{.usePodium = false};

// The player seats the day's parties and serves none of them until every table has a party;
// then, the heroine having nothing left to do, it clicks the middle of each table's cloth through
// the desktop's mouse: each click sends the heroine to that table and to no other. The road
// player waits meanwhile, and plays on after the last click.
class TClothClicks {
 public:
  explicit TClothClicks(TRoadWalker& walker) : walker(walker) {}

  // Answers true when it wants the frame drawn (seen false) to look at.
  bool Look(TGame& game, bool seen) {
    if (done) return false;
    TGameFloor& floor = *game.GetFloor();
    TNelo* heroine = floor.GetHeroine(0);
    const auto& tables = floor.GetTables();
    if (!heroine || tables.empty()) return false;
    walker.GetPlayer().SeatOnly(true);
    if (next < 0) {
      const bool seated = std::all_of(tables.begin(), tables.end(),
                                      [](const auto& table) { return table->GetSeatedParty(); });
      if (floor.GetLevelPhase() != ePhasePlaying || floor.GetDragState() != 0 || !seated ||
          !heroine->GetVisits().empty())
        return false;
      if (!seen) return true;
      walker.HoldPlayer(true);
      walker.Keep("every_table_seated");
      Click(*heroine, *tables[static_cast<size_t>(++next)]);
      return false;
    }
    const TEatingStation& clicked = *tables[static_cast<size_t>(next)];
    EXPECT_TRUE(heroine->IsVisitQueued(&clicked) ||
                (heroine->GetCurrentStation() != before &&
                 heroine->GetCurrentStation() == clicked.GetStationId()))
        << "a click on the middle of table " << clicked.GetTableId() + 1 << "'s cloth at "
        << at.x << ", " << at.y << " sends the heroine there";
    for (size_t k = static_cast<size_t>(next) + 1; k < tables.size(); ++k) {
      EXPECT_FALSE(heroine->IsVisitQueued(tables[k].get()))
          << "a click on table " << clicked.GetTableId() + 1 << " sends the heroine to table "
          << tables[k]->GetTableId() + 1;
    }
    if (++next == static_cast<int>(tables.size())) {
      done = true;
      walker.GetPlayer().SeatOnly(false);
      walker.HoldPlayer(false);
      return false;
    }
    Click(*heroine, *tables[static_cast<size_t>(next)]);
    return false;
  }

  // Every table's cloth was clicked.
  bool IsDone() const { return done; }

 private:
  void Click(const TNelo& heroine, const TEatingStation& table) {
    before = heroine.GetCurrentStation();
    at = sim_test::ClothMiddle(table);
    walker.Tap(at);
  }

  TRoadWalker& walker;
  bool done = false;
  // The table clicked last, in the floor's order; -1 before the first click.
  int next = -1;
  FW51::TPoint at;
  // The station the heroine used last before the click.
  std::optional<IStation::TStationId> before;
};

class TDinerDays {
 public:
  // With twoPlayers, two players are switched on in the run's first day; with readBanner, the
  // first day's welcome banner is read in its picture.
  TDinerDays(TProgramRun& run, TRoadWalker& walker, bool twoPlayers, bool readBanner)
      : run(run), walker(walker),
        twoPlayers(twoPlayers ? ETwoPlayers::kWaiting : ETwoPlayers::kDone),
        readBanner(readBanner) {
    walker.onPlay = [this](TGame& game, bool seen) { return Look(game, seen); };
    walker.onLevelOver = [this](const TLevelResult& result, TWindow*) {
      std::printf("%s level %d: %d of its goal %d (%d served, %d lost)\n",
                  result.restaurant.c_str(), result.level, result.score, result.goal,
                  result.served, result.lost);
      if (!result.won) {
        ADD_FAILURE() << "level " << result.level << " lost: " << result.score << " of "
                      << result.goal;
        this->run.Stop();
      }
    };
  }

  // The step on the unlock announcement: what it says, kept with its picture.
  std::function<bool(TWindow*)> Announced() {
    return [this](TWindow* top) {
      std::string body = Label(top, "body");
      body.erase(body.find_last_not_of(" \n") + 1);
      const std::vector<TLevelResult>& results = walker.GetResults();
      const int day = results.empty() ? 0 : results.back().level;
      announcements.push_back({day, body});
      const kxtest::TImage image = walker.Keep("unlock_announced_" + std::to_string(day));
      EXPECT_NE(FindKind<TUnlockWindow>(top), nullptr);
      EXPECT_GT(Drawn(image, 300, 300, 724, 420), 200) << "the announcement's words on its panel";
      EXPECT_FALSE(TUnlockManager::GetInstance()->IsSomethingNewUnlocked())
          << "every new unlock announced";
      return true;
    };
  }
  // The steps on the two players' welcome over the paused game.
  std::vector<TStep> TwoPlayersWelcome() {
    return {{"twoplayerwelcome",
             [this](TWindow* top) {
               const kxtest::TImage image = walker.Keep("two_player_welcome");
               welcomeSeen = true;
               EXPECT_EQ(walker.GetResults().size(), 0u) << "in the piece's first day";
               EXPECT_NE(FindKind<TTwoPlayerWelcome>(top), nullptr);
               EXPECT_TRUE(Shown(top, "landscape_layout"));
               EXPECT_FALSE(Shown(top, "portrait_layout"));
               EXPECT_TRUE(Shown(top, "okButtonOneL"));
               EXPECT_TRUE(Shown(top, "okButtonTwoL"));
               EXPECT_NE(Label(top, "body").find("scoreboard"), std::string::npos);
               EXPECT_GT(Drawn(image, 282, 300, 742, 460), 200) << "its words";
               EXPECT_TRUE(TGame::GetTwoPlayerStatus());
               // The second scoreboard, shown beside the notice, says this day's goal.
               TGame* game = screen_run::GameWindow();
               if (!game) {
                 ADD_FAILURE() << "no game under the welcome";
                 return true;
               }
               TWindow* board = Child(game->GetParent(), "scoreboard1");
               if (!board) {
                 ADD_FAILURE() << "no second scoreboard";
                 return true;
               }
               EXPECT_TRUE(Shown(game->GetParent(), "scoreboard1"));
               const int goal = game->GetFloor()->GetLevelManager()->GetGoal();
               EXPECT_NE(Label(board, "goal").find(">Goal " + std::to_string(goal) + "<"),
                         std::string::npos)
                   << Label(board, "goal");
               const FW51::TRect at = board->GetGlobalRect();
               EXPECT_GT(Drawn(image, at.left + 112, at.top + 2, at.left + 228, at.top + 28), 20)
                   << "the goal's words on the board";
               return true;
             }},
            {"twoplayerwelcome", [this](TWindow* top) {
               if (!walker.Press(top, "okButtonTwoL")) return false;
               twoPlayers = ETwoPlayers::kWelcomed;
               return true;
             }}};
  }

  // After the run: the days played were the diner's, from the first day given, in order.
  void ExpectDays(int firstDay, int days) const {
    const std::vector<TLevelResult>& results = walker.GetResults();
    ASSERT_EQ(results.size(), static_cast<size_t>(days));
    for (int i = 0; i < days; ++i) {
      EXPECT_EQ(results[i].restaurant, "diner");
      EXPECT_EQ(results[i].level, firstDay + i);
    }
  }
  // After the run: every level played showed its welcome banner, the heroine in the outfit
  // expected at its start.
  void ExpectEveryLevel(const std::vector<std::string>& outfitsExpected) const {
    std::vector<size_t> everyLevel(walker.GetResults().size());
    for (size_t i = 0; i < everyLevel.size(); ++i) everyLevel[i] = i;
    EXPECT_EQ(bannerLevels, everyLevel) << "a welcome banner at every level's start";
    EXPECT_EQ(jars.EmptyDays(), everyLevel) << "the jar seen empty at every level's start";
    EXPECT_EQ(jars.FullDays(), everyLevel) << "every level won, its jar seen full";
    EXPECT_EQ(outfits, outfitsExpected);
  }
  // The two players' welcome met, and one player again after it.
  bool TwoPlayersDone() const { return welcomeSeen && twoPlayers == ETwoPlayers::kDone; }
  const std::vector<TAnnouncement>& GetAnnouncements() const { return announcements; }
  bool KeptInOutfit() const { return keptInOutfit; }
  // On the run's day of that index (from 0), the player clicks every table's cloth once every
  // table has a party.
  void ClickClothsOnDay(size_t day) { clothDay = day; }
  bool ClothsClicked() const { return clothClicks.IsDone(); }

 private:
  // Two players switched on in the piece's first day and off again once their welcome was met.
  enum class ETwoPlayers { kWaiting, kSwitchedOn, kWelcomed, kSwitchedOff, kDone };

  bool Look(TGame& game, bool seen) {
    const size_t level = walker.GetResults().size();
    TWindow* screen = game.GetParent();
    switch (twoPlayers) {
      case ETwoPlayers::kWaiting:
        if (game.GetFloor()->GetLevelPhase() != ePhasePlaying || !Shown(screen, "twoplayer"))
          break;
        if (!seen) return true;
        walker.HoldPlayer(true);
        walker.Press(screen, "twoplayer");
        twoPlayers = ETwoPlayers::kSwitchedOn;
        return false;
      case ETwoPlayers::kWelcomed:
        if (!Shown(screen, "scoreboard1")) break;
        if (!seen) return true;
        {
          SCOPED_TRACE("two players");
          EXPECT_TRUE(TGame::GetTwoPlayerStatus());
          EXPECT_FALSE(Shown(screen, "twoplayer"));
          EXPECT_EQ(Label(screen, "nameval").empty(), false);
          walker.Keep("two_players");
        }
        walker.Press(screen, "oneplayer");
        twoPlayers = ETwoPlayers::kSwitchedOff;
        return false;
      case ETwoPlayers::kSwitchedOff:
        if (TGame::GetTwoPlayerStatus() || !Shown(screen, "twoplayer")) break;
        EXPECT_FALSE(Shown(screen, "scoreboard1"));
        walker.HoldPlayer(false);
        twoPlayers = ETwoPlayers::kDone;
        break;
      default:
        break;
    }
    if (level == clothDay && clothClicks.Look(game, seen)) return true;
    // The heroine is kept 20 s into the first day she wears an outfit in.
    if (!keptInOutfit && !outfits.empty() && outfits.size() == level + 1 &&
        !outfits.back().empty() && run.GetFrame() - levelFrom > 20 * road_test::kFramesPerSecond) {
      if (!seen) return true;
      keptInOutfit = true;
      walker.Keep("heroine_in_" + outfits.back());
    }
    if (jars.Look(game, seen, level)) return true;
    const float t = game.GetWelcomeBannerTimer();
    if (t > 0.3f && t < 1.0f && (bannerLevels.empty() || bannerLevels.back() != level)) {
      if (!seen) return true;
      bannerLevels.push_back(level);
      const TNelo* nelo = game.GetFloor()->GetHeroine(0);
      outfits.emplace_back(nelo ? nelo->GetOutfit().c_str() : "<none>");
      levelFrom = run.GetFrame();
      if (level == 0 && readBanner) {
        road_test::ExpectBannerDrawn(game, TGame::eBannerWelcome, t,
                                     walker.Keep("welcome_banner"), {0xa1, 0xf3, 0xff});
      }
    }
    return false;
  }

  TProgramRun& run;
  TRoadWalker& walker;
  ETwoPlayers twoPlayers;
  bool readBanner;
  bool welcomeSeen = false;
  std::vector<TAnnouncement> announcements;
  // The levels of the run whose welcome banner was seen, and the outfit worn at each.
  std::vector<size_t> bannerLevels;
  // The money jar at each level's start and goal.
  road_test::TJarWatch jars;
  std::vector<std::string> outfits;
  int levelFrom = 0;
  bool keptInOutfit = false;
  TClothClicks clothClicks{walker};
  size_t clothDay = static_cast<size_t>(-1);
};

// A new player's way to the diner's first day, with the promises met on the way: the menu's
// cross-sell tab opened and closed; on the first map a locked restaurant and a locked plate
// pressed, and Play still starting the diner's first day, after the story's intro comic.
TEST(ReachScreens, TheMenusCrossSellTabAndTheMapsLockedPlacesLeadToTheDinersFirstDay) {
  TProgramRun run("reach_first_day", 5 * kFramesPerMinute);
  TRoadWalker walker(run);
  const auto tab = [](TWindow* top) { return FindKind<TCrossSell>(top); };
  int tappedAt = 0;
  TSteps steps(run, walker);
  steps.Go({
      // The cross-sell tab rests with its tab showing at the foot of the menu, and bobs.
      {"mainmenu", steps.Keep("menu_cross_sell_closed",
                              [&](TWindow* top, const kxtest::TImage&) {
                                ASSERT_NE(tab(top), nullptr);
                                EXPECT_EQ(tab(top)->GetState(), TCrossSell::kClosed);
                                EXPECT_TRUE(Shown(top, "crossselltab"));
                                EXPECT_LT(tab(top)->GetGlobalRect().top, 768);
                                EXPECT_GT(tab(top)->GetGlobalRect().top, 768 - 90);
                              })},
      {"mainmenu", [&](TWindow* top) {
         return tab(top) && tab(top)->GetRect().top != tab(top)->GetClosedY();
       }},
      {"mainmenu", steps.Press("crossselltab")},
      {"mainmenu", [&](TWindow* top) { return tab(top) && tab(top)->IsMaximized(); }},
      {"mainmenu", steps.Keep("menu_cross_sell_open",
                              [&](TWindow* top, const kxtest::TImage& image) {
                                EXPECT_EQ(Label(Child(top, "row_0"), "headline"),
                                          "Tea Garden Tram");
                                EXPECT_EQ(Label(Child(top, "row_3"), "headline"),
                                          "Snow Peak Noodles");
                                for (const char* row : {"row_0", "row_1", "row_2", "row_3"}) {
                                  EXPECT_TRUE(Shown(top, row)) << row;
                                  const FW51::TRect at = Child(top, row)->GetGlobalRect();
                                  EXPECT_GE(at.top, 0) << row;
                                  EXPECT_LE(at.bottom, 768) << row;
                                  EXPECT_GT(Drawn(image, at.left + 80, at.top, at.right,
                                                  at.bottom),
                                            40)
                                      << row << ": its game's name and line";
                                }
                              })},
      {"mainmenu", steps.Press("crossselltab")},
      {"mainmenu", [&](TWindow* top) {
         return tab(top) && tab(top)->GetState() == TCrossSell::kClosed;
       }},
      {"mainmenu", steps.Keep("menu_cross_sell_closed_again",
                              [&](TWindow* top, const kxtest::TImage&) {
                                EXPECT_EQ(TCrossSell::GetRowRotation(), 3) << "turned a place";
                                EXPECT_TRUE(Shown(top, "play"));
                              })},
      {"mainmenu", steps.Press("play")},
      // The first map: a locked restaurant and a locked plate change nothing Play starts.
      {"chooserestaurant", [&](TWindow* top) { return TapArea(walker, top, "karmas"); }},
      {"restaurantpopup_unlock", steps.Keep("map_locked_restaurant",
                                            [&](TWindow*, const kxtest::TImage&) {
                                              EXPECT_EQ(Current(), "diner 1");
                                            })},
      {"restaurantpopup_unlock", steps.Press("ok")},
      {"chooserestaurant", [&](TWindow* top) {
         TWindow* plate = Child(top, "level1");
         if (!plate) return false;
         EXPECT_FALSE(Shown(top, "level1")) << "a locked level's plate is not shown";
         walker.Tap(screen_run::Centre(plate->GetGlobalRect()));
         tappedAt = run.GetFrame();
         return true;
       }},
      {"chooserestaurant", [&](TWindow*) { return run.GetFrame() > tappedAt + 10; }},
      {"chooserestaurant", steps.Keep("map_locked_plate",
                                      [&](TWindow* top, const kxtest::TImage&) {
                                        EXPECT_EQ(Current(), "diner 1");
                                        EXPECT_TRUE(Shown(top, "level0"));
                                      })},
      {"chooserestaurant", steps.Press("play")},
      // The story's intro comic before the first day.
      {"comic_intro_01", steps.Keep("intro_comic",
                                    [&](TWindow* top, const kxtest::TImage& image) {
                                      EXPECT_NE(FindKind<TComic>(top), nullptr);
                                      EXPECT_FALSE(Label(top, "caption1").empty());
                                      EXPECT_GT(Drawn(image, 40, 38, 332, 90), 100);
                                      EXPECT_EQ(Current(), "diner 1");
                                    })},
      {"comic_intro_01", steps.Press("letsgo")},
      {"levelintro", steps.Keep("first_day_intro",
                                [&](TWindow*, const kxtest::TImage&) {
                                  EXPECT_EQ(Current(), "diner 1");
                                  EXPECT_TRUE(walker.GetResults().empty());
                                })},
  });
  EXPECT_EQ(run.Run(kWallClock), 0);
  ExpectCleanRun(run, steps);
}

TEST(ReachScreens, TheDinersFourthToSixthDaysWithTwoPlayersEndInTheSummerDressAnnounced) {
  const road_test::TRoadSave save(kDinersSixthDaySave);
  save.Clear();
  ASSERT_TRUE(road_test::TRoadSave(road_test::kDinersFirstDaysSave).Restore());
  TProgramRun run("reach_diner_days_4_to_6", 25 * kFramesPerMinute);
  TRoadWalker walker(run, kDinerPlayer);
  TDinerDays days(run, walker, true, true);
  // On the fifth day, every table seated, a click on the middle of each table's cloth reaches
  // that table.
  days.ClickClothsOnDay(1);
  TSteps steps(run, walker);
  // The player's road ended on the third day's card: the map opens on that day, and the fourth
  // day's plate is the player's to choose.
  std::vector<TStep> road = {
      {"chooserestaurant", steps.Press("level3")},
      {"chooserestaurant", [](TWindow*) { return Current() == "diner 4"; }},
      {"chooserestaurant", steps.Press("play")},
  };
  for (TStep& step : days.TwoPlayersWelcome()) road.push_back(std::move(step));
  road.push_back({"unlockwindow", days.Announced()});
  road.push_back({"unlockwindow", steps.Press("ok")});
  road.push_back({"levelintro", [](TWindow*) { return Current() == "diner 7"; }});
  steps.Go(std::move(road));
  EXPECT_EQ(run.Run(kWallClock), 0);
  ExpectCleanRun(run, steps);
  days.ExpectDays(4, 3);
  days.ExpectEveryLevel({"", "", ""});
  EXPECT_TRUE(days.TwoPlayersDone());
  EXPECT_TRUE(days.ClothsClicked()) << "every table of the fifth day seated, each cloth clicked";
  // The summer dress asks for a sixth day of 2000 or more.
  EXPECT_EQ(days.GetAnnouncements(),
            (std::vector<TAnnouncement>{{6, "New outfit unlocked: Summer Dress"}}));
  save.Keep();
}

TEST(ReachScreens, TheDinersSeventhToTenthDaysInTheSummerDressEndInTheBonusLevelAnnounced) {
  const road_test::TRoadSave save(kDinerDoneSave);
  save.Clear();
  ASSERT_TRUE(road_test::TRoadSave(kDinersSixthDaySave).Restore());
  TProgramRun run("reach_diner_days_7_to_10", 35 * kFramesPerMinute);
  TRoadWalker walker(run, kDinerPlayer);
  TDinerDays days(run, walker, false, true);
  TSteps steps(run, walker);
  steps.Go({
      {"unlockwindow", days.Announced()},
      {"unlockwindow", steps.Press("ok")},
      {"chooserestaurant", TSteps::Done()},
  });
  EXPECT_EQ(run.Run(kWallClock), 0);
  ExpectCleanRun(run, steps);
  days.ExpectDays(7, 4);
  // Worn from the day after the one that earned it.
  days.ExpectEveryLevel(std::vector<std::string>(4, "summerdress"));
  EXPECT_TRUE(days.KeptInOutfit());
  EXPECT_EQ(days.GetAnnouncements(),
            (std::vector<TAnnouncement>{{10, "New level unlocked: Midnight Rush"}}));
  save.Keep();
}

// After the diner: the map with the next restaurant open and current at its first level; the
// diner's first plate, its best score and its results; the menu's extra levels, whose Play
// starts the bonus level, played to its level-end card with its doodle, its best score kept
// apart from the story's and shown after.
TEST(ReachScreens, AfterTheDinerTheMapShowsItsBestScoresAndTheBonusLevelPlays) {
  ASSERT_TRUE(road_test::TRoadSave(kDinerDoneSave).Restore());
  TProgramRun run("reach_after_the_diner", 15 * kFramesPerMinute);
  TRoadWalker walker(run, kDinerPlayer);
  TDinerDays days(run, walker, false, false);
  int bestOfFirstLevel = -1;
  TLevelStats dinerBefore;
  std::string lastPlayedBefore;
  const auto lastPlayed = [&] {
    FW51::str restaurant;
    int level = -1;
    Session().GetLastLevelPlayed(&restaurant, &level);
    return std::string(restaurant.c_str()) + " " + std::to_string(level);
  };
  TSteps steps(run, walker);
  steps.Go({
      {"chooserestaurant", steps.Keep("map_after_the_diner",
                                      [&](TWindow* top, const kxtest::TImage&) {
                                        const TMapRestaurant* next = MapArea(top, "toshiros");
                                        ASSERT_NE(next, nullptr);
                                        EXPECT_TRUE(next->unlocked);
                                        EXPECT_EQ(Current(), "toshiros 1");
                                        EXPECT_TRUE(Shown(top, "level10"));
                                        EXPECT_FALSE(Shown(top, "level11"));
                                      })},
      {"chooserestaurant", [&](TWindow* top) { return TapArea(walker, top, "diner"); }},
      {"chooserestaurant", [](TWindow* top) { return Shown(top, "level9"); }},
      {"chooserestaurant", steps.Keep("map_diner_last_day",
                                      [&](TWindow* top, const kxtest::TImage& image) {
                                        EXPECT_EQ(Current(), "diner 10");
                                        EXPECT_TRUE(PlateRinged(top, image, 9));
                                        EXPECT_FALSE(PlateRinged(top, image, 0));
                                      })},
      {"chooserestaurant", steps.Press("level0")},
      {"chooserestaurant", [](TWindow* top) { return Label(top, "bestscore") != "0"; }},
      {"chooserestaurant",
       steps.Keep("map_best_score",
                  [&](TWindow* top, const kxtest::TImage& image) {
                    EXPECT_TRUE(PlateRinged(top, image, 0)) << "the plate picked";
                    for (int plate = 1; plate < 10; ++plate)
                      EXPECT_FALSE(PlateRinged(top, image, plate)) << plate;
                    // The best score the player's road saved for the diner's first day.
                    bestOfFirstLevel = Session().GetLevelStats("diner", 0).score;
                    EXPECT_GT(bestOfFirstLevel, 0);
                    EXPECT_NE(Label(top, "bestscore").find(std::to_string(bestOfFirstLevel)),
                              std::string::npos)
                        << Label(top, "bestscore");
                    EXPECT_EQ(Current(), "diner 1");
                  })},
      {"chooserestaurant", steps.Press("results")},
      {"results", steps.Keep("results",
                             [&](TWindow* top, const kxtest::TImage&) {
                               EXPECT_NE(FindKind<TResultsSummary>(top), nullptr);
                               EXPECT_NE(Label(top, "level").find(">1<"), std::string::npos);
                               EXPECT_NE(Label(top, "best_score_val")
                                             .find(">" + std::to_string(bestOfFirstLevel) + "<"),
                                         std::string::npos)
                                   << Label(top, "best_score_val");
                             })},
      {"results", steps.Press("back")},
      {"chooserestaurant", steps.Press("back")},
      // The menu's extra levels: the bonus level, locked before, is ready; its Play starts it.
      {"mainmenu", steps.Press("extralevels")},
      {"lockedlevels", steps.Keep("extra_levels_open",
                                  [&](TWindow* top, const kxtest::TImage&) {
                                    EXPECT_EQ(Label(top, "leveltext_1"), "Midnight Rush");
                                    EXPECT_EQ(Label(top, "statustext_1"), "Ready");
                                    EXPECT_TRUE(Shown(top, "gamebutton_1"));
                                    dinerBefore = Session().GetLevelStats("diner", 0);
                                    lastPlayedBefore = lastPlayed();
                                  })},
      {"lockedlevels", steps.Press("gamebutton_1")},
      {"levelintro",
       steps.Keep("bonus_level_intro",
                  [&](TWindow* top, const kxtest::TImage& image) {
                    EXPECT_EQ(Session().GetLevelMode(), 1);
                    EXPECT_EQ(std::string(Session().GetLevelFile().c_str()),
                              "assets/config/levels/bonuslevel_01.xml");
                    EXPECT_EQ(std::string(Session().GetCurrentRestaurant().c_str()), "diner");
                    // Its own name, mark and line on the board, and no story day's picture.
                    EXPECT_NE(Label(top, "restaurant_name").find("Midnight Rush"),
                              std::string::npos);
                    EXPECT_NE(Label(top, "level").find("★"), std::string::npos);
                    EXPECT_NE(Label(top, "careerintro").find("late-night"), std::string::npos);
                    EXPECT_FALSE(Shown(top, "chalkpicside"));
                    // Night behind the glass of the door, and the scoreboard's mark.
                    TGame* game = screen_run::GameWindow();
                    ASSERT_NE(game, nullptr);
                    EXPECT_NE(game->GetFloor()->GetScene().GetFlashlightCover(), nullptr);
                    const auto glass = Rgb(image, 245, 742);
                    EXPECT_LT(glass[0] + glass[1] + glass[2], 200) << "the night";
                    EXPECT_NE(Label(game, "levelval").find("★"), std::string::npos);
                  })},
      // Played to its end: a card of its own, with its doodle; its score kept apart.
      {"levelover",
       steps.Keep("bonus_level_over",
                  [&](TWindow* top, const kxtest::TImage& image) {
                    ASSERT_EQ(walker.GetResults().size(), 1u);
                    const TLevelResult& bonus = walker.GetResults().back();
                    EXPECT_EQ(bonus.goal, 1400) << "the bonus level's own goal";
                    // Won: on to the other extra levels, again, or to the menu.
                    EXPECT_TRUE(Shown(top, "extralevels"));
                    EXPECT_TRUE(Shown(top, "quit"));
                    EXPECT_FALSE(Shown(top, "tryagain"));
                    EXPECT_FALSE(Shown(top, "continue"));
                    auto* upgrade = FW51::window_cast<FW51::TImage>(Child(top, "upgradeimage"));
                    ASSERT_NE(upgrade, nullptr);
                    EXPECT_EQ(upgrade->GetTexture(), nullptr) << "no story upgrade";
                    EXPECT_NE(Label(top, "restaurant_name").find("Midnight Rush"),
                              std::string::npos);
                    EXPECT_NE(Label(top, "level").find("★"), std::string::npos);
                    auto* doodle = FindKind<TLevelOverDoodle>(top);
                    ASSERT_NE(doodle, nullptr);
                    EXPECT_NE(doodle->GetTexture(), nullptr);
                    // The moon, gold, left of the counts.
                    const auto moon = Rgb(image, 180, 205);
                    EXPECT_GT(moon[0], 200);
                    EXPECT_GT(moon[1], 150);
                    EXPECT_LT(moon[2], 100);
                    EXPECT_EQ(Session().GetLevelFileScore("assets/config/levels/bonuslevel_01.xml"),
                              bonus.score);
                    EXPECT_EQ(Session().GetLevelStats("diner", 0).score, dinerBefore.score)
                        << "the diner's levels keep their own";
                    EXPECT_EQ(lastPlayed(), lastPlayedBefore) << "the story goes on where it was";
                  })},
      {"levelover", steps.Press("extralevels")},
      {"lockedlevels", steps.Keep("extra_levels_best",
                                  [&](TWindow* top, const kxtest::TImage&) {
                                    ASSERT_EQ(walker.GetResults().size(), 1u);
                                    EXPECT_EQ(Label(top, "statustext_1"),
                                              "Best " +
                                                  std::to_string(walker.GetResults().back().score));
                                  })},
      {"lockedlevels", TSteps::Done()},
  });
  EXPECT_EQ(run.Run(kWallClock), 0);
  ExpectCleanRun(run, steps);
  // The bonus level is played in the summer dress too.
  days.ExpectEveryLevel({"summerdress"});
}

// The desktop's opener for a run: a script on the PATH (which holds nothing else) that notes the
// page it was asked to open and ends well; once removed, the computer has no opener at all.
class TOpenerOnPath {
 public:
  TOpenerOnPath() {
    const char* path = std::getenv("PATH");
    saved = path ? path : "";
    std::filesystem::create_directories(folder);
    const std::string script = "#!/bin/sh\nprintf '%s' \"$1\" > '" + folder + "/opened'\n";
    EXPECT_TRUE(kxtest::WriteFile(Opener(), script));
    std::filesystem::permissions(Opener(), std::filesystem::perms::owner_all);
    setenv("PATH", folder.c_str(), 1);
  }
  ~TOpenerOnPath() { setenv("PATH", saved.c_str(), 1); }
  TOpenerOnPath(const TOpenerOnPath&) = delete;
  TOpenerOnPath& operator=(const TOpenerOnPath&) = delete;

  void Remove() { std::filesystem::remove(Opener()); }
  // The page the opener was last asked to open; "" when none since Forget.
  std::string Opened() const {
    std::string url;
    return kxtest::ReadFile(folder + "/opened", url) ? url : "";
  }
  void Forget() { std::filesystem::remove(folder + "/opened"); }

 private:
  std::string Opener() const { return folder + "/xdg-open"; }

  const std::string folder = kxtest::TempRoot() + "/desktop_opener";
  std::string saved;
};

// The list of the more-games dialog, once the dialog has slid open.
TMoreGamesList* OpenList(TWindow* top) {
  auto* dialog = FindKind<TMoreGames>(top);
  return dialog && dialog->GetSlideState() == TMoreGames::kOpen ? FindKind<TMoreGamesList>(top)
                                                                : nullptr;
}

const TMoreGamesRow& Row(const TMoreGamesList& list, size_t index) {
  return **std::next(list.GetRows().begin(), static_cast<std::ptrdiff_t>(index));
}

// A screen point on the row's button k (0: its picture) where the list shows it; none while it
// is out of sight.
std::optional<FW51::TPoint> OnRowButton(const TMoreGamesList& list, size_t index, size_t k) {
  if (index >= list.GetRows().size()) return std::nullopt;
  const TMoreGamesRow& row = Row(list, index);
  const FW51::TRect shown = list.GetParent()->GetGlobalRect();
  const int listTop = list.GetGlobalRect().top;
  return road_test::FindPoint(shown, [&](const FW51::TPoint& p) {
    return row.GetUpImages()[k]->HitTest(p.x - shown.left, p.y - listTop, row.GetParams(), 0, -1);
  });
}

// A point on the picture of the first game the list shows whole or in part.
std::optional<FW51::TPoint> OnShownPicture(const TMoreGamesList& list) {
  for (size_t index = 0; index < list.GetRows().size(); ++index) {
    if (const std::optional<FW51::TPoint> at = OnRowButton(list, index, 0)) return at;
  }
  return std::nullopt;
}

bool AnyRowPressed(const TMoreGamesList& list) {
  for (const auto& row : list.GetRows()) {
    for (const auto& down : row->GetDownImages()) {
      if (down->IsVisible()) return true;
    }
  }
  return false;
}

// The desktop's mouse on the menu's panels: the cross-sell tab's board hides the menu's buttons
// while it is up; Escape closes the options and the results; the more-games list turns with the
// wheel to its fourth game, whose picture opens its page, is dragged back, lets a pressed game
// go when the press ends off it or with the focus, and a game whose page cannot open (no opener
// on the computer) says "No connection", which Escape closes.
TEST(ReachScreens, TheMenusPanelsTakeTheDesktopsMouseWheelAndEscape) {
  TOpenerOnPath opener;
  TProgramRun run("reach_desktop", 3 * kFramesPerMinute);
  TRoadWalker walker(run);
  TSteps steps(run, walker);
  const auto tab = [](TWindow* top) { return FindKind<TCrossSell>(top); };
  const char* menuButtons[] = {"play", "endless", "options", "highscores", "help", "extralevels"};
  const std::string snowPeak = "https://example.org/games/snowpeaknoodles";
  // A game's picture held: the window loses the focus once the press is in, and gets it back
  // once the game has seen it go.
  enum class EHold { kNone, kArmed, kAway, kDone };
  EHold hold = EHold::kNone;
  bool pressedWhenHeld = false;
  bool letGoWithTheFocus = false;
  const auto shownList = [] { return OpenList(screen_run::Top()); };
  run.afterEvent = [&](const FW51::TEvent& event) {
    if (hold == EHold::kArmed && event.type == FW51::TEvent::kPointerDown) {
      pressedWhenHeld = shownList() && AnyRowPressed(*shownList());
      kxtest::PushWindowFocus(false);
      hold = EHold::kAway;
    } else if (hold == EHold::kAway && event.type == FW51::TEvent::kActivation &&
               event.code == 0) {
      letGoWithTheFocus = shownList() && !AnyRowPressed(*shownList());
      kxtest::PushWindowFocus(true);
      hold = EHold::kDone;
    }
  };
  // A click on a game's picture: the fourth's, or (none given) the first shown.
  const auto tapPicture = [&](std::optional<size_t> index) {
    return [&, index](TWindow* top) {
      TMoreGamesList* list = OpenList(top);
      std::optional<FW51::TPoint> at;
      if (list) at = index ? OnRowButton(*list, *index, 0) : OnShownPicture(*list);
      if (at) walker.Tap(*at);
      return at.has_value();
    };
  };
  const auto settled = [&](TWindow*) {
    return !run.GetPointer().IsBusy() && run.GetFrame() > run.GetLastInputFrame() + 10;
  };
  steps.Go({
      {"mainmenu", steps.Press("crossselltab")},
      {"mainmenu", [&](TWindow* top) { return tab(top) && tab(top)->IsMaximized(); }},
      {"mainmenu", steps.Keep("cross_sell_over_the_buttons",
                              [&](TWindow* top, const kxtest::TImage&) {
                                for (const char* button : menuButtons)
                                  EXPECT_FALSE(TMainMenu::IsShown(Child(top, button))) << button;
                                EXPECT_TRUE(Shown(top, "row_3"));
                              })},
      {"mainmenu", steps.Press("crossselltab")},
      {"mainmenu",
       [&](TWindow* top) { return tab(top) && tab(top)->GetState() == TCrossSell::kClosed; }},
      {"mainmenu", steps.Keep("cross_sell_closed",
                              [&](TWindow* top, const kxtest::TImage&) {
                                for (const char* button : menuButtons)
                                  EXPECT_TRUE(TMainMenu::IsShown(Child(top, button))) << button;
                              })},
      // Escape closes the options, and the results on the map.
      {"mainmenu", steps.Press("options")},
      {"options", TSteps::KeyFor("Escape", "done")},
      {"mainmenu", steps.Press("play")},
      {"chooserestaurant", steps.Press("results")},
      {"results", TSteps::KeyFor("Escape", "back")},
      {"chooserestaurant", steps.Press("back")},
      // The more-games list: its fourth game lies below the screen's edge.
      {"mainmenu", steps.Press("moregamesbutton")},
      {"xselldialog", [](TWindow* top) { return OpenList(top) != nullptr; }},
      {"xselldialog", steps.Keep("more_games_open",
                                 [&](TWindow* top, const kxtest::TImage&) {
                                   TMoreGamesList* list = OpenList(top);
                                   ASSERT_NE(list, nullptr);
                                   ASSERT_EQ(list->GetRows().size(), 4u);
                                   EXPECT_GT(list->GetHeight(), list->GetParent()->GetHeight());
                                   EXPECT_FALSE(OnRowButton(*list, 3, 0)) << "out of sight";
                                 })},
      // The wheel turned over the list, a notch a look, until the fourth game shows whole.
      {"xselldialog",
       [&](TWindow* top) {
         TMoreGamesList* list = OpenList(top);
         if (!list) return false;
         if (list->GetRect().top == list->GetParent()->GetHeight() - list->GetHeight()) return true;
         const FW51::TPoint at =
             screen_run::WindowPoint(screen_run::Centre(list->GetParent()->GetGlobalRect()));
         kxtest::PushMouseWheel(at.x, at.y, -1);
         return false;
       }},
      {"xselldialog", steps.Keep("more_games_turned",
                                 [&](TWindow* top, const kxtest::TImage&) {
                                   TMoreGamesList* list = OpenList(top);
                                   ASSERT_NE(list, nullptr);
                                   EXPECT_TRUE(OnRowButton(*list, 3, 0)) << "turned into sight";
                                   EXPECT_EQ(Row(*list, 3).GetGameName(), "snowpeaknoodles");
                                 })},
      {"xselldialog", tapPicture(3)},
      {"xselldialog", [&](TWindow*) { return opener.Opened() == snowPeak; }},
      {"xselldialog",
       [&](TWindow* top) {
         EXPECT_NE(OpenList(top), nullptr) << "the dialog stays";
         opener.Forget();
         return true;
       }},
      // Dragged back down from the second game's picture: the list follows, nothing opens.
      {"xselldialog",
       [&](TWindow* top) {
         TMoreGamesList* list = OpenList(top);
         const std::optional<FW51::TPoint> at = list ? OnRowButton(*list, 1, 0) : std::nullopt;
         if (!at) return false;
         std::vector<FW51::TPoint> path;
         for (int dy = 0; dy <= 600; dy += 40) path.emplace_back(at->x, std::min(at->y + dy, 767));
         run.GetPointer().Stroke(run.GetFrame(), path);
         return true;
       }},
      {"xselldialog", settled},
      {"xselldialog", steps.Keep("more_games_dragged_back",
                                 [&](TWindow* top, const kxtest::TImage&) {
                                   TMoreGamesList* list = OpenList(top);
                                   ASSERT_NE(list, nullptr);
                                   EXPECT_EQ(list->GetRect().top, 0) << "at its first game";
                                   EXPECT_FALSE(AnyRowPressed(*list));
                                   EXPECT_EQ(opener.Opened(), "") << "a drag opens nothing";
                                 })},
      // Pressed on the first game's picture, released above the list (the list following the
      // pointer): nothing opens.
      {"xselldialog",
       [&](TWindow* top) {
         TMoreGamesList* list = OpenList(top);
         const std::optional<FW51::TPoint> at = list ? OnRowButton(*list, 0, 0) : std::nullopt;
         if (!at) return false;
         const int above = list->GetParent()->GetGlobalRect().top - 20;
         run.GetPointer().Stroke(run.GetFrame(), {*at, FW51::TPoint(at->x, above)});
         return true;
       }},
      {"xselldialog", settled},
      {"xselldialog",
       [&](TWindow* top) {
         TMoreGamesList* list = OpenList(top);
         EXPECT_TRUE(list && !AnyRowPressed(*list)) << "let go at the release off the list";
         EXPECT_EQ(opener.Opened(), "");
         return true;
       }},
      // A game's picture held while the window loses the focus: it lets go, and its release
      // after the focus came back is none.
      {"xselldialog",
       [&](TWindow* top) {
         TMoreGamesList* list = OpenList(top);
         const std::optional<FW51::TPoint> at = list ? OnShownPicture(*list) : std::nullopt;
         if (!at) return false;
         run.GetPointer().Stroke(run.GetFrame(), {*at}, 3 * road_test::kFramesPerSecond);
         hold = EHold::kArmed;
         return true;
       }},
      {"xselldialog", settled},
      {"xselldialog",
       [&](TWindow*) {
         EXPECT_EQ(hold, EHold::kDone);
         EXPECT_TRUE(pressedWhenHeld);
         EXPECT_TRUE(letGoWithTheFocus);
         EXPECT_EQ(opener.Opened(), "");
         opener.Remove();
         return true;
       }},
      // No opener on the computer: the page does not open, and the player is told.
      {"xselldialog", tapPicture(std::nullopt)},
      {"connection_failed", steps.Keep("no_opener",
                                       [&](TWindow* top, const kxtest::TImage&) {
                                         EXPECT_EQ(Label(top, "title"), "No connection");
                                       })},
      {"connection_failed", TSteps::KeyFor("Escape", "ok")},
      {"xselldialog", [](TWindow* top) { return OpenList(top) != nullptr; }},
  });
  EXPECT_EQ(run.Run(kWallClock), 0);
  ExpectCleanRun(run, steps);
}

// A reminder that comes due while a day is played: the window loses the focus in the first day
// (the three reminders are kept) and gets it back two days later (the day's reminder is due, the
// others cancelled) over the paused day; its text shows over the menu the player goes back to,
// and Escape closes it.
TEST(ReachScreens, AReminderThatCameDueDuringADayShowsOverTheMenuAfterIt) {
  constexpr std::time_t kDay = 86400;
  TProgramRun run("reach_reminder_in_play", 3 * kFramesPerMinute);
  TRoadWalker walker(run);
  TSteps steps(run, walker);
  // Two days pass while the window has no focus: the clock the run keeps is set forward (a
  // hook made before the run's own outlives it).
  FW51::TWallClock::THook clock(kWallClock);
  size_t keptWhileAway = 0;
  run.afterEvent = [&](const FW51::TEvent& event) {
    if (event.type != FW51::TEvent::kActivation || event.code != 0 || keptWhileAway) return;
    keptWhileAway = FW51::TLocalNotifications::GetScheduledNotifications().size();
    clock.Set(kWallClock + 2 * kDay);
  };
  bool away = false;
  int playingFrom = -1;
  walker.onPlay = [&](TGame& game, bool) {
    if (away || game.GetFloor()->GetLevelPhase() != ePhasePlaying) return false;
    if (playingFrom < 0) playingFrom = run.GetFrame();
    if (run.GetFrame() > playingFrom + 5 * road_test::kFramesPerSecond) {
      kxtest::PushWindowFocus(false);
      kxtest::PushWindowFocus(true);
      away = true;
    }
    return false;
  };
  steps.Go({
      {"reminders", steps.Press(TMainMenu::kRemindersYes)},
      {"mainmenu", steps.Press("play")},
      // Back over the paused day: the reminder waits for the menu.
      {"pause", steps.Keep("day_paused_after_the_reminder",
                           [&](TWindow*, const kxtest::TImage&) {
                             EXPECT_TRUE(away);
                             EXPECT_EQ(keptWhileAway, 3u);
                             EXPECT_EQ(run.GetEvents(FW51::TEvent::kNotificationLaunch), 1);
                             EXPECT_TRUE(
                                 FW51::TLocalNotifications::GetScheduledNotifications().empty());
                           })},
      {"pause", steps.Press("mainmenu")},
      {"reminder_due",
       steps.Keep("reminder_after_the_day",
                  [](TWindow* top, const kxtest::TImage& image) {
                    EXPECT_EQ(Label(top, TMainMenu::kReminderText),
                              Text("notifications.remind_body"));
                    EXPECT_NE(FindKind<TMainMenu>(screen_run::Windows()->GetRootWindow()), nullptr)
                        << "over the menu";
                    EXPECT_GT(Drawn(image, 282, 294, 742, 464), 300) << "its text on the panel";
                  })},
      {"reminder_due", TSteps::KeyFor("Escape", "ok")},
      {"mainmenu", TSteps::Done()},
  });
  EXPECT_EQ(run.Run(kWallClock), 0);
  ExpectCleanRun(run, steps);
}

}  // namespace

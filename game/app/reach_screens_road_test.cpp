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
//   tutorial running, whose scoreboard counts its goals from 1 beside the money jar drawn whole.
// The screens are kept in build/<preset>/artifacts/reach_*/ for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/app/credits.h"
#include "game/screens/choose_restaurant.h"
#include "game/screens/level_over.h"
#include "game/screens/locked_levels.h"
#include "game/screens/main_menu.h"
#include "game/session/game_session.h"
#include "game/session/options.h"
#include "game/session/options_module.h"
#include "game/session/profiles_module.h"
#include "game/session/unlock_manager.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/stations/nelo.h"
#include "game/testing/app_test_support.h"
#include "game/testing/reach_screens_test_support.h"
#include "game/testing/road_run_test_support.h"
#include "game/testing/sim_test_support.h"
#include "platform/local_notifications.h"
#include "services/more_games.h"
#include "services/more_games_row.h"
#include "sound/sound_manager.h"
#include "testing/gl_context.h"
#include "testing/test_support.h"
#include "windows/button.h"
#include "windows/image.h"

namespace {

using app_test::Rgb;
using FW51::TWindow;
using road_test::TProgramRun;
using road_test::TRoadWalker;
using screen_run::Child;
using screen_run::FindKind;
using screen_run::Label;
using screen_run::Shown;
using reach_screens::Drawn;
using reach_screens::ExpectCleanRun;
using reach_screens::kFramesPerMinute;
using reach_screens::kWallClock;
using reach_screens::PlateRinged;
using reach_screens::Text;
using reach_screens::TStep;
using reach_screens::TSteps;

bool ToggleOn(TWindow* top, const char* name) {
  auto* button = FW51::window_cast<FW51::TButton>(Child(top, name));
  return button && button->GetToggleState();
}

float Volume(int type) {
  FW51::TSoundManager* sound = FW51::TSoundManager::GetInstance();
  return sound ? sound->GetTypeVolume(type) : -1.0f;
}

std::string Welcome(TWindow* top) { return Label(top, "welcomeLandscape"); }

// The name entry's prompt, as its field shows it.
std::string Prompt() { return Text("enter.your.name"); }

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

}  // namespace

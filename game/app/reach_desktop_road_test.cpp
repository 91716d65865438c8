// Road tests of the desktop's own ways into the screens around play, each a run of the program as
// ./run.sh starts it (fresh folders, the built bundle, pointer and key events as the desktop
// delivers them):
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
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/wall_clock.h"
#include "game/screens/cross_sell.h"
#include "game/screens/level_over.h"
#include "game/screens/main_menu.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/stations/nelo.h"
#include "game/testing/reach_screens_test_support.h"
#include "game/testing/road_run_test_support.h"
#include "game/testing/sim_test_support.h"
#include "platform/local_notifications.h"
#include "services/more_games.h"
#include "services/more_games_list.h"
#include "services/more_games_row.h"
#include "testing/gl_context.h"
#include "testing/test_support.h"
#include "windows/button.h"
#include "windows/image.h"

namespace {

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
using reach_screens::Text;
using reach_screens::TSteps;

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

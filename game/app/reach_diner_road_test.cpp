// Road tests of the diner as a new player meets it and plays it through, each a run of the
// program as ./run.sh starts it (fresh folders, the built bundle, pointer and key events as the
// desktop delivers them):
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
//   level-end card with its doodle, its best score shown after.
// The screens are kept in build/<preset>/artifacts/reach_*/ for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game/screens/choose_restaurant.h"
#include "game/screens/comic.h"
#include "game/screens/cross_sell.h"
#include "game/screens/level_over.h"
#include "game/screens/results_summary.h"
#include "game/screens/two_player_welcome.h"
#include "game/session/game_session.h"
#include "game/session/options_module.h"
#include "game/session/profiles_module.h"
#include "game/session/unlock_manager.h"
#include "game/session/unlock_window.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/stations/nelo.h"
#include "game/testing/app_test_support.h"
#include "game/testing/reach_screens_test_support.h"
#include "game/testing/road_run_test_support.h"
#include "game/testing/sim_test_support.h"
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
using road_test::TLevelResult;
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
using reach_screens::TStep;
using reach_screens::TSteps;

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
                    const auto glass = Rgb(image, 119, 745);
                    EXPECT_LT(glass[0] + glass[1] + glass[2], 200) << "the night";
                    EXPECT_NE(Label(game, "levelval").find("★"), std::string::npos);
                  })},
      // Played to its end: a card of its own, with its doodle; its score kept apart.
      {"levelover",
       steps.Keep("bonus_level_over",
                  [&](TWindow* top, const kxtest::TImage& image) {
                    ASSERT_EQ(walker.GetResults().size(), 1u);
                    const TLevelResult& bonus = walker.GetResults().back();
                    EXPECT_EQ(bonus.goal, 1750) << "the bonus level's own goal";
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

}  // namespace

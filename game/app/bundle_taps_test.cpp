// The bundle's rooms where tables stand close, each played from the game screen: wherever a
// table is drawn over the tap areas of another (its guests over the cloth of the table behind,
// its cloth over the areas of the guests in front), a finger's tap there and a mouse's click
// each send the heroine to the table drawn there and to no other. Each restaurant's rooms are
// opened once each, every table seated, and every table tapped where it is drawn over each other
// table's areas; the rooms with such places are counted (a restaurant whose tables all stand
// apart has none), and a room of the diner made with one table right under another has one, so
// that the check is seen to tap somewhere. On every floor with a bar, its stools filled by
// parties showing their bubbles, a tap on the middle of each seat group sends her to that group,
// though the heads and bubbles of the guests below rise over it.
// Harness: each level is opened on the session's values, its tutorial switched off, every table
// seated by the floor's own calls, and the game screen closed again by script.
// Road: the taps go in as touches and the clicks as the mouse's presses through the game's event
// entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/session/game_session.h"
#include "game/sim/customer_type.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/level_manager.h"
#include "game/sim/party.h"
#include "game/stations/bar.h"
#include "game/stations/chair.h"
#include "game/stations/eating_station.h"
#include "game/stations/tutorial_interface.h"
#include "game/testing/asset_text_test_support.h"
#include "game/testing/bundle_play_test_support.h"
#include "game/testing/sim_test_support.h"
#include "script/clock.h"
#include "testing/test_support.h"

namespace {

using FW51::TPoint;
using FW51::TRect;

constexpr int kLevels = 10;
constexpr int kEndlessDifficulties = 3;
// The bar's checks: each restaurant's story days and endless difficulties, and the bonus level.
constexpr const char* kBonus = "bonus";
const char* const kFloors[] = {"diner", "toshiros", "karmas", "museum", kBonus};
const char* const kRestaurants[] = {"diner", "toshiros", "karmas", "museum"};
// The places looked at, this many pixels apart.
constexpr int kGrid = 4;
// How far above a table its tap rectangle, its hearts and its order bubble reach at most.
constexpr int kReachUp = 50;
constexpr int kSignsUp = 130;

// Taps and clicks through the game's event entry.
class TapTest : public app_test::BundlePlayTest {
 protected:
  // A press and its release at the point, by a finger or the mouse, and a frame.
  using TSend = void (*)(screen_run::EPointer, const TPoint&);
  void Tap(TSend send, const TPoint& point) {
    send(screen_run::EPointer::kDown, point);
    windows->DispatchMessages();
    send(screen_run::EPointer::kUp, point);
    windows->DispatchMessages();
    now.Advance(20);
    windows->Update();
  }

  FW51::TClock::TPlatformTimeHook now{5000};
};

class TableTapsTest : public TapTest {
 protected:
  // A place where the table is drawn in front and the other table's areas take a tap; none
  // when there is no such place.
  static std::optional<TPoint> Contested(TGameFloor& floor, TEatingStation& table,
                                         TEatingStation& other) {
    const int player = floor.GetCurrentPlayer();
    TRect drawn = TRect::Union(table.GetBounds(), table.GetSeatedParty()->GetBounds());
    drawn.top -= kSignsUp;
    TRect areas = TRect::Union(other.GetBounds(), other.GetSeatedParty()->GetBounds());
    areas.top -= kReachUp;
    const TRect zone(std::max(drawn.left, areas.left), std::max(drawn.top, areas.top),
                     std::min(drawn.right, areas.right), std::min(drawn.bottom, areas.bottom));
    for (int y = zone.top; y < zone.bottom; y += kGrid) {
      for (int x = zone.left; x < zone.right; x += kGrid) {
        const TPoint point(x, y);
        if (other.HitTest(player, point, nullptr, nullptr) &&
            sim_test::FrontSeatingAt(floor, point) == &table)
          return point;
      }
    }
    return std::nullopt;
  }

  // The room opened, every table seated and tapped where it is drawn over each other table's
  // areas, by a finger and by the mouse: each tap sends her to the table drawn there alone.
  // Whether the room has such a place.
  bool TapWhereTablesAreDrawnOverOthers(TGameFloor& floor) {
    floor.GetTutorial()->SetEnabled(false);
    const TLevelManager& manager = *floor.GetLevelManager();
    sim_test::SeatEveryTable(floor, manager.GetGroupType(), manager.GetDishType());
    bool close = false;
    for (const auto& table : floor.GetTables()) {
      for (const auto& other : floor.GetTables()) {
        if (other == table) continue;
        const std::optional<TPoint> point = Contested(floor, *table, *other);
        if (!point) continue;
        close = true;
        const struct {
          const char* name;
          TSend send;
        } kinds[] = {{"a finger's tap", &app_test::SendTouch}, {"a click", &app_test::SendMouse}};
        for (const auto& kind : kinds) {
          std::vector<int> before;
          for (const auto& each : floor.GetTables()) before.push_back(each->GetPendingVisits());
          Tap(kind.send, *point);
          for (size_t i = 0; i < floor.GetTables().size(); ++i) {
            const TEatingStation& each = *floor.GetTables()[i];
            EXPECT_EQ(each.GetPendingVisits() - before[i], &each == table.get() ? 1 : 0)
                << "table " << each.GetTableId() + 1 << " after " << kind.name << " at "
                << point->x << ", " << point->y << " on table " << table->GetTableId() + 1
                << " over table " << other->GetTableId() + 1 << "'s areas";
          }
        }
      }
    }
    return close;
  }
};

class BundleTapsTest : public TableTapsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BundleTapsTest, ATapWhereATableIsDrawnOverAnothersAreasSendsTheHeroineToIt) {
  const std::string restaurant = GetParam();
  app_test::TBundleFaultWatch faults;
  // The rooms seen, by their tables' places and sizes.
  std::set<std::vector<int>> rooms;
  int contested = 0;
  for (int level = 0; level < kLevels; ++level) {
    SCOPED_TRACE(restaurant + " level " + std::to_string(level + 1));
    TGame* game = app_test::OpenStoryLevel(*windows, *script, now, restaurant, level, 1);
    ASSERT_NE(game, nullptr);
    TGameFloor& floor = *game->GetFloor();
    ASSERT_EQ(floor.GetLevelPhase(), ePhasePlaying);
    std::vector<int> room;
    for (const auto& table : floor.GetTables()) {
      const TPoint at = table->GetPosition();
      room.insert(room.end(), {at.x, at.y, table->GetSeatCount()});
    }
    if (floor.GetBar()) room.insert(room.end(), {floor.GetBar()->GetPosition().x, -1});
    if (!rooms.insert(room).second) {
      CloseGameScreen();
      continue;
    }
    contested += TapWhereTablesAreDrawnOverOthers(floor);
    CloseGameScreen();
  }
  std::printf("%s: %d rooms where a table is drawn over another's tap areas\n", restaurant.c_str(),
              contested);
  EXPECT_FALSE(rooms.empty());
}

// Two tables for two of the diner's first day, one right under the other: the guests of the
// lower one are drawn over the cloth of the upper one, where the check taps.
constexpr const char kOneTableUnderAnother[] = R"(
----------------
----------------
----------------
................
................
................
........r2b.....
........g2y.....
................
................
................
................
................
    )";

using BundleTapsKnownBad = TableTapsTest;

TEST_F(BundleTapsKnownBad, ATableDrawnOverAnothersAreasIsFoundAndTappedThere) {
  const std::string file = kxtest::AssetDir() + "/restaurants/diner/levels/level_001.xml";
  std::string level;
  ASSERT_TRUE(kxtest::ReadFile(file, level)) << file;
  ASSERT_TRUE(asset_text::ReplaceLayout(level, kOneTableUnderAnother));
  ASSERT_TRUE(kxtest::WriteFile(file, level)) << file;
  app_test::TBundleFaultWatch faults;
  TGame* game = app_test::OpenStoryLevel(*windows, *script, now, "diner", 0, 1);
  ASSERT_NE(game, nullptr);
  ASSERT_EQ(game->GetFloor()->GetTables().size(), 2u);
  EXPECT_TRUE(TapWhereTablesAreDrawnOverOthers(*game->GetFloor()))
      << "no place where a table is drawn over another's areas";
  CloseGameScreen();
}

// The bar filled for the night on every floor that has one (the story days, the endless
// difficulties with every table their upgrades add, the bonus level): every stool taken by
// parties of one, of two or of mixed sizes (a different split on each floor), each party showing
// a bubble, the wish bubble over a guest's head or its order bubble on the counter, one and then
// the other in turn; a finger's tap and a click on each seat group's middle (its centre, and the
// middle of its stools and guests as drawn) send her to that group and to no other.
class BundleBarTapsTest : public TapTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // The parties' sizes, top stool first; every split fills the eight stools.
  static constexpr int kSplits[][8] = {{1, 1, 1, 1, 1, 1, 1, 1},
                                       {2, 2, 2, 2, 0, 0, 0, 0},
                                       {1, 2, 1, 3, 1, 0, 0, 0},
                                       {3, 1, 2, 2, 0, 0, 0, 0}};

  // Parties of the sizes seated from the top stool down, each by the floor's own seating.
  void FillBar(TGameFloor& floor, const int* sizes) {
    const TLevelManager& manager = *floor.GetLevelManager();
    int stool = 0;
    for (int k = 0; k < 8 && sizes[k] > 0; ++k) {
      TEatingStation* group = nullptr;
      for (const auto& each : floor.GetBar()->GetSeatGroups()) {
        if (each->GetFirstSeat() <= stool && stool < each->GetEndSeat()) group = each.get();
      }
      ASSERT_NE(group, nullptr) << "stool " << stool;
      ASSERT_EQ(group->GetSeatedParty(), nullptr) << "stool " << stool;
      std::vector<int> colours;
      for (int m = 0; m < sizes[k]; ++m) colours.push_back((stool + m) % eColorCount);
      const int id = 7000 + stool;
      auto party = std::make_unique<TParty>(id, colours, 0, true, manager.GetGroupType(),
                                            &manager.GetCustomerTypes(), manager.GetDishType());
      floor.GetWaitingLine().push_back(party.get());
      floor.GetParties().push_back(std::move(party));
      floor.SeatParty(0, id, group->GetStationId(), stool);
      stool += sizes[k];
    }
    EXPECT_EQ(stool, TBar::kStools);
  }

  // Each group's party shows the wish bubble over a guest's head or its order bubble, by turns
  // down the bar, the first as first says.
  static void ShowBubbles(TGameFloor& floor, bool wishFirst) {
    bool wish = wishFirst;
    for (const auto& group : floor.GetBar()->GetSeatGroups()) {
      if (TParty* party = group->GetSeatedParty()) party->SetState(wish ? eOrderDessert : eReady);
      wish = !wish;
    }
  }

  // Over every restaurant and the bonus level: so that the check is seen to tap somewhere.
  static void TearDownTestSuite() {
    if (restaurantsPlayed == std::size(kFloors))
      EXPECT_GE(barFloors, 15) << "the diner's last day, the museum's and Toshiro's from the fourth";
  }
  static inline int barFloors = 0;
  static inline size_t restaurantsPlayed = 0;

  // The middle of the group's stools and seated guests as drawn.
  static TPoint DrawnMiddle(const TEatingStation& group) {
    TRect around = group.GetSeatedParty()->GetBounds();
    for (const TChair* stool : group.GetChairDrawList())
      around = TRect::Union(around, stool->GetDrawnBounds());
    return TPoint((around.left + around.right) / 2, (around.top + around.bottom) / 2);
  }
};

TEST_P(BundleBarTapsTest, ATapOnTheMiddleOfEachBarSeatGroupSendsTheHeroineToIt) {
  app_test::TBundleFaultWatch faults;
  int bars = 0;
  const auto check = [&](TGame* game, const std::string& name) {
    SCOPED_TRACE(name);
    ASSERT_NE(game, nullptr);
    TGameFloor& floor = *game->GetFloor();
    if (!floor.GetBar()) return;
    floor.GetTutorial()->SetEnabled(false);
    FillBar(floor, kSplits[bars % std::size(kSplits)]);
    ++bars;
    for (const bool wishFirst : {true, false}) {
      ShowBubbles(floor, wishFirst);
      for (int settle = 0; settle < 10; ++settle) {
        now.Advance(20);
        windows->Update();
      }
      const auto& groups = floor.GetBar()->GetSeatGroups();
      for (size_t g = 0; g < groups.size(); ++g) {
        TEatingStation& group = *groups[g];
        const struct {
          const char* what;
          TPoint at;
        } middles[] = {{"its centre", group.GetCenter()}, {"its middle as drawn", DrawnMiddle(group)}};
        for (const auto& middle : middles) {
          for (const TSend send : {&app_test::SendTouch, &app_test::SendMouse}) {
            std::vector<int> before;
            for (const auto& each : groups) before.push_back(each->GetPendingVisits());
            Tap(send, middle.at);
            for (size_t i = 0; i < groups.size(); ++i) {
              EXPECT_EQ(groups[i]->GetPendingVisits() - before[i], i == g ? 1 : 0)
                  << "group " << TEatingStation::NumberText(groups[i]->GetTableId()).c_str()
                  << " after a " << (send == &app_test::SendTouch ? "tap" : "click") << " on "
                  << middle.what << " " << middle.at.x << ", " << middle.at.y << " of group "
                  << TEatingStation::NumberText(group.GetTableId()).c_str() << " (stools "
                  << group.GetFirstSeat() + 1 << "-" << group.GetEndSeat() << ", "
                  << (wishFirst == (g % 2 == 0) ? "wish bubble" : "order bubble") << ")";
            }
          }
        }
      }
    }
  };
  const std::string restaurant = GetParam();
  if (restaurant == kBonus) {
    check(app_test::OpenExtraLevel(*windows, *script, now, app_test::kBonusLevelFile, 1),
          "the bonus level");
    CloseGameScreen();
  }
  for (int level = 0; restaurant != kBonus && level < kLevels; ++level) {
    check(app_test::OpenStoryLevel(*windows, *script, now, restaurant, level, 1),
          restaurant + " day " + std::to_string(level + 1));
    CloseGameScreen();
  }
  TGameSession& session = *TGameSession::GetInstance();
  for (int difficulty = 0; restaurant != kBonus && difficulty < kEndlessDifficulties;
       ++difficulty) {
    session.SetCurrentGameMode(TGameSession::kEndlessMode);
    session.SetCurrentRestaurant(restaurant.c_str());
    session.SetCurrentLevel(difficulty);
    TGame* game = app_test::OpenGameScreen(*windows, *script, now);
    if (game) {
      while (game->HasNextLayout()) game->AddNextLayoutTables();
    }
    check(game, restaurant + " endless " + std::to_string(difficulty + 1));
    for (const char* screen : {"scripts/upgradepicker.lua", "scripts/levelintro.lua"})
      script->DoLuaString(("PopModal('" + std::string(screen) + "')").c_str(), -1, 0);
    CloseGameScreen();
  }
  std::printf("%s: %d floors with a bar\n", restaurant.c_str(), bars);
  barFloors += bars;
  ++restaurantsPlayed;
}

INSTANTIATE_TEST_SUITE_P(Bundle, BundleTapsTest, ::testing::ValuesIn(kRestaurants),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });
INSTANTIATE_TEST_SUITE_P(Bundle, BundleBarTapsTest, ::testing::ValuesIn(kFloors),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace

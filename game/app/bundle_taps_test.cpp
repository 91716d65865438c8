// The bundle's rooms where tables stand close, each played from the game screen: wherever a
// table is drawn over the tap areas of another (its guests over the cloth of the table behind,
// its cloth over the areas of the guests in front), a finger's tap there and a mouse's click
// each send the heroine to the table drawn there and to no other. Each restaurant's rooms are opened once each, every
// table seated, and every table tapped where it is drawn over each other table's areas; the
// rooms with such places are counted, and the bundle has some (a restaurant whose tables all
// stand apart has none).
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
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/level_manager.h"
#include "game/sim/party.h"
#include "game/stations/bar.h"
#include "game/stations/eating_station.h"
#include "game/stations/tutorial_interface.h"
#include "game/testing/bundle_play_test_support.h"
#include "game/testing/sim_test_support.h"
#include "script/clock.h"

namespace {

using FW51::TPoint;
using FW51::TRect;

constexpr int kLevels = 10;
const char* const kRestaurants[] = {"diner", "toshiros", "karmas", "museum"};
// The places looked at, this many pixels apart.
constexpr int kGrid = 4;
// How far above a table its tap rectangle, its hearts and its order bubble reach at most.
constexpr int kReachUp = 50;
constexpr int kSignsUp = 130;

class BundleTapsTest : public app_test::BundlePlayTest,
                       public ::testing::WithParamInterface<const char*> {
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

  // Over every restaurant played: so that the check is seen to tap somewhere.
  static void TearDownTestSuite() {
    if (restaurantsPlayed == std::size(kRestaurants))
      EXPECT_GT(contestedRooms, 0) << "no room where a table is drawn over another's areas";
  }
  static inline int contestedRooms = 0;
  static inline size_t restaurantsPlayed = 0;

  FW51::TClock::TPlatformTimeHook now{5000};
};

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
    contested += close;
    CloseGameScreen();
  }
  std::printf("%s: %d rooms where a table is drawn over another's tap areas\n", restaurant.c_str(),
              contested);
  EXPECT_FALSE(rooms.empty());
  contestedRooms += contested;
  ++restaurantsPlayed;
}

INSTANTIATE_TEST_SUITE_P(Bundle, BundleTapsTest, ::testing::ValuesIn(kRestaurants),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace

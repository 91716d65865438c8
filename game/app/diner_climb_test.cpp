// The diner's climb on one seed: its first five days, each opened on the session's values and
// played from its intro to its end by the road player as it plays and by the same player
// slowed to a person's pace (it rests a second and a half after each gesture, and taps a
// station only once the heroine has done what she was sent for). Both win every day; the
// quick one with room. A person new to the game (three seconds' rest before each thing it
// does, each need met in the order it was noticed, no tickets put together, and a person's
// slips: drops on the next table or back in line, taps on the wrong table, needs noticed late)
// wins the first five: the two of the tutorial, and the first three without it, where the table
// for four, the drinks, desserts and the critic come. bench/climb_bench.cpp plays every day of
// the story over many seeds and prints its table.
// Harness: each day is opened on the session's values (a day opens on the program's road only
// once the one before is won) and closed again by script.
// Road: from the day's intro on, everything is the player's: "Let's play!" and every gesture of
// the play go in as touches through the game's event entry, at points read off the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>
#include <vector>

#include "game/sim/party.h"
#include "game/sim/restaurant_layout.h"
#include "game/stations/eating_station.h"
#include "game/testing/bundle_play_test_support.h"
#include "script/clock.h"

namespace {

// The seed of the climb played here.
constexpr std::uint32_t kSeed = 1;
// The quick player's score over its goal, at least: the room a slower player has.
constexpr double kRoom = 1.2;
// The days a first-time person wins here.
constexpr int kNoviceDays = 5;

// Follows a day's seatings: a party seated at a table while another table that takes it stood
// nearer the line's head, free for it through the whole drag, counts as passed over.
class TFirstFitWatch {
 public:
  void Look(TGameFloor& floor) {
    std::set<TFit> fits;
    for (const TParty* party : floor.GetWaitingLine()) {
      for (const TEatingStation* table : floor.GetEatingStations()) {
        if (floor.CanSeatParty(party, table, true))
          fits.emplace(party->GetPartyId(), table->GetTableId());
      }
    }
    window.push_back(std::move(fits));
    if (window.size() > kDragFrames) window.pop_front();
    for (const TEatingStation* table : floor.GetEatingStations()) {
      const TParty* party = table->GetSeatedParty();
      if (!party || !seated.insert(party->GetPartyId()).second) continue;
      ++seatings;
      for (const TEatingStation* other : floor.GetEatingStations()) {
        const bool freeThroughout =
            window.size() > 1 &&
            std::all_of(window.begin(), window.end() - 1, [&](const std::set<TFit>& f) {
              return f.count({party->GetPartyId(), other->GetTableId()}) != 0;
            });
        if (freeThroughout && FromHead(*other) < FromHead(*table)) {
          ++passedOver;
          break;
        }
      }
    }
  }

  int seatings = 0;
  int passedOver = 0;

 private:
  // A party's id and a table's id.
  using TFit = std::pair<int, int>;
  // Frames a drag of a party takes, at most.
  static constexpr size_t kDragFrames = 15;

  static double FromHead(const TEatingStation& table) {
    const FW51::TVec2 head =
        TRestaurantLayout::GetStationPos(TRestaurantLayout::GetInstance(), eQueue);
    FW51::TRect bounds = const_cast<TEatingStation&>(table).GetBounds();
    const double dx = (bounds.left + bounds.right) / 2.0 - head.x;
    const double dy = (bounds.top + bounds.bottom) / 2.0 - head.y;
    return dx * dx + dy * dy;
  }

  std::deque<std::set<TFit>> window;
  std::set<int> seated;
};

class DinerClimb : public app_test::BundlePlayTest {
 protected:
  // The run ended as a won day: every group came and left, the tutorial was over.
  static void ExpectWon(const app_test::TClimbRun& run) {
    EXPECT_TRUE(run.over) << "the day ends";
    EXPECT_TRUE(run.result.scheduleDone) << "every group came";
    EXPECT_TRUE(run.result.allGone) << "and left";
    EXPECT_FALSE(run.result.tutorialOn);
    EXPECT_TRUE(run.result.won) << run.result.score << " of " << run.result.goal;
    EXPECT_GT(run.presses, 0);
  }
};

TEST_F(DinerClimb, TheFirstFiveDaysAreWonQuicklyWithRoomAndAtAPersonsPace) {
  app_test::TBundleFaultWatch faults;
  FW51::TClock::TPlatformTimeHook now(5000);
  std::vector<app_test::TClimbRun> runs;
  for (const app_test::TClimbPlayer& player : app_test::kClimbPlayers) {
    for (const app_test::TClimbDay& day : app_test::ClimbDays("diner", 1, app_test::kClimbLevels))
      runs.push_back(PlayClimbDay(day, kSeed, player, now));
  }
  app_test::PrintClimbTable(runs);
  int quickPressesWhileBusy = 0;
  int quickTicketsCombinedAlone = 0;
  for (const app_test::TClimbRun& run : runs) {
    SCOPED_TRACE(run.player + " player, " + run.day.Name());
    ExpectWon(run);
    if (run.player == app_test::kClimbPlayers[0].name) {
      EXPECT_GE(run.result.score, run.result.goal * kRoom) << "of " << run.result.goal;
      quickPressesWhileBusy += run.pressesWhileHeroineBusy;
      if (run.day.level >= app_test::kFirstDayAlone) quickTicketsCombinedAlone += run.ticketsCombined;
    } else {
      // A person's pace: a rest after each thing done, and nothing done while she walks.
      EXPECT_GE(run.shortestRest,
                road_test::kPersonPaceFrames - road_test::kPersonPaceSpreadFrames);
      EXPECT_EQ(run.pressesWhileHeroineBusy, 0);
    }
  }
  EXPECT_GT(quickPressesWhileBusy, 0) << "the quick player seats guests while she walks";
  EXPECT_GT(quickTicketsCombinedAlone, 0) << "and puts tickets of one dish together";
}

TEST_F(DinerClimb, AFirstTimePersonWinsTheFirstFiveDays) {
  app_test::TBundleFaultWatch faults;
  FW51::TClock::TPlatformTimeHook now(5000);
  std::vector<app_test::TClimbRun> runs;
  std::vector<TFirstFitWatch> watches(kNoviceDays);
  for (const app_test::TClimbDay& day : app_test::ClimbDays("diner", 1, kNoviceDays)) {
    TFirstFitWatch& watch = watches[static_cast<size_t>(day.level)];
    runs.push_back(PlayClimbDay(day, kSeed, app_test::kClimbNovice, now, app_test::kClimbMinutes,
                                [&watch](TGameFloor& floor, int) { watch.Look(floor); }));
  }
  app_test::PrintClimbTable(runs);
  int slippedDrops = 0;
  int slippedTaps = 0;
  for (const app_test::TClimbRun& run : runs) {
    SCOPED_TRACE(run.day.Name());
    // Each party to the first free table that takes it, counted from the line's head, but for
    // the drops that slipped; and each seated where its last drop fell.
    const TFirstFitWatch& watch = watches[static_cast<size_t>(run.day.level)];
    EXPECT_GE(watch.seatings, run.result.served);
    EXPECT_LE(watch.passedOver, run.slippedDrops);
    EXPECT_EQ(run.seatedAwayFromDrop, 0);
    slippedDrops += run.slippedDrops;
    slippedTaps += run.slippedTaps;
    ExpectWon(run);
    EXPECT_GE(run.shortestRest,
              road_test::kNovicePaceFrames - road_test::kNovicePaceSpreadFrames);
    // The tutorial asks for two tickets put together, once; on its own, never.
    EXPECT_LE(run.ticketsCombined, run.day.level < app_test::kFirstDayAlone ? 1 : 0);
  }
  EXPECT_GT(slippedDrops, 0) << "a person's drops slip";
  EXPECT_GT(slippedTaps, 0) << "and so do its taps";
}

// The slips of a seed: the same seed draws the same slips, another seed others; of the drags
// that can slip both ways one in six slips, as often onto the next table as back in line; one
// tap in ten; every need is noticed one to three seconds late, the delays spread over that span.
TEST(ClimbSlips, AreDrawnFromTheSeedAtAPersonsRates) {
  using road_test::TSlips;
  constexpr int kDraws = 6000;
  const auto draws = [](std::uint32_t seed) {
    TSlips slips(seed);
    std::vector<int> drawn;
    for (int i = 0; i < kDraws; ++i) {
      drawn.push_back(static_cast<int>(slips.NextDrop(true, true)));
      drawn.push_back(slips.NextTapSlips() ? 1 : 0);
      drawn.push_back(slips.NoticeDelay());
      slips.DropMade(true);
      slips.TapMade(true);
    }
    return drawn;
  };
  const std::vector<int> first = draws(1);
  EXPECT_EQ(first, draws(1));
  EXPECT_NE(first, draws(2));
  int neighbour = 0;
  int backInLine = 0;
  int tapSlips = 0;
  int earliest = TSlips::kNoticeFrames[1];
  int latest = TSlips::kNoticeFrames[0];
  double delays = 0;
  for (size_t i = 0; i < first.size(); i += 3) {
    neighbour += first[i] == static_cast<int>(TSlips::EDrop::kNeighbour);
    backInLine += first[i] == static_cast<int>(TSlips::EDrop::kBackInLine);
    tapSlips += first[i + 1];
    earliest = std::min(earliest, first[i + 2]);
    latest = std::max(latest, first[i + 2]);
    delays += first[i + 2];
  }
  EXPECT_NEAR(neighbour + backInLine, kDraws / 6, kDraws / 60);
  EXPECT_NEAR(neighbour, backInLine, kDraws / 60);
  EXPECT_NEAR(tapSlips, kDraws / 10, kDraws / 100);
  EXPECT_EQ(earliest, 50) << "frames of 20 ms: one second";
  EXPECT_EQ(latest, 150) << "three seconds";
  EXPECT_NEAR(delays / kDraws, 100, 2);
}

// The rates are of the drags and taps that can slip: one that cannot slip uses up no draw, so
// that the slips made stay one in six and one in ten of those that could; a drag that can slip
// one way only slips that way as often as a drag that can slip both ways slips at all.
TEST(ClimbSlips, OnlyADragOrTapThatCanSlipUsesUpItsDraw) {
  using road_test::TSlips;
  using EDrop = TSlips::EDrop;
  constexpr int kChances = 6000;
  struct TCase {
    const char* what;
    bool toNeighbour;
    bool backInLine;
    EDrop only;
  };
  const TCase cases[] = {{"the next table only", true, false, EDrop::kNeighbour},
                         {"back in line only", false, true, EDrop::kBackInLine}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TSlips slips(3);
    int slipped = 0;
    int tapSlips = 0;
    for (int chance = 0; chance < kChances; ++chance) {
      // Between two drags and taps that can slip, two that cannot: they change nothing.
      for (int cannot = 0; cannot < 2; ++cannot) {
        const EDrop before = slips.NextDrop(c.toNeighbour, c.backInLine);
        const bool tapBefore = slips.NextTapSlips();
        EXPECT_EQ(slips.NextDrop(false, false), EDrop::kMeant);
        slips.DropMade(false);
        slips.TapMade(false);
        ASSERT_EQ(slips.NextDrop(c.toNeighbour, c.backInLine), before);
        ASSERT_EQ(slips.NextTapSlips(), tapBefore);
      }
      const EDrop drop = slips.NextDrop(c.toNeighbour, c.backInLine);
      ASSERT_TRUE(drop == EDrop::kMeant || drop == c.only);
      slipped += drop != EDrop::kMeant;
      tapSlips += slips.NextTapSlips();
      slips.DropMade(true);
      slips.TapMade(true);
    }
    EXPECT_NEAR(slipped, kChances / TSlips::kDropOneIn, kChances / 60);
    EXPECT_NEAR(tapSlips, kChances / TSlips::kTapOneIn, kChances / 100);
  }
}

}  // namespace

// The gameplay parts that the bundle's later levels bring in, each on the level of the built
// bundle that brings it, played from the game screen by the road player: the part happens there,
// and the player deals with it. The museum's first level throws busts at the tables, which the
// heroine (with her robot) mops up after and takes to the cart; Toshiro's seventh has the mop for
// the guests' spills, its eighth shakes the floor, its ninth starts with every table dirty; the
// museum's night levels show the night behind the windows until they end; on its members' day a
// party sits only on chairs of its colours; the phone's entertainer sends her notes to the tables.
// Harness: each level is opened on the session's values (a fresh profile cannot reach Toshiro's
// seventh level or the museum's on the program's road) and closed again by script.
// Road: from the level's intro on, everything is the player's: "Let's play!", the drags and taps
// go in as touches through the game's event entry, at points read off the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "game/session/game_session.h"
#include "game/sim/customer.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/level_manager.h"
#include "game/sim/party.h"
#include "game/sim/restaurant_scene.h"
#include "game/sim/score_manager.h"
#include "game/stations/carried_item.h"
#include "game/stations/dish_cart.h"
#include "game/stations/eating_station.h"
#include "game/stations/entertainer.h"
#include "game/stations/flying_object.h"
#include "game/stations/nelo.h"
#include "game/stations/nelo_helper.h"
#include "game/stations/phone_station.h"
#include "game/testing/bundle_play_test_support.h"
#include "game/testing/road_player_test_support.h"
#include "game/testing/service_test_support.h"
#include "script/clock.h"
#include "testing/image_compare.h"
#include "windows/window_manager.h"

namespace {

constexpr int kFramesPerSecond = 50;
// A spill waits at most this long for the mop.
constexpr float kMopWithin = 30.0f;

class BundleMechanicsTest : public app_test::BundlePlayTest {
 protected:
  void SetUp() override {
    BundlePlayTest::SetUp();
    faults.emplace();
  }
  void TearDown() override {
    player.reset();
    faults.reset();
    BundlePlayTest::TearDown();
  }

  // The game screen on the story level (0-9) of the restaurant, in play.
  TGame* Open(const char* restaurant, int level) {
    TGame* game = app_test::OpenStoryLevel(*windows, *script, now, restaurant, level, 38);
    if (game) player = std::make_unique<road_test::TRoadPlayer>(pointer);
    return game;
  }

  // Plays 20 ms frames, the road player looking at the floor every lookFrames, and calls watch
  // with the seconds the level has been played after every frame, until the level is over, the
  // seconds have run or done answers true.
  void Play(TGame& game, int seconds, const std::function<void(float)>& watch,
            const std::function<bool()>& done = nullptr, int lookFrames = road_test::kLookFrames) {
    TGameFloor& floor = *game.GetFloor();
    for (int frame = 1; frame <= seconds * kFramesPerSecond; ++frame) {
      if (frame % lookFrames == 0) player->Look(game, frame, true);
      pointer.Send(frame);
      now.Advance(20);
      windows->Update();
      game.Animate();
      if (floor.GetLevelPhase() == ePhaseLevelOver) return;
      watch(floor.GetLevelState().perLevel.phaseTimer);
      if (done && done()) return;
    }
  }

  // Follows the floor's spills: when each table spilled, and how long each spill lasted until the
  // mop took it away.
  struct TSpillWatch {
    std::map<const TEatingStation*, float> since;
    int spills = 0;
    int mopped = 0;
    float longest = 0;

    void Look(TGameFloor& floor, float at) {
      for (const TEatingStation* table : floor.GetEatingStations()) {
        const bool known = since.count(table) != 0;
        if (table->IsSpilled() && !known) {
          since[table] = at;
          ++spills;
        } else if (!table->IsSpilled() && known) {
          longest = std::max(longest, at - since[table]);
          since.erase(table);
          ++mopped;
        }
      }
    }
    // The oldest spill still on the floor, in seconds.
    float OldestOpen(float at) const {
      float oldest = 0;
      for (const auto& [table, from] : since) oldest = std::max(oldest, at - from);
      return oldest;
    }
    // The mop took the spills away, leaving at most the ones given, none left waiting longer
    // than the mop may take; at is the end of play.
    void ExpectMopped(float at, int leftOver) const {
      EXPECT_GE(mopped, spills - leftOver) << "the mop takes the spills away";
      EXPECT_LE(longest, kMopWithin);
      EXPECT_LE(OldestOpen(at), kMopWithin);
    }
  };

  // No file, sound, font or label missing, no error traced.
  std::optional<app_test::TBundleFaultWatch> faults;
  FW51::TClock::TPlatformTimeHook now{5000};
  road_test::TPointer pointer{&app_test::SendTouch};
  std::unique_ptr<road_test::TRoadPlayer> player;
};

TEST_F(BundleMechanicsTest, TheMuseumsFirstLevelThrowsBustsThatThePlayerMopsAfterAndTakesAway) {
  TGame* game = Open("museum", 0);
  ASSERT_NE(game, nullptr);
  TGameFloor& floor = *game->GetFloor();
  TNelo& nelo = *floor.GetHeroine(0);
  ASSERT_NE(nelo.GetHelper(), nullptr) << "the museum gives the heroine her robot";
  EXPECT_EQ(nelo.GetHandsInUse(), 4);

  float firstThrow = -1;
  int thrown = 0;
  int gone = 0;
  int landedOnASpill = 0;
  int landed = 0;
  int carried = 0;
  size_t objects = 0;
  std::map<const TFlyingObject*, int> phases;
  TSpillWatch spills;
  float playedTo = 0;
  Play(*game, 6 * 60, [&](float at) {
    playedTo = at;
    const auto& flying = floor.GetFlyingObjects();
    if (flying.size() > objects) {
      thrown += static_cast<int>(flying.size() - objects);
      if (firstThrow < 0) firstThrow = floor.GetLevelState().perLevel.museumTimer;
    } else if (flying.size() < objects) {
      gone += static_cast<int>(objects - flying.size());
    }
    objects = flying.size();
    std::map<const TFlyingObject*, int> now;
    for (const auto& object : flying) {
      now[object.get()] = object->GetPhase();
      const auto before = phases.find(object.get());
      if (before != phases.end() && before->second == TFlyingObject::ePhaseToTable &&
          object->GetPhase() != TFlyingObject::ePhaseToTable) {
        ++landed;
        landedOnASpill += object->GetTarget()->IsSpilled();
      }
    }
    phases = now;
    carried = std::max(carried, nelo.CountItem(eFlyingObject));
    spills.Look(floor, at);
  });
  EXPECT_EQ(floor.GetLevelPhase(), ePhaseLevelOver);
  EXPECT_NEAR(firstThrow, 5.0f, 0.05f) << "the first bust flies 5 s into play";
  EXPECT_GE(thrown, 10) << "then one every 10 s or so";
  EXPECT_GE(landed, thrown - 1);
  EXPECT_EQ(landedOnASpill, landed) << "each spills the table it hits";
  EXPECT_GE(carried, 1) << "the heroine picks busts up";
  EXPECT_GE(gone, 3) << "and takes them to the cart";
  spills.ExpectMopped(playedTo, 2);
  EXPECT_GE(floor.GetScoreManager()->GetScore(0), floor.GetLevelManager()->GetGoal());
}

// The museum's robot follows the heroine across the floor and carries her third and fourth
// items: the road player fills the robot's hands at the counters before she serves. The room
// with both loaded is left in build/test/artifacts/bundle_museum_robot.png for a person to look
// at.
TEST_F(BundleMechanicsTest, TheMuseumsRobotFollowsTheHeroineAndCarriesHerThirdAndFourthItems) {
  // Frames both stand still before the robot counts as having come after her.
  constexpr int kStillFrames = kFramesPerSecond;
  // A look every two seconds, an unhurried person's pace: dishes wait at the counters until she
  // fetches four.
  constexpr int kSlowLook = 2 * kFramesPerSecond;
  // The last day: guests come fast enough for her hands to fill (on the eighth, at that pace or
  // faster, she is never more than a dish behind).
  TGame* game = Open("museum", 9);
  ASSERT_NE(game, nullptr);
  TNelo& nelo = *game->GetFloor()->GetHeroine(0);
  const TNeloHelper* robot = nelo.GetHelper();
  ASSERT_NE(robot, nullptr);
  ASSERT_EQ(nelo.GetHandsInUse(), 4);
  const auto draw = [&] {
    return service_test::ServiceTest::Frame(1024, 768, [&] {
      for (FW51::TWindow* modal : windows->GetModalStack()) {
        if (modal->GetName() == "scripts/game.lua") modal->DrawTree();
      }
    });
  };
  int most = 0;
  bool loadIsHerExtraItems = true;
  // The robot walked after her with her third and fourth items.
  bool followedLoaded = false;
  bool showsHerThirdHand = false;
  // Rests of both after a walk once she carried four, and how far apart they stood at the
  // farthest.
  int rests = 0;
  float farthest = 0;
  FW51::TVec2 her = nelo.GetPosition();
  FW51::TVec2 it = robot->GetPosition();
  int still = 0;
  bool walked = false;
  Play(
      *game, 12 * 60,
      [&](float) {
        const int held = nelo.CountHeldItems();
        most = std::max(most, held);
        loadIsHerExtraItems = loadIsHerExtraItems && robot->GetLoad() == std::max(0, held - 2);
        if (held == 4 && robot->IsFollowing() && !followedLoaded) {
          followedLoaded = true;
          const kxtest::TImage room = draw();
          showsHerThirdHand = robot->GetShownHands() == &nelo.GetHand(2);
          kxtest::SavePng(kxtest::ArtifactDir() + "/bundle_museum_robot.png", room);
        }
        const bool moved = nelo.GetPosition() != her || robot->GetPosition() != it;
        her = nelo.GetPosition();
        it = robot->GetPosition();
        walked = walked || moved;
        still = moved ? 0 : still + 1;
        if (followedLoaded && walked && still == kStillFrames) {
          walked = false;
          ++rests;
          farthest = std::max(farthest, std::hypot(her.x - it.x, her.y - it.y));
        }
      },
      [&] { return rests >= 1; }, kSlowLook);
  EXPECT_EQ(most, 4) << "four hands, no more";
  EXPECT_TRUE(loadIsHerExtraItems) << "the robot holds what she carries beyond two";
  EXPECT_TRUE(followedLoaded) << "it follows her with her third and fourth items";
  EXPECT_TRUE(showsHerThirdHand) << "and shows them from her third hand on";
  EXPECT_GE(rests, 1) << "she stood still after walking loaded";
  EXPECT_LT(farthest, 100.0f) << "the robot came after her";
}

TEST_F(BundleMechanicsTest, OnlyTheMuseumsFirstLevelThrowsBusts) {
  TGame* game = Open("museum", 1);
  ASSERT_NE(game, nullptr);
  size_t most = 0;
  Play(*game, 40,
       [&](float) { most = std::max(most, game->GetFloor()->GetFlyingObjects().size()); });
  EXPECT_EQ(most, 0u);
}

TEST_F(BundleMechanicsTest, ToshirosSeventhLevelBringsTheMopForTheGuestsSpills) {
  TGame* game = Open("toshiros", 6);
  ASSERT_NE(game, nullptr);
  TGameFloor& floor = *game->GetFloor();
  EXPECT_TRUE(floor.GetMopStation().IsEnabled());
  EXPECT_FALSE(floor.GetLevelState().shakeOn);
  TSpillWatch spills;
  float at = 0;
  Play(*game, 12 * 60, [&](float seconds) {
    at = seconds;
    spills.Look(floor, seconds);
  });
  EXPECT_EQ(floor.GetLevelPhase(), ePhaseLevelOver);
  EXPECT_GE(spills.spills, 1) << "a guest spills a drink";
  spills.ExpectMopped(at, 1);
}

TEST_F(BundleMechanicsTest, TheGroundTremblesOnToshirosEighthLevelAndThePlayerMopsWhatSpills) {
  TGame* game = Open("toshiros", 7);
  ASSERT_NE(game, nullptr);
  TGameFloor& floor = *game->GetFloor();
  const TFloorLevelState& state = floor.GetLevelState();
  ASSERT_TRUE(state.shakeOn);
  bool shaking = false;
  std::vector<float> starts;
  std::vector<float> ends;
  int spilledByShakes = 0;
  int spilledBefore = 0;
  TSpillWatch spills;
  float at = 0;
  Play(*game, 12 * 60, [&](float seconds) {
    at = seconds;
    int spilled = 0;
    for (const TEatingStation* table : floor.GetEatingStations()) spilled += table->IsSpilled();
    if (state.perLevel.shaking != shaking) {
      shaking = state.perLevel.shaking;
      (shaking ? starts : ends).push_back(seconds);
      // The spills are rolled as a shake ends.
      if (!shaking) spilledByShakes += std::max(0, spilled - spilledBefore);
    }
    spilledBefore = spilled;
    spills.Look(floor, seconds);
  });
  EXPECT_EQ(floor.GetLevelPhase(), ePhaseLevelOver);
  ASSERT_GE(starts.size(), 3u);
  EXPECT_NEAR(starts[0], 24.0f, 0.05f) << "one interval into play";
  EXPECT_NEAR(ends[0] - starts[0], 2.0f, 0.05f) << "for the shake's length";
  EXPECT_NEAR(starts[1] - ends[0], 24.0f, 0.05f);
  EXPECT_GE(spilledByShakes, 1) << "a shake spills the drinks";
  spills.ExpectMopped(at, 1);
}

TEST_F(BundleMechanicsTest, ToshirosNinthLevelStartsWithEveryTableDirtyAndThePlayerClearsThem) {
  TGame* game = Open("toshiros", 8);
  ASSERT_NE(game, nullptr);
  TGameFloor& floor = *game->GetFloor();
  ASSERT_TRUE(floor.GetLevelManager()->StartsDirty());
  ASSERT_FALSE(floor.GetEatingStations().empty());
  for (const TEatingStation* table : floor.GetEatingStations()) {
    EXPECT_TRUE(table->IsDirty()) << "table " << table->GetTableId();
    EXPECT_TRUE(table->IsSpilled()) << "spilled too, with the mop there";
  }
  float allClean = -1;
  float firstSeated = -1;
  bool seatedAtADirtyTable = false;
  Play(*game, 12 * 60, [&](float seconds) {
    bool clean = true;
    for (const TEatingStation* table : floor.GetEatingStations()) {
      clean = clean && !table->IsDirty() && !table->IsSpilled();
      if (table->GetSeatedParty() && firstSeated < 0) {
        firstSeated = seconds;
        seatedAtADirtyTable = table->IsDirty();
      }
    }
    if (clean && allClean < 0) allClean = seconds;
  });
  EXPECT_EQ(floor.GetLevelPhase(), ePhaseLevelOver);
  EXPECT_FALSE(seatedAtADirtyTable) << "nobody sits at a dirty table";
  EXPECT_GT(firstSeated, 0.0f);
  EXPECT_GT(allClean, 0.0f);
  EXPECT_LT(allClean, 60.0f) << "the start's dirt cleared within the first minute";
}

TEST_F(BundleMechanicsTest, TheMuseumsNightLevelShowsTheNightBehindTheWindowsToItsEndCard) {
  TGame* day = Open("museum", 1);
  ASSERT_NE(day, nullptr);
  EXPECT_FALSE(day->GetFloor()->GetLevelManager()->HasFlashlight());
  EXPECT_EQ(day->GetFloor()->GetScene().GetFlashlightCover(), nullptr);
  for (const char* screen : {"scripts/levelintro.lua", "scripts/game.lua"})
    script->DoLuaString(("PopModal('" + std::string(screen) + "')").c_str(), -1, 0);

  TGame* game = Open("museum", 2);
  ASSERT_NE(game, nullptr);
  TGameFloor& floor = *game->GetFloor();
  ASSERT_TRUE(floor.GetLevelManager()->HasFlashlight());
  const TFlashlightCover* cover = floor.GetScene().GetFlashlightCover();
  ASSERT_NE(cover, nullptr) << "shown from the level's intro on";
  EXPECT_NE(cover->texture, nullptr);
  bool coveredInPlay = true;
  Play(*game, 12 * 60,
       [&](float) { coveredInPlay = coveredInPlay && floor.GetScene().GetFlashlightCover(); });
  EXPECT_TRUE(coveredInPlay);
  EXPECT_EQ(floor.GetLevelPhase(), ePhaseLevelOver);
  EXPECT_NE(floor.GetScene().GetFlashlightCover(), nullptr) << "still night behind its end card";
}

TEST_F(BundleMechanicsTest, OnMembersDayAPartySitsOnlyOnChairsOfItsColours) {
  TGame* game = Open("museum", 4);
  ASSERT_NE(game, nullptr);
  TGameFloor& floor = *game->GetFloor();
  ASSERT_TRUE(floor.GetLevelManager()->MustMatchColours());

  // The first party, dragged by the pointer onto a table that refuses its colours, goes back to
  // the line and nothing is queued.
  while (floor.GetWaitingLine().empty()) {
    now.Advance(20);
    game->Animate();
  }
  TParty& party = *floor.GetWaitingLine().front();
  const TEatingStation* refusing = nullptr;
  FW51::TPoint on;
  for (const TEatingStation* table : floor.GetEatingStations()) {
    const FW51::TRect drop = table->GetDropBounds();
    const FW51::TPoint middle((drop.left + drop.right) / 2, (drop.top + drop.bottom) / 2);
    if (table->GetSeatCount() >= party.GetMemberCount() &&
        !road_test::TRoadPlayer::ColoursFit(party, *table, middle)) {
      refusing = table;
      on = middle;
    }
  }
  ASSERT_NE(refusing, nullptr);
  const FW51::TRect body = party.GetMembers().front()->GetBounds();
  app_test::SendTouch(screen_run::EPointer::kDown,
                      FW51::TPoint((body.left + body.right) / 2, (body.top + body.bottom) / 2));
  windows->DispatchMessages();
  ASSERT_EQ(floor.GetDraggedParty(), &party) << "the touch picks the party up";
  app_test::SendTouch(screen_run::EPointer::kMove, on);
  windows->DispatchMessages();
  EXPECT_TRUE(party.IsAtTable()) << "it hovers over the table";
  app_test::SendTouch(screen_run::EPointer::kUp, on);
  windows->DispatchMessages();
  EXPECT_FALSE(game->GetCommandQueue().HasPendingSeat(party.GetPartyId()));
  EXPECT_EQ(floor.GetDraggedParty(), nullptr);
  EXPECT_FALSE(party.IsAtTable()) << "back in the line";

  // The level played: every party that sits matches its chairs, most of them find a table, and
  // every group has a table of the layout that takes it.
  std::map<const TParty*, bool> seated;
  bool allMatched = true;
  Play(*game, 12 * 60, [&](float) {
    for (const TEatingStation* table : floor.GetEatingStations()) {
      const TParty* sitting = table->GetSeatedParty();
      if (!sitting || seated.count(sitting)) continue;
      seated[sitting] = true;
      allMatched = allMatched && sitting->AllSeatsMatchColor(table);
    }
  });
  EXPECT_EQ(floor.GetLevelPhase(), ePhaseLevelOver);
  EXPECT_TRUE(allMatched);
  EXPECT_GE(seated.size() * 4, floor.GetParties().size() * 3);
  for (const auto& group : floor.GetParties()) {
    bool taken = false;
    for (const TEatingStation* table : floor.GetEatingStations())
      taken = taken || (table->GetSeatCount() >= group->GetMemberCount() &&
                        road_test::TRoadPlayer::ColoursFitSomewhere(*group, *table));
    EXPECT_TRUE(taken) << "party " << group->GetPartyId();
  }
}

TEST_F(BundleMechanicsTest, ThePhonesEntertainerSendsHerNotesToTheTables) {
  TGame* game = Open("museum", 3);
  ASSERT_NE(game, nullptr);
  TGameFloor& floor = *game->GetFloor();
  ASSERT_TRUE(floor.GetPhoneStation().IsEnabled());
  const TEntertainer& entertainer = *floor.GetEntertainer();
  ASSERT_TRUE(entertainer.HasArt());
  float arrived = -1;
  float left = -1;
  size_t flights = 0;
  int landed = 0;
  Play(*game, 12 * 60, [&](float seconds) {
    if (entertainer.IsActive() && arrived < 0) arrived = seconds;
    if (!entertainer.IsActive() && arrived >= 0 && left < 0) left = seconds;
    const size_t now = entertainer.GetFlights().size();
    if (entertainer.IsActive() && now < flights) landed += static_cast<int>(flights - now);
    flights = now;
  });
  EXPECT_EQ(player->GetEntertainerCalls(), 1);
  ASSERT_GE(arrived, 0.0f) << "the phone calls her";
  EXPECT_GE(landed, 2) << "her notes reach the tables";
  if (left >= 0) EXPECT_NEAR(left - arrived, TPhoneStation::kDefaultDutyTime, 0.1f);
}

}  // namespace

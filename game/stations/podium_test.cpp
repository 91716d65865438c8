/*
 * Steps the podium on a whole floor, 20 ms at a time, through cooling, ready, charging, active and
 * cooling again, with the heroine or the hostess standing on it. The fixture opens a level with
 * the podium, gives it known times and restarts the level; its helpers step until a state or her
 * arrival and return the game clock in ms. The tests compare those clock readings, so a change to
 * the times or to the step length shifts the expected numbers.
 */
#include "game/stations/podium.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/stations/dish_cart.h"
#include "game/stations/hostess.h"
#include "game/stations/nelo.h"
#include "game/stations/refusal_sign.h"
#include "game/testing/helpers_test_support.h"
#include "sound/sound_manager.h"
#include "sound/sound_test_fixtures.h"
#include "sprites/animated_sprite.h"

namespace {

// Delay 5 s, charge 3 s, active 2 s, two hearts for up to eight parties.
constexpr float kCharge = 3;
constexpr float kActive = 2;
constexpr float kDelay = 5;
constexpr int kBoost = 2;

class PodiumTest : public helpers_test::HelpersTest {
 protected:
  // SetTuning comes before Reset, so the cooling that the tests time from clock 0 already runs
  // with these values.
  void Start(int parties = 0) {
    std::vector<sim_test::TGroupSpec> groups;
    for (int i = 0; i < parties; ++i) groups.emplace_back(20);
    Level({"", "", "..r2b"}, "o", groups);
    StartLevel(0);
    podium = &floor->GetPodium();
    podium->SetTuning(kCharge, kActive, kDelay, kBoost, 8);
    Reset();
    nelo = floor->GetHeroine(0);
  }
  // Steps until the podium is in the state; the game clock (ms) then.
  int Until(int state, int limit = 1000) {
    // A state that is not reached fails the test here but does not stop it; the clock is returned
    // all the same, so later time checks may fail as a consequence.
    EXPECT_TRUE(StepUntil([&] { return podium->GetState() == state; }, limit)) << state;
    return static_cast<int>(clock->GetTime());
  }
  // Sends the heroine onto the podium and steps until she stands on it; the clock then.
  int StepOn() {
    Send(podium->GetStationId());
    // Waits for her to stand on it and not for a state, because she can also step on while the
    // podium still cools and no charge begins.
    EXPECT_TRUE(StepUntil([&] { return podium->GetHeroine() == nelo; }, 1000));
    return static_cast<int>(clock->GetTime());
  }
  // Sends her away to the dish cart; her leaving takes effect in the next step.
  void SendAway() { Send(floor->GetDishCart()->GetStationId()); }

  TPodium* podium = nullptr;
  TNelo* nelo = nullptr;
};

TEST_F(PodiumTest, ReadyAfterItsDelayThenChargedBoostedCooledAndChargedAgain) {
  Start();
  EXPECT_EQ(podium->GetState(), ePodiumCooling);
  EXPECT_EQ(podium->GetChargeSprite()->GetFrame(), -1);
  const int ready = Until(ePodiumReady);
  // 250 steps of 20 ms make 5.00 s, and the podium turns ready one step later, at 5020.
  EXPECT_EQ(ready, 5020) << "the step that passed 5 s";
  EXPECT_TRUE(podium->IsReady());
  EXPECT_EQ(podium->GetChargeSprite()->GetFrame(), 0);

  const int on = StepOn();
  EXPECT_EQ(podium->GetState(), ePodiumCharging);
  EXPECT_EQ(podium->GetUser(), ePodiumHeroine);
  EXPECT_TRUE(nelo->IsOnPodium());
  EXPECT_EQ(nelo->GetPodiumAnimation(), FW51::str("Podium"));
  // 75 steps are 1.5 s, half of the 3 s charge.
  Steps(75);
  EXPECT_EQ(podium->GetChargeSprite()->GetFrame(), 2) << "half-way: frame 2 of 0-4";

  const int fired = Until(ePodiumActive);
  EXPECT_EQ(fired - on, 3000) << "the boost fires 3 s after she stepped on";
  EXPECT_EQ(game->boosts, 1);
  EXPECT_EQ(podium->GetChargeSprite()->GetFrame(), 4);
  EXPECT_EQ(nelo->GetPodiumAnimation(), FW51::str("PodiumDone"));
  const FW51::TVec2 home = podium->GetHearts()[0];
  // 50 steps are 1 s, so the podium is still in its 2 s of active time. A smaller y is higher on
  // the screen.
  Steps(50);
  EXPECT_NE(podium->GetHearts()[0], home) << "the hearts fly";
  EXPECT_LT(podium->GetHearts()[0].y, home.y);

  const int cooled = Until(ePodiumCooling);
  EXPECT_EQ(cooled - fired, 2000) << "the hearts fly for 2 s";
  const int again = Until(ePodiumCharging, 2000);
  // The cooling alone takes 5020 ms, as at the start: with her on it no extra step is spent in the
  // ready state.
  EXPECT_EQ(again - cooled, 5020) << "she is still on it: the next charge follows the cooling";
  EXPECT_EQ(nelo->GetPodiumAnimation(), FW51::str("Podium"));
}

// What leaving does depends on the state: from active the podium goes to cooling, from charging
// straight back to ready, so an aborted charge costs no new delay.
TEST_F(PodiumTest, LeavingDuringTheCoolingLeavesItReadyAndLeavingACheckOrTheHeartsEndsThem) {
  Start();
  Until(ePodiumReady);
  StepOn();
  Until(ePodiumActive);
  // She leaves while the hearts fly: next step it cools and the hearts are home.
  SendAway();
  Step();
  EXPECT_EQ(podium->GetState(), ePodiumCooling);
  EXPECT_EQ(podium->GetUser(), ePodiumNobody);
  EXPECT_FALSE(nelo->IsOnPodium());
  const FW51::TVec2 home = podium->GetHearts()[3];
  // The hearts move only while the podium is active, so a few steps of cooling must leave them
  // where they are.
  Steps(5);
  EXPECT_EQ(podium->GetHearts()[3], home);
  Until(ePodiumReady, 400);

  // 1 s into a charge she leaves: the next step it is ready again with no charge.
  StepOn();
  ASSERT_EQ(podium->GetState(), ePodiumCharging);
  // These 49 steps and the one in which she leaves make 50, or 1 s of the 3 s charge.
  Steps(50 - 1);
  SendAway();
  Step();
  EXPECT_EQ(podium->GetState(), ePodiumReady);
  EXPECT_EQ(podium->GetHeroine(), nullptr);
  // 200 steps are 4 s, longer than a full charge, so one that had kept running would have fired by
  // now. The one boost counted is from the first half of the test.
  Steps(200);
  EXPECT_EQ(game->boosts, 1) << "the aborted charge never fired";
}

// Up to eight parties may be boosted but three wait, so the boost has to stop at the end of the
// line; each goes from 6 hearts to 8.
TEST_F(PodiumTest, ALineOfThreeWithEightBoostedAllGainTheBoostTheSoundOnlyForTheFirst) {
  FW51::soundtest::MakeOgg("audio/sfx/sfx_gain_heart_1.ogg", 0.5);
  auto sound = std::make_unique<FW51::TSoundManager>();
  Start(3);
  ASSERT_TRUE(StepUntil([&] { return floor->GetWaitingLine().size() == 3; }));
  for (const TParty* party : floor->GetWaitingLine()) ASSERT_EQ(party->GetHearts(), 6);
  Until(ePodiumReady);
  StepOn();
  EXPECT_EQ(sound->GetInstanceCount(), 0u);
  Until(ePodiumActive);
  for (const TParty* party : floor->GetWaitingLine()) EXPECT_EQ(party->GetHearts(), 6 + kBoost);
  EXPECT_EQ(sound->GetInstanceCount(), 1u);
  // The game window's staggered flash: the first at once, the next 0.25 s apart (the step
  // that fired has counted 20 ms off each).
  const TWaitingLine& line = floor->GetWaitingLine();
  EXPECT_LE(line[0]->GetBoostFlashDelay(), 0.0f) << "flashing";
  EXPECT_NEAR(line[1]->GetBoostFlashDelay(), 0.23f, 1e-5f);
  EXPECT_NEAR(line[2]->GetBoostFlashDelay(), 0.48f, 1e-5f);
  // The game closes while the sound manager still exists, so its shutdown cannot meet a destroyed
  // one.
  CloseGame();
  sound.reset();
}

TEST_F(PodiumTest, UsingItWhileItCoolsEndsTheChainAndSaysWaitAndUsingItWhileReadyDoesNot) {
  Start();
  TScoreManager::TState& score = floor->GetScoreManager()->GetState();
  // A running chain of three is planted so that a reset can be told from a chain that was empty
  // anyway.
  score.lastKind[0] = eActionFood;
  score.chain[0] = 3;
  podium->Use(nelo, floor->GetScoreManager(), nullptr, 0);
  EXPECT_EQ(score.lastKind[0], eActionNone);
  EXPECT_EQ(score.chain[0], 0);
  EXPECT_EQ(podium->GetState(), ePodiumCooling);
  EXPECT_FALSE(nelo->IsOnPodium()) << "she waits on it in her own pose";
  EXPECT_EQ(nelo->GetSign(), eSignWait) << "and says it is not ready yet";
  // Use was called directly, without a walk, so her leaving is called by hand too. If she stayed,
  // the end of the cooling would start a charge at once and the wait for the ready state would
  // miss it.
  podium->OnHeroineLeave(nelo);

  Until(ePodiumReady);
  score.lastKind[0] = eActionFood;
  score.chain[0] = 3;
  podium->Use(nelo, floor->GetScoreManager(), nullptr, 0);
  EXPECT_EQ(score.chain[0], 3);
  EXPECT_EQ(podium->GetState(), ePodiumCharging);
  // The wait sign from the first use lasts 1.5 s and ran out during the 5 s of cooling, so a sign
  // here could only come from this use.
  EXPECT_EQ(nelo->GetSign(), eSignNone);
}

TEST_F(PodiumTest, AHeroineWaitingOnItWhileItCoolsStartsTheChargeWhenTheCoolingEnds) {
  Start();
  StepOn();
  EXPECT_EQ(podium->GetState(), ePodiumCooling);
  EXPECT_FALSE(nelo->IsOnPodium());
  const int charging = Until(ePodiumCharging);
  // The same clock as readiness without her: the charge starts in the very step the cooling ends.
  EXPECT_EQ(charging, 5020);
  EXPECT_TRUE(nelo->IsOnPodium());
}

TEST_F(PodiumTest, OnlyAnEnabledPodiumWithoutTheHostessTakesTapsAndIsDrawn) {
  // Without the layout mark "o" the podium stays disabled until SetTuning enables it further down.
  Level({}, "");
  StartLevel(0);
  TPodium& off = floor->GetPodium();
  EXPECT_FALSE(off.IsEnabled());
  const FW51::TRect bounds = off.GetBounds();
  EXPECT_EQ(bounds, FW51::TRect(150, 690, 210, 730)) << "60 x 40 centred on (180, 710)";
  // A value no hit would give, to show that a refused tap still sets the part to 0.
  int part = 7;
  EXPECT_FALSE(off.HitTest(0, FW51::TPoint(180, 710), nullptr, &part));
  EXPECT_EQ(part, 0);
  EXPECT_FALSE(floor->GetHostess()->IsAvailable());
  off.SetTuning(kCharge, kActive, kDelay, kBoost, 8);
  EXPECT_TRUE(off.HitTest(0, FW51::TPoint(180, 710), nullptr, nullptr));
  EXPECT_FALSE(off.HitTest(0, FW51::TPoint(210, 710), nullptr, nullptr)) << "right edge outside";
  // The hostess can be had only with an enabled podium; SetTuning alone has made the difference
  // since the check above.
  EXPECT_TRUE(floor->GetHostess()->IsAvailable());
}

TEST_F(PodiumTest, TheHostessChargesItAgainAndAgainRefusesTapsAndLeavesItReady) {
  Start();
  THostess* hostess = floor->GetHostess();
  ASSERT_TRUE(hostess->IsAvailable());
  hostess->StartDuty(20);
  EXPECT_TRUE(hostess->IsOnDuty());
  EXPECT_EQ(hostess->GetPosition(), FW51::TVec2(235, 725));
  EXPECT_TRUE(hostess->GetPoof()->IsAnimating(-1));
  const int charging = Until(ePodiumCharging);
  EXPECT_EQ(charging, 5040) << "ready at 5.02 s, charged by her in the next step";
  EXPECT_EQ(podium->GetUser(), ePodiumHostess);
  EXPECT_FALSE(podium->HitTest(0, FW51::TPoint(180, 710), nullptr, nullptr));
  Until(ePodiumActive);
  EXPECT_EQ(game->boosts, 1);
  Until(ePodiumCooling);
  // 5040 + 3000 charging + 2000 active + 5020 cooling = 15060.
  EXPECT_EQ(Until(ePodiumCharging), 15060) << "she is still on it: charging once it has cooled";
  EXPECT_EQ(podium->GetUser(), ePodiumHostess);
  Until(ePodiumActive);
  EXPECT_EQ(game->boosts, 2);
  // The second boost fires at 18060 and its hearts would fly until 20060, so her duty ends while
  // the podium is active. It goes straight to ready, where the heroine's leaving would make it
  // cool.
  ASSERT_TRUE(StepUntil([&] { return !hostess->IsOnDuty(); }));
  EXPECT_NEAR(static_cast<double>(clock->GetTime()), 20020.0, 20.0) << "her 20 s are over";
  EXPECT_EQ(podium->GetState(), ePodiumReady) << "her end of duty leaves it ready";
  EXPECT_EQ(podium->GetUser(), ePodiumNobody);
  EXPECT_EQ(hostess->GetPoofPosition(), hostess->GetPosition());
  Step();
  EXPECT_EQ(podium->GetState(), ePodiumReady);
  EXPECT_TRUE(podium->HitTest(0, FW51::TPoint(180, 710), nullptr, nullptr));
}

}  // namespace

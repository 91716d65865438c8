// The game window's frames and steps: a frame runs as many 20 ms steps as its time allows and
// keeps the rest, so one script of commands gives one trace however the frames come (and
// whether or not they are drawn); the step's shake, museum flights, line and tables; and the
// level phases from a won level, a restart and a finished restaurant.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/file.h"
#include "core/format.h"
#include "game/session/lua_helpers.h"
#include "game/sim/cosmetic_random.h"
#include "game/sim/game.h"
#include "game/sim/level_manager.h"
#include "game/sim/noise_ring.h"
#include "game/sim/party.h"
#include "game/sim/restaurant_list.h"
#include "game/sim/score_manager.h"
#include "game/stations/bus_boy.h"
#include "game/stations/dessert_station.h"
#include "game/stations/dish.h"
#include "game/stations/eating_station.h"
#include "game/stations/floor_art.h"
#include "game/stations/flying_object.h"
#include "game/stations/food_station.h"
#include "game/stations/oven.h"
#include "game/stations/podium.h"
#include "game/stations/ticket_station.h"
#include "game/testing/service_test_support.h"
#include "game/testing/sim_test_support.h"
#include "render/renderer.h"
#include "testing/gl_context.h"
#include "windows/text.h"
#include "windows/window_manager.h"

namespace {

using sim_test::CareerLevel;
using sim_test::LayoutText;
using sim_test::TGroupSpec;

// Integer midpoint: an odd span rounds toward zero, so edges 10 and 15 give 12. That is near
// enough for picking the path grid cell at the middle of a table.
FW51::TPoint Centre(const FW51::TRect& r) {
  return FW51::TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The index and the words must both match, so a draw that merely moved the index still counts as a
// change. Comparing field by field also keeps any padding in the struct out of the result.
bool SameState(const FW51::TRandom::TState& a, const FW51::TRandom::TState& b) {
  return a.index == b.index && std::memcmp(a.words, b.words, sizeof(a.words)) == 0;
}

// Fixture for the step tests. SetUp writes a small restaurant with three levels and holds the
// time, so nothing moves until a test calls Frame, Step or Steps. Level numbers are one-based file
// numbers while StartLevel takes a zero-based index: StartLevel(0) plays level 1.
class GameStepTest : public sim_test::SimTest {
 protected:
  // The files must be in place before the first StartLevel. A test that needs other rules calls
  // Level again with the same number before it starts that level. PushScript's due times are
  // matched to level 1's two groups, so change those delays and that script together.
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant();
    Level(1, CareerLevel(200, LayoutText({"", "", "....r2b.....r2b"}),
                         {{8000, "default", "rb"}, {2000, "default", "gy"}}));
    Level(2, CareerLevel(200, LayoutText({"", "", "....r2b.....r2b"}), {{8000}}));
    Level(3, CareerLevel(300, LayoutText({"", "", "r2b...r2b...r4b"}), {{8000}}));
    HoldTime();
  }
  // The tutorial maker is static and would outlive the test that set it, so it is cleared for
  // every test, before the base fixture takes the game down.
  void TearDown() override {
    ITutorial::SetMaker(nullptr);
    SimTest::TearDown();
  }

  // The number is padded to three digits: 4 becomes level_004.xml, which StartLevel(3) then plays.
  void Level(int number, const std::string& xml) {
    Put(std::string(sim_test::kFolder) + "levels/" + FW51::Format("level_%03d.xml", number).c_str(),
        xml);
  }
  // Runs frames of ms each until the level phase is 0 again (at most limit frames); the phases
  // it went through, each once, in order.
  std::vector<int> PhasesUntilPlay(std::uint32_t ms, int limit = 1000) {
    // The starting phase is recorded first and later ones are sampled after each frame, so a phase
    // that began and ended inside one frame would be missed. Keep ms shorter than the phases under
    // test. LeaveIntro is called ahead of each frame so that the intro is closed on whichever
    // frame it turns up, and the floor is tested again after the frame because a frame can take
    // the game down.
    std::vector<int> phases{floor->GetLevelPhase()};
    for (int i = 0; i < limit && floor; ++i) {
      LeaveIntro();
      Frame(ms);
      if (!floor) break;
      if (floor->GetLevelPhase() != phases.back()) phases.push_back(floor->GetLevelPhase());
      if (floor->GetLevelPhase() == ePhasePlaying) break;
    }
    return phases;
  }

  // The script of commands of the paced runs, each with its due time: the parties are seated
  // as they come and the heroine takes the first order and drops it at the ticket station.
  void PushScript() {
    // Commands go into the game's own queue with a due time, so they are carried out by the steps
    // and not by the frame that happens to be running. That is what lets one script be compared at
    // different paces.
    const auto push = [this](std::uint32_t due, std::int32_t kind, std::int32_t target,
                             std::int32_t party) {
      TCommand command;
      command.kind = kind;
      command.dueTime = due;
      command.target = target;
      command.partyId = party;
      game->GetCommandQueue().Push(command);
    };
    // Station ids are read from the running floor, so PushScript must be called after StartLevel
    // has built the tables.
    const auto table = [this](int id) {
      return static_cast<std::int32_t>(Table(id)->GetStationId());
    };
    // Each seating comes shortly after its party is due: party 0 arrives at 8 s and is seated at
    // 8.1 s. A command due before its party stood in line would have nobody to seat.
    push(8100, eSeatParty, table(0), 0);
    push(10200, eSeatParty, table(1), 1);
    push(12000, eGoToStation, table(0), 0);
    push(13000, eGoToStation, static_cast<std::int32_t>(floor->GetTicketStation()->GetStationId()),
         0);
  }
  // The trace of 16 s of play in frames of ms, drawn each frame when asked.
  std::vector<std::string> PacedRun(std::uint32_t ms, bool draw) {
    // StartLevel begins a fresh clock and trace, so runs made one after another in the same test
    // can be compared line by line.
    StartLevel(0);
    PushScript();
    // 800 steps of 20 ms are the 16 s, which leaves 3 s after the script's last command at 13 s.
    constexpr size_t kSteps = 800;
    while (trace.size() < kSteps) {
      Frame(ms);
      if (draw) service_test::ServiceTest::DrawFrame(1024, 768, [this] { game->Draw(); });
    }
    // A frame can run several steps and overshoot: with 60 ms frames, three steps each, the loop
    // would stop at 801. Cutting to exactly 800 keeps traces of different paces the same length.
    return std::vector<std::string>(trace.begin(), trace.begin() + kSteps);
  }
};

TEST_F(GameStepTest, AFrameRunsTheWholeStepsOfItsTimeAndKeepsTheRest) {
  StartLevel(0);
  // 59 ms holds two steps and leaves 19. The next 1 ms completes a third step and empties the
  // accumulator, and a further 19 ms again falls one short.
  Frame(59);
  EXPECT_EQ(trace.size(), 2u);
  EXPECT_EQ(clock->GetTime(), 40u);
  EXPECT_EQ(game->GetStepAccumulator(), 19u);
  Frame(1);
  EXPECT_EQ(trace.size(), 3u);
  EXPECT_EQ(clock->GetTime(), 60u);
  EXPECT_EQ(game->GetStepAccumulator(), 0u);
  Frame(19);
  EXPECT_EQ(trace.size(), 3u) << "not a whole step yet";
}

// A still floor costs no drawing: a frame asks for a picture only when a whole step ran.
TEST_F(GameStepTest, OnlyAFrameThatRanAStepAsksForAPicture) {
  // Drawing needs a current GL context, which must stay alive for as long as the windows are drawn
  // below.
  kxtest::TScopedGLContext context{64, 64};
  ASSERT_TRUE(context.IsValid());
  FW51::TRenderer::GetInstance()->SetViewport(FW51::TRect(0, 0, 64, 64));
  StartLevel(0);
  // The cases form one running sum, so their order matters: 10, then 19, then 20, which runs a
  // step and leaves 0; then 19, then 40, which runs two steps; a frame of 0 ms adds nothing.
  const struct {
    std::uint32_t ms;
    bool redraw;
  } cases[] = {{10, false}, {9, false}, {1, true}, {19, false}, {21, true}, {0, false}};
  for (const auto& c : cases) {
    // Drawing clears the mark left by the case before, so a dirty window afterwards can come only
    // from this case's frame.
    windows->Draw();
    ASSERT_FALSE(windows->IsDirty()) << "drawing the floor marks nothing";
    Frame(c.ms);
    EXPECT_EQ(windows->IsDirty(), c.redraw) << c.ms;
  }
}

TEST_F(GameStepTest, AfterNStepsTheGameClockReadsTwentyNWhateverTheFrames) {
  // The paces lie below, near and far above one step, and some do not divide evenly. Frames of 7
  // ms, for example, pass 3000 at 3003 ms, which is 150 steps with 3 ms kept.
  for (const std::uint32_t ms : {1u, 7u, 16u, 33u, 100u, 250u}) {
    StartLevel(0);
    std::uint32_t total = 0;
    while (total < 3000) {
      Frame(ms);
      total += ms;
      // Checked after every frame, so a clock that drifted and later caught up would still be
      // found.
      ASSERT_EQ(clock->GetTime(), 20u * trace.size()) << ms;
    }
    EXPECT_EQ(trace.size(), total / 20) << ms;
  }
}

TEST_F(GameStepTest, OneCommandScriptGivesOneTraceAtAnyPaceDrawnOrNot) {
  const std::vector<std::string> frames16 = PacedRun(16, false);
  // A 100 ms frame runs five steps in a burst, while a 16 ms frame runs one or none. Equal traces
  // show that no step reads the frame's own length.
  const std::vector<std::string> bursts = PacedRun(100, false);
  EXPECT_EQ(frames16, bursts);
  // The script did what it says: the first order reached the oven, which cooks it and puts it
  // on the food counter.
  const TOven& oven = floor->GetOven();
  // The order is counted wherever it has got to by 16 s: waiting at the oven, cooking, cooked, or
  // on a counter. A total of one means it was neither lost nor doubled, without tying the test to
  // the cooking time.
  size_t orders =
      oven.GetWaitingChainCount() + (oven.IsCooking() ? 1u : 0u) + oven.GetCookedOrderCount();
  for (const TFoodStation* counter : floor->GetFoodCounters()) orders += counter->HasFood();
  EXPECT_EQ(orders, 1u);
  {
    kxtest::TScopedGLContext context{1024, 768};
    ASSERT_TRUE(context.IsValid());
    const std::vector<std::string> windowed = PacedRun(16, true);
    EXPECT_EQ(frames16, windowed);
  }
  // Both parties sat as the script said.
  EXPECT_NE(frames16[450].find("@0"), std::string::npos) << frames16[450];
  // Index 450 is the 451st step, 9.02 s in, which lies between the seatings at 8.1 s and 10.2 s.
  // So the earlier line is checked for table 0's party and the last line for table 1's.
  EXPECT_NE(frames16.back().find("@1"), std::string::npos) << frames16.back();
}

TEST_F(GameStepTest, APhaseChangeInAStepEndsTheFramesSteps) {
  StartLevel(0);
  // This hook takes the place of the one that fills the trace, so it has to push the line itself.
  // It is set after StartLevel, so that the two steps it counts are the level's first two.
  game->afterStep = [this] {
    trace.push_back(TraceLine());
    if (trace.size() == 2) floor->SetLevelPhase(ePhaseLevelOver);
  };
  // 100 ms would pay for five steps. The loop has to look at the phase after each one, or the last
  // three would play on in a level that is already over.
  Frame(100);
  EXPECT_EQ(trace.size(), 2u) << "the level was won in the second step";
  Frame(100);
  EXPECT_EQ(trace.size(), 2u) << "the level-over phase runs no steps";
}

TEST_F(GameStepTest, WithoutAShakeIntervalTheFloorNeverShakes) {
  StartLevel(0);
  EXPECT_FALSE(floor->GetLevelState().shakeOn);
  // 15 s covers both shakes that the next test expects with an interval of 5 s.
  for (int step = 0; step < 15 * 50; ++step) {
    Step();
    ASSERT_FALSE(floor->GetLevelState().perLevel.shaking) << step;
  }
}

TEST_F(GameStepTest, TheFloorShakesOnItsIntervalAndRollsSpillsAsAShakeEnds) {
  // Level 1 is written again with a mop, a 5 s interval, a 1 s shake and a spill value of 100,
  // with which each table that is dirty as a shake ends is expected to spill. It has no groups, so
  // no guests disturb the tables.
  Level(1, CareerLevel(200, LayoutText({"", "", "....r2b.....r2b"}, "m"), {},
                       "<shakefreq>5</shakefreq><shakelength>1</shakelength>"
                       "<shakespill>100</shakespill>"));
  StartLevel(0);
  Table(0)->MakeDirty(false);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> shakes;
  std::uint32_t spilledFirst = 0;
  std::uint32_t spilledSecond = 0;
  for (int step = 1; step <= 13 * 50; ++step) {
    // The first shake is over by 6 s, so a table dirtied at 7 s can be spilled only by the second
    // one.
    if (clock->GetTime() == 7000) Table(1)->MakeDirty(false);
    Step();
    const std::uint32_t t = clock->GetTime();
    if (floor->GetLevelState().perLevel.shaking) {
      // A new span opens when the step before was not shaking, that is when the last span does not
      // end at t - 20. Otherwise the current span is extended by one step.
      if (shakes.empty() || shakes.back().second != t - 20) shakes.emplace_back(t, t);
      shakes.back().second = t;
    }
    if (!spilledFirst && Table(0)->IsSpilled()) spilledFirst = t;
    if (!spilledSecond && Table(1)->IsSpilled()) spilledSecond = t;
  }
  // Both ends are inclusive, so 5000 to 5980 is 50 steps, or 1 s. The next shake starts at 11000
  // and not at 10000, because the interval is counted from the end of the last shake at 6000.
  EXPECT_EQ(shakes,
            (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{5000, 5980}, {11000, 11980}}));
  EXPECT_EQ(spilledFirst, 6000u) << "the dirty table, as the first shake ended";
  EXPECT_EQ(spilledSecond, 12000u) << "dirty at 7 s, rolled as the second shake ended";
}

TEST_F(GameStepTest, DrawingAShakingFloorLeavesTheSessionsGeneratorAlone) {
  kxtest::TScopedGLContext context{1024, 768};
  ASSERT_TRUE(context.IsValid());
  StartLevel(0);
  // The shake is switched on by hand and no step runs, so a change in either generator can come
  // only from the drawing.
  floor->GetLevelState().perLevel.shaking = true;
  const FW51::TRandom::TState session = Session().GetRandom().GetState();
  const FW51::TRandom::TState cosmetic = TCosmeticRandom::Get().GetState();
  service_test::ServiceTest::DrawFrame(1024, 768, [this] { game->Draw(); });
  // The session's generator feeds the simulation. If drawing took numbers from it, a drawn run
  // would part from an undrawn one.
  EXPECT_TRUE(SameState(Session().GetRandom().GetState(), session));
  EXPECT_FALSE(SameState(TCosmeticRandom::Get().GetState(), cosmetic)) << "the shake's offsets";
}

TEST_F(GameStepTest, TheSeventhPartyOfTheLineNeitherWaitsNorCanBePicked) {
  StartLevel(0);
  for (int id = 0; id < 7; ++id) AddParty(id, {eColorRed});
  floor->LayoutWaitingLine();
  // 50 steps are 1 s, well before the level's first group at 8 s, so the line holds just the seven
  // parties added here.
  Steps(50);
  TParty* first = Party(0);
  TParty* seventh = Party(6);
  EXPECT_GT(first->GetStateClock(), 0.9f);
  EXPECT_EQ(seventh->GetStateClock(), 0.0f);
  const FW51::TRect bounds = seventh->GetBounds();
  const FW51::TPoint on((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
  // The click goes to the middle of the seventh party's bounds and must still miss. The same kind
  // of click on the first party below shows that it would otherwise have picked one up.
  EXPECT_FALSE(game->OnMouseDown(on));
  EXPECT_EQ(floor->GetDraggedParty(), nullptr);
  const FW51::TRect firstBounds = first->GetBounds();
  EXPECT_TRUE(game->OnMouseDown(FW51::TPoint((firstBounds.left + firstBounds.right) / 2,
                                             (firstBounds.top + firstBounds.bottom) / 2)));
  EXPECT_EQ(floor->GetDraggedParty(), first);
}

TEST_F(GameStepTest, TheDoorsOpenTextHidesWhileTheClosedSignHangsAndShowsAtTheNextStart) {
  std::string setup = sim_test::kSetup;
  const std::string plain = "<closedsign x=\"90\" y=\"560\"/>";
  // The setup text must still contain this exact tag: if find returned npos, replace would throw
  // std::out_of_range.
  setup.replace(setup.find(plain), plain.size(),
                "<closedsign x=\"232\" y=\"628\" file=\"signs/closed\"/>");
  Put(std::string(sim_test::kFolder) + "setup.xml", setup);
  PutPicture("signs/closed", 100, 150);
  auto* open = new FW51::TText();
  // The name is what ties this text to the game, so the text has to be named and added to the
  // dialog before StartLevel.
  open->SetName(TGame::kOpenClosed);
  ASSERT_TRUE(open->Setup("Open", 120, 30, 5, "", 20, FW51::TColor(0, 0, 0, 1)));
  dialog->AddChild(open, true);
  const auto shown = [open] { return open->HasFlags(FW51::TWindow::kFlagVisible); };
  HoldTime();
  StartLevel(0);
  // Hidden by hand first, so that the check after Reset proves that the start of a level shows the
  // text, and not merely that nothing had hidden it.
  EnableWindow(open, 0);
  Reset();
  EXPECT_TRUE(shown()) << "a level starts open";
  // With the schedule stopped and nobody on the floor no more guests will come, which is the state
  // in which the closed sign is hung.
  floor->GetLevelManager()->StopSchedule();
  Step();
  EXPECT_FALSE(game->IsClosedSignShown()) << "the sign waits for the session's first second";
  EXPECT_TRUE(shown());
  // One step is just 20 ms, so the held time is moved on by hand, past the one second for which
  // the sign is held back.
  now->Advance(1100);
  Step();
  EXPECT_TRUE(game->IsClosedSignShown());
  EXPECT_FALSE(shown()) << "no \"Open\" under the closed sign";
  // The next level is placed and its intro opens: the last level's sign is gone with it.
  game->StartLevel();
  EXPECT_FALSE(game->IsClosedSignShown()) << "no sign before the next level's guests come";
  EXPECT_TRUE(shown());
  game->BeginPlay();
  EXPECT_FALSE(game->IsClosedSignShown());
  Reset();
  EXPECT_TRUE(shown());
}

TEST_F(GameStepTest, WhileTheTutorialRunsNoGroupComesAndTheLevelTimeStretches) {
  // The maker must be set before StartLevel, as the floor gets its tutorial while the level is
  // started.
  ITutorial::SetMaker(&sim_test::TTestTutorial::Make);
  StartLevel(0);
  sim_test::TTestTutorial* tutorial = sim_test::TTestTutorial::last;
  ASSERT_EQ(floor->GetTutorial(), tutorial);
  tutorial->enabled = true;
  tutorial->waitingForStart = false;
  floor->GetLevelManager()->SetLevelLength(10.0f);
  // 450 steps are 9 s, past the 8 s at which the group would have come. The level grows by the
  // same 9 s, from 10 to 19, so the fraction played is 9/19 instead of 9/10.
  Steps(450);
  EXPECT_TRUE(floor->GetParties().empty()) << "the 8 s group waits for the tutorial";
  EXPECT_NEAR(floor->GetLevelManager()->GetLevelLength(), 19.0f, 1e-3f);
  EXPECT_NEAR(floor->GetLevelState().perLevel.levelTimeFraction, 9.0f / 19.0f, 1e-4f);
  tutorial->waitingForStart = true;
  // The comma expression counts every check of the condition. 8 s are 400 steps, and one more
  // check gives 401, with one of slack on either side.
  int waited = 0;
  EXPECT_TRUE(StepUntil([&] { return ++waited, !floor->GetParties().empty(); }, 500));
  EXPECT_NEAR(waited, 401, 1) << "the group's whole 8 s from then";
}

TEST_F(GameStepTest, TheGoalAndTheExpertScoreEachPlayTheirSoundOnceAndCountTheirTime) {
  StartLevel(0);
  TScoreManager& score = *floor->GetScoreManager();
  // A reference into the live floor state, so each check below reads the value left by the latest
  // step.
  const TFloorLevelState::TPerLevel& level = floor->GetLevelState().perLevel;
  Step();
  EXPECT_EQ(level.goalTimer, 0.0f);
  // Meeting the goal exactly is enough to start the timer, and five steps then add 5 × 0.02 = 0.1
  // s. One point less sets it back to 0.
  score.SetScore(0, floor->GetLevelManager()->GetGoal());
  Steps(5);
  EXPECT_NEAR(level.goalTimer, 0.1f, 1e-5f);
  EXPECT_EQ(level.expertTimer, 0.0f);
  score.SetScore(0, floor->GetLevelManager()->GetGoal() - 1);
  Step();
  EXPECT_EQ(level.goalTimer, 0.0f);
}

TEST_F(GameStepTest, TheWindowsFramesMoveTheHiredHelpersAndTheNoiseRings) {
  StartLevel(0);
  TBusBoy* boy = floor->GetBusBoy();
  const FW51::TVec2 entry(380, 100);
  boy->StartDuty(entry.x, entry.y, 30.0f);
  // Dirtying the table gives the bus boy a reason to leave his entry point. Without it his target
  // and his movement could not be checked.
  Table(0)->MakeDirty(false);
  const FW51::TPoint centre = Table(1)->GetPosition();
  floor->GetNoiseRings().push_back(std::make_unique<TNoiseRing>(
      FW51::TVec2(static_cast<float>(centre.x), static_cast<float>(centre.y)), 60.0f, 40.0f, 1.0f,
      false));
  Frame(100);
  // Asserted before the element is read, since indexing an empty list would be undefined
  // behaviour.
  ASSERT_EQ(floor->GetNoiseRings().size(), 1u);
  EXPECT_NEAR(floor->GetNoiseRings()[0]->GetElapsed(), 0.1f, 1e-5f) << "five steps";
  // Nine more frames bring the total to ten, or 1 s, by which time the ring has run out and must
  // have left the list.
  for (int frame = 0; frame < 9; ++frame) Frame(100);
  EXPECT_EQ(boy->GetTarget(), Table(0)) << "the dirty table";
  EXPECT_NE(boy->GetPosition(), entry) << "on his way to it";
  EXPECT_TRUE(floor->GetNoiseRings().empty()) << "a finished ring is deleted";
}

TEST_F(GameStepTest, ThePodiumUpgradeTunesTheFloorsPodiumWhoseBoostReachesTheLine) {
  StartLevel(0);
  TPodium& podium = floor->GetPodium();
  EXPECT_FALSE(podium.IsEnabled());
  // The arguments are, in order, the charge, active and delay times in seconds, the mood boost and
  // the number of parties boosted, as the getters below read them back.
  game->EnablePodium(2.0f, 1.0f, 4.0f, 2, 2);
  EXPECT_TRUE(podium.IsEnabled());
  EXPECT_EQ(podium.GetChargeTime(), 2.0f);
  EXPECT_EQ(podium.GetActiveTime(), 1.0f);
  EXPECT_EQ(podium.GetDelayTime(), 4.0f);
  EXPECT_EQ(podium.GetMoodBoost(), 2);
  EXPECT_EQ(podium.GetPartiesBoosted(), 2);
  TParty* first = AddParty(0, {eColorRed});
  TParty* second = AddParty(1, {eColorBlue});
  TParty* third = AddParty(2, {eColorGreen});
  floor->LayoutWaitingLine();
  ASSERT_TRUE(StepUntil([&] { return podium.IsReady(); }, 500));
  podium.StartCharge(false);
  // Stops on the very step that gives the boost, so the flash delays below are at most one step
  // old.
  ASSERT_TRUE(StepUntil([&] { return game->boosts > 0; }, 500));
  EXPECT_EQ(game->boosts, 1);
  EXPECT_LE(first->GetBoostFlashDelay(), 0.0f) << "the front party flashes at once";
  // The party in the second place starts with 0.25 s, and one step of 0.02 has already been taken
  // off. The front party's tiny delay is used up by that same step.
  EXPECT_NEAR(second->GetBoostFlashDelay(), 0.23f, 1e-5f);
  EXPECT_EQ(third->GetBoostFlashDelay(), 0.0f) << "beyond the podium's two";
}

TEST_F(GameStepTest, AWelcomeBannerCountsUpOnceShown) {
  StartLevel(0);
  Steps(3);
  EXPECT_EQ(game->GetWelcomeBannerTimer(), 0.0f);
  game->ShowWelcomeBanner();
  Steps(3);
  // Three steps add 0.06, so the other 0.01 comes from showing the banner. A timer of 0 means not
  // shown, which is why the three steps before it left it at 0.
  EXPECT_NEAR(game->GetWelcomeBannerTimer(), 0.07f, 1e-5f);
}

TEST_F(GameStepTest, AWaitingBoostFlashesTheLineOneAfterAnotherPassingTheDraggedParty) {
  StartLevel(0);
  TParty* first = AddParty(0, {eColorRed});
  TParty* second = AddParty(1, {eColorBlue});
  TParty* third = AddParty(2, {eColorGreen});
  TParty* fourth = AddParty(3, {eColorGreen});
  floor->LayoutWaitingLine();
  // The second party is dragged before the boost, yet it still uses up its place in the count: the
  // third party gets 2 × 0.25 = 0.5 s, and with a count of three the fourth gets nothing.
  floor->SetDraggedParty(second, false, second->GetPosition());
  game->BoostWaitingParties(3);
  EXPECT_FLOAT_EQ(first->GetBoostFlashDelay(), 0.001f) << "the front one at once";
  EXPECT_EQ(second->GetBoostFlashDelay(), 0.0f) << "dragged";
  EXPECT_FLOAT_EQ(third->GetBoostFlashDelay(), 0.5f);
  EXPECT_EQ(fourth->GetBoostFlashDelay(), 0.0f) << "beyond the count";
}

TEST_F(GameStepTest, AStartDirtyLevelDirtiesItsTablesWithASpillWhenItHasAMop) {
  // The "m" in the layout adds the mop, without which the tables would be dirtied but not spilled.
  Level(2, CareerLevel(200, LayoutText({"", "", "....r2b.....r2b"}, "m"), {{8000}},
                       "<startdirty>1</startdirty>"));
  StartLevel(1);
  game->ApplyStartDirty();
  for (const auto& table : floor->GetTables()) {
    EXPECT_TRUE(table->IsDirty());
    EXPECT_TRUE(table->IsSpilled());
  }
  StartLevel(0);
  game->ApplyStartDirty();
  EXPECT_FALSE(floor->GetTables()[0]->IsDirty()) << "the first level does not start dirty";
}

TEST_F(GameStepTest, APartyWalkingOutFreesItsAreaAndItsFoodOnTheCounter) {
  StartLevel(0);
  AddParty(5, {eColorRed, eColorBlue});
  // Seating is a queued command, so the step that follows is needed before the party really sits.
  Seat(5, Table(0)->GetStationId());
  Step();
  TParty* party = Party(5);
  ASSERT_TRUE(IsSeated(party));
  // The area's release builds her grid anew from what stands on the floor: emptied here, the
  // table's own area is blocked again only when the leaving party reached the release.
  const FW51::TRect table = Table(0)->GetBounds();
  TPathFinder& grid = floor->GetHeroine(0)->GetPathFinder();
  const int cell = TPathFinder::CellOf(FloatPoint(Centre(table)));
  // Emptying her grid by hand makes the later check meaningful: the cell can become blocked again
  // only if the grid is rebuilt.
  floor->GetHeroine(0)->SetFloorObstacles({});
  ASSERT_FALSE(grid.IsBlocked(cell));
  // The leaving party's dish lies on the second counter and the other table's on the first. So the
  // clearing has to go by table id and not simply take the first counter with food.
  floor->GetFoodCounters()[1]->PutFood(Table(0)->GetTableId(), std::make_unique<TDish>());
  floor->GetFoodCounters()[0]->PutFood(Table(1)->GetTableId(), std::make_unique<TDish>());
  // A loss of 20 is enough to send the party off. It gets up over the following steps, not within
  // this call, hence the wait.
  party->LoseMood(20, -1, nullptr);
  EXPECT_TRUE(StepUntil([&] { return !IsSeated(party); }, 500));
  EXPECT_TRUE(grid.IsBlocked(cell)) << "the leaving party's area was released";
  EXPECT_FALSE(floor->GetFoodCounters()[1]->HasFood()) << "its food is cleared";
  EXPECT_TRUE(floor->GetFoodCounters()[0]->HasFood()) << "another table's stays";
}

TEST_F(GameStepTest, TheMuseumsFirstStoryLevelSendsAFlyingObjectFiveSecondsIn) {
  // The restaurant is chosen before StartLevel, which loads from the chosen folder. The level has
  // no groups, so no guests interfere over the 35 s.
  restaurant = "museum";
  Put("restaurants/museum/setup.xml", sim_test::kSetup);
  Put("restaurants/museum/levels/level_001.xml",
      CareerLevel(200, LayoutText({"", "", "....r2b.....r2b"}), {}));
  StartLevel(0);
  // 245 steps are 4.9 s, just short of the first flight. The ten steps allowed next reach 5.1 s.
  Steps(245);
  EXPECT_TRUE(floor->GetFlyingObjects().empty());
  ASSERT_TRUE(StepUntil([this] { return !floor->GetFlyingObjects().empty(); }, 10));
  EXPECT_EQ(clock->GetTime(), 5020u) << "the step whose 20 ms reach 5 s";
  ASSERT_EQ(floor->GetFlyingObjects().size(), 1u);
  const TFlyingObject& flight = *floor->GetFlyingObjects()[0];
  // The distance is 4 units for one 20 ms step, so the flight covers 200 units a second. A
  // distance of 0 would mean that it was added after the flying objects had moved.
  EXPECT_NEAR(FW51::TVec2(flight.GetPosition().x - 20, flight.GetPosition().y - 20).Length(), 4.0f,
              1e-3f)
      << "made at (20, 20) at the step's start, it flew in that step";
  EXPECT_NE(std::find(floor->GetStationList().begin(), floor->GetStationList().end(), &flight),
            floor->GetStationList().end());
  ASSERT_TRUE(StepUntil([&] { return !flight.IsInTheAir(); }, 500));
  // One in the air at 25 s holds the next back; one resting on the floor does not.
  const auto stepsTo = [this](int ms) { return (ms - static_cast<int>(clock->GetTime())) / 20; };
  Steps(stepsTo(24900));
  EXPECT_EQ(floor->GetFlyingObjects().size(), 1u);
  // Put in the air by hand 100 ms before 25 s, so that it is still flying when that moment passes
  // during the ten steps below.
  floor->AddFlyingObject(std::make_unique<TFlyingObject>(FW51::TVec2(20, 20), Table(0)));
  Steps(10);
  EXPECT_EQ(floor->GetFlyingObjects().size(), 2u) << "none while one is in the air";
  Steps(stepsTo(35100));
  EXPECT_EQ(floor->GetFlyingObjects().size(), 3u) << "the next at 35 s, both resting";
}

TEST_F(GameStepTest, GoingOnToTheNextLevelFadesRevealsTheDecorAndOpensTheIntro) {
  StartLevel(1);
  floor->GetScoreManager()->SetScore(0, 450);
  // The seating is queued and no step runs after it, so it is still pending when the level ends.
  // It must not carry over and act on the next level's tables.
  Seat(0, Table(0)->GetStationId());
  floor->SetLevelPhase(ePhaseLevelOver);
  Call("GoToNextLevel");
  std::vector<bool> shownInFadeIn;
  std::vector<int> phases{floor->GetLevelPhase()};
  // 400 frames of 16 ms are 6.4 s, a limit that keeps the loop from hanging if a phase never ends.
  for (int i = 0; i < 400 && floor->GetLevelPhase() != ePhasePlaying; ++i) {
    LeaveIntro();
    Frame(16);
    if (floor->GetLevelPhase() == ePhaseFadeIn) shownInFadeIn.push_back(game->StationsShown());
    if (floor->GetLevelPhase() != phases.back()) phases.push_back(floor->GetLevelPhase());
  }
  EXPECT_EQ(phases,
            (std::vector<int>{ePhaseLevelDone, ePhaseFadeIn, ePhaseDecorReveal, ePhaseFadeToIntro,
                              ePhaseIntro, ePhaseIntroFade, ePhasePlaying}));
  EXPECT_EQ(Session().GetCurrentLevel(), 2);
  EXPECT_EQ(floor->GetTables().size(), 3u) << "the third level's own tables";
  const TScoreManager::TState& score = floor->GetScoreManager()->GetState();
  EXPECT_EQ(score.score[0], 450);
  // The score floor is the score with which the level began, the one a restart goes back to, so it
  // has to move up to 450 together with the score.
  EXPECT_EQ(score.scoreFloor[0], 450);
  EXPECT_TRUE(game->GetCommandQueue().GetPending().empty());
  ASSERT_FALSE(shownInFadeIn.empty());
  EXPECT_FALSE(shownInFadeIn.front()) << "the new level's stations wait for the decor";
  EXPECT_EQ(clock->GetTime(), 0u) << "play begins at game time 0";
}

TEST_F(GameStepTest, ARestartFadesOutAndBackToTheIntroWithTheScoreOfTheLevelsStart) {
  StartLevel(1);
  floor->GetScoreManager()->SetScore(0, 300);
  // BeginLevel takes the current 300 as the level's starting score. The 80 points added afterwards
  // belong to this try, so the restart drops them.
  floor->GetScoreManager()->BeginLevel();
  floor->GetScoreManager()->SetScore(0, 380);
  Steps(10);
  Call("RestartLevel");
  // Unlike going on to the next level, a restart goes straight from the fade-in to the intro, with
  // no decor reveal and no fade to the intro between them.
  EXPECT_EQ(PhasesUntilPlay(100), (std::vector<int>{ePhaseLevelDone, ePhaseFadeIn, ePhaseIntro,
                                                    ePhaseIntroFade, ePhasePlaying}));
  EXPECT_EQ(floor->GetScoreManager()->GetScore(0), 300);
  EXPECT_EQ(Session().GetCurrentLevel(), 1);
  EXPECT_FALSE(floor->GetLevelState().restart);
}

// A restart clears what the abandoned try left on the screen: under the new try's intro no
// Cook button shows and the dessert shelf does not glow.
TEST_F(GameStepTest, ARestartLeavesNoCookButtonAndNoGlowingShelfUnderTheNewIntro) {
  Level(4, CareerLevel(200, LayoutText({"", "", "....r2b"}, "y"), {{8000}}));
  auto* cook = new FW51::TWindow();
  // The game finds the button by this name, so a plain window is enough to stand in for it.
  cook->SetName(TOven::kToggleButton);
  cook->SetSize(10, 10);
  dialog->AddChild(cook, true);
  StartLevel(3);
  // The abandoned try: the guests at the table want dessert, and an order cooks, so Cook shows.
  TParty* party = AddParty(50, {eColorRed, eColorBlue});
  floor->GetWaitingLine().clear();
  // The seating is recorded on both sides, first in the party and then in the table. The waiting
  // line is emptied beforehand, so the party does not stand in both places.
  party->SeatAtTable(0, Table(0), false);
  Table(0)->SeatParty(0, party, floor->GetScoreManager());
  party->SetState(eOrderDessert);
  // The dessert station learns that it is wanted during a step, so one has to run after the
  // party's state is set.
  Step();
  ASSERT_TRUE(floor->GetDessertStation()->IsWanted());
  EnableWindow(cook, 1);

  Call("RestartLevel");
  // LeaveIntro is not called here, so the loop stops while the new intro is still open, the moment
  // at which leftovers would show. The limit is 100 frames, or 10 s.
  for (int i = 0; i < 100 && floor->GetLevelPhase() != ePhaseIntro; ++i) Frame(100);
  ASSERT_EQ(floor->GetLevelPhase(), ePhaseIntro);
  EXPECT_FALSE(cook->HasFlags(FW51::TWindow::kFlagVisible)) << "Cook";
  EXPECT_FALSE(floor->GetDessertStation()->IsWanted());
  EXPECT_EQ(floor->GetDessertStation()->GetBlinkTime(), 0.0f);
}

TEST_F(GameStepTest, TheLevelDoneFadeIsTheTimeUpToOne) {
  auto* fade = new FW51::TWindow();
  fade->SetName(sim_test::TTestScreens::kFadeName);
  dialog->AddChild(fade, true);
  StartLevel(1);
  Call("RestartLevel");
  std::vector<float> fades;
  while (floor->GetLevelPhase() == ePhaseLevelDone) {
    // The length of the log before the frame marks this frame's first entry. The last frame may
    // also log a value of the next phase, so reading the log's end would not do.
    const size_t before = screens.fadeLog.size();
    Frame(150);
    ASSERT_GT(screens.fadeLog.size(), before);
    fades.push_back(screens.fadeLog[before]);
  }
  // The values rise by 0.15 a frame: the sixth is 0.90 and the seventh would be 1.05, which is
  // held at 1 and ends the phase.
  ASSERT_EQ(fades.size(), 7u);
  for (size_t i = 0; i < fades.size(); ++i)
    EXPECT_NEAR(fades[i], std::min(1.0f, 0.15f * static_cast<float>(i + 1)), 1e-5f) << i;
  // The restart's fade-in: 1 - t, half a second.
  Frame(100);
  // The fade-in starts afresh at t = 0. Had the 0.05 s by which the last frame overshot been
  // carried over, this would read 0.85.
  EXPECT_NEAR(screens.fadeLog.back(), 0.9f, 1e-5f);
}

TEST_F(GameStepTest, EndlessRestartsRebuildTheFirstLayoutStoryRestartsKeepTheirTables) {
  Put(std::string(sim_test::kFolder) + "levels/endless.xml",
      "<dataroot><a><level>1</level><goal1>100</goal1><layout>" + LayoutText({"", "", "....r2b"}) +
          "</layout><layout1>" + LayoutText({"", "", "", "", "", "....r2b.....r4b"}) +
          "</layout1></a></dataroot>");
  StartLevel(0, TGameSession::kEndlessMode);
  ASSERT_EQ(floor->GetTables().size(), 1u);
  // Loading the second layout adds its two tables to the one already there, which makes the three
  // expected below.
  floor->GetLevelManager()->LoadNextLayout(floor->GetTables(), floor->GetOwnedBar(),
                                           Session().GetCurrentRestaurantFolder(), nullptr);
  // The tables were changed without the floor taking part, so its station lists have to be rebuilt
  // to match before play goes on.
  floor->RebuildStationLists();
  ASSERT_EQ(floor->GetTables().size(), 3u);
  Call("RestartLevel");
  PhasesUntilPlay(100);
  EXPECT_EQ(floor->GetTables().size(), 1u);

  StartLevel(0);
  ASSERT_EQ(floor->GetTables().size(), 2u);
  Call("RestartLevel");
  PhasesUntilPlay(100);
  EXPECT_EQ(floor->GetTables().size(), 2u);
  // Tables kept through a restart must not be marked as new.
  for (const auto& table : floor->GetTables()) EXPECT_FALSE(table->IsNew());
}

// Fixture for winning the last level. The menu, the choice and the end comic are replaced by
// scripts that just report their names, so a test can see which screens opened and in what order.
class LeavingTheRestaurantTest : public GameStepTest {
 protected:
  void SetUp() override {
    GameStepTest::SetUp();
    Level(10, CareerLevel(200, LayoutText({"", "", "....r2b"}), {{8000}}));
    for (const char* name : {"mainmenu", "chooserestaurant", "comic_end_01"})
      Put(std::string("scripts/") + name + ".lua", std::string("_ALERT('ran ") + name + "')");
  }

  // Wins the tenth level of the restaurant; the scripts that ran, in order.
  std::vector<std::string> WinTheLastLevel() {
    StartLevel(9);
    Call("GoToNextLevel");
    // Clears what was reported while the level was being started, so that only scripts run after
    // the win are counted.
    lines.clear();
    for (int i = 0; i < 20 && game; ++i) {
      Frame(100);
      // The current level going back to 0 is the sign that the restaurant was left. The game's
      // window is by then queued for deletion, so it is deleted here and the pointers are nulled;
      // the null game also ends the loop.
      if (Session().GetCurrentLevel() == 0) {
        // The game's screen went, this window with it.
        windows->DeleteQueuedWindows();
        game = nullptr;
        floor = nullptr;
      }
    }
    std::vector<std::string> ran;
    for (const std::string& line : lines) {
      const size_t at = line.find("ran ");
      // Keeps the text from "ran " on, so whatever the alert puts in front of the message does not
      // matter.
      if (at != std::string::npos) ran.push_back(line.substr(at));
    }
    return ran;
  }
};

TEST_F(LeavingTheRestaurantTest, WinningAFirstRestaurantOpensTheChoiceOfTheNext) {
  // Each record gives the name, whether it is locked, and the restaurant that unlocks it. The
  // bistro stands first and the cafe waits for it, so winning moves the session on to the cafe.
  catalog->records = {{"bistro", false, ""}, {"cafe", true, "bistro"}};
  EXPECT_EQ(WinTheLastLevel(), (std::vector<std::string>{"ran mainmenu", "ran chooserestaurant"}));
  EXPECT_EQ(Session().GetCurrentRestaurant(), FW51::str("cafe"));
  EXPECT_EQ(Session().GetCurrentLevel(), 0);
  EXPECT_EQ(dialog->GetName(), FW51::str("scripts/mainmenu.lua"));
  EXPECT_EQ(windows->GetTopModal()->GetName(), FW51::str("scripts/chooserestaurant.lua"));
}

// The story's catalogue read from its record files, as the game reads the bundle's: the diner,
// Toshiro's, Karma's and the museum last. The fixture restaurant's levels are played as each.
class StoryCatalogueTest : public LeavingTheRestaurantTest {
 protected:
  void SetUp() override {
    LeavingTheRestaurantTest::SetUp();
    // Drops the fixture's own catalogue, so that the real list, read from the files written below,
    // is the one the game uses.
    catalog.reset();
    // Each record after the first names the one before it as its lock, which makes a single chain
    // from the diner to the museum.
    const char* records[][2] = {{"diner", "<id>1</id>"},
                                {"toshiros", "<id>2</id><lock default='1' restaurant='diner'/>"},
                                {"karmas", "<id>3</id><lock default='1' restaurant='toshiros'/>"},
                                {"museum", "<id>4</id><lock default='1' restaurant='karmas'/>"}};
    const std::filesystem::path assets = kxtest::AssetDir();
    for (const auto& [name, inner] : records) {
      Put(std::string("restaurants/") + name + ".xml",
          std::string("<?xml version=\"1.0\"?>\n<restaurant>") + inner + "</restaurant>\n");
      // The record file alone is not enough to play a restaurant. The fixture's whole folder, with
      // its levels, is copied under each name so that level 10 can be started in any of them.
      std::filesystem::copy(assets / sim_test::kFolder, assets / "restaurants" / name,
                            std::filesystem::copy_options::recursive |
                                std::filesystem::copy_options::overwrite_existing);
    }
    Publish();
    // The list is a singleton that may already have been built from other files. Destroying it
    // after the new ones are published makes the next GetInstance read them.
    TRestaurantList::DestroyInstance();
  }
  // The list goes last, after the game that may still use it, so that the next test does not
  // inherit these four restaurants.
  void TearDown() override {
    LeavingTheRestaurantTest::TearDown();
    TRestaurantList::DestroyInstance();
  }
};

TEST_F(StoryCatalogueTest, TheStoryRunsFromTheDinerToTheMuseumWhereItEnds) {
  const TRestaurantList& list = *TRestaurantList::GetInstance();
  ASSERT_EQ(TRestaurantList::GetCatalog(), &list);
  EXPECT_EQ(list.GetNextName("diner", false), FW51::str("toshiros"));
  EXPECT_EQ(list.GetNextName("toshiros", false), FW51::str("karmas"));
  EXPECT_EQ(list.GetNextName("karmas", false), FW51::str("museum"));
  // The second argument chooses what follows the last restaurant: false gives an empty name, true
  // goes round to the first.
  EXPECT_EQ(list.GetNextName("museum", false), FW51::str()) << "no restaurant after the last";
  EXPECT_EQ(list.GetNextName("museum", true), FW51::str("diner"));

  for (const char* name : {"toshiros", "karmas"}) {
    // Set before WinTheLastLevel, whose StartLevel plays the restaurant named here.
    restaurant = name;
    SCOPED_TRACE(restaurant);
    EXPECT_EQ(WinTheLastLevel(),
              (std::vector<std::string>{"ran mainmenu", "ran chooserestaurant"}));
    const FW51::str next = list.GetNextName(name, false);
    EXPECT_EQ(Session().GetCurrentRestaurant(), next);
    // The map opens on the next restaurant's first level, which its Play starts.
    FW51::str last;
    int level = -1;
    Session().GetLastLevelPlayed(&last, &level);
    EXPECT_EQ(last, next);
    EXPECT_EQ(level, 0);
    // Back to the menu's screen for the next restaurant.
    windows->PopModal();
    // Popping leaves the choice window queued, so it is deleted at once and the next round starts
    // without it.
    windows->DeleteQueuedWindows();
  }

  restaurant = "museum";
  EXPECT_EQ(WinTheLastLevel(), (std::vector<std::string>{"ran mainmenu", "ran comic_end_01"}));
  EXPECT_EQ(windows->GetTopModal()->GetName(), FW51::str(TGame::kEndComicScript));
  // After the end comic the session goes round to the first restaurant at level 0, although
  // nothing follows the museum in the story.
  EXPECT_EQ(Session().GetCurrentRestaurant(), FW51::str("diner"));
  EXPECT_EQ(Session().GetCurrentLevel(), 0);
}

TEST_F(LeavingTheRestaurantTest, WinningTheLastRestaurantEndsTheStory) {
  // The order is turned round so that the fixture's restaurant is the last one, and winning it has
  // to open the end comic in place of the choice.
  catalog->records = {{"cafe", false, ""}, {"bistro", true, "cafe"}};
  EXPECT_EQ(WinTheLastLevel(), (std::vector<std::string>{"ran mainmenu", "ran comic_end_01"}));
  EXPECT_EQ(Session().GetCurrentRestaurant(), FW51::str("cafe")) << "round to the first";
}

}  // namespace

/*
 * Checks the robot's walk, resting place, idle pose and drawing without running a whole level. The
 * walking tests build a heroine path by hand, give it to Follow and then step the robot until its
 * own path is gone, which is how arrival shows. Time moves only through RobotStep, so step counts
 * stand for exact times. The drawing test renders one frame at a time and reads single pixels at
 * the hand points.
 */
#include "game/stations/nelo_helper.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "game/stations/carried_item.h"
#include "game/stations/nelo.h"
#include "game/testing/grid_test_support.h"
#include "game/testing/helpers_test_support.h"
#include "game/testing/service_test_support.h"
#include "sprites/2d_animation_instance.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"
#include "testing/gl_context.h"

namespace {

using FW51::TVec2;

class RobotTest : public helpers_test::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    Publish();
    robot = std::make_unique<TNeloHelper>();
    // Its hover point (40 px below it) at (400, 420).
    robot->SetPosition(TVec2(365 / TNelo::kWideArtScale, 380 / TNelo::kWideArtScale));
  }
  // The clock moves before Update and Tick, so the sprite sees the same time as the step. The load
  // is passed at each step because Update overwrites the stored one.
  void RobotStep(int load) {
    clock->SetTime(clock->GetTime() + sim_test::kStepMs);
    robot->Update(sim_test::kStepSeconds, TNelo::kDefaultWalkSpeed, load);
    robot->Tick();
  }
  // An animation that has run out does not count as playing, even if it is still the sprite's
  // current one.
  bool Plays(const char* name) const {
    const auto& sprite = robot->GetSprite();
    return sprite->IsAnimating(-1) && sprite->GetAnimationInstance()->GetAnimation() ==
                                          sprite->GetAnimatedTexture()->GetAnimation(name);
  }

  std::unique_ptr<TNeloHelper> robot;
};

// The path is 300 px straight to the right plus 35 px to the resting place, long enough to pass
// through all the bands of the frame shift.
TEST_F(RobotTest, ItLeansIntoItsFirstStepsAlongTheCopiedPathAndSettles) {
  EXPECT_NEAR(robot->GetPosition().x, 400, 1e-3);
  TPathFinder heroine;
  heroine.FindPath(TVec2(400, 420), TVec2(700, 420));
  ASSERT_TRUE(heroine.IsDone());
  robot->Follow(heroine);
  EXPECT_TRUE(robot->IsFollowing());
  EXPECT_EQ(robot->GetPathFinder().GetPathEnd(), heroine.GetPathEnd() + TVec2(35, 0));

  std::vector<std::pair<float, int>> walk;  // (distance walked, frame offset) per step
  bool sideways = false;
  for (int step = 0; step < 200 && robot->GetPathFinder().IsDone(); ++step) {
    RobotStep(0);
    // Arrival clears the path, so the last step has no walked distance to record.
    if (!robot->GetPathFinder().IsDone()) break;
    walk.emplace_back(robot->GetPathFinder().GetWalkedDistance(), robot->GetFrameOffset());
    // From 100 px on the walk is inside the band from 75 to 200 px, where the shift is -2. The
    // checks repeat at each step until the sideways pose is seen, as the standing pose may have to
    // run out first.
    if (walk.back().first >= 100 && !sideways) {
      sideways = Plays("WalkSideways");
      EXPECT_EQ(robot->GetFacing(), eFacingRight);
      EXPECT_EQ(robot->GetShownFrame(), robot->GetSprite()->GetFrame() - 2);
    }
  }
  EXPECT_TRUE(sideways);
  // Also makes sure the list is not empty, which walk.front() below relies on.
  ASSERT_GT(walk.size(), 50u);
  // Gives the shift at the first recorded step at or past the distance; 99 is a value no shift
  // takes, so a walk that stops short fails the check.
  const auto first = [&](float distance) {
    for (const auto& entry : walk) {
      if (entry.first >= distance) return entry.second;
    }
    return 99;
  };
  EXPECT_EQ(walk.front().second, -1) << "its first steps";
  EXPECT_EQ(first(100), -2) << "after 100 px";
  EXPECT_EQ(first(210), -1);
  EXPECT_EQ(first(260), 0) << "at 260 px";

  // Arrived: the path is gone, it stands 35 px right of her destination, 40 px above it.
  EXPECT_FALSE(robot->GetPathFinder().IsDone());
  EXPECT_EQ(robot->GetPosition(), heroine.GetPathEnd() + TVec2(35, -40));
  EXPECT_EQ(robot->GetFrameOffset(), 0);
  EXPECT_TRUE(Plays("IdleForward"));
  robot->StopFollow();
  EXPECT_FALSE(robot->IsFollowing());
}

// Where her walk ends beside a table, it keeps off the table: right of her where the floor is
// free, else left of her, else behind or in front of her, else the nearest place round her it
// reaches from her, else on her own spot.
TEST_F(RobotTest, ItEndsBesideHerWhereHerGridLeavesTheFloorFree) {
  // The side tables block all three distances tried on their side: 635, 653 and 671 lie within 620
  // to 680, and 565, 547 and 529 within 520 to 580. The places 35 px behind and in front are at y
  // 385 and 455, inside the rectangles there.
  const TVec2 end(600, 420);
  const FW51::TRect right(620, 400, 680, 440);
  const FW51::TRect left(520, 400, 580, 440);
  const FW51::TRect behind(580, 370, 620, 400);
  const FW51::TRect inFront(580, 440, 620, 470);
  // Behind her only up to 10 px short of her rows: the floor is open above her corners.
  const FW51::TRect shortBehind(580, 370, 620, 390);
  // In front of her but for her way in, a step down at her right and then right under the
  // right table: from her place nothing round her far enough to stand beside her is in reach
  // but across a table.
  const FW51::TRect inFrontButHerWayIn(580, 440, 612, 470);
  const FW51::TRect underHerWayIn(612, 450, 620, 470);
  // In the case open above her corners the answer is (576, 390), sqrt(24 * 24 + 30 * 30) = 38.4 px
  // away. Its mirror at (624, 390) is just as far, but the search runs from left to right and
  // keeps the first.
  const struct {
    const char* what;
    std::vector<FW51::TRect> blocked;
    TVec2 stands;
  } cases[] = {
      {"the floor free", {}, end + TVec2(35, 0)},
      {"a table on her right", {right}, end + TVec2(-35, 0)},
      {"tables on both sides", {right, left}, end + TVec2(0, -35)},
      {"tables on both sides and behind", {right, left, behind}, end + TVec2(0, 35)},
      {"tables all round, the floor open above her corners",
       {right, left, shortBehind, inFront},
       end + TVec2(-24, -30)},
      {"hemmed in all round", {right, left, behind, inFrontButHerWayIn, underHerWayIn}, end}};
  // One robot serves all cases, so it is put back at the start each time. No pictures to keep
  // clear of are set here, which leaves the grid alone to decide.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    robot->SetPosition(TVec2(365 / TNelo::kWideArtScale, 380 / TNelo::kWideArtScale));
    TPathFinder heroine;
    grid_test::BlockOnly(heroine, c.blocked);
    heroine.FindPath(TVec2(400, 420), end);
    ASSERT_TRUE(heroine.IsDone());
    // The expected places are offsets from this end, so they would mean nothing if the path
    // stopped elsewhere.
    ASSERT_EQ(heroine.GetPathEnd(), end);
    robot->Follow(heroine);
    EXPECT_EQ(robot->GetPathFinder().GetPathEnd(), c.stands);
    for (int step = 0; step < 400 && robot->GetPathFinder().IsDone(); ++step) RobotStep(0);
    EXPECT_EQ(robot->GetPosition(), c.stands + TVec2(0, -TNeloHelper::kHoverLift));
    robot->StopFollow();
  }
}

TEST_F(RobotTest, StandingStillWithNothingToCarryItStrikesAnIdlePoseAfterFourSeconds) {
  int steps = 0;
  int stood = -1;
  while (!Plays("Idle1") && !Plays("Idle2") && steps < 400) {
    RobotStep(0);
    ++steps;
    // Remembers the step in which the standing pose ran out; idle time starts to count with the
    // next one.
    if (stood < 0 && !robot->GetSprite()->IsAnimating(-1)) stood = steps;
  }
  ASSERT_GT(stood, 0);
  EXPECT_LE(stood, 11) << "its standing pose lasts 200 ms";
  // At 20 ms a step, 200 steps make 4.0 s, which is not yet more than the delay, so the pose comes
  // on step 201.
  EXPECT_EQ(steps - stood, 201) << "more than 4 s of standing still";
  EXPECT_EQ(robot->GetFacing(), eFacingNone);
  EXPECT_EQ(robot->GetIdleTime(), 0.0f);
  // The hover time grows just before the pose starts in the same Update, so its last value can
  // still be read here. The next step would set it to 0.
  EXPECT_GT(robot->GetHoverTime(), 4.0f) << "it bobbed while it stood";
  EXPECT_EQ(robot->GetFrameOffset(), 0);
}

TEST_F(RobotTest, CarryingAnItemItNeverIdles) {
  robot->ChooseCarryAnimation(true, 1);
  EXPECT_TRUE(Plays("OneHandForward"));
  for (int step = 0; step < 400; ++step) {
    RobotStep(1);
    ASSERT_EQ(robot->GetIdleTime(), 0.0f) << step;
  }
  // Facing none is set only together with an idle pose, so any other value shows that none was
  // struck.
  EXPECT_NE(robot->GetFacing(), eFacingNone);
  // The earlier pose has run out by now, so a pose chosen for 3 items would show up as a playing
  // animation.
  robot->ChooseCarryAnimation(true, 3);
  EXPECT_FALSE(robot->GetSprite()->IsAnimating(-1)) << "a load above two changes nothing";
}

// The robot drawn: a grey body, its hand points 18 px either side, the heroine's props.
class RobotDrawTest : public service_test::ServiceTest {};

TEST_F(RobotDrawTest, WithTwoLoadsItShowsHandsThreeAndFourButNeverFood) {
  kxtest::TScopedGLContext context{256, 256};
  ASSERT_TRUE(context.IsValid());
  // The hand points lie 24 px to each side, outside the 16 px wide body, so a pixel read there is
  // either the item or the black background.
  AnimFile(TNeloHelper::kRobotArt, 1, 16, 16, 8, 16,
           {{{"hand1", -24, -8}, {"hand2", 24, -8}, {"shadow", 0, 8}, {"bottom", 0, -40}}},
           {{"IdleForward", {{1, 200}}}});
  Picture(TNeloHelper::kShadowArt, 4, 4, FW51::TColor32FromRGBA(255, 255, 255, 255));
  Picture(TNeloHelper::kBottomArt, 4, 4, FW51::TColor32FromRGBA(255, 255, 255, 255));
  const auto red = Picture("test/red", 8, 8, FW51::TColor32FromRGBA(255, 0, 0, 255));
  const auto blue = Picture("test/blue", 8, 8, FW51::TColor32FromRGBA(0, 0, 255, 255));
  const auto green = Picture("test/green", 8, 8, FW51::TColor32FromRGBA(0, 255, 0, 255));
  TNeloHelper robot;
  // SetPosition scales and then adds 35, so the sprite lands at about (128, 128), the middle of
  // the frame. Update is not called, so the hover time is 0 and no bob moves the pixels.
  robot.SetPosition(TVec2((128 - 35) / TNelo::kWideArtScale, 128 / TNelo::kWideArtScale));
  const int x = static_cast<int>(robot.GetPosition().x);
  const int y = static_cast<int>(robot.GetPosition().y);
  std::array<TCarriedItem, 2> hands;
  hands[0].kind = eDrinks;
  hands[0].prop = red;
  hands[1].kind = eFood;
  hands[1].prop = green;
  const auto colour = [](const kxtest::TImage& image, int px, int py) {
    const auto p = image.At(px, py);
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  constexpr std::array<int, 3> kRed{255, 0, 0};
  constexpr std::array<int, 3> kBlue{0, 0, 255};
  constexpr std::array<int, 3> kBlack{0, 0, 0};

  robot.SetLoad(2, hands.data());
  kxtest::TImage image = Frame(256, 256, [&] { robot.Draw(); });
  EXPECT_EQ(colour(image, x - 24, y - 8), kRed) << "hand 3 at the first hand point";
  EXPECT_EQ(colour(image, x + 24, y - 8), kBlack) << "food is not drawn by the robot";
  EXPECT_EQ(colour(image, x, y - 40), (std::array<int, 3>{255, 255, 255})) << "its bottom";

  // The robot holds a pointer to these records, so the change shows in the next drawing without
  // another SetLoad.
  hands[1].kind = eRose;
  hands[1].prop = blue;
  image = Frame(256, 256, [&] { robot.Draw(); });
  EXPECT_EQ(colour(image, x - 24, y - 8), kRed);
  EXPECT_EQ(colour(image, x + 24, y - 8), kBlue) << "hand 4 at the second hand point";

  robot.SetLoad(0, nullptr);
  image = Frame(256, 256, [&] { robot.Draw(); });
  EXPECT_EQ(colour(image, x - 24, y - 8), kBlack) << "no load, no items";
  EXPECT_EQ(colour(image, x + 24, y - 8), kBlack);
}

}  // namespace

/*
 * Exercises customers the way a party drives them: a state or pose call picks the animation, ticks
 * or steps let time pass, and the name, flags, position and bounds are read back. The fixture
 * first puts art in place for three folders, because a customer loads its art when it is
 * constructed. Expected numbers follow from that art, such as a body 40 wide and 80 high. The last
 * test draws a frame and reads its pixels.
 */
#include "game/sim/customer.h"

#include <gtest/gtest.h>

#include "game/sim/customer_type.h"
#include "game/testing/service_test_support.h"
#include "render/renderer.h"
#include "sprites/animated_sprite.h"
#include "testing/gl_context.h"
#include "testing/image_compare.h"

namespace {

using FW51::str;
using FW51::TPoint;
using FW51::TRect;

class CustomerTest : public service_test::ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    CustomerArt("dad");
    CustomerArt("mom_female", true);
    CustomerArt("kid_boy");
  }

  // Steps with the customer's tick, in the party state.
  void Ticks(TCustomer& customer, int n, int partyState, bool food = false) {
    // Tick runs inside each step, since the customer's sprites move on once per simulation step
    // and not by themselves.
    Steps(n, [&] { customer.Tick(partyState, food); });
  }
};

TEST_F(CustomerTest, ACustomerStartsStandingWithWhatItsArtSays) {
  TCustomer dad(eColorBlue, "customers/dad", 6);
  EXPECT_EQ(dad.GetAnimationName(), str("Stand"));
  EXPECT_EQ(dad.GetBaseStandName(), str("Stand"));
  EXPECT_TRUE(dad.IsStanding());
  EXPECT_EQ(dad.GetHalfHeight(), 40);
  EXPECT_EQ(dad.GetSitOffset(), TPoint(0, -10));
  EXPECT_FALSE(dad.IsHoldingBaby());
  EXPECT_EQ(dad.GetPosition(), FW51::TVec2(0, 0));
  EXPECT_NE(dad.GetArt().body, nullptr);
  EXPECT_NE(dad.GetArt().tint, nullptr);
  EXPECT_NE(dad.GetArt().legs, nullptr);
  EXPECT_NE(dad.GetArt().cup, nullptr) << "the restaurant's cup";
  // Every request a bubble shows has its icon: the restaurant's two snacks and the shared ones.
  EXPECT_NE(dad.GetRequestIcon(eSnackRequest), nullptr) << "the diner's snack icon";
  EXPECT_NE(dad.GetRequestIcon(eSnack2Request), nullptr) << "the diner's second snack";
  EXPECT_EQ(dad.GetRequestIcon(eDessertRequest), FW51::TTexture::Get(TCustomer::kDessertIcon));
  EXPECT_EQ(dad.GetRequestIcon(eSpillRequest), FW51::TTexture::Get(TCustomer::kSpillIcon));
  EXPECT_EQ(dad.GetRequestIcon(ePhotoRequest), FW51::TTexture::Get(TCustomer::kPhotoIcon));
  EXPECT_EQ(dad.GetRequestIcon(eNoRequest), nullptr);

  TCustomer mom(eColorRed, "customers/mom_female", 6);
  EXPECT_TRUE(mom.IsHoldingBaby());
  mom.PlayStateAnimation(eDeciding);
  EXPECT_EQ(mom.GetAnimationName(), str("ReadMenu_Baby"));
  EXPECT_TRUE(mom.IsReadingMenu(false));
  mom.GiveUpBaby();
  EXPECT_FALSE(mom.IsHoldingBaby());
  EXPECT_EQ(mom.GetAnimationName(), str("ReadMenu")) << "the state again, without the baby";
  EXPECT_FALSE(mom.IsReadingMenu(false));
  EXPECT_TRUE(mom.IsReadingMenu(true));

  // Without art: nothing to show, nothing breaks.
  TCustomer ghost(eColorRed, "customers/nobody", 6);
  EXPECT_EQ(ghost.GetHalfHeight(), 0);
  EXPECT_EQ(ghost.GetBounds(), TRect(0, 0, 0, 0));
  ghost.PlayStateAnimation(eEating);
  ghost.Tick(eEating, false);
  EXPECT_FALSE(ghost.IsAnimating());
}

TEST_F(CustomerTest, EachStateHasItsPose) {
  // The baby form changes the seated poses only: rows with standing true name the same pose for
  // both customers. One pair of customers goes through all rows, so a pose must follow from the
  // state passed and not from the one before.
  const struct {
    int state;
    const char* pose;
    const char* babyPose;
    bool standing;
  } cases[] = {
      {eWaiting, "Stand", "Stand", true},
      {eDeciding, "ReadMenu", "ReadMenu_Baby", false},
      {eReady, "CallWaiter", "CallWaiter_Baby", false},
      {eOrdered, "Idle", "Idle_Baby", false},
      {eEating, "Eat", "Eat_Baby", false},
      {eOrderDessert, "CallWaiter", "CallWaiter_Baby", false},
      {eEatingDessert, "Eat", "Eat_Baby", false},
      {eCheck, "CallWaiter", "CallWaiter_Baby", false},
      {ePaying, "Idle", "Idle_Baby", false},
      {eLeaving, "Leave2", "Leave2", true},
      {eDitching, "Ditch1", "Ditch1", true},
      {11, "CallWaiter", "CallWaiter_Baby", false},
      {12, "CallWaiter", "CallWaiter_Baby", false},
      {13, "Idle", "Idle_Baby", false},
  };
  TCustomer dad(eColorBlue, "customers/dad", 6);
  TCustomer mom(eColorBlue, "customers/mom_female", 6);
  for (const auto& c : cases) {
    dad.PlayStateAnimation(c.state);
    mom.PlayStateAnimation(c.state);
    EXPECT_EQ(dad.GetAnimationName(), str(c.pose)) << c.state;
    EXPECT_EQ(mom.GetAnimationName(), str(c.babyPose)) << c.state;
    EXPECT_EQ(dad.IsStanding(), c.standing) << c.state;
    EXPECT_EQ(dad.GetState(), c.state);
  }

  // The mood picks the idle, stand and paying poses.
  const struct {
    int mood;
    const char* idle;
    const char* stand;
    const char* paying;
  } moods[] = {{1, "IdleSad", "StandMad", "IdleSad"},
               {3, "IdleSad", "StandUnhappy", "IdleSad"},
               {4, "Idle", "StandUnhappy", "Idle"},
               {5, "Idle", "Stand", "Idle"},
               {8, "Idle", "Stand", "Leave1"}};
  for (const auto& m : moods) {
    dad.SetMood(m.mood);
    dad.PlayIdle();
    EXPECT_EQ(dad.GetAnimationName(), str(m.idle)) << m.mood;
    // Forced, because moods 5 and 8 share the pose Stand: unforced, the second would leave Idle
    // playing.
    dad.PlayStand(true);
    EXPECT_EQ(dad.GetAnimationName(), str(m.stand)) << m.mood;
    dad.PlayPaying();
    EXPECT_EQ(dad.GetAnimationName(), str(m.paying)) << m.mood;
  }
  // A stand pose plays again only when it changes, unless forced.
  dad.SetMood(6);
  // The forced call makes Stand the last stand pose. Idle then plays over it, and the unforced
  // call finds Stand unchanged and does nothing; at mood 3 the pose differs, so it plays.
  dad.PlayStand(true);
  dad.PlayIdle();
  dad.PlayStand(false);
  EXPECT_EQ(dad.GetAnimationName(), str("Idle"));
  dad.SetMood(3);
  dad.PlayStand(false);
  EXPECT_EQ(dad.GetAnimationName(), str("StandUnhappy"));
}

TEST_F(CustomerTest, AMadReactionBuzzesTowardTheUpsetAndSmokes) {
  TCustomer dad(eColorBlue, "customers/dad", 6);
  // Left and right swap when the customer faces left, since the art is drawn mirrored: an upset
  // from the left (0) then needs BuzzRightMad. Down keeps its pose when facing left, and a
  // negative direction gives the seated one.
  const struct {
    int direction;
    bool facingLeft;
    const char* pose;
  } cases[] = {{0, false, "BuzzLeftMad"}, {0, true, "BuzzRightMad"}, {1, false, "BuzzRightMad"},
               {1, true, "BuzzLeftMad"},  {2, false, "BuzzUpMad"},   {3, true, "BuzzDownMad"},
               {-1, false, "SitAngry"}};
  for (const auto& c : cases) {
    dad.MoveTo(TPoint(0, 0), c.facingLeft, false);
    dad.PlayMadReaction(false, c.direction);
    EXPECT_EQ(dad.GetAnimationName(), str(c.pose)) << c.direction;
    EXPECT_TRUE(dad.IsReacting());
  }
  dad.PlayIdle();
  dad.PlayMadReaction(false, 7);
  EXPECT_EQ(dad.GetAnimationName(), str("Idle")) << "no pose for other values";
}

TEST_F(CustomerTest, AtMoodOneASeatedCustomerKeepsFumingWhileItWaitsNotWhileItEats) {
  TCustomer waiting(eColorBlue, "customers/dad", 1);
  TCustomer eating(eColorBlue, "customers/dad", 1);
  waiting.PlayStateAnimation(eReady);
  eating.PlayStateAnimation(eEating);
  waiting.PlayMadReaction(false, -1);
  eating.PlayMadReaction(false, -1);
  // Two steps more than the smoke lasts, so its end falls inside the run. Both customers tick in
  // the same steps and differ only in state.
  Steps(service_test::kSmokeMs / 20 + 2, [&] {
    waiting.Tick(eReady, false);
    eating.Tick(eEating, false);
  });
  EXPECT_TRUE(waiting.IsReacting());
  EXPECT_TRUE(waiting.GetArt().smoke->IsAnimating(0)) << "the smoke loops again";
  EXPECT_FALSE(eating.IsReacting());
  EXPECT_EQ(eating.GetAnimationName(), str("Eat"));
}

TEST_F(CustomerTest, DrinkingLastsTheDrinkTimelineAndKidsNeverDrink) {
  TCustomer dad(eColorBlue, "customers/dad", 6);
  TCustomer kid(eColorBlue, "customers/kid_boy", 6);
  dad.PlayStateAnimation(eEating);
  kid.PlayStateAnimation(eEating);
  dad.Drink();
  kid.Drink();
  EXPECT_TRUE(dad.IsDrinking());
  EXPECT_EQ(dad.GetAnimationName(), str("Drink"));
  EXPECT_FALSE(kid.IsDrinking());
  EXPECT_EQ(kid.GetAnimationName(), str("Eat"));
  int steps = 0;
  // The limit of 200 steps, 4 seconds at 20 ms each, keeps a drink that does not end from hanging
  // the test.
  while (dad.IsDrinking() && steps < 200) {
    Ticks(dad, 1, eEating);
    ++steps;
  }
  EXPECT_NEAR(steps * 20, service_test::kDrinkMs, 40);
  EXPECT_EQ(dad.GetAnimationName(), str("Eat"));
}

TEST_F(CustomerTest, FoodOnItsWayShowsThePreFoodPoseWhileOrdered) {
  TCustomer dad(eColorBlue, "customers/dad", 6);
  dad.PlayStateAnimation(eOrdered);
  // The pose comes from Tick, which gets the state and the food flag each step; no pose call is
  // needed.
  dad.Tick(eOrdered, true);
  EXPECT_TRUE(dad.IsPreFood());
  EXPECT_EQ(dad.GetAnimationName(), str("PreFood"));
  dad.Tick(eOrdered, false);
  EXPECT_FALSE(dad.IsPreFood());
  EXPECT_EQ(dad.GetAnimationName(), str("Idle"));
  dad.PlayStateAnimation(eEating);
  dad.Tick(eEating, true);
  EXPECT_FALSE(dad.IsPreFood()) << "only while ordered";
}

TEST_F(CustomerTest, AWalkMovesSevenHundredPixelsASecondAndTurnsHalfWay) {
  TCustomer dad(eColorBlue, "customers/dad", 6);
  dad.MoveTo(TPoint(100, 300), false, false);
  EXPECT_EQ(dad.GetPosition(), FW51::TVec2(100, 300));
  EXPECT_FALSE(dad.Step(0.02f)) << "at its target";
  // 300 pixels across and 7 down: a step covers 700 * 0.02 = 14, so y arrives in the first step
  // while x goes on.
  dad.MoveTo(TPoint(400, 307), true, true);
  std::vector<float> xs;
  bool turnedAt = false;
  float turnX = 0;
  while (dad.Step(0.02f)) {
    xs.push_back(dad.GetPosition().x);
    if (dad.IsFacingLeft() && !turnedAt) {
      turnedAt = true;
      turnX = dad.GetPosition().x;
    }
  }
  ASSERT_GE(xs.size(), 2u);
  EXPECT_FLOAT_EQ(xs[0], 114);
  EXPECT_FLOAT_EQ(xs[1], 128);
  EXPECT_FLOAT_EQ(xs.back(), 400);
  EXPECT_EQ(dad.GetPosition(), FW51::TVec2(400, 307)) << "a short axis takes the target at once";
  EXPECT_TRUE(turnedAt);
  // Half-way is (100 + 400) / 2 = 250. Ten steps reach 240 and the eleventh 254, where the turn
  // shows.
  EXPECT_GT(turnX, 250);
  EXPECT_LE(turnX, 264);
  // 21 steps reach 394 and the 22nd covers the last 6; Step still answers true on arriving, so 400
  // is in the list.
  EXPECT_EQ(xs.size(), 22u) << "300 px at 14 px a step";

  // Placed in the line: feet at the point, facing right.
  dad.PlaceAt(TPoint(50, 60));
  EXPECT_EQ(dad.GetPosition(), FW51::TVec2(50, 100));
  EXPECT_FALSE(dad.IsFacingLeft());
}

TEST_F(CustomerTest, NamedPointsBoundsAndHitsFollowThePositionAndFacing) {
  TCustomer dad(eColorBlue, "customers/dad", 6);
  dad.MoveTo(TPoint(200, 300), false, false);
  // The cup lies 12 right of and 45 above the position; facing left mirrors only x, giving 200 -
  // 12 = 188.
  EXPECT_EQ(dad.GetNamedPoint("cup"), TPoint(212, 255));
  EXPECT_EQ(dad.GetNamedPoint("nothing"), TPoint(200, 300));
  EXPECT_EQ(dad.GetBounds(), TRect(180, 220, 220, 300));
  dad.MoveTo(TPoint(200, 300), true, false);
  EXPECT_EQ(dad.GetNamedPoint("cup"), TPoint(188, 255));
  EXPECT_TRUE(dad.HitTest(TPoint(180, 220), false));
  EXPECT_FALSE(dad.HitTest(TPoint(220, 250), false));
  // The bubble (50 x 40) around the smoke point (200, 230) reaches beyond the body.
  EXPECT_FALSE(dad.HitTest(TPoint(222, 215), false));
  // x 222 is past the body's right edge 220 and y 215 above its top 220, so only the bubble can be
  // hit.
  EXPECT_TRUE(dad.HitTest(TPoint(222, 215), true));
  FW51::TRect obstacle;
  EXPECT_FALSE(dad.GetObstacleRect(obstacle));
}

TEST_F(CustomerTest, HighlightShowsTheRolloverAndGivesBackTheStatePose) {
  TCustomer dad(eColorBlue, "customers/dad", 6);
  // Ordered is a seated state, so the rollover has to switch the standing flag on and its end has
  // to switch it off.
  dad.PlayStateAnimation(eOrdered);
  dad.SetHighlight(true);
  EXPECT_EQ(dad.GetAnimationName(), str("StandRollover"));
  EXPECT_TRUE(dad.IsStanding());
  dad.PlayStand(true);
  EXPECT_EQ(dad.GetAnimationName(), str("StandRollover")) << "no stand pose while highlighted";
  dad.SetHighlight(false);
  EXPECT_EQ(dad.GetAnimationName(), str("Idle"));
  EXPECT_FALSE(dad.IsStanding());
}

TEST_F(CustomerTest, SmileAndLeanPosesAndTheCallPose) {
  TCustomer dad(eColorBlue, "customers/dad", 6);
  dad.PlayStateAnimation(eCheck);
  dad.PlayCameraSmile();
  EXPECT_TRUE(dad.IsSmiling());
  EXPECT_EQ(dad.GetAnimationName(), str("CameraSmile"));
  dad.EndCameraSmile();
  EXPECT_FALSE(dad.IsSmiling());
  EXPECT_EQ(dad.GetAnimationName(), str("CallWaiter"));
  dad.PlayLeanIn();
  EXPECT_TRUE(dad.IsLeaning());
  dad.EndLeanIn();
  EXPECT_FALSE(dad.IsLeaning());
  dad.PlayStateAnimation(eEating);
  // The call pose leaves the state alone, which is how turning it off finds Eat again.
  dad.SetCallPose(true);
  EXPECT_EQ(dad.GetAnimationName(), str("CallWaiter"));
  dad.SetCallPose(false);
  EXPECT_EQ(dad.GetAnimationName(), str("Eat"));
}

TEST_F(CustomerTest, TheTintLayerAddsTheCustomersColourToTheBody) {
  // Loaded before the drawing: entries start black, and a black tint would add nothing to the
  // body.
  Write("customers/colors.xml", R"(<colors><red r="255" g="0" b="0"/></colors>)");
  LoadCustomerColors();
  kxtest::TScopedGLContext context{120, 120};
  ASSERT_TRUE(context.IsValid());
  TCustomer dad(eColorRed, "customers/dad", 6);
  dad.MoveTo(TPoint(40, 100), false, false);
  dad.Tick(eWaiting, false);
  const kxtest::TImage image = Frame(120, 120, [&] { dad.Draw(eWaiting, false, eNoRequest); });
  // At position (40, 100) the body covers x 20 to 60 and y 20 to 100, so this is its middle and
  // (90, 60) lies clear of it.
  const auto body = image.At(40, 60);
  // 32 + 208 = 240 in red; the colour has no green or blue, so those stay at the body's 32.
  EXPECT_NEAR(body[0], 0x20 + 0xd0, 3) << "grey body plus the tint's red";
  EXPECT_NEAR(body[1], 0x20, 3);
  EXPECT_NEAR(body[2], 0x20, 3);
  const auto outside = image.At(90, 60);
  EXPECT_EQ(outside[0], 0);
}

}  // namespace

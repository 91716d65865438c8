#include "game/sim/granny.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "game/stations/dish.h"
#include "game/stations/oven.h"
#include "game/testing/helpers_test_support.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"

namespace {

class GrannyTest : public helpers_test::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    Level({});
  }
  // The fixture's "GrannyConfig", then a level start.
  void StartWithConfig() {
    Publish();
    ASSERT_TRUE(script->RunScript("scripts/granny.lua"));
    StartLevel(0);
    granny = &floor->GetGranny();
  }
  static bool Playing(const TGrannyAnim* entry) { return entry->sprite->IsAnimating(-1); }

  TGranny* granny = nullptr;
};

TEST_F(GrannyTest, TheConfigurationKeepsTheFirstEntryOfAGestureAndSkipsIncompleteOnes) {
  StartWithConfig();
  EXPECT_EQ(granny->GetAnimationCount(), 3u) << "idle, chop and stir";
  EXPECT_EQ(granny->GetIdleDelay(), 2.0f);
  EXPECT_EQ(granny->GetIdleName(), FW51::str("idle"));
  const TGrannyAnim* chop = granny->Find("chop");
  ASSERT_NE(chop, nullptr);
  EXPECT_EQ(chop->position, FW51::TVec2(320, 210)) << "the first entry, not the spare";
  EXPECT_EQ(chop->sprite->GetAnimatedTexture()->GetName(), FW51::str("granny/chop.xml"));
  const TGrannyAnim* stir = granny->Find("stir");
  ASSERT_NE(stir, nullptr);
  EXPECT_EQ(stir->position, FW51::TVec2(300, 200)) << "the defaults";
  EXPECT_EQ(granny->Find("nothing"), nullptr);
  // The idle animation plays from the level start.
  EXPECT_EQ(granny->GetCurrent(), granny->Find("idle"));
  EXPECT_TRUE(granny->IsIdle());
  EXPECT_TRUE(Playing(granny->GetCurrent()));

  // A second level start keeps the entries and reads the table again.
  Reset();
  EXPECT_EQ(granny->GetAnimationCount(), 3u);
  EXPECT_EQ(granny->GetCurrent(), granny->Find("idle"));
}

TEST_F(GrannyTest, AGestureLoopsUntilIdleAndTheIdleAnimationWaitsItsDelay) {
  StartWithConfig();
  // Its idle animation (400 ms) plays once; the idle delay counts on.
  Steps(25);
  EXPECT_FALSE(Playing(granny->Find("idle")));
  EXPECT_NEAR(granny->GetIdleTimer(), 0.5f, 1e-4f);
  // An idle oven sends the animator back to idle every step: it cooks a dish that never
  // finishes (a step without ingredients), started without the animator.
  script->DoLuaString("EndlessDish = {steps = {{background = 'cooking/board'}}}", -1, 0);
  auto dish = std::make_unique<TDish>();
  dish->Load("EndlessDish");
  floor->GetOven().AddOrder(0, std::move(dish));
  floor->GetOven().Update(sim_test::kStepSeconds, {}, nullptr, nullptr);
  ASSERT_TRUE(floor->GetOven().IsCooking());
  granny->PlayGesture("chop");
  const TGrannyAnim* chop = granny->Find("chop");
  EXPECT_EQ(granny->GetCurrent(), chop);
  EXPECT_FALSE(granny->IsIdle());
  // The chop lasts 300 ms; the step after it ended plays it again.
  int ends = 0;
  bool ended = false;
  for (int step = 0; step < 100; ++step) {
    Step();
    if (!Playing(chop)) {
      EXPECT_FALSE(ended) << "stopped two steps in a row at " << step;
      ++ends;
    }
    ended = !Playing(chop);
  }
  EXPECT_EQ(ends, 6) << "2 s of chopping";
  const float before = granny->GetIdleTimer();

  // A gesture the animator does not know: the idle entry, not started.
  granny->PlayGesture("whisk");
  const TGrannyAnim* idle = granny->Find("idle");
  EXPECT_EQ(granny->GetCurrent(), idle);
  EXPECT_TRUE(granny->IsIdle());
  EXPECT_EQ(granny->GetIdleTimer(), before) << "the timer is not reset";
  EXPECT_FALSE(Playing(idle)) << "its animation from the level start is over";
  int steps = 0;
  while (!Playing(idle) && steps < 500) {
    Step();
    ++steps;
  }
  // The idle delay counts only while idle: 2 s in all, 0.5 s of them before the chop.
  EXPECT_EQ(steps, 100 - static_cast<int>(before / 0.02f + 0.5f));
  EXPECT_EQ(granny->GetIdleTimer(), 0.0f);

  // Back to idle from a gesture starts the idle animation at once.
  granny->PlayGesture("stir");
  granny->ReturnToIdle();
  EXPECT_EQ(granny->GetCurrent(), idle);
  EXPECT_TRUE(Playing(idle));
  granny->ReturnToIdle();
  EXPECT_TRUE(granny->IsIdle());
}

TEST_F(GrannyTest, WithoutATableOfItsNameTheAnimatorIsEmptyAndSaysSo) {
  for (const char* value : {"nil", "5", "'config'"}) {
    SCOPED_TRACE(value);
    script->DoLuaString((std::string("GrannyConfig = ") + value).c_str(), -1, 0);
    lines.clear();
    StartLevel(0);
    TGranny& empty = floor->GetGranny();
    EXPECT_EQ(empty.GetCurrent(), nullptr);
    EXPECT_EQ(empty.GetAnimationCount(), 0u);
    int said = 0;
    for (const std::string& line : lines) said += line.find("GrannyConfig") != std::string::npos;
    EXPECT_EQ(said, 1);
    empty.PlayGesture("chop");
    empty.ReturnToIdle();
    Steps(3);
    empty.Draw();
    EXPECT_EQ(empty.GetCurrent(), nullptr);
  }
}

}  // namespace

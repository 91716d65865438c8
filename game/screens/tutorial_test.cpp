#include "game/screens/tutorial.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/session/session_test_support.h"

namespace {

using TutorialTest = session_test::ProgressTest;

// Every query of a tutorial that lets the player do anything.
void ExpectAllowsEverything(const ITutorial& tutorial) {
  for (int event = eTutorialGroupArrived; event <= eTutorialTableEnd; ++event) {
    EXPECT_TRUE(tutorial.AllowsEvent(event, -1)) << event;
    EXPECT_TRUE(tutorial.AllowsEvent(event, 3)) << event;
  }
  EXPECT_TRUE(tutorial.AllowsSeating());
  EXPECT_TRUE(tutorial.AllowsTable(0));
  EXPECT_TRUE(tutorial.AllowsTable(101));
  EXPECT_TRUE(tutorial.IsWaitingForStart());
  EXPECT_TRUE(tutorial.IsOutsideCookingSteps());
}

TEST_F(TutorialTest, OffUntilSwitchedOnAndThenWithoutStepsItAllowsEverything) {
  std::unique_ptr<ITutorial> tutorial = std::make_unique<TTutorial>();
  auto& own = static_cast<TTutorial&>(*tutorial);
  EXPECT_FALSE(tutorial->IsEnabled());
  ExpectAllowsEverything(*tutorial);
  tutorial->Update(1.5f);
  EXPECT_EQ(own.GetStepTime(), 0.0f) << "time stands still while off";

  Session().SetCurrentRestaurant("diner");
  tutorial->ResetForLevel();
  EXPECT_FALSE(tutorial->IsEnabled()) << "a level reset switches nothing on";

  tutorial->SetEnabled(true);
  EXPECT_TRUE(tutorial->IsEnabled());
  ExpectAllowsEverything(*tutorial);
  tutorial->OnEvent(eTutorialPartySeated, 1);
  tutorial->StepBack(eTutorialPartySeated);
  EXPECT_EQ(own.GetStepIndex(), 0);
  tutorial->Update(0.25f);
  tutorial->Update(0.5f);
  EXPECT_FLOAT_EQ(own.GetStepTime(), 0.75f);
  tutorial->Draw();
  tutorial->ResetForLevel();
  EXPECT_EQ(own.GetStepTime(), 0.0f);
  EXPECT_TRUE(tutorial->IsEnabled());
  tutorial->SetEnabled(false);
  EXPECT_FALSE(tutorial->IsEnabled());
}

TEST_F(TutorialTest, TheTutorialLevelsAreTheDinersFirst) {
  TTutorial tutorial;
  const struct {
    const char* restaurant;
    int level;
    bool on;
    bool outsideTutorialLevel;
    bool outsideFirstLevel;
  } cases[] = {
      {"diner", 0, false, false, false},  {"diner", 0, true, false, false},
      {"diner", 1, false, true, true},    {"diner", 1, true, false, true},
      {"toshiros", 0, false, true, true}, {"toshiros", 2, true, true, true},
      {"Diner", 0, false, true, true},
  };
  for (const auto& c : cases) {
    Session().SetCurrentRestaurant(c.restaurant);
    Session().SetCurrentLevel(c.level);
    tutorial.SetEnabled(c.on);
    EXPECT_EQ(tutorial.IsOutsideTutorialLevel(), c.outsideTutorialLevel)
        << c.restaurant << " " << c.level << " " << c.on;
    EXPECT_EQ(TTutorial::IsOutsideFirstLevel(), c.outsideFirstLevel)
        << c.restaurant << " " << c.level;
  }
}

TEST(Tutorial, WithoutASessionEveryLevelIsOutside) {
  TTutorial tutorial;
  EXPECT_TRUE(tutorial.IsOutsideTutorialLevel());
  EXPECT_TRUE(ITutorial::IsOutsideFirstLevel());
  EXPECT_TRUE(ITutorial::Allows(nullptr, eTutorialFoodTaken, 2));
  EXPECT_TRUE(ITutorial::Allows(&tutorial, eTutorialFoodTaken, 2));
}

}  // namespace

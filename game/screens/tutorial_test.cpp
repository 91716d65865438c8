#include "game/screens/tutorial.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/testing/screens_test_support.h"
#include "game/testing/session_test_support.h"
#include "render/renderer.h"
#include "testing/gl_context.h"
#include "windows/button.h"

namespace {

using screens_test::ProgressScreensTest;
using TutorialTest = ProgressScreensTest;

constexpr float kPi = 3.1415927f;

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
}

// Sends what the current step waits for: its event (a key of -1 answered with the chosen
// table, table 1 before one is chosen), or the time of a timed step.
void Satisfy(TTutorial& tutorial) {
  const TTutorial::TTutorialStep& step = TTutorial::GetStep(tutorial.GetStepIndex());
  const int chosen = tutorial.GetChosenTable() >= 0 ? tutorial.GetChosenTable() : 1;
  if (step.event == eTutorialFourSeconds) {
    tutorial.Update(4.1f);
  } else if (step.event == eTutorialTwoSeconds) {
    tutorial.Update(2.1f);
  } else {
    tutorial.OnEvent(step.event, step.key >= 0 ? step.key : chosen);
  }
}

// Satisfies steps until the tutorial stands on the row; false when it never gets there.
bool RunTo(TTutorial& tutorial, int row) {
  for (int guard = 0; guard < 60 && tutorial.IsEnabled(); ++guard) {
    if (tutorial.GetStepIndex() == row) return true;
    Satisfy(tutorial);
  }
  return tutorial.GetStepIndex() == row;
}

TEST(Tutorial, TheStepTableHoldsTwoTutorialsAndItsEnd) {
  ASSERT_EQ(TTutorial::GetStepCount(), 54);
  const struct {
    int row;
    int event;
    int key;
    const char* text;
    int mode;
  } rows[] = {
      {0, eTutorialLevelMarker, 1, "", 0},
      {3, eTutorialPartySeated, -1, "game.tutorial.02", 0},
      {5, eTutorialOrderTaken, TTutorial::kChosenTable, "game.tutorial.04", 0},
      {14, eTutorialOkPressed, -1, "game.tutorial.13", 0},
      {15, eTutorialOkPressed, -1, "game.tutorial.36", 0},
      {21, eTutorialOrderTaken, -1, "game.tutorial.31", 0},
      {24, eTutorialTicketDragBegan, -1, "game.tutorial.17", 0},
      {39, eTutorialFourSeconds, -1, "game.tutorial.26", TTutorial::kStoryOnly},
      {41, eTutorialEnd, -1, "end", 0},
      {42, eTutorialLevelMarker, 2, "", 0},
      {44, eTutorialPartySeatedAgain, 2, "game.tutorial.28", 0},
      {48, eTutorialCookingOpened, -1, "game.tutorial.29", 0},
      {49, eTutorialCookingStepDone, -1, "game.tutorial.35", 0},
      {51, eTutorialTwoPlayerNote, -1, "game.tutorial.30", 0},
      {53, eTutorialTableEnd, -1, "end", 0},
  };
  for (const auto& want : rows) {
    const TTutorial::TTutorialStep& step = TTutorial::GetStep(want.row);
    EXPECT_EQ(step.event, want.event) << want.row;
    EXPECT_EQ(step.key, want.key) << want.row;
    EXPECT_STREQ(step.textKey, want.text) << want.row;
    EXPECT_EQ(step.mode, want.mode) << want.row;
  }
  // The arrows: row 20 points at both tables, row 2 at the guests, row 13 right at the cart,
  // rows 14 and 15 at the first party's table, whose chairs took its colours, row 48 at the
  // Cook button.
  const auto& two = TTutorial::GetStep(20).arrows;
  EXPECT_EQ(two[0].target, 0);
  EXPECT_EQ(two[1].target, 1);
  EXPECT_EQ(two[2].x, -1);
  EXPECT_EQ(TTutorial::GetStep(2).arrows[0].target, TTutorial::kAtGuests);
  EXPECT_EQ(TTutorial::GetStep(13).arrows[0].target, TTutorial::kAtPoint);
  EXPECT_FLOAT_EQ(TTutorial::GetStep(13).arrows[0].angle, 4.712389f);
  EXPECT_EQ(TTutorial::GetStep(14).arrows[0].target, TTutorial::kChosenTable);
  EXPECT_EQ(TTutorial::GetStep(15).arrows[0].target, TTutorial::kChosenTable);
  EXPECT_EQ(TTutorial::GetStep(48).arrows[0].target, TTutorial::kAtCookButton);
}

TEST_F(TutorialTest, ALevelResetSwitchesTheDinersFirstTwoLevelsOnAndFindsTheirMarker) {
  const struct {
    const char* restaurant;
    int level;
    int gameMode;
    bool on;
    int row;
  } cases[] = {
      {"diner", 0, TGameSession::kStoryMode, true, 1},
      {"diner", 1, TGameSession::kStoryMode, true, 43},
      {"diner", 1, TGameSession::kEndlessMode, true, 43},
      {"diner", 3, TGameSession::kStoryMode, false, 53},
      {"toshiros", 0, TGameSession::kStoryMode, false, 1},
      {"Diner", 1, TGameSession::kStoryMode, false, 43},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.restaurant) + " " + std::to_string(c.level));
    TTutorial tutorial;
    Session().SetCurrentRestaurant(c.restaurant);
    Session().SetCurrentLevel(c.level);
    Session().SetCurrentGameMode(c.gameMode);
    tutorial.ResetForLevel();
    EXPECT_EQ(tutorial.IsEnabled(), c.on);
    EXPECT_EQ(tutorial.GetStepIndex(), c.row);
    EXPECT_EQ(tutorial.GetStepTime(), 0.0f);
    // Every row before the current one is done, none from it on.
    for (int row = 0; row < TTutorial::GetStepCount(); ++row) {
      EXPECT_EQ(TTutorial::GetStep(row).done, row < c.row) << row;
    }
  }
  // On "diner" level 1 the overlay waits for the first group.
  TTutorial tutorial;
  Session().SetCurrentRestaurant("diner");
  Session().SetCurrentLevel(1);
  tutorial.ResetForLevel();
  EXPECT_TRUE(tutorial.IsWaitingForStart());
  EXPECT_FALSE(tutorial.AllowsSeating());
  EXPECT_TRUE(tutorial.IsOutsideCookingSteps());
  // A reset never switches it off.
  Session().SetCurrentLevel(5);
  tutorial.ResetForLevel();
  EXPECT_TRUE(tutorial.IsEnabled());
  EXPECT_EQ(tutorial.GetStepIndex(), 53);
}

TEST_F(TutorialTest, OffItAllowsEverythingAndIgnoresEvents) {
  TTutorial tutorial;
  Session().SetCurrentRestaurant("toshiros");
  tutorial.ResetForLevel();
  ASSERT_FALSE(tutorial.IsEnabled());
  ExpectAllowsEverything(tutorial);
  tutorial.OnEvent(eTutorialGroupArrived, -1);
  EXPECT_EQ(tutorial.GetStepIndex(), 1);
  tutorial.Update(5.0f);
  EXPECT_EQ(tutorial.GetStepTime(), 0.0f) << "time stands still while off";
}

TEST_F(TutorialTest, ARowWithoutATextKeyShowsNoTextAndLooksNothingUp) {
  Session().SetCurrentRestaurant("diner");
  Session().SetCurrentLevel(0);
  lines.clear();
  TTutorial tutorial;
  tutorial.ResetForLevel();
  ASSERT_TRUE(tutorial.IsEnabled());
  EXPECT_EQ(tutorial.GetStepIndex(), 1);
  EXPECT_EQ(tutorial.GetText(), FW51::str());
  EXPECT_FALSE(Traced("Missing string")) << "rows 0 and 1 have no text";
}

TEST_F(TutorialTest, TheFirstTutorialSeatsAtAnyTableFollowsItAndStepsBackWhenDropped) {
  TTutorial tutorial;
  Session().SetCurrentRestaurant("diner");
  Session().SetCurrentLevel(0);
  tutorial.ResetForLevel();
  ASSERT_TRUE(tutorial.IsEnabled());
  EXPECT_TRUE(tutorial.IsWaitingForStart());
  EXPECT_FALSE(tutorial.AllowsSeating()) << "nobody to seat before the first group";

  tutorial.OnEvent(eTutorialGroupArrived, -1);
  EXPECT_EQ(tutorial.GetStepIndex(), 2);
  EXPECT_TRUE(tutorial.AllowsSeating());
  tutorial.Update(0.5f);
  tutorial.OnEvent(eTutorialPartyPickedUp, -1);
  ASSERT_EQ(tutorial.GetStepIndex(), 3);
  EXPECT_EQ(tutorial.GetStepTime(), 0.0f);
  EXPECT_TRUE(tutorial.AllowsSeating());
  EXPECT_TRUE(tutorial.AllowsTable(0)) << "any table";
  EXPECT_TRUE(tutorial.AllowsTable(1));
  EXPECT_FALSE(tutorial.AllowsEvent(eTutorialOrderTaken, 1));

  // Dropped elsewhere: back to picking up, its text shown again.
  tutorial.Update(0.25f);
  tutorial.StepBack(eTutorialPartyPickedUp);
  EXPECT_EQ(tutorial.GetStepIndex(), 3) << "only the current step's event steps back";
  tutorial.StepBack(eTutorialPartySeated);
  EXPECT_EQ(tutorial.GetStepIndex(), 2);
  EXPECT_EQ(tutorial.GetText(), FW51::str("#####")) << "no string table row: the fallback";
  EXPECT_EQ(tutorial.GetStepTime(), 0.0f);

  // Seated at the first table (1, 2, 3, 19): the steps after it wait for that table.
  tutorial.OnEvent(eTutorialPartyPickedUp, -1);
  for (const int event :
       {eTutorialPartySeated, eTutorialPartySeatedAgain, eTutorialPartySeatedLast}) {
    tutorial.OnEvent(event, 0);
  }
  EXPECT_EQ(tutorial.GetStepIndex(), 4);
  EXPECT_EQ(tutorial.GetChosenTable(), 0);
  EXPECT_TRUE(TTutorial::GetStep(3).done);
  EXPECT_FALSE(tutorial.AllowsSeating());
  tutorial.OnEvent(eTutorialReadyToOrder, 1);
  EXPECT_EQ(tutorial.GetStepIndex(), 4) << "the other table is not theirs";
  tutorial.OnEvent(eTutorialReadyToOrder, 0);
  EXPECT_EQ(tutorial.GetStepIndex(), 5);
  EXPECT_TRUE(tutorial.AllowsEvent(eTutorialOrderTaken, 0));
  EXPECT_FALSE(tutorial.AllowsEvent(eTutorialOrderTaken, 1));
  // A new level forgets the choice.
  tutorial.ResetForLevel();
  EXPECT_EQ(tutorial.GetChosenTable(), -1);
}

// A click for a step ahead is allowed while only clicks lie between: up to the first step that
// waits for the game (or a drag, OK, the kitchen). The steps' own events stay strict.
TEST_F(TutorialTest, AClickForTheStepsAheadIsAllowedUpToTheNextWait) {
  Session().SetCurrentRestaurant("diner");
  Session().SetCurrentLevel(0);
  const struct {
    int row;
    int event;
    int key;
    bool allowed;
  } cases[] = {
      {5, eTutorialOrderTaken, 1, true},         // the step itself
      {5, eTutorialTicketDelivered, -1, true},   // the wheel after the order
      {5, eTutorialFoodTaken, 1, false},         // past the cooking
      {4, eTutorialOrderTaken, 1, false},        // nothing while they read
      {11, eTutorialDishesTaken, 1, true},       // the check, then the dishes
      {11, eTutorialDishesDropped, -1, true},    // and the cart
      {11, eTutorialDishesTaken, 0, false},      // not at the other table
      {20, eTutorialTicketDelivered, -1, true},  // the wheel during both orders
      {27, eTutorialFoodServed, 0, true},        // serve while picking up
      {35, eTutorialDishesDropped, -1, true},    // the cart during the clearing
      {37, eTutorialOrderTaken, 0, false},       // the end of the lesson is a wait
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row) + " event " + std::to_string(c.event));
    TTutorial tutorial;
    tutorial.ResetForLevel();
    ASSERT_TRUE(RunTo(tutorial, c.row));
    EXPECT_EQ(tutorial.AllowsClick(c.event, c.key), c.allowed);
    EXPECT_EQ(ITutorial::Allows(&tutorial, c.event, c.key), c.allowed);
    EXPECT_EQ(tutorial.AllowsEvent(c.event, c.key),
              TTutorial::GetStep(c.row).event == c.event && c.key == 1);
  }
  TTutorial off;
  EXPECT_TRUE(off.AllowsClick(eTutorialDishesDropped, -1));
}

// While tickets for a combined cooking are on their way, the kitchen waits for them.
TEST_F(TutorialTest, TheKitchenWaitsForTheTicketsOfTheCookingSteps) {
  Session().SetCurrentRestaurant("diner");
  const struct {
    int level;
    int row;
    bool outside;
  } cases[] = {
      {0, 5, true},    // one order: it cooks by itself
      {0, 7, true},    // the cook at work
      {0, 20, false},  // both orders, to be combined
      {0, 23, false},  // the second ticket
      {0, 24, false},  // the drag
      {0, 27, true},   // the food is out
      {1, 46, false},  // the order the player cooks
      {1, 48, false},  // the Cook button
      {1, 49, false},  // the hands-on cooking
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row));
    Session().SetCurrentLevel(c.level);
    TTutorial tutorial;
    tutorial.ResetForLevel();
    ASSERT_TRUE(RunTo(tutorial, c.row));
    EXPECT_EQ(tutorial.IsOutsideCookingSteps(), c.outside);
  }
}

TEST_F(TutorialTest, ARefusedClickKeepsTheStepAndShakesItsBoxAWhile) {
  Session().SetCurrentRestaurant("diner");
  Session().SetCurrentLevel(0);
  TTutorial tutorial;
  tutorial.ResetForLevel();
  ASSERT_TRUE(RunTo(tutorial, 4));
  tutorial.Update(1.0f);
  tutorial.RefuseClick();
  EXPECT_EQ(tutorial.GetStepIndex(), 4);
  EXPECT_EQ(tutorial.GetStepTime(), 0.0f);
  EXPECT_GT(tutorial.GetShakeTime(), 0.0f);
  tutorial.Update(0.2f);
  EXPECT_GT(tutorial.GetShakeTime(), 0.0f);
  tutorial.Update(0.3f);
  EXPECT_EQ(tutorial.GetShakeTime(), 0.0f) << "the shake is short";
  tutorial.RefuseClick();
  Satisfy(tutorial);
  EXPECT_EQ(tutorial.GetShakeTime(), 0.0f) << "the next step starts still";
}

TEST_F(TutorialTest, StepBackOnTheFirstRowDoesNothing) {
  TTutorial tutorial;
  tutorial.SetEnabled(true);
  tutorial.StepBack(eTutorialLevelMarker);
  EXPECT_EQ(tutorial.GetStepIndex(), 0);
}

TEST_F(TutorialTest, AnEventAheadOfItsStepIsPassedOverLater) {
  Session().SetCurrentRestaurant("diner");
  Session().SetCurrentLevel(0);
  {
    // Two orders taken in turn: row 20, then row 21.
    TTutorial tutorial;
    tutorial.ResetForLevel();
    ASSERT_TRUE(RunTo(tutorial, 20));
    tutorial.OnEvent(eTutorialOrderTaken, 5);
    EXPECT_EQ(tutorial.GetStepIndex(), 21);
    tutorial.OnEvent(eTutorialOrderTaken, 6);
    EXPECT_EQ(tutorial.GetStepIndex(), 22);
  }
  {
    // An order taken while row 18 waits marks row 20; the overlay skips it on its way.
    TTutorial tutorial;
    tutorial.ResetForLevel();
    ASSERT_TRUE(RunTo(tutorial, 18));
    tutorial.OnEvent(eTutorialOrderTaken, 5);
    EXPECT_EQ(tutorial.GetStepIndex(), 18);
    EXPECT_TRUE(TTutorial::GetStep(20).done);
    EXPECT_FALSE(TTutorial::GetStep(21).done);
    tutorial.OnEvent(eTutorialPartySeatedLast, 2);
    tutorial.OnEvent(eTutorialPartySeatedLast, 3);
    EXPECT_EQ(tutorial.GetStepIndex(), 21);
    // Seatings and the ticket drag are never marked ahead.
    tutorial.OnEvent(eTutorialPartyPickedUp, -1);
    tutorial.OnEvent(eTutorialTicketDragBegan, -1);
    EXPECT_FALSE(TTutorial::GetStep(24).done);
  }
}

TEST_F(TutorialTest, TheFourSecondPauseIsStoryOnly) {
  Session().SetCurrentRestaurant("diner");
  Session().SetCurrentLevel(0);
  {
    Session().SetCurrentGameMode(TGameSession::kStoryMode);
    TTutorial tutorial;
    tutorial.ResetForLevel();
    ASSERT_TRUE(RunTo(tutorial, 38));
    Satisfy(tutorial);
    ASSERT_EQ(tutorial.GetStepIndex(), 39);
    tutorial.Update(3.9f);
    EXPECT_EQ(tutorial.GetStepIndex(), 39);
    tutorial.Update(0.2f);
    EXPECT_EQ(tutorial.GetStepIndex(), 40) << "4 seconds passed";
  }
  {
    Session().SetCurrentGameMode(TGameSession::kEndlessMode);
    TTutorial tutorial;
    tutorial.ResetForLevel();
    ASSERT_TRUE(RunTo(tutorial, 38));
    Satisfy(tutorial);
    EXPECT_EQ(tutorial.GetStepIndex(), 40) << "row 39 stops in story games only";
  }
}

TEST_F(TutorialTest, TheEndStepSwitchesItOffAndTheSecondTutorialShowsTheTwoPlayerNote) {
  Session().SetCurrentRestaurant("diner");
  Session().SetCurrentLevel(0);
  TTutorial first;
  first.ResetForLevel();
  ASSERT_TRUE(RunTo(first, 40));
  first.OnEvent(eTutorialOkPressed, -1);
  EXPECT_EQ(first.GetStepIndex(), 41);
  EXPECT_FALSE(first.IsEnabled());
  ExpectAllowsEverything(first);

  Session().SetCurrentLevel(1);
  Write("twoplayer.lua",
        "MakeDialog{ Window{ name = 'twoplayer', x = 0, y = 0, w = 10, h = 10 } }");
  Eval("ReadFile('twoplayer.lua')");
  FW51::TWindow* note = dialog->FindChild("twoplayer", -1);
  ASSERT_NE(note, nullptr);
  note->SetFlags(note->GetFlags() & ~(FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled));
  TTutorial second;
  second.ResetForLevel();
  EXPECT_EQ(second.GetStepIndex(), 43);
  second.OnEvent(eTutorialGroupArrived, -1);
  EXPECT_FALSE(second.AllowsTable(1));
  EXPECT_TRUE(second.AllowsTable(2));
  ASSERT_TRUE(RunTo(second, 48));
  EXPECT_FALSE(second.IsOutsideCookingSteps());
  // The cooking window opened, then closed again before a step was cooked: back to the button.
  second.OnEvent(eTutorialCookingOpened, -1);
  EXPECT_EQ(second.GetStepIndex(), 49);
  second.StepBack(eTutorialCookingStepDone);
  EXPECT_EQ(second.GetStepIndex(), 48);
  second.OnEvent(eTutorialCookingOpened, -1);
  Call("AdvanceCookingGestureTutorial");
  EXPECT_EQ(second.GetStepIndex(), 50);
  Satisfy(second);
  ASSERT_EQ(second.GetStepIndex(), 51);
  second.Update(0.02f);
  EXPECT_TRUE(note->HasFlags(FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled));
  EXPECT_EQ(second.GetStepIndex(), 52);
  EXPECT_FALSE(second.IsEnabled());
}

TEST_F(TutorialTest, TheLuaGlobalsReachTheNewestTutorialAndNothingOnceItIsGone) {
  Session().SetCurrentRestaurant("diner");
  Session().SetCurrentLevel(0);
  auto tutorial = std::make_unique<TTutorial>();
  tutorial->SetEnabled(true);
  Call("ResetTutorial");
  EXPECT_EQ(tutorial->GetStepIndex(), 1);
  ASSERT_TRUE(RunTo(*tutorial, 14));
  Call("TutorialOkPress");
  EXPECT_EQ(tutorial->GetStepIndex(), 15);

  tutorial.reset();
  lines.clear();
  Call("TutorialOkPress");
  Call("ResetTutorial");
  EXPECT_TRUE(Traced("TutorialOkPress: called after its owner was destroyed"));
  EXPECT_TRUE(Traced("ResetTutorial: called after its owner was destroyed"));
}

TEST(Tutorial, WithoutASessionEveryLevelIsOutside) {
  TTutorial tutorial;
  EXPECT_TRUE(tutorial.IsOutsideTutorialLevel());
  EXPECT_TRUE(ITutorial::IsOutsideFirstLevel());
  EXPECT_TRUE(ITutorial::Allows(nullptr, eTutorialFoodTaken, 2));
  EXPECT_TRUE(ITutorial::Allows(&tutorial, eTutorialFoodTaken, 2));
  tutorial.ResetForLevel();
  EXPECT_FALSE(tutorial.IsEnabled());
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

// The game screen's controls of the overlay, as its window file makes them.
constexpr const char kControls[] = R"(MakeDialog{
  Button{ name = 'skiptutorial', x = 888, y = 12, w = 120, h = 48 },
  Button{ name = 'okButton', x = 0, y = 0, w = 58, h = 44 } })";

TEST_F(TutorialTest, SkipEndsTheTutorialWhereverItStandsAndTakesItsControlsAway) {
  Open("windows/controls.lua", kControls);
  FW51::TWindow* skip = Find("skiptutorial");
  FW51::TWindow* ok = Find("okButton");
  ASSERT_NE(skip, nullptr);
  ASSERT_NE(ok, nullptr);
  constexpr int kShown = FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled;
  const struct {
    int level;
    int row;
    int endRow;
  } cases[] = {
      {0, 1, 41},   // before the first group
      {0, 3, 41},   // a party in hand
      {0, 14, 41},  // waiting for OK
      {1, 48, 52},  // the kitchen held for the player's hands
      {1, 49, 52},  // the cooking window open
  };
  Session().SetCurrentRestaurant("diner");
  for (const auto& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level + 1) + " row " + std::to_string(c.row));
    Session().SetCurrentLevel(c.level);
    TTutorial tutorial;
    tutorial.ResetForLevel();
    EXPECT_TRUE(skip->HasFlags(kShown)) << "Skip shows while the tutorial runs";
    ASSERT_TRUE(RunTo(tutorial, c.row));
    EXPECT_EQ(ok->HasFlags(kShown), c.row == 14);
    Call("SkipTutorial");
    EXPECT_FALSE(tutorial.IsEnabled());
    EXPECT_EQ(tutorial.GetStepIndex(), c.endRow);
    EXPECT_TRUE(tutorial.IsOutsideCookingSteps()) << "the kitchen cooks on";
    ExpectAllowsEverything(tutorial);
    EXPECT_FALSE(skip->HasFlags(FW51::TWindow::kFlagVisible));
    EXPECT_FALSE(ok->HasFlags(FW51::TWindow::kFlagVisible));
    // Events after the skip change nothing; a second skip neither.
    tutorial.OnEvent(eTutorialOkPressed, -1);
    tutorial.Skip();
    EXPECT_EQ(tutorial.GetStepIndex(), c.endRow);
  }
  // A level without a tutorial hides Skip at its start; the next tutorial level shows it again.
  Session().SetCurrentLevel(2);
  TTutorial later;
  later.ResetForLevel();
  EXPECT_FALSE(skip->HasFlags(FW51::TWindow::kFlagVisible));
  Session().SetCurrentLevel(1);
  later.ResetForLevel();
  EXPECT_TRUE(skip->HasFlags(kShown));
}

TEST_F(TutorialTest, ARefusedTableKeepsTheSeatingStepWhereOtherDropsStepBack) {
  Session().SetCurrentRestaurant("diner");
  Session().SetCurrentLevel(1);
  TTutorial tutorial;
  tutorial.ResetForLevel();
  ASSERT_TRUE(RunTo(tutorial, 44));
  ASSERT_FALSE(tutorial.AllowsTable(0)) << "the second day names table 3";
  tutorial.Update(1.0f);
  tutorial.RefuseTable();
  EXPECT_EQ(tutorial.GetStepIndex(), 44) << "the step that names the table stays";
  EXPECT_EQ(tutorial.GetStepTime(), 0.0f);
  EXPECT_GT(tutorial.GetShakeTime(), 0.0f);
  // A pick-up on that step changes nothing; the drop at the right table moves on.
  tutorial.OnEvent(eTutorialPartyPickedUp, -1);
  EXPECT_EQ(tutorial.GetStepIndex(), 44);
  tutorial.OnEvent(eTutorialPartySeatedAgain, 2);
  EXPECT_EQ(tutorial.GetStepIndex(), 45);
  // Off, a refusal does nothing.
  tutorial.SetEnabled(false);
  tutorial.RefuseTable();
  EXPECT_EQ(tutorial.GetStepIndex(), 45);
}

// Drawing: the overlay in a window of the dialog, on a 1024 x 768 surface over a white screen.
class TTutorialWindow : public FW51::TWindow {
 public:
  void Draw() override {
    if (tutorial) tutorial->Draw();
  }
  TTutorial* tutorial = nullptr;
};

class TutorialDrawTest : public ProgressScreensTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(context.IsValid());
    ProgressScreensTest::SetUp();
    StartRenderer(kWidth, kHeight);
    root->color = FW51::TColor(1, 1, 1, 1);
    WritePng(TTutorial::kBoxTexture, 200, 100, kBlue);
    WritePng(TTutorial::kArrowTexture, 20, 40, kRed);
    windows->RegisterWindowClass("TutorialLayer",
                                 [] { return static_cast<FW51::TWindow*>(new TTutorialWindow()); });
  }
  void TearDown() override {
    ProgressScreensTest::TearDown();
    FW51::TRenderer::DeleteInstance();
  }

  kxtest::TImage Frame() {
    windows->Draw();
    return kxtest::ReadPixels(0, 0, kWidth, kHeight, true);
  }

  static constexpr int kWidth = 1024;
  static constexpr int kHeight = 768;
  static constexpr std::array<uint8_t, 4> kBlue{0, 0, 255, 255};
  static constexpr std::array<uint8_t, 4> kRed{255, 0, 0, 255};
  static constexpr std::array<uint8_t, 4> kWhite{255, 255, 255, 255};

  kxtest::TScopedGLContext context{kWidth, kHeight};
};

TEST_F(TutorialDrawTest, TheBoxArrowsAndOkButtonFollowTheStep) {
  Open("windows/layer.lua", R"(MakeDialog{
    Button{ name = 'okButton', x = 10, y = 10, w = 60, h = 30 },
    TutorialLayer{ name = 'layer', x = 0, y = 0, w = 1024, h = 768 } })");
  auto* layer = dynamic_cast<TTutorialWindow*>(Find("layer"));
  ASSERT_NE(layer, nullptr);
  FW51::TWindow* ok = Find("okButton");
  ASSERT_NE(ok, nullptr);
  // The overlay looks for the OK button under the top modal window's parent.
  ASSERT_EQ(windows->GetTopModal(), dialog);

  Session().SetCurrentRestaurant("diner");
  Session().SetCurrentLevel(0);
  TTutorial tutorial;
  layer->tutorial = &tutorial;
  tutorial.ResetForLevel();

  // Row 1 has no box: nothing drawn, and no OK button.
  kxtest::TImage image = Frame();
  EXPECT_EQ(image.At(600, 655), kWhite);
  EXPECT_FALSE(ok->HasFlags(FW51::TWindow::kFlagVisible));

  // Row 6 at time 0 (no bounce): the box round (600, 655), the arrow at the ticket wheel round
  // (450, 212), turned to point right; the button hidden.
  ASSERT_TRUE(RunTo(tutorial, 6));
  now.emplace(0);
  image = Frame();
  kxtest::SavePng(kxtest::ArtifactDir() + "/tutorial_row6.png", image);
  EXPECT_EQ(image.At(510, 615), kBlue);
  EXPECT_EQ(image.At(690, 700), kBlue);
  EXPECT_EQ(image.At(495, 655), kWhite);
  EXPECT_EQ(image.At(450, 212), kRed);
  EXPECT_EQ(image.At(468, 212), kRed);
  EXPECT_EQ(image.At(472, 212), kWhite);
  EXPECT_EQ(image.At(450, 225), kWhite);
  EXPECT_FALSE(ok->HasFlags(FW51::TWindow::kFlagVisible));
  EXPECT_EQ(tutorial.GetBoxRect(), FW51::TRect(500, 605, 700, 705));
  EXPECT_EQ(tutorial.GetTextRect(),
            FW51::TRect(500 + TTutorial::kTextLeft, 605 + TTutorial::kTextTop,
                        500 + TTutorial::kTextRight, 605 + TTutorial::kTextBottom));

  // A quarter bounce later (sin = 1) the arrow pointing right sits 5 pixels further right.
  now.emplace(static_cast<uint32_t>(std::lround(kPi / 2 / 0.008f)));
  image = Frame();
  EXPECT_EQ(image.At(473, 212), kRed);
  EXPECT_EQ(image.At(433, 212), kWhite);

  // A refusal shakes the box sideways (54 ms in, about 7 pixels to the left); still again once
  // the shake is over.
  tutorial.RefuseClick();
  tutorial.Update(0.054f);
  image = Frame();
  EXPECT_EQ(image.At(495, 655), kBlue);
  EXPECT_EQ(image.At(697, 655), kWhite);
  tutorial.Update(0.5f);
  image = Frame();
  EXPECT_EQ(image.At(495, 655), kWhite);
  EXPECT_EQ(image.At(705, 655), kWhite);

  // Rows 14 and 15 wait for OK: the button shows on the box's tray as each step begins, drawn
  // or not; the last press moves on to row 16, which has no box, and the button goes with the
  // step.
  ASSERT_TRUE(RunTo(tutorial, 14));
  for (int row : {14, 15}) {
    ASSERT_EQ(tutorial.GetStepIndex(), row);
    EXPECT_TRUE(ok->HasFlags(FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled)) << row;
    EXPECT_EQ(ok->GetRect().left, 600 + TTutorial::kOkButtonDx) << row;
    EXPECT_EQ(ok->GetRect().top, 655 + TTutorial::kOkButtonDy) << row;
    Satisfy(tutorial);
  }
  ASSERT_EQ(tutorial.GetStepIndex(), 16);
  EXPECT_FALSE(ok->HasFlags(FW51::TWindow::kFlagVisible));
  EXPECT_FALSE(ok->HasFlags(FW51::TWindow::kFlagEnabled));
  image = Frame();
  EXPECT_EQ(image.At(600, 655), kWhite) << "no box on row 16";
}

}  // namespace

#include "game/stations/oven.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/session/game_session.h"
#include "game/sim/granny.h"
#include "game/stations/cooking_gesture_ingredient.h"
#include "game/stations/cooking_gesture_window.h"
#include "game/stations/cooking_step.h"
#include "game/stations/dish.h"
#include "game/stations/food_station.h"
#include "game/stations/refusal_sign.h"
#include "game/testing/floor_test_support.h"
#include "game/testing/sim_test_support.h"
#include "sound/sound.h"
#include "sound/sound_manager.h"
#include "sound/sound_test_fixtures.h"
#include "sprites/animated_sprite.h"
#include "testing/shell_input.h"
#include "windows/event.h"
#include "windows/modal_window.h"
#include "windows/touch_dispatcher.h"

namespace {

using FW51::TPoint;
using FW51::TVec2;
using sim_test::TTestTutorial;
using TouchInfo = FW51::TEvent::TTouchInfo;

// The ticket places: the cooking ticket, then four waiting ones; small tickets are 40 x 50, the
// big one 80 x 100.
constexpr TPoint kCookingPlace{100, 60};
constexpr TPoint kPlaces[] = {{200, 60}, {260, 60}, {320, 60}, {380, 60}};

// A tutorial that can hold the cooking while it waits for a cooking event, and wait for one
// event only (any while waitingFor is below 0).
class TCookingTutorial : public TTestTutorial {
 public:
  bool IsOutsideCookingSteps() const override { return !waitingForCooking; }
  bool AllowsEvent(int event, int) const override { return waitingFor < 0 || event == waitingFor; }
  bool waitingForCooking = false;
  int waitingFor = -1;
};

class OvenTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    PutPicture("gestures/ui/ticket_sm", 40, 50);
    PutPicture("gestures/ui/ticket_big", 80, 100);
    PutAnimation("gestures/ui/cookingtimer_anim/cookingtimer_0", 5, 30, 30, 15, 15, {}, {});
    PutAnimation("gestures/ui/cookingtimer_anim/cookingtimer_1", 9, 30, 30, 15, 15, {}, {});
    PutAnimation("gestures/ui/multiplier_anim/multiplier_anim", 3, 20, 20, 10, 10, {}, {});
    PutAnimation("fx/sparkles_anim", 4, 40, 40, 20, 20, {}, {{"main", {{1, 100}, {4, 100}}}});
    PutPicture("cooking/board", 150, 330);
    PutAnimation("cooking/pot", 4, 40, 40, 20, 20, {}, {});
    PutPicture("cooking/icon", 48, 48);
    Publish();
    Eval(R"(
      local function step(seconds)
        return {background = "cooking/board", slots = {{ingredient = {
          ingredientType = "Acceleration", anim = "cooking/pot", grannyAnim = "stir"},
          gesture = {gestures = {"Roll"}}, time = seconds, timeBonus = 0.05}}}
      end
      PastaDish = {icon = "cooking/icon", steps = {step(1)}}
      SaladDish = {icon = "cooking/icon", steps = {step(1), step(1)}}
      StewDish = {icon = "cooking/icon", steps = {step(0.4), step(0.4), step(0.4)}}
      RoastDish = {icon = "cooking/icon", steps = {step(600)}}
      TicketPositions = {{100, 60.9}, {200, 60}, {260, 60}, {320, 60}, {380, 60}}
    )");
    gameWindow = new FW51::TWindow();
    dialog->AddChild(gameWindow, true);
    gameWindow->SetSize(1024, 768);
    floor_test::ResetTouches();
  }
  void TearDown() override {
    floor_test::ResetTouches();
    SimTest::TearDown();
  }

  static std::unique_ptr<TDish> Dish(const char* name) {
    auto dish = std::make_unique<TDish>();
    dish->Load(name);
    return dish;
  }
  void Init(TOven& oven, TCookingGestureWindow* window = nullptr) {
    oven.Init(window, &tutorial, gameWindow);
  }
  // A step of the oven with the test's counter slots and tutorial.
  void Update(TOven& oven, int steps = 1) {
    for (int i = 0; i < steps; ++i) {
      clock->SetTime(clock->GetTime() + sim_test::kStepMs);
      oven.Update(sim_test::kStepSeconds, counterList, &tutorial, &granny);
      oven.Tick();
    }
  }
  void AddCounters(int count) {
    for (int i = 0; i < count; ++i) {
      counters.push_back(std::make_unique<TFoodStation>(600 + 70 * i, 226, TVec2(0, 94)));
      counterList.push_back(counters.back().get());
    }
  }
  // A drag by the oven's own calls, from one ticket place to another.
  static void Drag(TOven& oven, const TPoint& from, const TPoint& to) {
    ASSERT_TRUE(oven.BeginTicketDrag(from));
    oven.SetDragPoint(to);
    oven.DropTicket(to);
  }
  static std::vector<int> Tables(const TKitchenOrder* chain) {
    std::vector<int> tables;
    for (; chain; chain = chain->next.get()) tables.push_back(chain->tableId);
    return tables;
  }
  static std::vector<std::vector<int>> Waiting(const TOven& oven) {
    std::vector<std::vector<int>> chains;
    for (const auto& chain : oven.GetWaitingChains()) chains.push_back(Tables(chain.get()));
    return chains;
  }
  // A window named "gesturewindow" over the dish rectangle, made as the game's layout makes it.
  TCookingGestureWindow* MakeWindow() {
    auto* window = new TCookingGestureWindow();
    window->SetName(TCookingGestureWindow::kWindowName);
    dialog->AddChild(window, true);
    window->SetSize(150, 330);
    window->Close();
    return window;
  }

  TCookingTutorial tutorial;
  TGranny granny;
  FW51::TWindow* gameWindow = nullptr;
  std::vector<std::unique_ptr<TFoodStation>> counters;
  std::vector<TFoodStation*> counterList;
};

// The three combine sounds as real files under a sound manager: each check tells which of them
// is playing and stops it.
class OvenSoundTest : public OvenTest {
 protected:
  void SetUp() override {
    OvenTest::SetUp();
    for (const char* name :
         {"order_combine_accept", "order_combine_combo", "order_combine_reject", "sizzle"})
      FW51::soundtest::MakeOgg(std::string("audio/sfx/") + name + ".ogg", 2.0);
    Publish();
    sound = std::make_unique<FW51::TSoundManager>();
  }
  void TearDown() override {
    sound.reset();
    OvenTest::TearDown();
  }

  // How many instances of the sound play (-1: no such sound); stopped afterwards.
  int Playing(const char* name) {
    const std::shared_ptr<FW51::TSound> played = FW51::TSound::Get(name, false);
    if (!played) return -1;
    const size_t before = sound->GetInstanceCount();
    played->Stop();
    return static_cast<int>(before - sound->GetInstanceCount());
  }
  std::string Played() {
    std::string played;
    for (const char* name : {TOven::kAcceptSound, TOven::kComboSound, TOven::kRejectSound})
      played += std::to_string(Playing(name));
    return played;
  }

  std::unique_ptr<FW51::TSoundManager> sound;
};

TEST_F(OvenSoundTest, TicketsOfOneDishCombineWithTheirBadgeAndSoundsAndOtherDishesAreRefused) {
  TOven oven;
  Init(oven);
  ASSERT_EQ(oven.GetTicketPositions().size(), 5u);
  EXPECT_EQ(oven.GetTicketPositions()[0], TVec2(100, 60)) << "truncated";
  oven.AddOrder(0, Dish("StewDish"));
  Update(oven);
  ASSERT_TRUE(oven.IsCooking());
  oven.AddOrder(1, Dish("SaladDish"));
  oven.AddOrder(2, Dish("SaladDish"));
  oven.AddOrder(3, Dish("SaladDish"));
  oven.AddOrder(4, Dish("PastaDish"));
  EXPECT_EQ(oven.GetWaitingChains().front()->dish->GetPlate().GetTableNumber(), 2);

  Drag(oven, kPlaces[1], kPlaces[0]);
  EXPECT_EQ(Waiting(oven), (std::vector<std::vector<int>>{{1, 2}, {3}, {4}}));
  EXPECT_EQ(Played(), "100") << "accept";
  oven.Draw();
  EXPECT_EQ(oven.GetMultiplier()->GetFrame(), 0) << "the badge of two";
  EXPECT_EQ(oven.GetSparklePosition(), TVec2(200, 60));
  EXPECT_TRUE(oven.GetSparkles()->IsAnimating(-1));
  EXPECT_EQ(tutorial.events, (std::vector<std::pair<int, int>>{{20, -1}, {21, -1}}));

  Drag(oven, kPlaces[1], kPlaces[0]);
  EXPECT_EQ(Waiting(oven), (std::vector<std::vector<int>>{{1, 2, 3}, {4}}));
  EXPECT_EQ(Played(), "010") << "combo";
  oven.Draw();
  EXPECT_EQ(oven.GetMultiplier()->GetFrame(), 1) << "the badge of three";

  // Another dish, empty floor, the ticket itself, the cooking ticket of another dish: refused.
  for (const TPoint& drop : {kPlaces[0], TPoint(500, 400), kPlaces[1], kCookingPlace}) {
    Drag(oven, kPlaces[1], drop);
    EXPECT_EQ(Waiting(oven), (std::vector<std::vector<int>>{{1, 2, 3}, {4}}));
    EXPECT_EQ(Played(), "001") << "reject for a drop at " << drop.x << ", " << drop.y;
    EXPECT_EQ(oven.GetDraggedChain(), nullptr);
    EXPECT_FALSE(oven.GetWaitingChains().back()->beingDragged);
  }
}

// The shown dish's ingredient sound loops while the window is open; an order taken away or a
// level start closes the window first, so the sound stops before its dish goes.
TEST_F(OvenSoundTest, TheSoundOfAShownDishStopsWhenItsOrderGoes) {
  Eval(R"(SizzleDish = {steps = {{background = "cooking/board", slots = {{ingredient = {
      ingredientType = "Fried", anim = "cooking/pot", sfx = {"audio/sfx/sizzle"}},
      gesture = {gestures = {"LongPressBegin"}}, time = 5}}}}})");
  TCookingGestureWindow* window = MakeWindow();
  TOven oven;
  Init(oven, window);
  for (const auto& takeAway : std::vector<std::function<void()>>{
           [&] { EXPECT_TRUE(oven.CancelTableOrders(0)); }, [&] { oven.Reset(); }}) {
    oven.AddOrder(0, Dish("SizzleDish"));
    Update(oven);
    window->Toggle();
    ASSERT_TRUE(window->IsOpen());
    ASSERT_EQ(sound->GetInstanceCount(), 1u) << "the sizzle loops";
    takeAway();
    EXPECT_FALSE(window->IsOpen());
    EXPECT_EQ(sound->GetInstanceCount(), 0u);
  }
}

// The oven's cooking window and tickets as the player works them through the shell: the mouse
// and a touch screen's finger as the desktop delivers them. A pan on the dish fries while it is
// held, to the sizzle's loop, and idles to its own loop otherwise.
class OvenShellTest : public OvenSoundTest {
 protected:
  void SetUp() override {
    OvenSoundTest::SetUp();
    FW51::soundtest::MakeOgg("audio/sfx/pan.ogg", 2.0);
    Publish();
    Eval(R"(FryDish = {icon = "cooking/icon", steps = {{background = "cooking/board", slots = {{
        ingredient = {ingredientType = "Fried", anim = "cooking/pot",
                      sfx = {"audio/sfx/pan", "audio/sfx/sizzle"}},
        gesture = {gestures = {"LongPressBegin", "LongPressEnd"}},
        portrait = {x = 100, y = 78}, landscape = {x = 75, y = 225}, time = 60}}}}})");
    shell.emplace();
    ASSERT_TRUE(shell->IsValid());
    window = MakeWindow();
    Init(oven, window);
  }
  void TearDown() override {
    shell.reset();
    floor_test::ResetTouches();
    OvenSoundTest::TearDown();
  }

  // The pan being cooked, with the window open on it.
  TFriedIngredient* OpenPan() {
    oven.AddOrder(0, Dish("FryDish"));
    Update(oven);
    window->Toggle();
    return static_cast<TFriedIngredient*>(
        oven.GetCookingChain()->dish->GetCurrentStep()->GetSlot(0));
  }
  // The middle of the ingredient on the screen.
  TPoint OnScreen(TCookingGestureIngredient& ingredient) const {
    const FW51::TRect bounds = ingredient.GetBounds();
    TPoint point((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
    window->LocalToGlobal(point);
    return point;
  }

  std::optional<kxtest::TShellInput> shell;
  TCookingGestureWindow* window = nullptr;
  TOven oven;
};

// However a hold on the pan ends (the window losing the focus, the release far off the window
// after the pointer left it, a finger whose touch the focus loss cancels), the frying and its
// sizzle end with it and the pan's idle loop comes back; a release that comes after is nothing.
TEST_F(OvenShellTest, AHoldOnThePanEndsWithItsSizzleHoweverThePressEnds) {
  TFriedIngredient* pan = OpenPan();
  ASSERT_TRUE(window->IsOpen());
  const TPoint on = OnScreen(*pan);
  const TPoint far(on.x - 500, on.y + 300);
  const TPoint outside(-40, 900);
  using TStep = std::function<void()>;
  const struct {
    const char* what;
    TStep press;
    TStep end;
  } kCases[] = {
      {"the mouse, the focus lost", [&] { shell->Press(on); },
       [&] {
         shell->LoseFocus();
         shell->Release(on);
       }},
      {"the mouse, released outside the window it left", [&] { shell->Press(on); },
       [&] {
         shell->Move(far);
         shell->Leave();
         shell->Move(outside);
         EXPECT_TRUE(pan->IsFrying()) << "a held press goes on off the window";
         shell->Release(outside);
       }},
      {"a finger, its touch cancelled by the focus loss",
       [&] { shell->Finger(TouchInfo::kBegan, on); },
       [&] {
         shell->Finger(TouchInfo::kMoved, far);
         shell->LoseFocus();
         shell->Finger(TouchInfo::kEnded, far);
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    c.press();
    ASSERT_TRUE(pan->IsFrying());
    EXPECT_EQ(sound->GetInstanceCount(), 1u) << "the sizzle alone";
    c.end();
    EXPECT_FALSE(pan->IsFrying());
    EXPECT_EQ(Playing("audio/sfx/sizzle"), 0);
    EXPECT_EQ(Playing("audio/sfx/pan"), 1);
    EXPECT_FALSE(window->GetModalParent()->IsMouseTracker(window));
    Update(oven, 5);
    EXPECT_FALSE(pan->IsFrying());
  }
}

// While the game is paused the open window stays silent: a hold on the pan that the focus loss
// ends meanwhile starts no loop, and going on plays the pan's loop once, however often the game
// says so.
TEST_F(OvenShellTest, APausedWindowStaysSilentAndGoingOnPlaysThePansLoopOnce) {
  TFriedIngredient* pan = OpenPan();
  const TPoint on = OnScreen(*pan);
  shell->Press(on);
  ASSERT_TRUE(pan->IsFrying());
  // The game pauses (its pause button, or the window losing the focus).
  window->PauseSfx(true);
  EXPECT_EQ(sound->GetInstanceCount(), 0u) << "silent while paused";
  shell->LoseFocus();
  shell->Release(on);
  EXPECT_FALSE(pan->IsFrying());
  EXPECT_EQ(sound->GetInstanceCount(), 0u) << "the hold's end starts no loop while paused";
  window->PauseSfx(false);
  window->PauseSfx(false);
  EXPECT_EQ(Playing("audio/sfx/pan"), 1) << "the pan's loop, once";
  EXPECT_EQ(Playing("audio/sfx/sizzle"), 0);
}

// A dish that goes while its loop plays (its screen closed under it) takes the loop along; one
// that never played leaves another dish's loop of the same sound alone.
TEST_F(OvenShellTest, ADishThatGoesTakesItsOwnLoopAlong) {
  auto shown = Dish("FryDish");
  auto other = Dish("FryDish");
  shown->SetShown(true);
  ASSERT_EQ(sound->GetInstanceCount(), 1u);
  other.reset();
  sound->Update();
  EXPECT_EQ(sound->GetInstanceCount(), 1u);
  shown.reset();
  sound->Update();
  EXPECT_EQ(sound->GetInstanceCount(), 0u);
}

// A ticket a finger drags goes back to its place when the focus loss cancels the touch: it joins
// no ticket under the finger.
TEST_F(OvenShellTest, ATicketDraggedByAFingerGoesBackWhenTheTouchIsCancelled) {
  oven.AddOrder(0, Dish("SaladDish"));
  oven.AddOrder(1, Dish("SaladDish"));
  oven.AddOrder(2, Dish("SaladDish"));
  Update(oven);
  shell->Finger(TouchInfo::kBegan, kPlaces[1]);
  ASSERT_NE(oven.GetDraggedChain(), nullptr);
  shell->Finger(TouchInfo::kMoved, kPlaces[0]);
  shell->LoseFocus();
  EXPECT_EQ(oven.GetDraggedChain(), nullptr);
  shell->Finger(TouchInfo::kEnded, kPlaces[0]);
  EXPECT_EQ(Waiting(oven), (std::vector<std::vector<int>>{{1}, {2}}));
  EXPECT_EQ(Played(), "000") << "not even the reject";
  EXPECT_FALSE(oven.GetWaitingChains().back()->beingDragged);
}

// The diner's burger as the bundle lays it out for the window on a side edge: a patty low on
// the griddle, flicked up (toward the step's middle); then a board with the spice jar high and
// the burger below it, clear of the patty's place: a drag from the jar toward the middle (a
// pinch) tips it, so that clicks stack the burger; untouched it stacks itself. Played as a
// person does, by the mouse or by a finger, in 20 ms steps of the kitchen.
class OvenBurgerTest : public OvenShellTest {
 protected:
  static constexpr TPoint kPatty{75, 225};
  static constexpr TPoint kBurger{75, 115};
  static constexpr TPoint kJar{75, 38};
  // A flick: eight samples of 5 px up, one step apart; a person's next one comes two steps later.
  static constexpr int kFlickSamples = 8;
  static constexpr int kFlickRise = 5;

  enum class ERoad { kMouse, kFinger };

  void SetUp() override {
    OvenShellTest::SetUp();
    PutAnimation("cooking/patty", 4, 130, 120, 60, 60, {}, {});
    PutAnimation("cooking/burger", 4, 120, 120, 60, 60, {}, {});
    PutAnimation("cooking/jar", 2, 60, 72, 30, 36, {}, {});
    Publish();
    Eval(R"(BurgerDish = {icon = "cooking/icon", steps = {
        {background = "cooking/board", slots = {
          {ingredient = {ingredientType = "Acceleration", anim = "cooking/patty"},
           gesture = {gestures = {"FlickLeftUp"}}, time = 7, timeBonus = 0.2,
           landscape = {x = 75, y = 225}}}},
        {background = "cooking/board", slots = {
          {ingredient = {ingredientType = "Chopped", anim = "cooking/burger"},
           gesture = {gestures = {}}, time = 8, landscape = {x = 75, y = 115}},
          {ingredient = {ingredientType = "Spice", anim = "cooking/jar"},
           gesture = {gestures = {"Pinch"}}, powerupIndex = 1, landscape = {x = 75, y = 38}}}}}})");
    AddCounters(2);
    oven.AddOrder(0, Dish("BurgerDish"));
    Update(oven);
  }

  TDish& Cooking() const { return *oven.GetCookingChain()->dish; }
  TCookingGestureIngredient& Burger() const { return *Cooking().GetStep(1)->GetSlot(0); }
  TCookingGestureIngredient& Jar() const { return *Cooking().GetStep(1)->GetSlot(1); }
  int Served() const {
    return static_cast<int>(std::count_if(counters.begin(), counters.end(),
                                          [](const auto& counter) { return counter->HasFood(); }));
  }
  TPoint Screen(const TPoint& local) const {
    TPoint point = local;
    window->LocalToGlobal(point);
    return point;
  }

  void Press(ERoad road, const TPoint& at) {
    if (road == ERoad::kMouse) {
      shell->Press(Screen(at));
    } else {
      shell->Finger(TouchInfo::kBegan, Screen(at));
    }
  }
  void Move(ERoad road, const TPoint& to) {
    if (road == ERoad::kMouse) {
      shell->Move(Screen(to));
    } else {
      shell->Finger(TouchInfo::kMoved, Screen(to));
    }
  }
  void Release(ERoad road, const TPoint& at) {
    if (road == ERoad::kMouse) {
      shell->Release(Screen(at));
    } else {
      shell->Finger(TouchInfo::kEnded, Screen(at));
    }
  }
  // A press that moves from one point to another in steps of the kitchen; true when the dish
  // moved on to its next step while it was held.
  bool Stroke(ERoad road, const TPoint& from, const TPoint& to, int samples) {
    const int stepBefore = Cooking().GetCurrentStepIndex();
    Press(road, from);
    for (int k = 1; k <= samples; ++k) {
      Update(oven);
      Move(road,
           TPoint(from.x + (to.x - from.x) * k / samples, from.y + (to.y - from.y) * k / samples));
    }
    Update(oven);
    const bool movedOn = oven.IsCooking() && Cooking().GetCurrentStepIndex() != stepBefore;
    Release(road, to);
    return movedOn;
  }
  // A person's flick up from the patty's place, and the moment before the next; true when the
  // patty turned under it.
  bool Flick(ERoad road) {
    const bool turned = Stroke(
        road, kPatty, TPoint(kPatty.x, kPatty.y - kFlickSamples * kFlickRise), kFlickSamples);
    Update(oven, 2);
    return turned;
  }
  void Click(ERoad road, const TPoint& at) {
    Press(road, at);
    Update(oven, 3);
    Release(road, at);
    Update(oven, 10);
  }
};

// A person flicks the patty until it turns, and the flick in hand when it does ends on the
// board: it does not tip the spice. The board then asks for the spice (a click is no pinch);
// flicks that run on may tip it (an upward drag toward the middle is a pinch) but never stack
// the burger; the drag from the jar tips it, and clicks stack the burger, which goes to the
// counter after its stack; a second burger on the ticket goes along with it.
TEST_F(OvenBurgerTest, AFlickGoingOnWhenThePattyTurnsLeavesTheSpiceAndTheStackToThePlayer) {
  const struct {
    const char* what;
    ERoad road;
    bool twoBurgers;
  } kCases[] = {
      {"the mouse", ERoad::kMouse, false},
      {"a finger", ERoad::kFinger, false},
      {"the mouse, two burgers on one ticket", ERoad::kMouse, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    if (c.twoBurgers) {
      oven.AddOrder(1, Dish("BurgerDish"));
      Update(oven);
      Drag(oven, kPlaces[0], kCookingPlace);
      ASSERT_EQ(Tables(oven.GetCookingChain()), (std::vector<int>{0, 1}));
    }
    window->Toggle();
    ASSERT_TRUE(window->IsOpen());
    bool turnedMidFlick = false;
    while (!turnedMidFlick && Cooking().GetCurrentStepIndex() == 0) turnedMidFlick = Flick(c.road);
    ASSERT_TRUE(turnedMidFlick) << "the patty turns under a flick";
    ASSERT_EQ(Cooking().GetCurrentStepIndex(), 1);
    EXPECT_EQ(Jar().GetGestureMask(), ePinch) << "the spice waits for its own drag";
    EXPECT_EQ(Burger().GetGestureMask(), 0);

    // A click on the burger is not a pinch: the flicks moved on the patty's step.
    Click(c.road, kBurger);
    EXPECT_EQ(Jar().GetGestureMask(), ePinch);
    // The hands run on: two more flicks where the patty was.
    Flick(c.road);
    Flick(c.road);
    EXPECT_FALSE(Burger().IsEffectPending()) << "not stacked by the flicks";

    Stroke(c.road, kJar, kBurger, 6);
    EXPECT_EQ(Jar().GetGestureMask(), 0) << "the spice in";
    ASSERT_EQ(Burger().GetGestureMask(), eTap);
    int clicks = 0;
    while (oven.IsCooking() && oven.GetCookingChain()->tableId == 0 && clicks < 8) {
      EXPECT_EQ(Served(), 0) << "nothing goes to the counter before the burger is stacked";
      ++clicks;
      Click(c.road, kBurger);
    }
    EXPECT_GE(clicks, 2) << "the burger is stacked by clicks";
    EXPECT_EQ(Served(), c.twoBurgers ? 2 : 1);
    EXPECT_FALSE(window->IsOpen());

    // The next case's burger.
    for (auto& counter : counters) counter->Clear();
    oven.AddOrder(0, Dish("BurgerDish"));
    Update(oven);
  }
}

// A burger cooked while the window is shut goes on by itself, its stack too; opened at its spice
// step, the window shows that step, and a click there is no pinch, however the burger before
// was seasoned.
TEST_F(OvenBurgerTest, TheWindowOpenedAtTheSpiceStepShowsItAndAClickThereIsNoPinch) {
  for (const ERoad road : {ERoad::kMouse, ERoad::kFinger}) {
    SCOPED_TRACE(road == ERoad::kMouse ? "the mouse" : "a finger");
    // The burger before: turned by the kitchen, then seasoned and stacked by hand.
    window->Toggle();
    while (Cooking().GetCurrentStepIndex() == 0) Update(oven);
    Stroke(road, kJar, kBurger, 6);
    ASSERT_EQ(Jar().GetGestureMask(), 0);
    while (oven.IsCooking()) Click(road, kBurger);
    ASSERT_EQ(Served(), 1);
    for (auto& counter : counters) counter->Clear();

    // The next one cooks behind the shut window until its patty has turned.
    oven.AddOrder(1, Dish("BurgerDish"));
    Update(oven);
    ASSERT_FALSE(window->IsOpen());
    while (Cooking().GetCurrentStepIndex() == 0) Update(oven);
    Update(oven, 110);
    EXPECT_GT(Burger().GetAnimation()->GetFrame(), 0) << "the kitchen stacks on its own";
    window->Toggle();
    ASSERT_TRUE(window->IsOpen());
    EXPECT_EQ(window->GetDish(), &Cooking());
    EXPECT_EQ(Cooking().GetCurrentStepIndex(), 1) << "the spice step shown";
    Click(road, kBurger);
    EXPECT_EQ(Jar().GetGestureMask(), ePinch) << "a click is no pinch";
    EXPECT_FALSE(Burger().IsEffectPending());
    // Untouched, it stacks itself and goes.
    int steps = 0;
    while (oven.IsCooking() && steps++ < 500) Update(oven);
    EXPECT_EQ(Served(), 1);
    for (auto& counter : counters) counter->Clear();
    oven.AddOrder(0, Dish("BurgerDish"));
    Update(oven);
  }
}

TEST_F(OvenTest, ADropOnTheCookingTicketCooksTheOrdersAlongAndServesThemTogether) {
  TOven oven;
  Init(oven);
  AddCounters(3);
  oven.AddOrder(0, Dish("PastaDish"));
  Update(oven, 10);
  oven.AddOrder(1, Dish("PastaDish"));
  oven.AddOrder(2, Dish("SaladDish"));
  Update(oven);
  EXPECT_FALSE(oven.BeginTicketDrag(kCookingPlace)) << "the ticket being cooked stays";
  Drag(oven, kPlaces[0], kCookingPlace);
  EXPECT_EQ(Tables(oven.GetCookingChain()), (std::vector<int>{0, 1}));
  EXPECT_EQ(oven.GetSparklePosition(), TVec2(100, 60));
  while (oven.GetCookingChain() && oven.GetCookingChain()->tableId == 0) Update(oven);
  EXPECT_TRUE(counters[0]->HasFood());
  EXPECT_TRUE(counters[1]->HasFood()) << "served with the head, whatever its own progress";
  EXPECT_EQ(counters[1]->GetTableId(), 1);
  EXPECT_EQ(Tables(oven.GetCookingChain()), (std::vector<int>{2})) << "the next chain starts";
}

TEST_F(OvenTest, CancellingTheHeadOfACookingChainPassesItsProgressOnAndKeepsTheWindowOpen) {
  TCookingGestureWindow* window = MakeWindow();
  TOven oven;
  Init(oven, window);
  oven.AddOrder(0, Dish("PastaDish"));
  Update(oven, 20);
  oven.AddOrder(1, Dish("PastaDish"));
  Drag(oven, kPlaces[0], kCookingPlace);
  Update(oven, 5);
  ASSERT_EQ(Tables(oven.GetCookingChain()), (std::vector<int>{0, 1}));
  const TKitchenOrder* head = oven.GetCookingChain();
  ASSERT_EQ(window->GetDish(), head->dish.get());
  const float cookedTime = head->dish->GetCookedTime();
  EXPECT_GT(cookedTime, head->next->dish->GetCookedTime() + 0.3f);
  window->Toggle();
  ASSERT_TRUE(window->IsOpen());

  EXPECT_TRUE(oven.CancelTableOrders(0));
  ASSERT_EQ(Tables(oven.GetCookingChain()), (std::vector<int>{1}));
  const TDish* second = oven.GetCookingChain()->dish.get();
  // Brought on in updates of 15 ms; a frame's leftover time is dropped as it moves on.
  EXPECT_NEAR(second->GetCookedTime(), cookedTime, 2 * TDish::kFastForwardStep);
  EXPECT_TRUE(window->IsOpen());
  EXPECT_EQ(window->GetDish(), second);
  EXPECT_TRUE(second->IsShown());

  // The only order gone: the window closes and has no dish.
  EXPECT_TRUE(oven.CancelTableOrders(1));
  EXPECT_FALSE(oven.IsCooking());
  EXPECT_FALSE(window->IsOpen());
  EXPECT_EQ(window->GetDish(), nullptr);
  EXPECT_FALSE(oven.CancelTableOrders(1)) << "no order of the table left";
}

TEST_F(OvenTest, CancellingFindsWaitingOrdersThenCookedOnes) {
  TOven oven;
  Init(oven);
  oven.AddOrder(0, Dish("PastaDish"));
  while (oven.IsCooking() || oven.GetWaitingChainCount() > 0) Update(oven);
  ASSERT_EQ(oven.GetCookedOrderCount(), 1u) << "no slot for it";
  oven.AddOrder(1, Dish("StewDish"));
  oven.AddOrder(2, Dish("PastaDish"));
  oven.AddOrder(3, Dish("PastaDish"));
  oven.AddOrder(4, Dish("PastaDish"));
  Update(oven);
  Drag(oven, kPlaces[1], kPlaces[0]);
  ASSERT_EQ(Waiting(oven), (std::vector<std::vector<int>>{{2, 3}, {4}}));
  EXPECT_TRUE(oven.CancelTableOrders(3));
  EXPECT_EQ(Waiting(oven), (std::vector<std::vector<int>>{{2}, {4}})) << "out of its chain";
  EXPECT_TRUE(oven.CancelTableOrders(4));
  EXPECT_EQ(Waiting(oven), (std::vector<std::vector<int>>{{2}})) << "the empty chain leaves";
  EXPECT_EQ(Tables(oven.GetCookingChain()), (std::vector<int>{1}));
  EXPECT_TRUE(oven.CancelTableOrders(0));
  EXPECT_EQ(oven.GetCookedOrderCount(), 0u);
  EXPECT_FALSE(oven.CancelTableOrders(7));
}

TEST_F(OvenTest, ThreeCookedOrdersAndTwoFreeSlotsServeTwoInTheTickAndTheThirdOnceASlotEmpties) {
  TOven oven;
  Init(oven);
  AddCounters(2);
  oven.AddOrder(1, Dish("PastaDish"));
  Update(oven);
  oven.AddOrder(2, Dish("PastaDish"));
  oven.AddOrder(3, Dish("PastaDish"));
  Drag(oven, kPlaces[0], kCookingPlace);
  Drag(oven, kPlaces[0], kCookingPlace);
  ASSERT_EQ(Tables(oven.GetCookingChain()), (std::vector<int>{1, 2, 3}));
  tutorial.events.clear();
  while (oven.IsCooking()) Update(oven);
  EXPECT_EQ(tutorial.events, (std::vector<std::pair<int, int>>{{6, 1}, {25, 1}, {6, 2}, {25, 2}}));
  EXPECT_EQ(counters[0]->GetTableId(), 1);
  EXPECT_EQ(counters[1]->GetTableId(), 2);
  EXPECT_EQ(oven.GetCookedOrderCount(), 1u);
  Update(oven, 3);
  EXPECT_EQ(oven.GetCookedOrderCount(), 1u) << "both slots still full";
  tutorial.events.clear();
  counters[1]->Clear();
  Update(oven);
  EXPECT_EQ(oven.GetCookedOrderCount(), 0u);
  EXPECT_EQ(counters[1]->GetTableId(), 3);
  EXPECT_EQ(tutorial.events, (std::vector<std::pair<int, int>>{{6, 3}, {25, 3}}));
}

TEST_F(OvenTest, WhileTheTutorialWaitsForCookingNothingCooksButCookedOrdersAreServed) {
  TOven oven;
  Init(oven);
  AddCounters(1);
  oven.AddOrder(0, Dish("PastaDish"));
  oven.AddOrder(1, Dish("PastaDish"));
  Update(oven, 60);
  ASSERT_EQ(oven.GetCookedOrderCount(), 0u);
  ASSERT_TRUE(counters[0]->HasFood());
  tutorial.waitingForCooking = true;
  const float cooked = oven.GetCookingChain()->dish->GetCookedTime();
  Update(oven, 30);
  EXPECT_EQ(oven.GetCookingChain()->dish->GetCookedTime(), cooked);
  tutorial.waitingForCooking = false;
  Update(oven, 60);
  EXPECT_EQ(oven.GetCookedOrderCount(), 1u);
  tutorial.waitingForCooking = true;
  counters[0]->Clear();
  Update(oven);
  EXPECT_TRUE(counters[0]->HasFood()) << "served while the cooking stands still";
}

// While the tutorial holds the cooking for the player's hands, a step the player's gestures
// finish tells the tutorial so; a step finished outside that wait tells it nothing.
TEST_F(OvenTest, AStepFinishedByHandWhileTheTutorialWaitsForItMovesTheTutorialOn) {
  TOven oven;
  Init(oven);
  AddCounters(1);
  oven.AddOrder(0, Dish("StewDish"));
  Update(oven);
  TDish& dish = *oven.GetCookingChain()->dish;
  const auto cookByHand = [&] {
    const int step = dish.GetCurrentStepIndex();
    for (int roll = 0; roll < 500 && dish.GetCurrentStepIndex() == step; ++roll) {
      const FW51::TRect bounds = dish.GetStep(step)->GetSlot(0)->GetBounds();
      dish.DispatchGesture(
          TGestureEvent{eRoll, (bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2});
      Update(oven);
    }
    return dish.GetCurrentStepIndex() > step;
  };
  tutorial.enabled = true;
  tutorial.waitingForCooking = true;
  tutorial.events.clear();
  ASSERT_TRUE(cookByHand());
  EXPECT_EQ(tutorial.events, (std::vector<std::pair<int, int>>{{24, -1}}));

  tutorial.enabled = false;
  tutorial.events.clear();
  ASSERT_TRUE(cookByHand());
  EXPECT_TRUE(tutorial.events.empty());
}

// The tutorial's hands-on cooking follows the cooking window: the oven tells a step waiting
// for the window that it opened, and sends the step after it back when the window closes
// before a step is cooked; off, the tutorial hears nothing.
TEST_F(OvenTest, TheTutorialHearsTheCookingWindowOpenAndCloseAgain) {
  TOven oven;
  TCookingGestureWindow* window = MakeWindow();
  Init(oven, window);
  AddCounters(1);
  oven.AddOrder(0, Dish("RoastDish"));
  tutorial.enabled = true;
  tutorial.waitingForCooking = true;
  tutorial.waitingFor = eTutorialCookingOpened;
  Update(oven);
  EXPECT_TRUE(tutorial.events.empty()) << "closed: nothing to tell";
  window->Open();
  Update(oven);
  EXPECT_EQ(tutorial.events, (std::vector<std::pair<int, int>>{{eTutorialCookingOpened, -1}}));
  tutorial.waitingFor = eTutorialCookingStepDone;
  Update(oven);
  EXPECT_TRUE(tutorial.stepBacks.empty()) << "open: the hands-on step stays";
  window->Close();
  Update(oven);
  EXPECT_EQ(tutorial.stepBacks, std::vector<int>{eTutorialCookingStepDone});

  tutorial.enabled = false;
  tutorial.waitingFor = eTutorialCookingOpened;
  tutorial.events.clear();
  window->Open();
  Update(oven);
  EXPECT_TRUE(tutorial.events.empty());
}

TEST_F(OvenTest, WithFourPlacesOnlyThreeWaitingTicketsCanBeDragged) {
  Eval("TicketPositions = {{100, 60}, {200, 60}, {260, 60}, {320, 60}}");
  TOven oven;
  Init(oven);
  oven.AddOrder(0, Dish("PastaDish"));
  Update(oven);
  for (int table = 1; table <= 5; ++table) oven.AddOrder(table, Dish("PastaDish"));
  for (const TPoint& place : {kPlaces[0], kPlaces[1], kPlaces[2]}) {
    EXPECT_TRUE(oven.BeginTicketDrag(place));
    oven.DropTicket(TPoint(700, 700));
  }
  EXPECT_FALSE(oven.BeginTicketDrag(kPlaces[3])) << "the fourth waiting ticket has no place";
}

TEST_F(OvenTest, ADragStartsOnlyWhilePlayingAndOneAtATime) {
  TOven oven;
  Init(oven);
  int phase = 11;
  oven.SetLevelPhase(&phase);
  oven.AddOrder(0, Dish("PastaDish"));
  Update(oven);
  oven.AddOrder(1, Dish("PastaDish"));
  EXPECT_FALSE(oven.BeginTicketDrag(kPlaces[0])) << "the level is over";
  phase = 0;
  EXPECT_TRUE(oven.BeginTicketDrag(kPlaces[0]));
  EXPECT_FALSE(oven.BeginTicketDrag(kPlaces[0])) << "already dragging";
  EXPECT_TRUE(oven.GetWaitingChains().front()->beingDragged);
  // The dragged chain starts cooking: the drag ends.
  ASSERT_TRUE(oven.CancelTableOrders(0));
  Update(oven);
  EXPECT_EQ(oven.GetDraggedChain(), nullptr);
  EXPECT_FALSE(oven.GetCookingChain()->beingDragged);
  oven.DropTicket(kCookingPlace);
  EXPECT_EQ(Tables(oven.GetCookingChain()), (std::vector<int>{1}));
}

TEST_F(OvenTest, AResetDeletesEveryChainAndCookedOrderEndsTheDragAndClosesTheWindow) {
  TCookingGestureWindow* window = MakeWindow();
  TOven oven;
  Init(oven, window);
  oven.AddOrder(0, Dish("PastaDish"));
  Update(oven, 60);
  ASSERT_EQ(oven.GetCookedOrderCount(), 1u);
  oven.AddOrder(1, Dish("PastaDish"));
  oven.AddOrder(2, Dish("PastaDish"));
  Update(oven);
  window->Toggle();
  ASSERT_TRUE(window->IsOpen());
  ASSERT_TRUE(oven.BeginTicketDrag(kPlaces[0]));
  oven.Reset();
  EXPECT_FALSE(oven.IsCooking());
  EXPECT_EQ(oven.GetWaitingChainCount(), 0u);
  EXPECT_EQ(oven.GetCookedOrderCount(), 0u);
  EXPECT_EQ(oven.GetDraggedChain(), nullptr);
  EXPECT_FALSE(window->IsOpen());
  EXPECT_EQ(window->GetDish(), nullptr);
  oven.SetDragPoint(kPlaces[1]);
  oven.DropTicket(kPlaces[1]);
}

TEST_F(OvenTest, WithoutTicketPlacesOrdersStillCookAndAreServedWithOneTraceLine) {
  Eval("TicketPositions = 'none'");
  lines.clear();
  TOven oven;
  Init(oven);
  EXPECT_TRUE(oven.GetTicketPositions().empty());
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) {
                            return line.find("TicketPositions") != std::string::npos;
                          }),
            1);
  AddCounters(1);
  oven.AddOrder(0, Dish("PastaDish"));
  oven.AddOrder(1, Dish("PastaDish"));
  Update(oven);
  oven.Draw();
  EXPECT_FALSE(oven.BeginTicketDrag(kPlaces[0]));
  EXPECT_FALSE(oven.BeginTicketDrag(kCookingPlace));
  Update(oven, 60);
  EXPECT_TRUE(counters[0]->HasFood());
}

TEST_F(OvenTest, TheCookingTimerShowsTheCookedShareAndLongDishesUseTheTwoStepTimer) {
  TOven oven;
  Init(oven);
  oven.AddOrder(0, Dish("StewDish"));
  Update(oven);
  oven.Draw();
  EXPECT_EQ(oven.GetTimer(1)->GetFrame(), 0);
  // 0.6 s of 1.2 s: frame int(8 x 0.5).
  while (oven.GetCookingChain()->dish->GetCookedTime() < 0.6f) Update(oven);
  oven.Draw();
  const float share =
      oven.GetCookingChain()->dish->GetCookedTime() / oven.GetCookingChain()->dish->GetTotalTime();
  EXPECT_EQ(oven.GetTimer(1)->GetFrame(), static_cast<int>(8 * share));
  EXPECT_EQ(oven.GetTimer(0)->GetFrame(), 0) << "the one-step timer is not used";
}

// Drawn on the recording GL table: the big ticket with the dish's icon, the waiting tickets at
// their places (the dragged one at the finger), no more than there are places.
TEST_F(OvenTest, TicketsAreDrawnAtTheirPlacesAndTheDraggedOneAtTheFinger) {
  using floor_test::AlphasAt;
  const auto small = floor_test::RecordedPicture(manager, TOven::kSmallTicketArt, 40, 50);
  const auto big = floor_test::RecordedPicture(manager, TOven::kBigTicketArt, 80, 100);
  const auto icon = floor_test::RecordedPicture(manager, "cooking/icon", 48, 48);
  TOven oven;
  Init(oven);
  oven.AddOrder(0, Dish("PastaDish"));
  Update(oven);
  for (int table = 1; table <= 5; ++table) oven.AddOrder(table, Dish("PastaDish"));
  ASSERT_TRUE(oven.BeginTicketDrag(kPlaces[1]));
  oven.SetDragPoint(TPoint(500, 300));
  {
    floor_test::TRecordedFrame frame;
    ASSERT_TRUE(frame.IsDrawing());
    oven.Draw();
  }
  EXPECT_EQ(big->draws.size(), 1u);
  EXPECT_EQ(AlphasAt(big, 100, 70), std::vector<float>{1.0f});
  EXPECT_EQ(AlphasAt(icon, 100, 90).size(), 1u) << "the cooking dish's icon";
  EXPECT_FLOAT_EQ(icon->draws[0].matrix[0].x, TOven::kIconScale);
  EXPECT_EQ(small->draws.size(), 4u) << "four waiting places for five chains";
  for (const TPoint& at : {kPlaces[0], TPoint(500, 300), kPlaces[2], kPlaces[3]}) {
    EXPECT_EQ(AlphasAt(small, static_cast<float>(at.x), static_cast<float>(at.y)).size(), 1u)
        << at.x << ", " << at.y;
  }
  EXPECT_EQ(AlphasAt(icon, 500, 312).size(), 1u) << "the dragged ticket's icon";
}

// A ticket dropped on a ticket of another dish goes back and that ticket says why over itself,
// on the screen, for a moment; drops on the bare floor or back on itself show nothing.
TEST_F(OvenTest, ATicketDroppedOnAnotherDishShowsWhyOverThatTicketForAMoment) {
  using floor_test::AlphasAt;
  const auto sign = floor_test::RecordedPicture(manager, kRefusalSignArt[eSignOtherDish], 48, 44);
  TOven oven;
  Init(oven);
  oven.AddOrder(0, Dish("RoastDish"));
  Update(oven);
  oven.AddOrder(1, Dish("SaladDish"));
  oven.AddOrder(2, Dish("PastaDish"));
  for (const TPoint& drop : {TPoint(500, 400), kPlaces[0]}) {
    Drag(oven, kPlaces[0], drop);
    EXPECT_EQ(oven.GetRefusalTime(), 0.0f) << drop.x << ", " << drop.y;
  }
  const struct {
    const char* what;
    TPoint onto;
  } others[] = {{"a waiting ticket", kPlaces[1]}, {"the cooking ticket", kCookingPlace}};
  for (const auto& other : others) {
    Drag(oven, kPlaces[0], other.onto);
    EXPECT_EQ(Waiting(oven), (std::vector<std::vector<int>>{{1}, {2}})) << other.what;
    EXPECT_FLOAT_EQ(oven.GetRefusalTime(), kRefusalSignSeconds) << other.what;
    const TVec2 at = oven.GetRefusalPoint();
    EXPECT_EQ(at.x, static_cast<float>(other.onto.x)) << other.what;
    EXPECT_GE(at.y, 22.0f) << other.what << ": on the screen";
    EXPECT_LT(at.y, static_cast<float>(other.onto.y)) << other.what << ": over the ticket";
    sign->draws.clear();
    {
      floor_test::TRecordedFrame frame;
      oven.Draw();
    }
    EXPECT_EQ(AlphasAt(sign, at.x, at.y), std::vector<float>{1.0f}) << other.what;
    Update(oven, static_cast<int>(kRefusalSignSeconds / sim_test::kStepSeconds) + 1);
    EXPECT_EQ(oven.GetRefusalTime(), 0.0f) << other.what;
    sign->draws.clear();
    {
      floor_test::TRecordedFrame frame;
      oven.Draw();
    }
    EXPECT_TRUE(sign->draws.empty()) << other.what;
  }
}

// Through the touch dispatcher: the party of a dragged ticket walks out; the drag ends and the
// finger's later moves and release touch nothing that is gone.
TEST_F(OvenTest, APartyWalkingOutWhileItsTicketIsDraggedEndsTheDrag) {
  WriteRestaurant();
  Put(std::string(sim_test::kFolder) + "levels/level_001.xml",
      sim_test::CareerLevel(200, sim_test::LayoutText({"", "", "....r2b.....r2b"}),
                            {{100, "default", "rb"}}));
  StartLevel(0);
  TOven& oven = floor->GetOven();
  oven.Init(nullptr, floor->GetTutorial(), gameWindow);
  ASSERT_TRUE(StepUntil([&] { return Party(0) != nullptr; }));
  Seat(0, Table(0)->GetStationId());
  Step();
  ASSERT_TRUE(IsSeated(Party(0)));
  oven.AddOrder(1, Dish("RoastDish"));
  oven.AddOrder(0, Dish("RoastDish"));
  Step();
  ASSERT_EQ(Tables(oven.GetCookingChain()), (std::vector<int>{1}));

  EXPECT_TRUE(floor_test::Touch(TouchInfo::kBegan, kPlaces[0]));
  EXPECT_TRUE(floor_test::Touch(TouchInfo::kMoved, TPoint(230, 200)));
  ASSERT_NE(oven.GetDraggedChain(), nullptr);
  EXPECT_EQ(oven.GetDragPoint(), TPoint(230, 200));
  ASSERT_TRUE(StepUntil([&] { return Party(0) == nullptr || !IsSeated(Party(0)); }, 10000));
  EXPECT_TRUE(Party(0) == nullptr || Party(0)->GetState() == eDitching) << "walked out";
  EXPECT_EQ(oven.GetDraggedChain(), nullptr);
  EXPECT_EQ(oven.GetWaitingChainCount(), 0u);
  floor_test::Touch(TouchInfo::kMoved, kCookingPlace);
  floor_test::Touch(TouchInfo::kEnded, kCookingPlace);
  EXPECT_EQ(Tables(oven.GetCookingChain()), (std::vector<int>{1}));
}

// The toggle of the cooking window is there only while a chain cooks with the window closed,
// never on the diner's first level; in the two-player layout the window opens by itself.
TEST_F(OvenTest, TheToggleShowsWhileAChainCooksBehindAClosedWindowAndTwoPlayersGetTheWindow) {
  TCookingGestureWindow* window = MakeWindow();
  auto* toggle = new FW51::TWindow();
  toggle->SetName(TOven::kToggleButton);
  dialog->AddChild(toggle, true);
  const auto shown = [toggle] { return toggle->HasFlags(FW51::TWindow::kFlagVisible); };
  TGameSession* session = TGameSession::GetInstance();
  ASSERT_NE(session, nullptr);
  session->SetCurrentRestaurant("bistro");
  session->SetCurrentLevel(0);
  TOven oven;
  Init(oven, window);
  Update(oven);
  EXPECT_FALSE(shown()) << "nothing cooks";
  window->Toggle();
  EXPECT_FALSE(window->IsOpen()) << "the oven is idle";

  oven.AddOrder(0, Dish("RoastDish"));
  Update(oven);
  EXPECT_TRUE(shown());
  EXPECT_FALSE(window->IsOpen()) << "the oven does not open it";
  window->Toggle();
  ASSERT_TRUE(window->IsOpen());
  Update(oven);
  EXPECT_FALSE(shown()) << "the window is open";
  window->Toggle();
  Update(oven);
  EXPECT_TRUE(shown());

  session->SetCurrentRestaurant("diner");
  Update(oven);
  EXPECT_FALSE(shown()) << "the diner's first level";
  session->SetCurrentLevel(1);
  Update(oven);
  EXPECT_TRUE(shown());

  window->SetTwoPlayerLayout(true);
  Update(oven);
  EXPECT_TRUE(window->IsOpen()) << "opened by itself";
  EXPECT_FALSE(shown());
  ASSERT_TRUE(oven.CancelTableOrders(0));
  Update(oven);
  EXPECT_FALSE(window->IsOpen());
  EXPECT_FALSE(shown());
}

// The scenery animator follows the cooking: the chain's start and every finished step play the
// head dish's gesture; an idle oven sends it back to idle.
TEST_F(OvenTest, TheSceneryAnimatorPlaysEachStepsGestureAndIdlesWithTheOven) {
  Eval(R"(
    GrannyConfig = {idleAnim = "idle", animations = {{anim = "cooking/pot", gesture = "idle"},
      {anim = "cooking/pot", gesture = "chop"}, {anim = "cooking/pot", gesture = "stir"}}}
    local function step(gesture)
      return {background = "cooking/board", slots = {{ingredient = {
        ingredientType = "Acceleration", anim = "cooking/pot", grannyAnim = gesture},
        gesture = {gestures = {"Roll"}}, time = 0.2}}}
    end
    ChopThenStirDish = {icon = "cooking/icon", steps = {step("chop"), step("stir")}}
  )");
  granny.Load();
  ASSERT_EQ(granny.GetAnimationCount(), 3u);
  TOven oven;
  Init(oven);
  AddCounters(1);
  oven.AddOrder(0, Dish("ChopThenStirDish"));
  Update(oven);
  EXPECT_EQ(granny.GetCurrent(), granny.Find("chop"));
  EXPECT_FALSE(granny.IsIdle());
  while (oven.GetCookingChain()->dish->GetCurrentStepIndex() == 0) Update(oven);
  EXPECT_EQ(granny.GetCurrent(), granny.Find("stir")) << "the second step's gesture";
  while (oven.IsCooking()) Update(oven);
  EXPECT_TRUE(granny.IsIdle()) << "in the tick the chain was served";
  EXPECT_TRUE(counters[0]->HasFood());
}

// A touch on a waiting ticket while another screen is on top of the game's is not the oven's.
TEST_F(OvenTest, TicketTouchesWaitForTheGamesScreenToBeOnTop) {
  TOven oven;
  Init(oven);
  oven.AddOrder(0, Dish("PastaDish"));
  Update(oven);
  oven.AddOrder(1, Dish("PastaDish"));
  auto* popup = new FW51::TModalWindow();
  windows->PushModal(popup);
  EXPECT_FALSE(floor_test::Touch(TouchInfo::kBegan, kPlaces[0]));
  floor_test::Touch(TouchInfo::kEnded, kPlaces[0]);
  EXPECT_EQ(oven.GetDraggedChain(), nullptr);
  windows->PopModal();
  windows->Update();
  EXPECT_TRUE(floor_test::Touch(TouchInfo::kBegan, kPlaces[0]));
  EXPECT_NE(oven.GetDraggedChain(), nullptr);
  floor_test::Touch(TouchInfo::kEnded, kCookingPlace);
  EXPECT_EQ(Tables(oven.GetCookingChain()), (std::vector<int>{0, 1})) << "dropped on the cooking";
}

}  // namespace

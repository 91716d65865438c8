// The dish cart on the fixture's floor (at (960, 340), stand point (890, 360)), in the harness's
// steps.
#include "game/stations/dish_cart.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/stations/dish.h"
#include "game/testing/floor_test_support.h"
#include "game/testing/sim_test_support.h"
#include "sound/sound.h"
#include "sound/sound_manager.h"
#include "sound/sound_test_fixtures.h"
#include "sprites/animated_sprite.h"
#include "sprites/test_sheet_texture.h"

namespace {

using FW51::TPoint;
using sim_test::TTestTutorial;

// A tutorial that refuses every event.
class TStrictTutorial : public TTestTutorial {
 public:
  // With this answer a HitTest inside the bounds can fail only because of the tutorial.
  bool AllowsEvent(int, int) const override { return false; }
};

class DishCartTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant();
    // Six frames of 80 x 60: empty, one load, full, each then highlighted.
    PutAnimation("furniture/dishcart", 6, 80, 60, 40, 30, {}, {});
    Put(std::string(sim_test::kFolder) + "levels/level_001.xml",
        sim_test::CareerLevel(200, sim_test::LayoutText({"", "", "....r2b"}),
                              {{60000, "default", "rb"}}));
    // The sounds have to be long enough to be still playing when Played looks for them.
    for (const char* name : {"sfx_dish_dropoff_1_snd", "sfx_dish_dropoff_2_snd",
                             "sfx_dropoff_drinks_1_snd", "sfx_dropoff_drinks_2_snd"})
      FW51::soundtest::MakeOgg(std::string("audio/sfx/") + name + ".ogg", 2.0);
    // The maker is set before any level starts, so that the floor gets a TTestTutorial; the cast
    // in Tutorial() depends on it.
    ITutorial::SetMaker(&TTestTutorial::Make);
  }
  void TearDown() override {
    // The maker is shared beyond this fixture, so it is cleared for the tests that follow. The
    // sound manager is released by hand because as a member it would outlive the base fixture's
    // TearDown.
    ITutorial::SetMaker(nullptr);
    sound.reset();
    SimTest::TearDown();
  }

  TDishCart& Cart() { return *floor->GetDishCart(); }
  TNelo& Nelo() { return *floor->GetHeroine(0); }
  TTestTutorial& Tutorial() { return *static_cast<TTestTutorial*>(floor->GetTutorial()); }
  // "dishes" and "drinks": which kind of drop sound plays now (each stopped).
  std::string Played() {
    // Finds out what is playing by stopping both sounds of a group and watching whether the
    // instance count drops. The check itself ends the sounds, so a second call in a row returns an
    // empty string, and both groups playing would give "dishesdrinks".
    const struct {
      const char* const* names;
      const char* kind;
    } groups[] = {{TDishCart::kDishSounds, "dishes"}, {TDishCart::kDrinkSounds, "drinks"}};
    std::string played;
    for (const auto& group : groups) {
      const size_t before = sound->GetInstanceCount();
      for (int i = 0; i < 2; ++i) FW51::TSound::Get(group.names[i], false)->Stop();
      if (sound->GetInstanceCount() < before) played += group.kind;
    }
    return played;
  }
  void StartWithSound() {
    StartLevel(0);
    sound = std::make_unique<FW51::TSoundManager>();
  }

  std::unique_ptr<FW51::TSoundManager> sound;
};

TEST_F(DishCartTest, DishesAndDrinksFillTheCartWhichEmptiesItselfASecondLater) {
  StartWithSound();
  auto dish = std::make_unique<TDish>();
  ASSERT_TRUE(Nelo().TakeItem(eDirtyDishes, 0, 0, &dish));
  ASSERT_TRUE(Nelo().TakeItem(eDrinks, 2, 0));
  Step();
  EXPECT_GT(Cart().GetPulseTime(), 0.0f) << "she carries dirty dishes";
  Send(Cart().GetStationId());
  ASSERT_TRUE(StepUntil([&] { return Cart().GetLoadCount() > 0; }));
  // One visit drops both items, one load each. That is enough for a full cart, and the drinks
  // decide the sound although dirty dishes went too.
  EXPECT_EQ(Cart().GetLoadCount(), 2);
  EXPECT_EQ(Cart().GetArt()->GetFrame(), TDishCart::kFullFrame);
  EXPECT_EQ(Nelo().CountHeldItems(), 0);
  EXPECT_EQ(Played(), "drinks");
  // The dirty dishes report the one event; the drinks add a load without telling the tutorial.
  EXPECT_EQ(Tutorial().events, (std::vector<std::pair<int, int>>{{9, -1}}));
  EXPECT_EQ(Cart().GetPulseTime(), 0.0f) << "the pulse stops in the tick she has none";
  EXPECT_EQ(floor->GetScoreManager()->GetScore(0), 0);
  // The drop tick counts: 49 more ticks keep it full, the 50th empties it.
  Steps(49);
  // A step is 0.02 s, so the drop tick and 49 more bring the timer to 1.0 s. The cart empties only
  // when the timer is greater than kEmptyAfter, which takes one step more.
  EXPECT_EQ(Cart().GetLoadCount(), 2);
  Step();
  EXPECT_EQ(Cart().GetLoadCount(), 0);
  EXPECT_EQ(Cart().GetArt()->GetFrame(), TDishCart::kEmptyFrame);
}

TEST_F(DishCartTest, OneLoadStaysAndAVisitWithNothingToDropRestartsTheEmptying) {
  StartWithSound();
  Cart().AddLoads(1);
  EXPECT_EQ(Played(), "dishes");
  // These 200 steps last 4 s, far longer than kEmptyAfter, but Update leaves a cart with fewer
  // than two loads alone.
  Steps(200);
  EXPECT_EQ(Cart().GetLoadCount(), 1);
  EXPECT_EQ(Cart().GetArt()->GetFrame(), TDishCart::kOneLoadFrame);
  // The second load makes the cart full and starts its timer from 0.
  Cart().AddLoads(1);
  EXPECT_EQ(Played(), "dishes");
  Steps(30);
  // The timer stands at about 0.6 s here. The visit drops nothing and returns false, yet ShowFill
  // still sets the timer back to 0.
  EXPECT_FALSE(Cart().Use(&Nelo(), floor->GetScoreManager(), floor->GetTutorial(), 0));
  EXPECT_EQ(Played(), "") << "nothing dropped, nothing heard";
  // Fifty steps after the visit the timer is at 1.0 s, just short of emptying. Without the restart
  // the cart would have emptied at about the 21st of them.
  Steps(50);
  EXPECT_EQ(Cart().GetLoadCount(), 2) << "its second began again at the visit";
  Step();
  EXPECT_EQ(Cart().GetLoadCount(), 0);
}

TEST_F(DishCartTest, EverythingSheNoLongerNeedsGoesAndTheTutorialCanRefuseTheCart) {
  StartLevel(0);
  // Four items are taken at once below, so she needs four hands.
  Nelo().SetHandsInUse(4);
  for (const int kind : {eRose, eSnack, eDessert, eMop}) ASSERT_TRUE(Nelo().TakeItem(kind, 0, 0));
  EXPECT_TRUE(Cart().Use(&Nelo(), floor->GetScoreManager(), floor->GetTutorial(), 0));
  // The rose, the snack and the dessert make one load each. The mop is not among the cart's
  // dropped kinds, so it adds none and stays with her.
  EXPECT_EQ(Cart().GetLoadCount(), 3);
  EXPECT_EQ(Nelo().CountHeldItems(), 1);
  EXPECT_TRUE(Nelo().HasItem(eMop, -1)) << "the mop goes back to its station, not the cart";

  // The cart's bounds: its frames at (960, 340), the left edge 10 to the right.
  const TPoint inside(960 - 40 + 10, 340);
  // The left edge belongs to the bounds: x 930 hits and x 929 misses, although the art itself
  // begins at 920.
  EXPECT_TRUE(Cart().HitTest(0, inside, floor->GetTutorial(), nullptr));
  EXPECT_FALSE(Cart().HitTest(0, TPoint(960 - 40 + 9, 340), floor->GetTutorial(), nullptr));
  TStrictTutorial strict;
  // Starts at -1 so that the 0 expected below proves that HitTest writes the part even when it
  // refuses.
  int part = -1;
  EXPECT_FALSE(Cart().HitTest(0, inside, &strict, &part));
  EXPECT_EQ(part, 0);

  // The cart still holds three loads and shows its full frame here, so the values below can come
  // only from the reset.
  Reset();
  EXPECT_EQ(Cart().GetLoadCount(), 0);
  EXPECT_EQ(Cart().GetArt()->GetFrame(), TDishCart::kEmptyFrame);
}

// Drawn on the recording GL table (the frames are parts of one sheet picture): the cart at its
// fill frame, and while she carries dirty dishes the highlighted frame over it, its alpha rising
// and falling once a second.
TEST_F(DishCartTest, WhileSheCarriesDirtyDishesTheHighlightedCartPulsesOverIt) {
  FW51::testing::TSheetMaker sheets;
  // The six frames lie side by side, 80 pixels wide each, so that a draw's source rectangle tells
  // which frame it shows.
  const auto sheet = FW51::testing::TSheetTexture::Strips(
      80, 60, std::vector<FW51::TColor32>(6, FW51::TColor32(0xff808080)), "furniture/dishcart.png");
  // The sheet is registered before StartLevel, because the cart makes its sprite in its
  // constructor.
  sheets.Add("furniture/dishcart.png?noqueue", sheet);
  StartLevel(0);
  // (frame, alpha) of each draw at the cart's place.
  const auto draw = [&] {
    // Clears the record first, so that each call returns the draws of its own frame only.
    sheet->draws.clear();
    {
      floor_test::TRecordedFrame frame;
      EXPECT_TRUE(frame.IsDrawing());
      Cart().Draw();
    }
    std::vector<std::pair<int, float>> draws;
    for (const FW51::TDrawParams& params : sheet->draws) {
      EXPECT_EQ(params.matrix[2].x, 960.0f);
      // A left edge of 240, for example, gives 240 / 80 = frame 3.
      draws.emplace_back(params.sourceRect.left / 80, params.alpha);
    }
    return draws;
  };
  using TDraws = std::vector<std::pair<int, float>>;
  // Nobody carries dirty dishes yet, so the pulse time is 0 and Draw stops after the plain cart.
  EXPECT_EQ(draw(), (TDraws{{0, 1.0f}}));
  // A single load never empties by itself, so the fill frame stays the same through all the steps
  // below.
  Cart().AddLoads(1);
  auto dish = std::make_unique<TDish>();
  ASSERT_TRUE(Nelo().TakeItem(eDirtyDishes, 0, 0, &dish));
  Steps(13);
  // 0.26 s: 2 x 0.26.
  const TDraws pulsing = draw();
  // The order matters: the plain cart comes first at full alpha, and the highlighted frame is laid
  // over it.
  ASSERT_EQ(pulsing.size(), 2u);
  EXPECT_EQ(pulsing[0], (std::pair<int, float>{TDishCart::kOneLoadFrame, 1.0f}));
  EXPECT_EQ(pulsing[1].first, TDishCart::kOneLoadFrame + 1);
  EXPECT_NEAR(pulsing[1].second, 0.52f, 1e-3f);
  EXPECT_EQ(Cart().GetArt()->GetFrame(), TDishCart::kOneLoadFrame) << "its frame is kept";
  Steps(25);
  // 0.76 s: 2 - 1.52.
  EXPECT_NEAR(draw().at(1).second, 0.48f, 1e-3f);
  Nelo().RemoveItem(eDirtyDishes, -1);
  // Taking the dishes from her hand does not stop the pulse at once; the cart's next Update sets
  // the pulse time to 0.
  Step();
  EXPECT_EQ(draw(), (TDraws{{TDishCart::kOneLoadFrame, 1.0f}})) << "the pulse stops";
}

}  // namespace

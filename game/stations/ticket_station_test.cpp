/*
 * Follows order tickets from a heroine's hands through the station to the oven, and checks the tap
 * area and the blinking highlight on the way. The fixture writes a small picture set under the
 * station's art name, so its sizes and colours are known to the tests. Most tests read the results
 * from the oven, the tutorial's event list or the blink time; the drawing test reads a pixel of a
 * rendered frame. The last test uses the oven alone.
 */
#include "game/stations/ticket_station.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/file.h"
#include "game/stations/carried_item.h"
#include "game/stations/dish.h"
#include "game/stations/food_station.h"
#include "game/stations/nelo.h"
#include "game/stations/oven.h"
#include "game/stations/plate_display.h"
#include "game/stations/tutorial_interface.h"
#include "game/testing/service_test_support.h"
#include "sound/sound_manager.h"
#include "sound/sound_test_fixtures.h"
#include "sprites/animated_sprite.h"
#include "testing/gl_context.h"

namespace {

using FW51::TPoint;
using FW51::TRect;

// A tutorial that hears every event and allows what the test says.
class TRecordingTutorial : public ITutorial {
 public:
  void ResetForLevel() override {}
  void SetEnabled(bool) override {}
  bool IsEnabled() const override { return true; }
  // Keeps the order of the calls too, so a test can compare the whole list; the key is the table
  // id.
  void OnEvent(int event, int key) override { events.emplace_back(event, key); }
  bool AllowsEvent(int event, int) const override { return event != refused; }
  bool AllowsSeating() const override { return true; }
  bool AllowsTable(int) const override { return true; }
  void StepBack(int) override {}
  bool IsWaitingForStart() const override { return true; }
  bool IsOutsideTutorialLevel() const override { return true; }
  bool IsOutsideCookingSteps() const override { return true; }
  void Update(float) override {}
  void Draw() override {}

  // No ticket event has this number, so deliveries are allowed until a test sets another.
  int refused = -1;
  std::vector<std::pair<int, int>> events;
};

class TicketStationTest : public service_test::ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    // The art: frame 0 (the highlight) white, frame 1 (at rest) black, the delivery on frames
    // 3 and 4, each 80 x 90 about (40, 70).
    const std::string name = TTicketStation::kArt;
    // With its origin at (40, 70), an 80 by 90 frame reaches from (-40, -70) to (40, 20) around
    // the station's point. The expected bounds below build on this.
    Write(name + ".xml",
          service_test::AnimationXml(name, 4, 80, 90, 40, 70, {},
                                     {{TTicketStation::kDeliverSequence, {{3, 100}, {4, 100}}}}));
    // Only the first strip is white, so any brightness in a drawn frame comes from the highlight.
    sheets.Add(name + ".png?noqueue", FW51::testing::TSheetTexture::Strips(
                                          80, 90,
                                          {FW51::TColor32(0xffffffff), FW51::TColor32(0xff000000),
                                           FW51::TColor32(0xff000000), FW51::TColor32(0xff000000)},
                                          (name + ".png").c_str()));
  }

  // A heroine with hands for the items, each of a dish of its own.
  static void Hold(TNelo& nelo, const std::vector<std::pair<int, int>>& items) {
    // All hands are opened first, so that several items can be held at once.
    nelo.SetHandsInUse(TNelo::kHands);
    for (const auto& [kind, id] : items) {
      // A ticket needs a dish of its own, because the oven takes no order without one.
      auto dish = std::make_unique<TDish>();
      // A failed assertion leaves only this helper, not the test that called it.
      ASSERT_TRUE(nelo.TakeItem(kind, id, 0, &dish));
    }
  }
};

TEST_F(TicketStationTest, EveryTicketInHandBecomesAnOvenOrderInHandOrderWithOneSound) {
  // The sounds are written and the file map is rebuilt before the station exists, because its
  // constructor looks them up.
  FW51::soundtest::MakeOgg("audio/sfx/sfx_deliver_order_1_snd.ogg", 2.0);
  FW51::soundtest::MakeOgg("audio/sfx/sfx_deliver_order_2_snd.ogg", 2.0);
  FW51::ClearFileMap();
  FW51::BuildFileMap();
  auto sound = std::make_unique<FW51::TSoundManager>();
  {
    // This inner block ends the station, which holds the sounds, before the sound manager is
    // deleted.
    TTicketStation station(FW51::TVec2(520, 232));
    TOven oven;
    std::vector<TFoodStation*> counters;
    station.Attach(&oven, &counters);
    TNelo nelo;
    // The food lies between the two tickets, so the loop in Use has to pass over it to find the
    // second.
    Hold(nelo, {{eOrderTicket, 3}, {eFood, 1}, {eOrderTicket, 5}});
    TRecordingTutorial tutorial;
    EXPECT_TRUE(station.Use(&nelo, nullptr, &tutorial, 0));

    ASSERT_EQ(oven.GetWaitingChainCount(), 2u);
    std::vector<int> tables;
    std::vector<int> numbers;
    for (const auto& chain : oven.GetWaitingChains()) {
      tables.push_back(chain->tableId);
      // The plate's number is one above the table id: 3 shows as 4 and 5 as 6.
      numbers.push_back(chain->dish->GetPlate().GetTableNumber());
      EXPECT_EQ(chain->next, nullptr) << "each a chain of its own";
    }
    EXPECT_EQ(tables, (std::vector<int>{3, 5}));
    EXPECT_EQ(numbers, (std::vector<int>{4, 6})) << "the plates show the table's number";
    EXPECT_EQ(nelo.CountHeldItems(), 1);
    EXPECT_TRUE(nelo.HasItem(eFood, 1)) << "the food stays in her hand";
    EXPECT_EQ(tutorial.events, (std::vector<std::pair<int, int>>{{eTutorialTicketDelivered, 3},
                                                                 {eTutorialTicketDelivered, 5}}));
    // Two tickets but one sound, since it is played after the loop rather than for each ticket.
    EXPECT_EQ(sound->GetInstanceCount(), 1u);
    EXPECT_TRUE(station.GetArt()->IsAnimating(-1)) << "the delivery plays";

    // Nothing to deliver: nothing happens.
    EXPECT_FALSE(station.Use(&nelo, nullptr, &tutorial, 0));
    // The food still in her hand is no ticket, so the counts stay as they were.
    EXPECT_EQ(sound->GetInstanceCount(), 1u);
    EXPECT_EQ(oven.GetWaitingChainCount(), 2u);
    EXPECT_FALSE(station.Use(nullptr, nullptr, &tutorial, 0));
  }
  sound.reset();
}

TEST_F(TicketStationTest, TheTapAreaIsTheHighlightFrameTallerAboveAndBelow) {
  TTicketStation station(FW51::TVec2(520.7f, 232.9f));
  // The point is first cut to (520, 232). Then 232 - 70 - 20 = 142 and 232 + 20 + 20 = 272.
  EXPECT_EQ(station.GetBounds(), TRect(480, 142, 560, 272));
  int part = 4;
  // The top left corner is inside, while x 560 and y 272, the right and bottom edges, are already
  // outside.
  EXPECT_TRUE(station.HitTest(0, TPoint(480, 142), nullptr, &part));
  EXPECT_EQ(part, 0);
  EXPECT_FALSE(station.HitTest(0, TPoint(560, 200), nullptr, nullptr));
  EXPECT_FALSE(station.HitTest(0, TPoint(520, 272), nullptr, nullptr));
  TRecordingTutorial tutorial;
  tutorial.refused = eTutorialTicketDelivered;
  // The point is well inside the area, so the refusal can only come from the tutorial.
  EXPECT_FALSE(station.HitTest(0, TPoint(520, 232), &tutorial, &part));
}

TEST_F(TicketStationTest, TheHighlightBlinksWhileAHeroineCarriesATicket) {
  // The four values cover one whole cycle: halfway up, the peak, halfway down and back at 0.
  EXPECT_FLOAT_EQ(TTicketStation::BlinkAlpha(0.125f), 0.5f);
  EXPECT_FLOAT_EQ(TTicketStation::BlinkAlpha(0.25f), 1.0f);
  EXPECT_FLOAT_EQ(TTicketStation::BlinkAlpha(0.375f), 0.5f);
  EXPECT_FLOAT_EQ(TTicketStation::BlinkAlpha(0.5f), 0.0f);

  TTicketStation station(FW51::TVec2(520, 232));
  TNelo nelo;
  std::array<TNelo*, 2> heroines{&nelo, nullptr};
  station.Update(0.02f, heroines);
  EXPECT_EQ(station.GetBlinkTime(), 0.0f) << "no ticket";
  Hold(nelo, {{eOrderTicket, 2}});
  // The heroine changes places in the array between the two steps, and the time still adds up to
  // 0.04: either place counts.
  station.Update(0.02f, {nullptr, &nelo});
  station.Update(0.02f, heroines);
  EXPECT_FLOAT_EQ(station.GetBlinkTime(), 0.04f);
  TOven oven;
  std::vector<TFoodStation*> counters;
  station.Attach(&oven, &counters);
  Hold(nelo, {{eOrderTicket, 3}});
  // She holds tickets 2 and 3 by now, and one Use takes both.
  station.Use(&nelo, nullptr, nullptr, 0);
  station.Update(0.02f, heroines);
  EXPECT_EQ(station.GetBlinkTime(), 0.0f) << "no longer a ticket";
  // A new ticket in hand separates the two reasons for a pause: from here on only the running
  // animation holds the blink back.
  Hold(nelo, {{eOrderTicket, 4}});
  station.Update(0.02f, heroines);
  EXPECT_EQ(station.GetBlinkTime(), 0.0f) << "not while the delivery plays";
  // Update does not advance the art, so the delivery ends only through these ticks.
  Steps(20, [&] { station.Tick(); });
  station.Update(0.02f, heroines);
  EXPECT_EQ(station.GetArt()->GetFrame(), TTicketStation::kIdleFrame) << "at rest again";
  // The blink starts again from 0, so it shows just this one step.
  EXPECT_FLOAT_EQ(station.GetBlinkTime(), 0.02f);
}

TEST_F(TicketStationTest, TheHighlightIsDrawnOverTheIdlePictureAtTheBlinksAlpha) {
  // This test reads real pixels, so it needs a working GL context.
  kxtest::TScopedGLContext context{1024, 768};
  ASSERT_TRUE(context.IsValid());
  TTicketStation station(FW51::TVec2(520, 232));
  TNelo nelo;
  Hold(nelo, {{eOrderTicket, 2}});
  const auto grey = [&](float t) {
    TTicketStation lit(FW51::TVec2(520, 232));
    // A new station starts at 0, so a single step of t seconds puts the blink exactly at t.
    lit.Update(t, {&nelo, nullptr});
    const kxtest::TImage image = Frame(1024, 768, [&] { lit.Draw(); });
    EXPECT_EQ(lit.GetArt()->GetFrame(), TTicketStation::kIdleFrame) << "drawing changes nothing";
    // The pixel (520, 200) lies inside the picture, which covers x 480 to 560 and y 162 to 252.
    return static_cast<int>(image.At(520, 200)[0]);
  };
  // White at alpha 0.5 over black gives about 128; the tolerance leaves room for rounding in the
  // blend.
  EXPECT_NEAR(grey(0.125f), 128, 8);
  EXPECT_NEAR(grey(0.25f), 255, 4);
  // At 0.5 s the highlight is still drawn, but with alpha 0, so the black idle picture shows.
  EXPECT_NEAR(grey(0.5f), 0, 4);
  // This station was never updated, so its blink time is 0 and Draw returns before the highlight.
  const kxtest::TImage resting = Frame(1024, 768, [&] { station.Draw(); });
  EXPECT_EQ(resting.At(520, 200)[0], 0) << "no blink, the idle picture";
}

TEST_F(TicketStationTest, ALevelStartEmptiesTheOvensChains) {
  TOven oven;
  oven.AddOrder(1, std::make_unique<TDish>());
  oven.AddOrder(2, std::make_unique<TDish>());
  // The null dish adds no chain, so the count stays at 2 after three calls.
  oven.AddOrder(3, nullptr);
  EXPECT_EQ(oven.GetWaitingChainCount(), 2u) << "an order without a dish is none";
  oven.Reset();
  EXPECT_EQ(oven.GetWaitingChainCount(), 0u);
  EXPECT_FALSE(oven.IsCooking());
}

}  // namespace

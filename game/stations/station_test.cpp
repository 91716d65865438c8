/*
 * Checks what IStation gives to each station: ids, the edges of the tap area, the marker, the
 * visit count and the sort key. A small box station with fixed numbers stands in for a real one,
 * and its two flags switch off tapping and drawing separately. The id counter outlives a single
 * test, so the id test resets it before it counts.
 */
#include "game/stations/station.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/stations/tutorial_interface.h"

namespace {

using FW51::TPoint;
using FW51::TRect;

// A station of a fixed rectangle that refuses taps while closed or while the tutorial waits
// for something else.
class TBoxStation : public IStation {
 public:
  static constexpr int kEvent = eTutorialDishesDropped;

  int GetSortKey() override { return 0; }
  void Draw() override {}
  // The empty rectangle sends GetMarkerPoint to its fallback, the stand point.
  TRect GetBounds() override { return drawn ? TRect(100, 200, 150, 260) : TRect(); }
  TPoint GetStandPoint() override { return TPoint(125, 300); }
  bool HitTest(int, const TPoint& point, ITutorial* tutorial, int* outPart) override {
    // Both conditions join in the one usable flag, because HitTestBounds must run in either case
    // to write outPart.
    return HitTestBounds(point, open && ITutorial::Allows(tutorial, kEvent, -1), outPart);
  }
  bool Use(TNelo*, TScoreManager*, ITutorial*, int) override { return false; }

  bool open = true;
  bool drawn = true;
};

// A tutorial that waits for one event.
class TWaitingTutorial : public ITutorial {
 public:
  explicit TWaitingTutorial(int event) : event(event) {}
  void ResetForLevel() override {}
  void SetEnabled(bool) override {}
  bool IsEnabled() const override { return true; }
  void OnEvent(int, int) override {}
  // Only the event number counts; the key is ignored.
  bool AllowsEvent(int e, int) const override { return e == event; }
  bool AllowsSeating() const override { return false; }
  bool AllowsTable(int) const override { return false; }
  void StepBack(int) override {}
  bool IsWaitingForStart() const override { return false; }
  bool IsOutsideTutorialLevel() const override { return false; }
  bool IsOutsideCookingSteps() const override { return true; }
  void Update(float) override {}
  void Draw() override {}

  int event;
};

TEST(Station, IdsCountFromZeroAfterTheResetAndNeverWrapAtSixteenBits) {
  // Stations made by earlier tests in the same process have moved the counter on.
  IStation::ResetIdCounter();
  TBoxStation first;
  TBoxStation second;
  EXPECT_EQ(first.GetStationId(), 0u);
  EXPECT_EQ(second.GetStationId(), 1u);

  // Bar seat groups and food-counter slots keep taking ids in a long endless game.
  for (int i = 0; i < 70000; ++i) TBoxStation passing;
  // Two stations and 70000 short-lived ones took ids 0 to 70001, and destroying a station gives no
  // id back. A 16-bit counter would show 70002 - 65536 = 4466 here.
  TBoxStation late;
  EXPECT_EQ(late.GetStationId(), 70002u);
  EXPECT_NE(late.GetStationId(), first.GetStationId());

  // The first station still lives with id 0, so ids are unique only among stations made since the
  // last reset.
  IStation::ResetIdCounter();
  TBoxStation again;
  EXPECT_EQ(again.GetStationId(), 0u);
}

TEST(Station, ATapOnTheLeftOrTopEdgeHitsOnTheRightOrBottomEdgeMisses) {
  TBoxStation station;
  const struct {
    TPoint point;
    bool hit;
  } cases[] = {
      {{100, 230}, true},  {{125, 200}, true}, {{149, 259}, true},  {{150, 230}, false},
      {{125, 260}, false}, {{99, 230}, false}, {{125, 199}, false}, {{100, 200}, true},
  };
  // The box spans x 100 to 150 and y 200 to 260, so 149 and 259 are the last coordinates inside.
  // part starts at 7 each time to prove that the 0 was written.
  for (const auto& c : cases) {
    int part = 7;
    EXPECT_EQ(station.HitTest(0, c.point, nullptr, &part), c.hit) << c.point.x << ", " << c.point.y;
    EXPECT_EQ(part, 0);
  }
  EXPECT_TRUE(station.HitTest(0, TPoint(120, 220), nullptr, nullptr)) << "no part asked for";

  int part = 7;
  station.open = false;
  EXPECT_FALSE(station.HitTest(0, TPoint(120, 220), nullptr, &part));
  EXPECT_EQ(part, 0) << "the part is written even when refused";
  station.open = true;
  // The point is inside the box, so the tutorial alone decides between these two results.
  TWaitingTutorial waitingForIt(TBoxStation::kEvent);
  TWaitingTutorial waitingForOther(eTutorialOrderTaken);
  EXPECT_TRUE(station.HitTest(0, TPoint(120, 220), &waitingForIt, nullptr));
  EXPECT_FALSE(station.HitTest(0, TPoint(120, 220), &waitingForOther, nullptr));
}

TEST(Station, DefaultsMarkerOnTheStationPendingVisitsAndSortKeys) {
  TBoxStation station;
  // 100 + 50 / 2 = 125 and 200 + 60 / 2 = 230, well above the stand point at y 300.
  EXPECT_EQ(station.GetMarkerPoint(), TPoint(125, 230)) << "the middle of what is drawn";
  station.drawn = false;
  EXPECT_EQ(station.GetMarkerPoint(), station.GetStandPoint()) << "nothing drawn";
  station.drawn = true;
  EXPECT_EQ(station.GetPendingVisits(), 0);
  station.AddPendingVisit();
  station.AddPendingVisit();
  EXPECT_EQ(station.GetPendingVisits(), 2);
  station.ResetPendingVisits();
  EXPECT_EQ(station.GetPendingVisits(), 0);
  // The default must not touch its argument, so null is fine here.
  station.OnHeroineLeave(nullptr);

  EXPECT_EQ(TSortedObject::KeyFromPosition(312.9f), 312);
  EXPECT_EQ(TSortedObject::KeyFromPosition(-0.5f), 0);
  // Truncation gives -1 where rounding down would give -2.
  EXPECT_EQ(TSortedObject::KeyFromPosition(-1.5f), -1);

  // Stations are deleted through the interface.
  std::vector<std::unique_ptr<IStation>> list;
  list.push_back(std::make_unique<TBoxStation>());
  list.clear();
}

}  // namespace

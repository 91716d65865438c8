// A party dragged over the bar shows its hearts beside the stools it would take, where they
// stay once it is seated there, not at the far end of the bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "game/sim/customer.h"
#include "game/sim/game.h"
#include "game/sim/party.h"
#include "game/stations/bar.h"
#include "game/stations/eating_station.h"
#include "game/testing/floor_test_support.h"
#include "game/testing/sim_test_support.h"

namespace {

using FW51::TPoint;
using sim_test::CareerLevel;
using sim_test::LayoutText;

TPoint Centre(const FW51::TRect& r) {
  return TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

class BarHoverHeartsTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant();
    PutAnimation("furniture/ticketstation", 2, 80, 90, 40, 70, {}, {});
    Put(std::string(sim_test::kFolder) + "levels/level_001.xml",
        CareerLevel(100, LayoutText({"r2b..........<"}), {}));
  }
};

TEST_F(BarHoverHeartsTest, APartyOverTheBarShowsItsHeartsBesideTheStoolsItWouldTake) {
  const auto heart = floor_test::RecordedPicture(manager, TParty::kHeartArt, 16, 14);
  StartLevel(0);
  ASSERT_NE(floor->GetBar(), nullptr);
  TEatingStation* stools = floor->GetBar()->GetSeatGroups()[0].get();
  ASSERT_EQ(stools->GetSeatCount(), TBar::kStools) << "one group over the whole bar";
  TParty* party = AddParty(0, {eColorRed, eColorBlue});
  floor->LayoutWaitingLine();

  // Dragged onto the top of the bar, where it takes the top two stools.
  const FW51::TRect drop = stools->GetDropBounds();
  const TPoint top((drop.left + drop.right) / 2, drop.top + 20);
  ASSERT_TRUE(game->OnMouseDown(Centre(party->GetBounds())));
  game->OnMouseMove(top);
  ASSERT_EQ(floor->GetHoverTable(), stools)
      << "at " << top.x << ", " << top.y << " over " << drop.left << ", " << drop.top << " - "
      << drop.right << ", " << drop.bottom;
  int last = -1;
  for (const auto& member : party->GetMembers()) last = std::max(last, member->GetSeat());
  ASSERT_LT(last, TBar::kStools - 2) << "on stools near the top";
  ASSERT_TRUE(party->IsAtTable());
  const TPoint hovering = party->GetHeartsPoint();
  bool left = false;
  const TPoint lastStool = stools->GetSeatPoint(last, &left);
  EXPECT_LT(std::abs(hovering.y - lastStool.y), 60)
      << "hearts at y " << hovering.y << ", its last stool at " << lastStool.y;
  EXPECT_NE(hovering, stools->GetHeartPoint()) << "not at the bar's end";

  // Drawn there.
  heart->draws.clear();
  {
    floor_test::TRecordedFrame frame;
    ASSERT_TRUE(frame.IsDrawing());
    game->Draw();
  }
  ASSERT_FALSE(heart->draws.empty());
  for (const FW51::TDrawParams& draw : heart->draws) {
    EXPECT_EQ(static_cast<int>(draw.matrix[2].y), hovering.y) << "a heart off its row";
  }

  // Dropped there and seated: the hearts stay where they showed.
  game->OnMouseUp(top);
  Step();
  ASSERT_TRUE(IsSeated(party));
  EXPECT_EQ(party->GetHeartsPoint(), hovering);
}

}  // namespace

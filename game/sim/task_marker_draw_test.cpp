// Where the heroine's checkmarks for her queued visits are drawn: on the station each stands
// for, not at the spot she will stand on, which lies among the guests of the table below.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/sim/game.h"
#include "game/stations/nelo.h"
#include "game/stations/ticket_station.h"
#include "game/testing/floor_test_support.h"
#include "game/testing/sim_test_support.h"

namespace {

using sim_test::CareerLevel;
using sim_test::LayoutText;

class TaskMarkerDrawTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant();
    PutAnimation("furniture/ticketstation", 2, 80, 90, 40, 70, {}, {});
    // A table right under the ticket station, its guests by the station's stand spot.
    Put(std::string(sim_test::kFolder) + "levels/level_001.xml",
        CareerLevel(100, LayoutText({"", "", "......r2b"}), {}));
  }

  // The points the checkmark is drawn at in one frame.
  std::vector<FW51::TPoint> Checkmarks(const floor_test::TRecordedPicture& checkmark) {
    checkmark->draws.clear();
    {
      floor_test::TRecordedFrame frame;
      EXPECT_TRUE(frame.IsDrawing());
      game->Draw();
    }
    std::vector<FW51::TPoint> points;
    for (const FW51::TDrawParams& draw : checkmark->draws) {
      points.emplace_back(static_cast<int>(draw.matrix[2].x), static_cast<int>(draw.matrix[2].y));
    }
    return points;
  }
};

TEST_F(TaskMarkerDrawTest, AQueuedVisitsCheckmarkLiesOnTheTicketStationNotOnItsStandSpot) {
  const auto checkmark = floor_test::RecordedPicture(manager, TNelo::kCheckmarkArt, 24, 22);
  StartLevel(0);
  TTicketStation* station = floor->GetTicketStation();
  ASSERT_NE(station, nullptr);
  EXPECT_TRUE(Checkmarks(checkmark).empty()) << "no visit queued";
  Send(station->GetStationId());
  Step();
  const std::vector<FW51::TPoint> drawn = Checkmarks(checkmark);
  ASSERT_EQ(drawn.size(), 1u);
  const FW51::TRect art = station->GetBounds();
  EXPECT_TRUE(art.Contains(drawn[0])) << "at " << drawn[0].x << ", " << drawn[0].y << ", art "
                                      << art.left << ", " << art.top << " - " << art.right << ", "
                                      << art.bottom;
  const FW51::TPoint stand = station->GetStandPoint();
  EXPECT_GT(stand.y - drawn[0].y, 40) << "clear of the stand spot among the guests";
}

}  // namespace

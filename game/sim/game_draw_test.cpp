// The floor's drawing by the game window: which stations a phase shows, what a party's hearts lie
// over, and the debug outlines of the touch areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/session/game_session.h"
#include "game/sim/customer_type.h"
#include "game/sim/game.h"
#include "game/sim/party.h"
#include "game/stations/chair.h"
#include "game/stations/eating_station.h"
#include "game/stations/ticket_station.h"
#include "game/testing/floor_test_support.h"
#include "game/testing/service_test_support.h"
#include "game/testing/sim_test_support.h"
#include "testing/gl_context.h"

namespace {

using sim_test::CareerLevel;
using sim_test::LayoutText;

// Sets up a small restaurant for the tests below. Both level files get the same single-table
// layout, so a test can start level 0 or level 1 without writing a level of its own.
class GameDrawTest : public sim_test::SimTest {
 protected:
  // The base class's set-up runs first and the files are written after it. They have to be in
  // place before a test calls StartLevel, because that is when a level file is read.
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant();
    PutAnimation("furniture/ticketstation", 2, 80, 90, 40, 70, {}, {});
    for (const char* level : {"level_001.xml", "level_002.xml"}) {
      Put(std::string(sim_test::kFolder) + "levels/" + level,
          CareerLevel(100, LayoutText({"", "", "....r2b"}), {}));
    }
  }
};

// Checks TGame::StationsShown against a table of phases. During the fade-in the new stations are
// held back, except on a restart or at level 0; during the decor reveal the blink flag decides;
// the remaining phases tested show them.
TEST_F(GameDrawTest, NewStationsWaitForTheDecorAfterAWonLevel) {
  struct TCase {
    int level;
    int phase;
    bool restart;
    bool blink;
    bool shown;
  };
  // Each row sets all four inputs again, so no row depends on the one before it. Rows two to four
  // differ from one another in a single input: level 1 fading in is hidden, the same with restart
  // set is shown, and level 0 without restart is shown.
  const TCase cases[] = {
      {1, ePhasePlaying, false, false, true},      {1, ePhaseFadeIn, false, false, false},
      {1, ePhaseFadeIn, true, false, true},        {0, ePhaseFadeIn, false, false, true},
      {1, ePhaseDecorReveal, false, false, false}, {1, ePhaseDecorReveal, false, true, true},
      {1, ePhaseFadeToIntro, false, false, true},  {1, ePhaseLevelOver, false, false, true},
  };
  // The level is started once. The loop then sets the session's level, the phase and the flags
  // directly, which is enough because StationsShown reads them anew at each call.
  StartLevel(1);
  for (const TCase& c : cases) {
    Session().SetCurrentLevel(c.level);
    floor->SetLevelPhase(c.phase);
    floor->GetLevelState().restart = c.restart;
    floor->GetLevelState().perLevel.blink = c.blink;
    EXPECT_EQ(game->StationsShown(), c.shown) << c.level << " " << c.phase << " " << c.restart;
  }
}

// Samples single pixels across the ticket station's edges. With left = 100 and right = 180, the
// outline covers columns 100 and 101 on the left and 178 and 179 on the right; column 180 is
// already outside the area.
TEST_F(GameDrawTest, TouchAreasAreOutlinedTwoPixelsWideInACosmeticColour) {
  kxtest::TScopedGLContext context{1024, 768};
  ASSERT_TRUE(context.IsValid());
  StartLevel(0);
  const FW51::TRect area = floor->GetTicketStation()->GetBounds();
  // Halfway down, the samples stay clear of the top and bottom bands, so the dark pixels expected
  // inside the area are not lit by those.
  const int middle = (area.top + area.bottom) / 2;
  // The outline's colour is random, so the test cannot compare it with a fixed value. It adds the
  // three colour channels and asks whether anything was drawn at all.
  const auto lit = [](const kxtest::TImage& image, int x, int y) {
    const auto pixel = image.At(x, y);
    return pixel[0] + pixel[1] + pixel[2] > 0;
  };
  const kxtest::TImage plain =
      service_test::ServiceTest::Frame(1024, 768, [this] { game->Draw(); });
  // Without outlines this pixel is dark, so a lit pixel there in the second frame can come from
  // the outline alone.
  EXPECT_FALSE(lit(plain, area.left, middle));
  game->SetDrawingTouchAreas(true);
  // Taken before the outlined frame and compared after it: choosing colours must not advance the
  // session's random generator, since drawing may not change the simulation.
  const FW51::TRandom::TState before = Session().GetRandom().GetState();
  const kxtest::TImage outlined =
      service_test::ServiceTest::Frame(1024, 768, [this] { game->Draw(); });
  EXPECT_TRUE(lit(outlined, area.left, middle));
  EXPECT_TRUE(lit(outlined, area.left + 1, middle));
  EXPECT_FALSE(lit(outlined, area.left + 2, middle));
  EXPECT_TRUE(lit(outlined, area.right - 1, middle));
  EXPECT_TRUE(lit(outlined, area.right - 2, middle));
  EXPECT_FALSE(lit(outlined, area.right - 3, middle));
  EXPECT_FALSE(lit(outlined, area.right, middle));
  EXPECT_TRUE(lit(outlined, (area.left + area.right) / 2, area.top));
  EXPECT_EQ(Session().GetRandom().GetState().index, before.index) << "a cosmetic colour";
}

// Follows a party from the line through a drag to its table. Dropping it queues a command, and
// until the next step carries that out the party is still in the waiting line but must not be
// drawn.
TEST_F(GameDrawTest, APartyWhoseSeatingIsQueuedIsDrawnNeitherInLineNorAtTheTable) {
  kxtest::TScopedGLContext context{1024, 768};
  ASSERT_TRUE(context.IsValid());
  StartLevel(0);
  // The outline serves as the probe: DrawWaitingLine draws it together with the party and skips
  // both when a seat is pending.
  game->SetDrawingTouchAreas(true);
  TParty* party = AddParty(0, {eColorRed, eColorBlue});
  floor->LayoutWaitingLine();
  // A copy from before the drag, since the drag moves the party. Later pixels are sampled at this
  // place.
  const FW51::TRect inLine = party->GetBounds();
  const int middle = (inLine.top + inLine.bottom) / 2;
  const auto outlined = [&] {
    const kxtest::TImage image =
        service_test::ServiceTest::Frame(1024, 768, [this] { game->Draw(); });
    const auto pixel = image.At(inLine.left, middle);
    return pixel[0] + pixel[1] + pixel[2] > 0;
  };
  EXPECT_TRUE(outlined()) << "waiting, it is drawn in the line (with its outline)";
  const FW51::TRect drop = Table(0)->GetDropBounds();
  const FW51::TPoint over((drop.left + drop.right) / 2, (drop.top + drop.bottom) / 2);
  game->OnMouseDown(FW51::TPoint((inLine.left + inLine.right) / 2, middle));
  game->OnMouseMove(over);
  game->OnMouseUp(over);
  ASSERT_TRUE(game->GetCommandQueue().HasPendingSeat(0));
  // The party must be back here, or the dark pixel below would merely show that it is somewhere
  // else.
  ASSERT_EQ(party->GetBounds(), inLine) << "back at its place in the line";
  EXPECT_EQ(Table(0)->GetHoverParty(), nullptr) << "so the table does not draw it";
  EXPECT_FALSE(outlined()) << "nor does the line";
  // The step carries out the queued seating, and after it the party belongs to the table.
  Step();
  EXPECT_EQ(Table(0)->GetSeatedParty(), party);
}

// A seated party's hearts lie over the floor: the table two rows further down, whose chairs'
// colour-run flags stand up to them, is drawn before them.
TEST_F(GameDrawTest, APartysHeartsLieOverTheFlagsOfTheTableBelow) {
  // Replaces the level file written in SetUp, so it must come before StartLevel. The second table
  // stands two rows below the first.
  Put(std::string(sim_test::kFolder) + "levels/level_001.xml",
      CareerLevel(100, LayoutText({"", "", "...........r2b", "", ".........b2g"}), {}));
  // One recorded picture under the heart's name and the flags', so that their draws keep one
  // order.
  const auto picture = floor_test::RecordedPicture(manager, TParty::kHeartArt, 16, 14);
  for (int colour = 0; colour < TChair::kFlagColors; ++colour)
    manager.AddAsset(TChair::FlagArtName(colour), picture, false);
  StartLevel(0);
  TEatingStation* upper = Table(0);
  TEatingStation* lower = Table(1);
  ASSERT_NE(upper, nullptr);
  ASSERT_NE(lower, nullptr);
  ASSERT_LT(upper->GetSortKey(), lower->GetSortKey());
  AddParty(1, {eColorRed, eColorBlue});
  Seat(1, upper->GetStationId());
  Step();
  ASSERT_NE(upper->GetSeatedParty(), nullptr);
  std::vector<FW51::TPoint> flags;
  // Match count and flag are set by hand, so the flags show without a party at the lower table.
  // Their points are kept to recognise their draws among the recorded ones.
  for (TChair* chair : lower->GetChairDrawList()) {
    chair->SetMatchCount(2);
    chair->SetFlagShown(true);
    flags.push_back(chair->GetFlagPoint());
  }
  // Drops draws recorded while the level was being set up, so the indexes below belong to one
  // frame.
  picture->draws.clear();
  {
    floor_test::TRecordedFrame frame;
    ASSERT_TRUE(frame.IsDrawing());
    game->Draw();
  }
  const FW51::TPoint hearts = upper->GetSeatedParty()->GetHeartsPoint();
  // The index of the last flag's draw is compared with that of the first heart's. With flags at 3
  // and 5 and hearts from 8 on, 8 > 5 means that no flag was drawn after a heart had begun.
  int lastFlag = -1;
  int firstHeart = -1;
  for (int i = 0; i < static_cast<int>(picture->draws.size()); ++i) {
    const auto& at = picture->draws[static_cast<size_t>(i)].matrix[2];
    const FW51::TPoint point(static_cast<int>(at.x), static_cast<int>(at.y));
    if (std::find(flags.begin(), flags.end(), point) != flags.end()) lastFlag = i;
    // Hearts share the row of the hearts' point and lie at it or to its left, so the first match
    // is taken as the start of the hearts.
    if (point.y == hearts.y && point.x <= hearts.x && firstHeart < 0) firstHeart = i;
  }
  ASSERT_GE(lastFlag, 0) << "no flag drawn";
  ASSERT_GE(firstHeart, 0) << "no heart drawn";
  EXPECT_GT(firstHeart, lastFlag) << "a flag of the table below covers the hearts";
}

}  // namespace

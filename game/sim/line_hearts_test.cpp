// The waiting line's hearts: each group's across its middle, over no other group, and a press
// on them picks up the group they belong to, as a press on its figures does.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/sim/game.h"
#include "game/sim/party.h"
#include "game/testing/floor_test_support.h"
#include "game/testing/sim_test_support.h"

namespace {

using FW51::TPoint;
using FW51::TRect;
using sim_test::CareerLevel;
using sim_test::LayoutText;

// Integer halving drops the fraction: 10 and 13 give 11. At non-negative coordinates the result
// stays inside a box at least one pixel wide and high, so a press there lands on the part meant.
TPoint Centre(const TRect& r) { return TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// The strict comparisons let boxes touch without counting as overlap: spans 0 to 16 and 16 to 32
// meet at 16 and give false.
bool Overlap(const TRect& a, const TRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The fixture writes the level and the recorded heart pictures; a test then calls StartLevel first
// and Line second, because Line needs the started level's floor.
class LineHeartsTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant();
    PutAnimation("furniture/ticketstation", 2, 80, 90, 40, 70, {}, {});
    heart = floor_test::RecordedPicture(manager, TParty::kHeartArt, 16, 14);
    empty = floor_test::RecordedPicture(manager, TParty::kEmptyHeartArt, 16, 14);
    Put(std::string(sim_test::kFolder) + "levels/level_001.xml",
        CareerLevel(100, LayoutText({"", "", "........r2b"}), {}));
  }

  // Three groups of two, three and one in line, front first.
  std::vector<TParty*> Line() {
    std::vector<TParty*> line = {AddParty(0, {eColorRed, eColorBlue}),
                                 AddParty(1, {eColorGreen, eColorYellow, eColorRed}),
                                 AddParty(2, {eColorBlue})};
    // Done once all three groups are added, so that the bounds the tests read are those of the
    // complete line.
    floor->LayoutWaitingLine();
    return line;
  }

  floor_test::TRecordedPicture heart;
  floor_test::TRecordedPicture empty;
};

TEST_F(LineHeartsTest, AGroupsHeartsCoverNoOtherGroup) {
  StartLevel(0);
  const std::vector<TParty*> line = Line();
  for (TParty* party : line) {
    const TRect hearts = party->GetHeartsBounds();
    // An empty row of hearts would make the overlap checks below meaningless.
    ASSERT_LT(hearts.left, hearts.right);
    for (const TParty* other : line) {
      if (other == party) continue;
      EXPECT_FALSE(Overlap(hearts, other->GetBounds()))
          << "the hearts of group " << party->GetPartyId() << " at " << hearts.left << ","
          << hearts.top << " cover group " << other->GetPartyId();
    }
    EXPECT_LE(hearts.right, party->GetBounds().right) << "over its own place in line";
  }
}

TEST_F(LineHeartsTest, APressOnAGroupsHeartsOrFiguresPicksThatGroup) {
  StartLevel(0);
  const std::vector<TParty*> line = Line();
  for (TParty* party : line) {
    // Both boxes are read before the group's first press, and the second press is tried after the
    // first was released.
    for (const TRect& part : {party->GetHeartsBounds(), party->GetBounds()}) {
      SCOPED_TRACE("group " + std::to_string(party->GetPartyId()));
      const TPoint at = Centre(part);
      ASSERT_TRUE(game->OnMouseDown(at)) << "at " << at.x << ", " << at.y;
      EXPECT_EQ(floor->GetDraggedParty(), party);
      // The release ends the drag; without it the next press would start with a group already in
      // hand.
      game->OnMouseUp(at);
      ASSERT_EQ(floor->GetDraggedParty(), nullptr);
    }
  }
}

// The hearts drawn lie where the group's hearts say they are.
TEST_F(LineHeartsTest, TheHeartsAreDrawnInTheirPlace) {
  StartLevel(0);
  const std::vector<TParty*> line = Line();
  {
    // The frame lives for this block alone, so recording is over before the draws are examined.
    floor_test::TRecordedFrame frame;
    ASSERT_TRUE(frame.IsDrawing());
    game->Draw();
  }
  std::vector<TPoint> drawn;
  // Full and empty hearts are gathered together, because a lost heart still takes up a place:
  // three groups give 15 draws.
  for (const auto& picture : {heart, empty}) {
    for (const FW51::TDrawParams& draw : picture->draws)
      drawn.emplace_back(static_cast<int>(draw.matrix[2].x), static_cast<int>(draw.matrix[2].y));
  }
  ASSERT_EQ(drawn.size(), 5u * line.size()) << "five places a group";
  for (const TPoint& at : drawn) {
    const auto owner = std::find_if(line.begin(), line.end(), [&at](const TParty* party) {
      return party->GetHeartsBounds().Contains(at);
    });
    // Must stop the test on failure, since owner is dereferenced in the loop below.
    ASSERT_NE(owner, line.end()) << "a heart at " << at.x << ", " << at.y << " of no group's row";
    for (const TParty* party : line) {
      if (party != *owner)
        EXPECT_FALSE(party->GetBounds().Contains(at)) << "a heart on group " << party->GetPartyId();
    }
  }
}

}  // namespace

// The bar on the fixture's floor: the fixture's bar art has the points "chair1".."chair8" and
// "divider1".."divider8", one stool every 45 px.
#include "game/stations/bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/sim/party.h"
#include "game/stations/carried_item.h"
#include "game/stations/chair.h"
#include "game/stations/eating_station.h"
#include "game/stations/nelo.h"
#include "game/stations/waiting_bench.h"
#include "game/testing/floor_test_support.h"
#include "game/testing/sim_test_support.h"

namespace {

using FW51::TPoint;

// The bar in column 4 with red stools, and a two-seat table.
const std::vector<std::string> kRows = {"",     "",     "...r<", "...r", "...r",
                                        "...r", "...r", "...r",  "...r", "...r"};

class BarTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant();
    PutAnimation("furniture/bench", 1, 200, 40, 100, 20, {{{"seat1", -80, 0}, {"seat2", -40, 0}}},
                 {});
    PutAnimation("furniture/luxury_bench", 1, 240, 50, 120, 25, {{{"seat1", -90, -5}}}, {});
    Put(std::string(sim_test::kFolder) + "levels/level_001.xml",
        sim_test::CareerLevel(200, sim_test::LayoutText(kRows, "e"),
                              {{100, "default", "rb"}, {100, "default", "gy"}}));
  }

  TBar& Bar() { return *floor->GetBar(); }
  // (first, end, id) of each group in list order.
  std::vector<std::vector<int>> Groups() {
    std::vector<std::vector<int>> groups;
    for (const auto& group : Bar().GetSeatGroups())
      groups.push_back({group->GetFirstSeat(), group->GetEndSeat(), group->GetTableId()});
    return groups;
  }
  TEatingStation* Group(int id) {
    for (const auto& group : Bar().GetSeatGroups()) {
      if (group->GetTableId() == id) return group.get();
    }
    return nullptr;
  }
  bool Listed(const TEatingStation* group) const {
    const auto& list = floor->GetStationList();
    return std::find(list.begin(), list.end(), group) != list.end();
  }
  // Seats the party on the group's stools from the seat.
  void SeatAtBar(int party, int groupId, int seat) {
    ASSERT_TRUE(StepUntil([&] { return Party(party) != nullptr; }));
    Seat(party, Group(groupId)->GetStationId(), seat);
    Step();
    ASSERT_TRUE(IsSeated(Party(party)));
  }
  bool AnyDirty() {
    for (const auto& group : Bar().GetSeatGroups()) {
      if (group->IsDirty()) return true;
    }
    return false;
  }
};

TEST_F(BarTest, APartyOnStoolsThreeAndFourLeavesFreeGroupsBeforeAndAfterIt) {
  StartLevel(0);
  ASSERT_EQ(Groups(), (std::vector<std::vector<int>>{{0, 8, 100}}));
  SeatAtBar(0, 100, 3);
  EXPECT_EQ(Groups(), (std::vector<std::vector<int>>{{0, 3, 101}, {3, 5, 100}, {5, 8, 102}}));
  EXPECT_EQ(TEatingStation::NumberText(101), FW51::str("B"));
  for (const auto& group : Bar().GetSeatGroups()) {
    EXPECT_TRUE(Listed(group.get())) << "in the station list";
    EXPECT_TRUE(Bar().OwnsSeatGroup(group.get()));
  }
  // The seated group's geometry is cut at the dividers of stools 3 and 5.
  const TPoint bar = Bar().GetPosition();
  EXPECT_EQ(Group(100)->GetBounds().top, bar.y - 153 + 45 * 2);
  EXPECT_EQ(Group(100)->GetBounds().bottom, bar.y - 153 + 45 * 4);
  EXPECT_EQ(Group(100)->GetStandPoint().x, Group(100)->GetBounds().right + 30);
  // A second party on the last two stools of the group after it: nothing after them.
  SeatAtBar(1, 102, 6);
  EXPECT_EQ(Groups(),
            (std::vector<std::vector<int>>{{0, 3, 101}, {3, 5, 100}, {5, 6, 103}, {6, 8, 102}}));
}

TEST_F(BarTest, AFreeAndCleanGroupMergesWithItsNeighboursWithinOneTick) {
  StartLevel(0);
  SeatAtBar(0, 100, 3);
  TParty* party = Party(0);
  party->SetState(eCheck);
  Send(Group(100)->GetStationId());
  ASSERT_TRUE(StepUntil([&] { return AnyDirty(); }));
  ASSERT_TRUE(StepUntil([&] { return !IsSeated(Party(0)); }));
  Steps(5);
  EXPECT_EQ(Groups().size(), 3u) << "a dirty group stays apart";
  Send(Group(100)->GetStationId());
  bool cleared = false;
  for (int i = 0; i < 2000 && !cleared; ++i) {
    Step();
    cleared = !AnyDirty();
  }
  ASSERT_TRUE(cleared);
  EXPECT_EQ(Groups(), (std::vector<std::vector<int>>{{0, 8, 101}}))
      << "in the tick the dishes went, the first of the list is left";
  EXPECT_TRUE(Listed(Bar().GetSeatGroups()[0].get()));
  EXPECT_EQ(floor->GetEatingStations().size(), 1u);
}

// The station list is rebuilt while the heroine has visits queued: her visits to a group merged
// away, the one she walks to among them, go to the group that took its stools.
TEST_F(BarTest, AVisitToAGroupMergedAwayGoesToTheGroupThatTookItsPlace) {
  StartLevel(0);
  SeatAtBar(0, 100, 3);
  Party(0)->SetState(eCheck);
  Send(Group(100)->GetStationId());
  ASSERT_TRUE(StepUntil([&] { return AnyDirty() && !IsSeated(Party(0)); }));
  TNelo& nelo = *floor->GetHeroine(0);
  ASSERT_TRUE(StepUntil([&] { return nelo.GetVisits().empty(); }));
  const IStation::TStationId cleared = Group(100)->GetStationId();
  const IStation::TStationId merged = Group(102)->GetStationId();
  Send(cleared);
  Send(merged);
  Group(102)->AddPendingVisit();
  ASSERT_TRUE(nelo.TakeItem(eRose, 1, 0));
  ASSERT_TRUE(StepUntil([&] { return !AnyDirty(); }));
  ASSERT_EQ(Groups(), (std::vector<std::vector<int>>{{0, 8, 101}}));
  TEatingStation* whole = Bar().GetSeatGroups()[0].get();
  EXPECT_TRUE(nelo.IsVisitQueued(whole)) << "the visit to stools 5-7 is the whole bar's";
  EXPECT_EQ(whole->GetPendingVisits(), 1);
  EXPECT_EQ(nelo.GetCurrentStation(), whole->GetStationId()) << "she stood at stools 3-4";
  ASSERT_TRUE(StepUntil([&] { return nelo.GetVisits().empty(); }));
  EXPECT_TRUE(whole->IsRoseWaiting()) << "the visit was made: her rose lies on the bar";
  EXPECT_FALSE(nelo.HasItem(eRose, -1));
  const FW51::TVec2 stand(static_cast<float>(whole->GetStandPoint().x),
                          static_cast<float>(whole->GetStandPoint().y));
  EXPECT_LT((nelo.GetPosition() - stand).Length(), 8.0f)
      << "she walked to the stand point of the group that is there, within a cell of her grid";
}

// A party spilled on stools 3-4: once its dishes are taken the spill still lies there, and its
// stools stay a group of their own until it is mopped.
TEST_F(BarTest, ASpillOnAGroupStaysUntilMoppedAndOnlyThenTheGroupMerges) {
  StartLevel(0);
  SeatAtBar(0, 100, 3);
  Party(0)->SetState(eCheck);
  TNelo& nelo = *floor->GetHeroine(0);
  Send(Group(100)->GetStationId());
  ASSERT_TRUE(StepUntil([&] { return AnyDirty() && !IsSeated(Party(0)); }));
  // What the party spilled lies among its dishes.
  Group(100)->Spill();
  ASSERT_TRUE(StepUntil([&] { return nelo.GetVisits().empty(); }));
  Send(Group(100)->GetStationId());
  ASSERT_TRUE(StepUntil([&] { return !AnyDirty(); }));
  Steps(5);
  EXPECT_EQ(Groups(), (std::vector<std::vector<int>>{{0, 3, 101}, {3, 5, 100}, {5, 8, 102}}))
      << "the spilled stools stay apart";
  ASSERT_NE(Group(100), nullptr);
  EXPECT_TRUE(Group(100)->IsSpilled());

  Group(100)->Mop(&nelo, floor->GetScoreManager(), 0);
  Step();
  EXPECT_EQ(Groups(), (std::vector<std::vector<int>>{{0, 8, 101}}))
      << "mopped, they merge within the tick";
}

// A rose lies on each of two free groups: they stay apart, so that neither rose is lost; a rose
// on a group that merges into a roseless one goes with it.
TEST_F(BarTest, RosesOnFreeGroupsOutliveTheirMerging) {
  StartLevel(0);
  SeatAtBar(0, 100, 3);
  ASSERT_EQ(Groups().size(), 3u);
  Group(101)->SetRoseWaiting(true);
  Group(102)->SetRoseWaiting(true);
  Party(0)->SetState(eCheck);
  TNelo& nelo = *floor->GetHeroine(0);
  Send(Group(100)->GetStationId());
  ASSERT_TRUE(StepUntil([&] { return AnyDirty() && !IsSeated(Party(0)); }));
  ASSERT_TRUE(StepUntil([&] { return nelo.GetVisits().empty(); }));
  Send(Group(100)->GetStationId());
  ASSERT_TRUE(StepUntil([&] { return !AnyDirty(); }));
  Steps(2);
  ASSERT_EQ(Groups(), (std::vector<std::vector<int>>{{0, 5, 101}, {5, 8, 102}}))
      << "stools 3-4 went to the first; the two roses keep their groups apart";
  EXPECT_TRUE(Group(101)->IsRoseWaiting());
  EXPECT_TRUE(Group(102)->IsRoseWaiting());

  // A party seated on stools 0-1 has the first rose; stools 2-4 then merge with 5-7, and the
  // second rose goes with them.
  ASSERT_TRUE(StepUntil([&] { return Party(1) != nullptr; }));
  Seat(1, Group(101)->GetStationId(), 0);
  Step();
  ASSERT_TRUE(IsSeated(Party(1)));
  EXPECT_FALSE(Group(101)->IsRoseWaiting()) << "the party had it";
  Steps(2);
  EXPECT_EQ(Groups(), (std::vector<std::vector<int>>{{0, 2, 101}, {2, 8, 100}}));
  EXPECT_TRUE(Group(100)->IsRoseWaiting());
}

TEST_F(BarTest, SplittingAStationThatIsNotTheBarsOrHasNoPartyChangesNothing) {
  StartLevel(0);
  Bar().SplitFreeSeats(nullptr);
  Bar().SplitFreeSeats(Group(100));
  EXPECT_EQ(Groups(), (std::vector<std::vector<int>>{{0, 8, 100}}));
  EXPECT_FALSE(Bar().MergeFreeSeatGroups());
}

TEST_F(BarTest, ABenchAtALevelResetIsPlainAndFreeAndReadsItsFirstSeat) {
  StartLevel(0);
  TWaitingBench& bench = floor->GetBench();
  ASSERT_TRUE(bench.IsEnabled());
  EXPECT_EQ(bench.GetSeatPoint(0), TPoint(20 - 80, 400)) << "\"seat1\"";
  bench.SetEnabled(true, true);
  bench.SetOccupied(true);
  EXPECT_EQ(bench.GetSeatPoint(0), TPoint(20 - 90, 400 - 5));
  Reset();
  EXPECT_TRUE(bench.IsEnabled());
  EXPECT_FALSE(bench.IsLuxury());
  EXPECT_FALSE(bench.IsOccupied());
}

// A restaurant's setup may name a counter of its own ("bar" "file", under its folder): the story
// draws that picture and sets the stools by its points; without one the shared bar stands.
TEST_F(BarTest, TheCounterTheSetupNamesIsTheBarWithItsOwnStools) {
  const auto stoolX = [&] {
    return Group(100)->GetChair(0)->GetPosition().x - Bar().GetPosition().x;
  };
  StartLevel(0);
  ASSERT_NE(floor->GetBar(), nullptr);
  EXPECT_EQ(Group(100)->GetArt()->GetName(), FW51::str(TBar::kArt) + ".xml");
  EXPECT_EQ(stoolX(), static_cast<int>(-60 * 0.8f));

  std::vector<sim_test::TPointSpec> points;
  for (int k = 1; k <= 8; ++k)
    points.push_back({"chair" + std::to_string(k), -70, -175 + 45 * (k - 1)});
  PutAnimation(std::string(sim_test::kFolder) + "furniture/counter", 1, 100, 400, 50, 200, {points},
               {});
  std::string setup = sim_test::kSetup;
  setup.insert(setup.find("</restaurant>"), "<bar file=\"furniture/counter\"/>\n");
  Put(std::string(sim_test::kFolder) + "setup.xml", setup);
  StartLevel(0);
  ASSERT_NE(floor->GetBar(), nullptr);
  EXPECT_EQ(Group(100)->GetArt()->GetName(), FW51::str("restaurants/bistro/furniture/counter.xml"));
  EXPECT_EQ(stoolX(), static_cast<int>(-70 * 0.8f));
}

// Drawn on the recording GL table: a divider under the last stool of every group but the one
// that ends at the bar's foot.
TEST_F(BarTest, ADividerIsDrawnUnderTheLastStoolOfEveryGroupButTheLast) {
  const auto divider = floor_test::RecordedPicture(manager, "furniture/bar_divider", 40, 6);
  StartLevel(0);
  const auto draw = [&] {
    divider->draws.clear();
    floor_test::TRecordedFrame frame;
    ASSERT_TRUE(frame.IsDrawing());
    Bar().Draw();
  };
  draw();
  EXPECT_TRUE(divider->draws.empty()) << "one group over all stools";
  SeatAtBar(0, 100, 3);
  draw();
  // "divider3" and "divider5" at (-40, -153 + 45 (n - 1)) from the bar.
  const TPoint bar = Bar().GetPosition();
  ASSERT_EQ(divider->draws.size(), 2u);
  for (const int end : {3, 5}) {
    EXPECT_EQ(floor_test::AlphasAt(divider, static_cast<float>(bar.x - 40),
                                   static_cast<float>(bar.y - 153 + 45 * (end - 1))),
              std::vector<float>{1.0f})
        << "under stool " << end;
  }
}

TEST_F(BarTest, ACounterThatStartsDirtyShowsUsedDishesAtEveryStoolUntilTheyAreTaken) {
  std::vector<service_test::TPointSpec> points;
  for (int k = 1; k <= 8; ++k) {
    points.push_back({"chair" + std::to_string(k), -60, -175 + 45 * (k - 1)});
    points.push_back({"plate" + std::to_string(k), -24, -173 + 45 * (k - 1)});
    points.push_back({"divider" + std::to_string(k), -40, -153 + 45 * (k - 1)});
  }
  PutAnimation("furniture/bar", 1, 100, 400, 50, 200, {points}, {});
  Put(std::string(sim_test::kFolder) + "levels/level_001.xml",
      sim_test::CareerLevel(200, sim_test::LayoutText(kRows, "e"), {{100, "default", "rb"}},
                            "<startdirty>1</startdirty>"));
  const auto dishes = floor_test::RecordedPicture(manager, "accessories/dirty_dishes", 30, 20);
  StartLevel(0);
  game->ApplyStartDirty();
  ASSERT_TRUE(AnyDirty());
  const auto draw = [&] {
    dishes->draws.clear();
    floor_test::TRecordedFrame frame;
    ASSERT_TRUE(frame.IsDrawing());
    Bar().Draw();
  };
  draw();
  // At the stools' plates, from the seat group's place.
  const TPoint bar = Group(100)->GetPosition();
  ASSERT_EQ(dishes->draws.size(), 8u) << "what the heroine must clear is drawn";
  for (int k = 1; k <= 8; ++k) {
    EXPECT_EQ(floor_test::AlphasAt(dishes, static_cast<float>(bar.x - 24),
                                   static_cast<float>(bar.y - 173 + 45 * (k - 1))),
              std::vector<float>{1.0f})
        << "at stool " << k;
  }
  // A tap on them reaches the counter.
  IStation* tapped = floor->StationAt(TPoint(bar.x - 24, bar.y - 173 + 45 * 3),
                                      floor->GetTutorial(), nullptr);
  EXPECT_TRUE(tapped && Bar().OwnsSeatGroup(dynamic_cast<TEatingStation*>(tapped)));
  for (const auto& group : Bar().GetSeatGroups()) group->ClearDirt();
  draw();
  EXPECT_TRUE(dishes->draws.empty()) << "taken, they are gone";
}

// Whatever the split of the stools, each party shows its hearts and its order bubble on the
// counter by its own stools: its bubble over none of its own hearts, neither over another
// party's guests or signs, and nearer its own stools than any other party's. One stool's share
// of the counter is shorter than a bubble: a party of one stool shows its bubble above its
// hearts, which meets the bubble of a neighbouring party while both show, and beside another
// party of one stool its bubble meets that one's signs.
TEST_F(BarTest, EveryPartysSignsStandByItsOwnStoolsOverNothingOfAnotherPartyAtEverySplit) {
  PutPicture(TParty::kHeartArt, 16, 14);
  PutPicture(TParty::kOrderBubbleArt, 64, 60);
  // The dividers' line right of the seated guests (x -63 to -23 from the bar), as the bundle's
  // bars draw it.
  std::vector<service_test::TPointSpec> points;
  for (int k = 1; k <= 8; ++k) {
    points.push_back({"chair" + std::to_string(k), -60, -175 + 45 * (k - 1)});
    points.push_back({"divider" + std::to_string(k), -20, -153 + 45 * (k - 1)});
  }
  PutAnimation("furniture/bar", 1, 100, 400, 50, 200, {points}, {});
  const auto overlap = [](const FW51::TRect& a, const FW51::TRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  };
  struct TSeated {
    TParty* party;
    int size;
    FW51::TRect stools;
  };
  // The rows from the line to the party's stools, none level with them.
  const auto rowsTo = [](const TSeated& seated, int y) {
    return y < seated.stools.top      ? seated.stools.top - y
           : y >= seated.stools.bottom ? y - seated.stools.bottom + 1
                                       : 0;
  };
  // Bit k of a split cuts the stools between stool k and k + 1.
  for (int cuts = 0; cuts < 1 << (TBar::kStools - 1); ++cuts) {
    std::vector<int> sizes{1};
    for (int k = 0; k + 1 < TBar::kStools; ++k) {
      if (cuts & (1 << k)) {
        sizes.push_back(1);
      } else {
        ++sizes.back();
      }
    }
    if (*std::max_element(sizes.begin(), sizes.end()) > TParty::kMaxMembers) continue;
    std::string split;
    for (const int size : sizes) split += std::to_string(size) + " ";
    SCOPED_TRACE("parties of " + split + "stools");
    StartLevel(0);
    std::vector<TSeated> seated;
    int stool = 0;
    for (const int size : sizes) {
      TParty* party = AddParty(1000 + static_cast<int>(seated.size()),
                               std::vector<int>(static_cast<size_t>(size), eColorRed));
      TEatingStation* group = nullptr;
      for (const auto& free : Bar().GetSeatGroups()) {
        if (free->GetFirstSeat() == stool) group = free.get();
      }
      ASSERT_NE(group, nullptr);
      floor->SeatParty(0, party->GetPartyId(), group->GetStationId(), stool);
      ASSERT_TRUE(IsSeated(party));
      FW51::TRect stools = group->GetChair(stool)->GetBounds();
      for (int k = stool; k < stool + size; ++k)
        stools = FW51::TRect::Union(stools, group->GetChair(k)->GetBounds());
      seated.push_back({party, size, stools});
      stool += size;
    }
    for (const TSeated& own : seated) {
      const TPoint at = own.party->GetOrderBubblePoint();
      const std::pair<const char*, FW51::TRect> signs[] = {
          {"hearts", TParty::GetHeartsBounds(own.party->GetHeartsPoint(), false)},
          {"order bubble", FW51::TRect(at.x - 32, at.y - 30, at.x + 32, at.y + 30)}};
      EXPECT_FALSE(overlap(signs[0].second, signs[1].second))
          << "the bubble of the party from stool " << own.party->GetMembers()[0]->GetSeat() + 1
          << " over its own hearts";
      for (const TSeated& other : seated) {
        if (&other == &own) continue;
        const TPoint theirsAt = other.party->GetOrderBubblePoint();
        const std::pair<const char*, FW51::TRect> theirs[] = {
            {"hearts", TParty::GetHeartsBounds(other.party->GetHeartsPoint(), false)},
            {"order bubble",
             FW51::TRect(theirsAt.x - 32, theirsAt.y - 30, theirsAt.x + 32, theirsAt.y + 30)}};
        for (size_t i = 0; i < 2; ++i) {
          const auto& [sign, rect] = signs[i];
          SCOPED_TRACE(std::string(sign) + " of the party from stool " +
                       std::to_string(own.party->GetMembers()[0]->GetSeat() + 1));
          for (const auto& member : other.party->GetMembers()) {
            EXPECT_FALSE(overlap(rect, member->GetBounds()))
                << "over the guest on stool " << member->GetSeat() + 1;
          }
          for (size_t j = 0; j < 2; ++j) {
            if (i == 1 && j == 1 && (own.size == 1 || other.size == 1)) continue;
            if (own.size == 1 && other.size == 1 && (i == 1 || j == 1)) continue;
            EXPECT_FALSE(overlap(rect, theirs[j].second))
                << "over the " << theirs[j].first << " of another";
          }
          const int middle = (rect.top + rect.bottom) / 2;
          EXPECT_LT(rowsTo(own, middle), rowsTo(other, middle)) << "by another party's stools";
        }
      }
    }
  }
}

}  // namespace

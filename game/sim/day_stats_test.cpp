// The day's statistics an end card's lines are earned by: the conditions over their names, and
// the counts the floor keeps as the day is played (groups served whoever took the check, lost
// from the line or a table, critics and big groups, drinks, colours, the podium, the shake, the
// mop, the chairs' colour chains, a spill gone with a bar seat group) and what the day's end adds
// (spills, dishes and busts left, the phone's helper, the full jar).
#include <gtest/gtest.h>

#include <string>

#include "game/sim/day_stats.h"
#include "game/sim/game.h"
#include "game/sim/party.h"
#include "game/sim/score_manager.h"
#include "game/stations/bar.h"
#include "game/stations/bus_boy.h"
#include "game/stations/eating_station.h"
#include "game/stations/flying_object.h"
#include "game/stations/nelo.h"
#include "game/stations/podium.h"
#include "game/testing/sim_test_support.h"

namespace {

using sim_test::CareerLevel;
using sim_test::LayoutText;

TEST(DayStatsTest, AConditionHoldsOnlyWhenEveryClauseHoldsOnTheCountsItNames) {
  TDayStats day;
  day.criticsLost = 2;
  day.served = 5;
  const struct {
    const char* condition;
    bool holds;
    bool readable;
  } cases[] = {
      {"", true, true},
      {"criticsLost=2", true, true},
      {"criticsLost!=2", false, true},
      {"criticsLost>1 served>=5", true, true},
      {"criticsLost>1, served<5", false, true},
      {"served<=5 lost=0", true, true},
      {"  lost<1  ", true, true},
      {"lost=-1", false, true},
      // Unreadable clauses make the whole false, whatever the others say.
      {"lostx=0", false, false},
      {"lost", false, false},
      {"lost==0", false, false},
      {"=3", false, false},
      {"lost=abc", false, false},
      {"lost=1x", false, false},
      {"lost=", false, false},
      {"lost=99999999999", false, false},
      {"served>0 bogus>1", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.condition);
    bool readable = !c.readable;
    EXPECT_EQ(day.Holds(c.condition, &readable), c.holds);
    EXPECT_EQ(readable, c.readable);
  }
  ASSERT_NE(day.Count("criticsLost"), nullptr);
  EXPECT_EQ(*day.Count("criticsLost"), 2);
  EXPECT_EQ(day.Count("critics"), nullptr);
}

class DayStatsFloorTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant();
    // A critic: the default guest's record with the critic's art.
    PutAnimation("customers/critic/anim", 4, service_test::kCustomerW, service_test::kCustomerH,
                 service_test::kCustomerW / 2, service_test::kCustomerH,
                 service_test::CustomerPoints(), service_test::CustomerPoses());
    Put("config/customer.xml", std::string(R"(<dataroot>)") + Type("default", "guest") +
                                   Type("critic", "critic") + "</dataroot>");
    // Table 0 for two (a red and a blue chair), table 1 for two grey chairs, table 2 for six.
    Put(std::string(sim_test::kFolder) + "levels/level_001.xml",
        CareerLevel(100, LayoutText({"", "", "....r2b.....x2x", "", "", "..r6b", "..r6b", "..r6b"},
                                    "dom"),
                    {{8000}},
                    "<shakefreq>5</shakefreq><shakelength>1</shakelength>"
                    "<shakespill>0</shakespill>"));
    StartLevel(0);
  }
  void TearDown() override {
    ITutorial::SetMaker(nullptr);
    SimTest::TearDown();
  }

  static std::string Type(const char* id, const char* graphic) {
    return std::string("<customer><id>") + id + "</id><graphicType>" + graphic +
           R"(</graphicType><timeMood>1</timeMood><colorMood>1</colorMood>
      <baseTip>10</baseTip><moodTip>3</moodTip><leavePenalty>300</leavePenalty>
      <waiting_MadMS>4000</waiting_MadMS><deciding_DurationMS>2000</deciding_DurationMS>
      <ready_HappyMS>3000</ready_HappyMS><ready_MadMS>4000</ready_MadMS>
      <ordered_HappyMS>6000</ordered_HappyMS><ordered_MadMS>11000</ordered_MadMS>
      <eating_DurationMS>6000</eating_DurationMS><check_HappyMS>3000</check_HappyMS>
      <check_MadMS>8000</check_MadMS></customer>)";
  }

  TScoreManager& Score() { return *floor->GetScoreManager(); }
  const TDayStats& Day() { return Score().GetState().day; }

  // The party seated at the table, on its first chairs.
  TParty* SeatAt(int id, std::vector<int> colours, int table, const char* type = "default") {
    AddParty(id, std::move(colours), type);
    Seat(id, Table(table)->GetStationId());
    Step();
    TParty* party = Party(id);
    EXPECT_TRUE(IsSeated(party));
    return party;
  }
  // The seated party walks out angry; true once it has gone.
  bool WalksOut(TParty* party) {
    party->LoseMood(20, -1, nullptr);
    return StepUntil([&] { return !IsSeated(party); }, 1000);
  }
  // The seated party pays the heroine's check and leaves; true once it has gone.
  bool Pays(TParty* party, int table) {
    party->SetState(eCheck);
    Table(table)->CollectCheck(0);
    return StepUntil([&] { return !IsSeated(party); }, 1000);
  }
};

TEST_F(DayStatsFloorTest, AGroupIsServedWhoeverTakesItsCheckAndLostFromTheLineOrItsTable) {
  // The busser takes the check: the group paid, and counts as served.
  TParty* first = SeatAt(0, {eColorRed, eColorBlue}, 0);
  first->SetState(eCheck);
  TBusBoy* boy = floor->GetBusBoy();
  boy->StartDuty(380, 100, 30.0f);
  ASSERT_TRUE(StepUntil([&] { return !IsSeated(first); }, 3000)) << "the busser took its check";
  EXPECT_EQ(Score().GetState().served[0], 1);
  // One walks out from its table, one from the line.
  ASSERT_TRUE(WalksOut(SeatAt(1, {eColorRed, eColorBlue}, 1)));
  TParty* waiting = AddParty(2, {eColorGreen});
  waiting->LoseMood(20, -1, nullptr);
  ASSERT_TRUE(StepUntil([&] { return floor->GetWaitingLine().empty(); }, 1000));
  EXPECT_EQ(game->GetDayStats().lostHungry, 2) << "neither had its dish";
  // One eats, then walks out waiting for its check: lost, but not hungry.
  TParty* fed = SeatAt(3, {eColorRed}, 2);
  fed->SetState(eEating);
  fed->SetState(eCheck);
  ASSERT_TRUE(WalksOut(fed));
  const TDayStats day = game->GetDayStats();
  EXPECT_EQ(day.seated, 3);
  EXPECT_EQ(day.served, 1);
  EXPECT_EQ(day.lost, 3);
  EXPECT_EQ(day.lostInLine, 1);
  EXPECT_EQ(day.lostHungry, 2);
  // A restart of the day starts the counts again.
  Score().RestartLevel();
  EXPECT_EQ(game->GetDayStats(), TDayStats());
}

TEST_F(DayStatsFloorTest, CriticsBigGroupsAndDrinksAreCountedAsTheirGroupsLeave) {
  TParty* critic = SeatAt(0, {eColorRed}, 0, "critic");
  critic->GiveDrinks(1);
  ASSERT_TRUE(WalksOut(critic));
  // A big group pays with every heart; a critic pays down to his last few.
  TParty* big = SeatAt(1, {eColorRed, eColorBlue, eColorRed, eColorBlue, eColorRed}, 2);
  big->AddMood(TParty::kMaxHearts, false);
  ASSERT_TRUE(Pays(big, 2));
  TParty* critic2 = SeatAt(2, {eColorRed}, 1, "critic");
  critic2->LoseMood(critic2->GetHearts() - 1, -1, nullptr);
  ASSERT_TRUE(Pays(critic2, 1));
  EXPECT_EQ(Day().criticsServed, 1);
  EXPECT_EQ(Day().criticsHappy, 0) << "he paid with storm clouds";
  // A critic who pays with enough hearts to wave goodbye is a happy one.
  TParty* critic3 = SeatAt(3, {eColorRed}, 1, "critic");
  critic3->AddMood(TDayStats::kHappyHearts - critic3->GetHearts(), false);
  ASSERT_TRUE(Pays(critic3, 1));
  const TDayStats& day = Day();
  EXPECT_EQ(day.criticsLost, 1);
  EXPECT_EQ(day.criticsServed, 2);
  EXPECT_EQ(day.criticsHappy, 1);
  EXPECT_EQ(day.bigGroupsServed, 1);
  EXPECT_EQ(day.bigGroupsHappy, 1);
  EXPECT_EQ(day.bigGroupsLost, 0);
  EXPECT_EQ(day.drinksGiven, 1);
  EXPECT_EQ(day.groupsWithoutDrinks, 3) << "the big group and the later critics went dry";
}

TEST_F(DayStatsFloorTest, GuestsSeatedOnChairsOfTheirColourOrAnotherAreCounted) {
  // Two red guests at a table of a red and a blue chair: one on a chair of her colour.
  SeatAt(0, {eColorRed, eColorRed}, 0);
  EXPECT_EQ(Day().colourMatches, 1);
  EXPECT_EQ(Day().seatedOffColour, 1);
  // Coloured guests on grey chairs are not off their colour: a grey chair suits everyone.
  SeatAt(1, {eColorRed, eColorBlue}, 1);
  EXPECT_EQ(Day().colourMatches, 1);
  EXPECT_EQ(Day().seatedOffColour, 1);
  // Guests of no colour are neither.
  SeatAt(2, {eColorGrey, eColorGrey}, 2);
  EXPECT_EQ(Day().colourMatches, 1);
  EXPECT_EQ(Day().seatedOffColour, 1);
  EXPECT_EQ(Day().seated, 3);
}

TEST_F(DayStatsFloorTest, AChairsColourChainIsCountedOnceWhenItReachesItsSecondMatch) {
  TEatingStation& table = *Table(0);
  // The red chair: red guest after red guest, "Colour match x1", "x2", "x3".
  EXPECT_TRUE(table.ScoreSeatColor(0, 0, eColorRed, &Score()));
  EXPECT_EQ(Day().colourChains, 0) << "one match is no chain";
  EXPECT_TRUE(table.ScoreSeatColor(0, 0, eColorRed, &Score()));
  EXPECT_EQ(Day().colourChains, 1);
  EXPECT_TRUE(table.ScoreSeatColor(0, 0, eColorRed, &Score()));
  EXPECT_EQ(Day().colourChains, 1) << "the same chain grows";
  // The blue chair turns red, then starts a chain of its own.
  EXPECT_FALSE(table.ScoreSeatColor(0, 1, eColorRed, &Score()));
  EXPECT_TRUE(table.ScoreSeatColor(0, 1, eColorRed, &Score()));
  EXPECT_EQ(Day().colourChains, 1);
  EXPECT_TRUE(table.ScoreSeatColor(0, 1, eColorRed, &Score()));
  EXPECT_EQ(Day().colourChains, 2);
}

TEST_F(DayStatsFloorTest, ThePodiumTheShakeAndTheMopAreCounted) {
  TNelo* heroine = floor->GetHeroine(0);
  TPodium& podium = floor->GetPodium();
  ASSERT_TRUE(podium.IsEnabled());
  ASSERT_TRUE(StepUntil([&] { return podium.IsReady(); }, 1000));
  AddParty(0, {eColorRed});
  podium.Use(heroine, &Score(), nullptr, 0);
  EXPECT_EQ(Day().podiumUses, 0) << "not until it cheers the line";
  ASSERT_TRUE(StepUntil([&] { return Day().podiumUses > 0; }, 1000));
  EXPECT_EQ(Day().podiumUses, 1);

  ASSERT_TRUE(StepUntil([&] { return floor->GetLevelState().perLevel.shaking; }, 400));
  EXPECT_EQ(Day().shakes, 1);

  Table(0)->Spill();
  Table(1)->Spill();
  EXPECT_EQ(game->GetDayStats().spillsLeft, 2);
  heroine->TakeItem(eMop, -1, 0);
  ASSERT_TRUE(Table(0)->Use(heroine, &Score(), nullptr, 1));
  EXPECT_EQ(Day().spillsMopped, 1);
  EXPECT_EQ(game->GetDayStats().spillsLeft, 1);
}

TEST_F(DayStatsFloorTest, TheDaysEndAddsTheBustsLeftAndThePhonesHelper) {
  floor->AddFlyingObject(std::make_unique<TFlyingObject>(FW51::TVec2(20, 20), Table(0)));
  floor->AddFlyingObject(std::make_unique<TFlyingObject>(FW51::TVec2(20, 20), Table(1)));
  EXPECT_EQ(game->GetDayStats().bustsLeft, 0) << "busts still in the air were never there to take";
  for (const auto& flying : floor->GetFlyingObjects()) {
    while (flying->IsInTheAir()) flying->Update(0.02f);
  }
  EXPECT_EQ(game->GetDayStats().bustsLeft, 2);
  // One in her hands is not at the cart yet either.
  TFlyingObject& bust = *floor->GetFlyingObjects().front();
  ASSERT_TRUE(bust.Use(floor->GetHeroine(0), &Score(), nullptr, 0));
  floor->RemoveTakenFlyingObjects();
  EXPECT_EQ(game->GetDayStats().bustsLeft, 2);
  floor->GetHeroine(0)->RemoveItem(eFlyingObject, -1);
  EXPECT_EQ(game->GetDayStats().bustsLeft, 1);

  EXPECT_EQ(game->GetDayStats().helpersCalled, 0);
  floor->GetPhoneStation().ShowPanel(true);
  floor->GetPhoneStation().CallHelper(0);
  EXPECT_EQ(game->GetDayStats().helpersCalled, 1);
}

TEST_F(DayStatsFloorTest, TheDaysEndAddsTheTablesHoldingDishesAndTheFullJar) {
  TParty* party = SeatAt(0, {eColorRed, eColorBlue}, 0);
  ASSERT_TRUE(Pays(party, 0));
  EXPECT_EQ(game->GetDayStats().dirtyLeft, 1) << "its dishes are still on the table";
  Table(0)->ClearDirt();
  EXPECT_EQ(game->GetDayStats().dirtyLeft, 0);

  const int expert = floor->GetLevelManager()->GetExpertGoal();
  game->SetLevelScore(expert - 1);
  EXPECT_EQ(game->GetDayStats().jarFull, 0);
  game->SetLevelScore(expert);
  EXPECT_EQ(game->GetDayStats().jarFull, 1);
}

// A spill on a bar seat group stays until mopped, or, when it goes with the group as the free
// groups merge, is counted: either way a card that asks for every spill mopped is not earned.
TEST_F(DayStatsFloorTest, ASpillThatGoesWithABarSeatGroupIsCountedAsGoneUnmopped) {
  Put(std::string(sim_test::kFolder) + "levels/level_002.xml",
      CareerLevel(100, LayoutText({"r2b...4......<", "", "", "", "", "", "", ""}), {{8000}}));
  StartLevel(1);
  TBar* bar = floor->GetBar();
  ASSERT_NE(bar, nullptr);
  // Two pairs on the stools, each its own seat group; the second one's spills.
  const auto groupOf = [&](const TParty* party) {
    TEatingStation* found = nullptr;
    for (const auto& group : bar->GetSeatGroups())
      found = group->GetSeatedParty() == party ? group.get() : found;
    return found;
  };
  const auto freeGroup = [&] {
    TEatingStation* found = nullptr;
    for (const auto& group : bar->GetSeatGroups())
      found = !found && !group->GetSeatedParty() ? group.get() : found;
    return found;
  };
  std::vector<TParty*> pairs;
  for (int id = 0; id < 2; ++id) {
    AddParty(id, {eColorRed, eColorBlue});
    TEatingStation* stools = freeGroup();
    ASSERT_NE(stools, nullptr);
    Seat(id, stools->GetStationId(), stools->GetFirstSeat());
    Step();
    pairs.push_back(Party(id));
    ASSERT_NE(groupOf(pairs.back()), nullptr);
  }
  groupOf(pairs[1])->Spill();
  // Both pay and their dishes are cleared: the spilled group merges into the first one.
  std::vector<TEatingStation*> groups;
  for (TParty* party : pairs) {
    groups.push_back(groupOf(party));
    party->SetState(eCheck);
    groups.back()->CollectCheck(0);
  }
  ASSERT_TRUE(StepUntil([&] { return !groupOf(pairs[0]) && !groupOf(pairs[1]); }, 1000));
  for (TEatingStation* group : groups) group->ClearDirt();
  for (int i = 0; i < 5; ++i) Step();
  const TDayStats day = game->GetDayStats();
  EXPECT_EQ(day.spillsLeft + day.spillsVanished, 1);
  EXPECT_EQ(day.spillsMopped, 0);
}

}  // namespace

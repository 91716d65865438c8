/*
 * Checks the customer party against a small type table written as text: seating, state timers,
 * hearts, requests, noise, colours and drawing. The fixture writes the type file and the art, then
 * builds the type table and the score manager. Its helpers create a party, seat it and run it in
 * steps of 0.02 s, so durations turn into step counts: 2 s is 100 steps. A typical test makes a
 * party and a table, seats the party, forces a state and steps until something changes. The
 * tutorial and the ring list are handed to the party's update, which lets a test read back the
 * events and count the rings.
 */
#include "game/sim/party.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/sim/customer.h"
#include "game/sim/score_manager.h"
#include "game/stations/chair.h"
#include "game/stations/dish.h"
#include "game/stations/table.h"
#include "game/stations/tutorial_interface.h"
#include "game/stations/waiting_bench.h"
#include "game/testing/service_test_support.h"
#include "render/renderer.h"
#include "sprites/animated_sprite.h"
#include "testing/gl_context.h"
#include "testing/image_compare.h"

namespace {

using FW51::str;
using FW51::TPoint;
using FW51::TRect;

// The test type: patience in whole seconds before the creation's factor 1.5.
constexpr const char* kDefaultType = R"(
  <type><id>default</id><graphicType>dad</graphicType>
    <timeMood>1</timeMood><colorMood>1</colorMood><baseTip>10</baseTip><moodTip>2</moodTip>
    <dessertMood>5</dessertMood><noiseEffect>1</noiseEffect><loveEffect>2</loveEffect>
    <spillTimer>1</spillTimer>
    <waiting_MadMS>2000</waiting_MadMS><deciding_DurationMS>2000</deciding_DurationMS>
    <ready_HappyMS>1000</ready_HappyMS><ready_MadMS>2000</ready_MadMS>
    <ordered_HappyMS>1000</ordered_HappyMS><ordered_MadMS>2000</ordered_MadMS>
    <eating_DurationMS>3000</eating_DurationMS>
    <orderdessert_MadMS>2000</orderdessert_MadMS><eatingdessert_DurationMS>2000</eatingdessert_DurationMS>
    <check_MadMS>2000</check_MadMS><snack_HappyMS>1000</snack_HappyMS><snack_MadMS>2000</snack_MadMS>
    <special_HappyMS>1000</special_HappyMS><special_MadMS>2000</special_MadMS>
  </type>
  <type><id>boy</id><graphicType>kid_boy</graphicType></type>
  <type><id>romantic_couple</id><graphicType>lovebird_f</graphicType>
    <graphicOverride2>lovebird_m</graphicOverride2></type>
  <type><id>tourist</id><graphicType>tourist</graphicType><specialChance>1</specialChance>
    <special_MadMS>2000</special_MadMS><deciding_DurationMS>4000</deciding_DurationMS></type>
  <type><id>mom</id><graphicType>mom_female</graphicType><graphicOverride2>dad</graphicOverride2>
    <noiseRangeX>100</noiseRangeX><noiseRangeY>50</noiseRangeY><noiseRate>1</noiseRate>
    <deciding_DurationMS>9000</deciding_DurationMS></type>
  <type><id>grumpy</id><graphicType>dad</graphicType><check_MadMS>-2000</check_MadMS></type>
)";

// A tutorial that is on and records what it hears.
class TRecordingTutorial : public ITutorial {
 public:
  void ResetForLevel() override {}
  void SetEnabled(bool on) override { enabled = on; }
  bool IsEnabled() const override { return enabled; }
  // Events are kept whether or not the tutorial is enabled, so a test can switch the lessons off
  // and still read what the party reported, as event and key in order of arrival.
  void OnEvent(int event, int key) override { events.emplace_back(event, key); }
  // An empty list lets all events through; once it holds entries, an event passes only if it is
  // among them. The key is ignored.
  bool AllowsEvent(int event, int) const override {
    return allowed.empty() || std::find(allowed.begin(), allowed.end(), event) != allowed.end();
  }
  bool AllowsSeating() const override { return true; }
  bool AllowsTable(int) const override { return true; }
  void StepBack(int) override {}
  bool IsWaitingForStart() const override { return false; }
  bool IsOutsideTutorialLevel() const override { return true; }
  bool IsOutsideCookingSteps() const override { return true; }
  void Update(float) override {}
  void Draw() override {}

  // Starts enabled, which stops patience loss and dessert in these tests; a test of the ordinary
  // flow has to set it to false first.
  bool enabled = true;
  std::vector<int> allowed;
  std::vector<std::pair<int, int>> events;
};

// Owns what a party needs from outside: the type table, the score manager and the ring list.
// Parties and tables are made by the tests themselves and are locals there, so they are gone
// before the fixture's TearDown runs.
class PartyTest : public service_test::ServiceTest {
 protected:
  void SetUp() override {
    // The base fixture comes up first, since the art, file and type helpers called below belong to
    // it.
    ServiceTest::SetUp();
    for (const char* graphic : {"dad", "kid_boy", "lovebird_f", "lovebird_m", "tourist"})
      CustomerArt(graphic);
    CustomerArt("mom_female", true);
    TableArt(4);
    TableArt(6);
    // The type file has to be written before the table is built; a test that wants more types
    // writes the file again and builds a new table.
    TypeFile(kDefaultType);
    types = std::make_unique<TCustomerTypeTable>();
    // An empty action points document is put in place before the score manager is created, so the
    // scores in these tests need no entries from it.
    Write(TScoreManager::kActionPointsFile, "<dataroot/>");
    score = std::make_unique<TScoreManager>();
  }
  void TearDown() override {
    // The score manager goes before the base fixture takes down what it set up in SetUp.
    score.reset();
    ServiceTest::TearDown();
  }

  std::unique_ptr<TParty> Make(int members, const char* type = "default",
                               std::vector<int> colours = {}) {
    // Without a colour list all members are blue, while Table gives red chairs. An ordinary test
    // therefore gets no colour match, and its heart counts start from a plain 6.
    if (colours.empty()) colours.assign(static_cast<size_t>(members), eColorBlue);
    // Party id 1, snack chance 0 and moods on. Tests that need snack requests or a party without
    // moods call the constructor directly. The dish name is one that does not exist, as no test
    // here depends on the dish's content.
    return std::make_unique<TParty>(1, colours, 0, true, type, types.get(), "NoSuchDish");
  }
  std::unique_ptr<TTable> Table(int seats = 4, std::vector<int> colours = {}) {
    // Brings the list to eight entries, the missing ones red, because the table receives a bare
    // pointer without a length. The list is a by-value parameter, so the caller's copy stays as it
    // was.
    colours.resize(8, eColorRed);
    return std::make_unique<TTable>("restaurants/diner/", 0, seats, colours.data(),
                                    TPoint(400, 301), nullptr);
  }
  // Seated for good, as the floor seats a dragged party.
  void Seat(TParty& party, TTable& table) {
    // The order matters: the members first take their seats, then the table takes the party, and
    // last the menu is opened. Entering the deciding state is also where snack and photo requests
    // get rolled, so a test reads those right after this call.
    party.SeatAtTable(0, &table, false);
    table.SeatParty(0, &party, score.get());
    party.SetState(eDeciding);
  }
  // One step of the party alone: its update, then its tick; false when it went.
  bool Step(TParty& party, ITutorial* tutorial = nullptr, bool spill = false,
            bool dessert = false) {
    // Written inside the lambda and returned after it, since Steps runs the body itself. The tick
    // is skipped once Update reports the party gone.
    bool there = true;
    Steps(1, [&] {
      // One snack kind is on offer, so a snack request in these tests can only be of kind 0.
      there = party.Update(0.02f, score.get(), tutorial, &rings, spill, dessert, 1);
      if (there) party.Tick(false);
    });
    return there;
  }
  // Steps until the state changes or the party goes; the steps taken.
  int StepsInState(TParty& party, ITutorial* tutorial = nullptr, bool dessert = false,
                   int limit = 1000) {
    // The step in which the state changes, or in which the party goes, is included in the count. A
    // 2 s state at 0.02 s a step thus gives 100. The limit keeps a state without an end from
    // hanging the test; reaching it returns the limit itself.
    const EPartyState start = party.GetState();
    int n = 0;
    while (n < limit && party.GetState() == start) {
      ++n;
      if (!Step(party, tutorial, false, dessert)) break;
    }
    return n;
  }

  // Make hands out a raw pointer to this table, so a test that replaces it does so before making
  // the parties that should know the new types.
  std::unique_ptr<TCustomerTypeTable> types;
  std::unique_ptr<TScoreManager> score;
  // Collects the rings that parties start; a test clears it before counting anew.
  TNoiseRingList rings;
};

TEST_F(PartyTest, MembersTakeTheirTypesGraphicsAndAtMostSixComeIn) {
  auto party = Make(8);
  EXPECT_EQ(party->GetMemberCount(), 6);
  // Eight were asked for and two are cut; the cut must leave a trace line that names the party.
  EXPECT_TRUE(Traced("Party 1: 8 customers asked for, a party has at most 6"));
  EXPECT_EQ(party->GetHearts(), 6);
  EXPECT_EQ(party->GetState(), eWaiting);
  EXPECT_EQ(party->GetMembers()[0]->GetArtFolder(), str("customers/dad"));
  EXPECT_EQ(party->GetMembers()[0]->GetMood(), 6);
  EXPECT_EQ(party->GetDrawOrder().size(), 6u);
  ASSERT_NE(party->GetOrder(), nullptr) << "the order is made even for an unknown dish";

  // The creation raises every timed entry's patience by half.
  EXPECT_FLOAT_EQ(party->GetType().timing[eWaiting].mad, 3000);
  // 1000 ms in the file times 1.5 is 1500; the happy time is raised along with the mad time, while
  // the next check shows that a duration is left at 2000.
  EXPECT_FLOAT_EQ(party->GetType().timing[eReady].happy, 1500);
  EXPECT_FLOAT_EQ(party->GetType().timing[eDeciding].duration, 2000) << "durations stay";
  EXPECT_FLOAT_EQ(party->GetStateLimit(eWaiting, false), 3.0f);
  party->SetLineMultiplier(2);
  party->SetTimeMultiplier(0.5f);
  party->SetPatienceMultiplier(3);
  // 3 s x 0.5 (time) x 2 (line) is 3 s again. Had the patience multiplier of 3 been applied to the
  // wait, the result would be 9 s.
  EXPECT_FLOAT_EQ(party->GetStateLimit(eWaiting, false), 3.0f) << "time and line, not patience";
  // 3 s x 0.5 x 3 is 4.5 s; the line multiplier of 2 has no part in it, or the result would be 9
  // s.
  EXPECT_FLOAT_EQ(party->GetStateLimit(eReady, false), 0.5f * 3 * 3) << "time and patience";
  // The 2 s duration halved by the time multiplier comes to exactly 1 s, which is also the minimum
  // state time. The patience multiplier does not stretch a duration.
  EXPECT_FLOAT_EQ(party->GetStateLimit(eDeciding, false), 1.0f) << "at least a second";
  EXPECT_FLOAT_EQ(party->GetStateLimit(eReady, true), 0.5f * 1.5f * 3);

  // A romantic couple: the second member takes "default"'s record, the third "boy"'s.
  auto couple = Make(2, "romantic_couple");
  EXPECT_EQ(couple->GetMembers()[0]->GetArtFolder(), str("customers/lovebird_f"));
  // The couple's own record names lovebird_m for the second member, but that member looks up its
  // override in the record of "default". That record has none, so the plain graphic dad is used.
  EXPECT_EQ(couple->GetMembers()[1]->GetArtFolder(), str("customers/dad"))
      << "the second member uses default's graphic for its override 2";
  auto three = Make(3, "romantic_couple");
  EXPECT_EQ(three->GetMembers()[2]->GetArtFolder(), str("customers/kid_boy"));
  // The third member breaks the couple: the flag needs a party of exactly two.
  EXPECT_FALSE(three->IsCouple());
}

TEST_F(PartyTest, ALovebirdSecondMakesACoupleOfTwoOnly) {
  // The type is added to the standard ones and the table is built again, since the table made in
  // SetUp does not hold "birds". Its id is not the special couple type, so the second member keeps
  // the override from its own record.
  TypeFile(std::string(kDefaultType) +
           "<type><id>birds</id><graphicType>lovebird_f</graphicType>"
           "<graphicOverride2>lovebird_m</graphicOverride2></type>");
  types = std::make_unique<TCustomerTypeTable>();
  auto two = Make(2, "birds");
  EXPECT_TRUE(two->IsCouple());
  EXPECT_EQ(two->GetMembers()[1]->GetPreviousPartner(), two->GetMembers()[0].get());
  EXPECT_EQ(two->GetMembers()[0]->GetNextPartner(), two->GetMembers()[1].get());
  auto three = Make(3, "birds");
  EXPECT_FALSE(three->IsCouple());
  // The partner links between the first two are set independently of the couple flag. Code that
  // follows a link must not take it as proof that IsCouple is true.
  EXPECT_NE(three->GetMembers()[1]->GetPreviousPartner(), nullptr) << "the links stay";
  // Lovebirds stand a little further apart in the line.
  two->PlaceInLine(TPoint(100, 500), false);
  // 32 pixels between lovebirds, where other members stand 30 apart.
  EXPECT_EQ(two->GetMembers()[1]->GetPosition().x - two->GetMembers()[0]->GetPosition().x, 32);
}

TEST_F(PartyTest, AnUnknownTypeWaitsForServiceWithoutLimitAndEndsDurationsAtOnce) {
  auto party = Make(2, "nobody");
  // With no record there is no graphic name, which leaves the bare folder prefix.
  EXPECT_EQ(party->GetMembers()[0]->GetArtFolder(), str("customers/"));
  EXPECT_EQ(party->GetLeavePenalty(), 0);
  auto table = Table();
  Seat(*party, *table);
  EXPECT_TRUE(Step(*party));
  // A missing duration counts as zero here and the state ends on the first step, unlike a missing
  // patience time, which is not counted at all.
  EXPECT_EQ(party->GetState(), eReady) << "deciding ends on its first step";
  // 500 steps are 10 s, more than three times the 3 s after which the default type loses a heart.
  for (int i = 0; i < 500; ++i) ASSERT_TRUE(Step(*party));
  EXPECT_EQ(party->GetState(), eReady);
  EXPECT_EQ(party->GetHearts(), 6) << "no patience is counted";
  EXPECT_EQ(party->GetTip(), 0);
}

TEST_F(PartyTest, TheLineHoldsTheMembersSideBySideWithTheHeartsBeside) {
  auto party = Make(3);
  party->PlaceInLine(TPoint(100, 500), false);
  // Across the members at their middle height, ending at their right (the members' frames
  // span 80-180, 460-541).
  EXPECT_EQ(party->GetHeartsBounds().right, 180);
  EXPECT_EQ(party->GetHeartsPoint().y, 500);
  EXPECT_FALSE(party->AreHeartsVertical());
  EXPECT_EQ(party->GetPosition(), TPoint(100, 500));
  EXPECT_EQ(party->GetCenter(), TPoint(100, 500));
  const float half = service_test::kCustomerH / 2;
  EXPECT_EQ(party->GetMembers()[0]->GetPosition(), FW51::TVec2(100, 500 + half));
  EXPECT_EQ(party->GetMembers()[1]->GetPosition(), FW51::TVec2(130, 500 + half));
  // The third member stands one pixel lower than the other two, which puts it last in the draw
  // order and moves the bottom of the bounds from 540 to 541.
  EXPECT_EQ(party->GetMembers()[2]->GetPosition(), FW51::TVec2(160, 501 + half));
  EXPECT_EQ(party->GetDrawOrder().back(), party->GetMembers()[2].get()) << "sorted by y";
  EXPECT_EQ(party->GetBounds(), TRect(80, 460, 180, 541));

  // One pixel past the right edge of 180 misses.
  EXPECT_FALSE(party->PickUp(TPoint(181, 500)));
  EXPECT_TRUE(party->PickUp(TPoint(100, 500)));
  // The point lies on the first member, yet the last one becomes the held one. The table preview
  // counts the seats back from this member.
  EXPECT_EQ(party->GetGrabbedMember(), party->GetMembers()[2].get());
  party->ClearPick();
  EXPECT_EQ(party->GetGrabbedMember(), nullptr);
  EXPECT_TRUE(party->HitTest(TPoint(150, 520)));
}

// A party dropped on a table after the drag's preview and one seated by a command alone end
// the same: at the table, on the same seats, with the table's points.
TEST_F(PartyTest, BothSeatingRoadsLeaveThePartyAtTheTable) {
  struct TSeated {
    bool atTable;
    std::vector<int> seats;
    TPoint hearts;
    TPoint position;
  };
  // Seats a party of three with or without the drag's preview first, and returns copies of the
  // results, because the party and the table end with the lambda.
  const auto seat = [this](bool dragged) {
    auto party = Make(3);
    auto table = Table(4);
    party->PlaceInLine(TPoint(100, 500), false);
    if (dragged) {
      EXPECT_TRUE(party->PickUp(TPoint(100, 500)));
      // The held member is the third, so holding it over chair 2 puts the first on seat 2 - 2 = 0.
      // That is the same first seat as in the plain SeatAtTable(0) call, so both ways can be
      // compared.
      const TRect chair = table->GetChair(2)->GetBounds();
      party->PlaceAtTable(TPoint((chair.left + chair.right) / 2, (chair.top + chair.bottom) / 2),
                          table.get());
    }
    party->SeatAtTable(0, table.get(), false);
    TSeated seated{party->IsAtTable(), {}, party->GetHeartsPoint(), party->GetPosition()};
    for (const auto& member : party->GetMembers()) seated.seats.push_back(member->GetSeat());
    return seated;
  };
  for (const bool dragged : {true, false}) {
    const TSeated seated = seat(dragged);
    EXPECT_TRUE(seated.atTable) << dragged;
    EXPECT_EQ(seated.seats, (std::vector<int>{0, 1, 2})) << dragged;
  }
  // Run once more to compare the points. Each run builds its own table at the same place, so equal
  // points mean equal behaviour.
  const TSeated a = seat(true);
  const TSeated b = seat(false);
  EXPECT_EQ(a.hearts, b.hearts);
  EXPECT_EQ(a.position, b.position);
}

TEST_F(PartyTest, FourDroppedWithTheLastHeldOverSeatOneSitRoundTheTable) {
  auto party = Make(4);
  auto table = Table(4);
  party->PlaceInLine(TPoint(100, 500), false);
  ASSERT_TRUE(party->PickUp(TPoint(100, 500)));
  const TRect seat1 = table->GetChair(1)->GetBounds();
  party->PlaceAtTable(TPoint((seat1.left + seat1.right) / 2, (seat1.top + seat1.bottom) / 2),
                      table.get());
  EXPECT_TRUE(party->IsAtTable());
  // The held member is the fourth, three seats after the first: 1 - 3 = -2, and round a table of
  // four that is seat 2. The members then sit on 2, 3, 0 and 1, with the held one under the
  // pointer.
  EXPECT_EQ(party->GetRequestedSeat(), 2) << "1 - 3, round the table";
  std::vector<int> seats;
  for (const auto& member : party->GetMembers()) seats.push_back(member->GetSeat());
  EXPECT_EQ(seats, (std::vector<int>{2, 3, 0, 1}));
  for (int seat = 0; seat < 4; ++seat) EXPECT_TRUE(table->GetChair(seat)->IsOccupied());
  EXPECT_EQ(party->GetMembers()[0]->GetAnimationName(), str("Idle")) << "the preview pose";
  // Each member sits at its chair's seated point, its own offset added (mirrored on the left).
  bool left = false;
  // Seat 2 is not a left-facing one, so the member's offset applies unmirrored: 10 pixels up from
  // the chair's seated point.
  const TPoint chair2 = table->GetSeatPoint(2, &left);
  EXPECT_FALSE(left);
  EXPECT_EQ(party->GetMembers()[0]->GetTarget(), FW51::TVec2(chair2.x, chair2.y - 10));
  // The party takes its hearts point, position, centre and bubble point from the table while
  // seated; the positions it had in the line are replaced.
  EXPECT_EQ(party->GetHeartsPoint(), table->GetHeartPoint());
  EXPECT_EQ(party->GetPosition(), table->GetPosition());
  EXPECT_EQ(party->GetCenter(), table->GetCenter());
  EXPECT_EQ(party->GetOrderBubblePoint(), table->GetOrderBubblePoint());
  EXPECT_FLOAT_EQ(party->GetNoiseScale(), 1.0f);

  // Back to the line: the waiting pose again.
  party->PlaceInLine(TPoint(100, 500), false);
  EXPECT_FALSE(party->IsAtTable());
  EXPECT_EQ(party->GetMembers()[0]->GetAnimationName(), str("Stand"));

  auto big = Table(6);
  auto six = Make(6);
  six->SeatAtTable(0, big.get(), false);
  // The factor is 1.2 for six at the six-seat table, against 1.0 for the four-seat one above.
  EXPECT_FLOAT_EQ(six->GetNoiseScale(), 1.2f);
}

TEST_F(PartyTest, ASeatedPartyGoesThroughEveryStateOnItsTimers) {
  auto party = Make(2);
  auto table = Table();
  TRecordingTutorial tutorial;
  // An enabled tutorial would send the meal straight to the check and skip dessert. Switched off,
  // it still records the events.
  tutorial.enabled = false;
  Seat(*party, *table);
  EXPECT_EQ(party->GetMembers()[0]->GetAnimationName(), str("ReadMenu"));
  EXPECT_EQ(StepsInState(*party, &tutorial), 100) << "deciding lasts 2 s";
  EXPECT_EQ(party->GetState(), eReady);
  // Exactly one event during the whole of deciding, with the table's number 0 as its key.
  EXPECT_EQ(tutorial.events, (std::vector<std::pair<int, int>>{{eTutorialReadyToOrder, 0}}));
  EXPECT_TRUE(party->IsDoneReadingMenu());

  // Ordered quickly: a heart for fast service.
  Steps(10, [&] { party->Update(0.02f, score.get(), &tutorial, &rings, false, false, 1); });
  party->SetState(eOrdered);
  EXPECT_EQ(party->GetHearts(), 7);
  party->SetState(eEating);
  EXPECT_EQ(party->GetHearts(), 8) << "ordered left within its happy time too";
  // The 3 s meal is 150 steps. Dessert is allowed through the last helper argument; without it the
  // meal would end with the check.
  EXPECT_EQ(StepsInState(*party, &tutorial, true), 150);
  EXPECT_EQ(party->GetState(), eOrderDessert) << "8 hearts, more than the dessert mood 5";
  party->SetState(eEatingDessert);
  EXPECT_EQ(StepsInState(*party, &tutorial), 100);
  EXPECT_EQ(party->GetState(), eCheck);

  // The check: paying lasts the minimum state time, then the tip is given.
  party->SetState(ePaying);
  // Naming the player after the state change is early enough, because the tip is booked when
  // paying ends.
  party->SetPayingPlayer(1);
  // From 8, leaving the dessert order and the check at once adds one each. The type gives no happy
  // time for these two, so the minimum state time of 1 s serves as the limit.
  EXPECT_EQ(party->GetHearts(), 10) << "each timed state was left within its happy time";
  EXPECT_EQ(party->GetMembers()[0]->GetAnimationName(), str("Leave1")) << "happy guests wave";
  EXPECT_EQ(StepsInState(*party, &tutorial), 50) << "1.0 s";
  EXPECT_EQ(party->GetState(), eLeaving);
  // Two members at a base tip of 10, plus 10 hearts at a mood tip of 2, make 40 points, booked to
  // player 1.
  EXPECT_EQ(score->GetState().tipPoints[1], 2 * 10 + 10 * 2);
  EXPECT_TRUE(party->IsFinished());
}

// A lean-in or a smile for the camera still playing when the check is taken ends there: the
// party pays and leaves on its timer, happy (the wave) or not (the idle pose, which loops).
TEST_F(PartyTest, APoseStillPlayingWhenTheCheckIsTakenEndsAndThePartyPaysAndLeaves) {
  struct TCase {
    const char* pose;
    void (TCustomer::*play)();
    int heartsLost;
  };
  const TCase cases[] = {{"lean-in", &TCustomer::PlayLeanIn, 0},
                         {"lean-in, unhappy", &TCustomer::PlayLeanIn, 4},
                         {"smile", &TCustomer::PlayCameraSmile, 0},
                         {"smile, unhappy", &TCustomer::PlayCameraSmile, 4}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.pose);
    auto party = Make(2, "romantic_couple");
    auto table = Table();
    Seat(*party, *table);
    party->SetState(eCheck);
    // Done before the pose is started, so that the lean-in or smile is what is still playing when
    // the check is taken. Four hearts off the starting 6 leave 2.
    if (c.heartsLost > 0) party->LoseMood(c.heartsLost, -1, &rings);
    for (const auto& member : party->GetMembers()) ((*member).*c.play)();
    party->SetState(ePaying);
    // The pose must not hold up the state: paying takes its 1 s minimum, 50 steps, as in a party
    // with no pose running.
    EXPECT_EQ(StepsInState(*party), 50) << "1.0 s";
    EXPECT_EQ(party->GetState(), eLeaving);
  }
}

TEST_F(PartyTest, EatingLeadsToTheCheckWithoutDessertOrWithFewHearts) {
  TRecordingTutorial tutorial;
  tutorial.enabled = false;
  // A new table each time: a chair that a blue customer left is blue, and would match.
  for (const bool dessert : {false, true}) {
    auto table = Table();
    auto party = Make(1);
    Seat(*party, *table);
    party->SetState(eEating);
    StepsInState(*party, &tutorial, dessert);
    EXPECT_EQ(party->GetState(), dessert ? eOrderDessert : eCheck);
  }
  auto table = Table();
  auto sad = Make(1);
  Seat(*sad, *table);
  // From 6 to 5, exactly the dessert mood. The comparison is strict, so this party goes without,
  // although dessert is allowed.
  sad->LoseMood(1, -1, &rings);
  sad->SetState(eEating);
  StepsInState(*sad, &tutorial, true);
  EXPECT_EQ(sad->GetState(), eCheck) << "5 hearts are not more than the dessert mood";
  EXPECT_EQ(tutorial.events.back(), (std::pair<int, int>{eTutorialCheckWanted, 0}));
  // With the tutorial on, eating always ends with the check.
  tutorial.enabled = true;
  auto table2 = Table();
  auto taught = Make(1);
  Seat(*taught, *table2);
  taught->SetState(eEating);
  StepsInState(*taught, &tutorial, true);
  EXPECT_EQ(taught->GetState(), eCheck);
}

TEST_F(PartyTest, PatienceRunsOutHeartByHeartUntilThePartyDitches) {
  auto party = Make(2);
  auto table = Table();
  Seat(*party, *table);
  party->SetState(eReady);
  // The mad time 3 s: a heart goes once the clock is past it, then it counts again.
  EXPECT_EQ(StepsInState(*party, nullptr, false, 151), 151);
  EXPECT_EQ(party->GetHearts(), 5);
  EXPECT_TRUE(party->GetMembers()[0]->IsReacting());
  EXPECT_EQ(party->GetMembers()[0]->GetAnimationName(), str("SitAngry"));
  while (party->GetState() == eReady) ASSERT_TRUE(Step(*party));
  EXPECT_EQ(party->GetState(), eDitching);
  EXPECT_EQ(party->GetHearts(), 0);
  EXPECT_EQ(party->GetMembers()[0]->GetAnimationName(), str("Ditch1"));
  // Gone once its leave pose has played.
  int steps = 0;
  while (Step(*party)) ++steps;
  // The step that reports the party gone is not counted; the tolerance of 60 ms is three steps.
  EXPECT_NEAR(steps * 20, service_test::kLeaveMs, 60);
  // No element of the test type sets a penalty, so this is the value a known type gets by default.
  // An unknown type has 0.
  EXPECT_EQ(party->GetLeavePenalty(), 500);

  // With the tutorial on no heart is lost; a negative mad time gains them.
  TRecordingTutorial tutorial;
  auto table2 = Table();
  auto taught = Make(1);
  Seat(*taught, *table2);
  taught->SetState(eReady);
  // 8 s, long enough to lose two hearts at 3 s each if patience ran.
  for (int i = 0; i < 400; ++i) Step(*taught, &tutorial);
  EXPECT_EQ(taught->GetHearts(), 6);
  auto table3 = Table();
  auto grumpy = Make(1, "grumpy");
  Seat(*grumpy, *table3);
  grumpy->SetState(eCheck);
  // The mad time of -2000 ms becomes -3 s at creation. Its size gives the interval and its sign
  // the direction, so after 151 steps the party has gained a heart.
  for (int i = 0; i < 151; ++i) Step(*grumpy);
  EXPECT_EQ(grumpy->GetHearts(), 7);
}

TEST_F(PartyTest, LosingMoodInTheLineEndsTheWaitAndFinishedPartiesKeepTheirHearts) {
  auto party = Make(2);
  party->PlaceInLine(TPoint(100, 500), false);
  // 6 - 3 = 3 hearts give the unhappy pose, 1 heart the mad one, and 0 makes the call return
  // false, which tells the caller that the party leaves the line.
  EXPECT_TRUE(party->LoseMood(3, -1, &rings));
  EXPECT_EQ(party->GetMembers()[0]->GetAnimationName(), str("StandUnhappy"));
  EXPECT_FALSE(party->GetMembers()[0]->IsReacting()) << "no reaction in the line";
  EXPECT_TRUE(party->LoseMood(2, -1, &rings));
  EXPECT_EQ(party->GetMembers()[0]->GetAnimationName(), str("StandMad"));
  EXPECT_FALSE(party->LoseMood(1, -1, &rings));

  auto table = Table();
  auto paying = Make(1);
  Seat(*paying, *table);
  paying->SetState(ePaying);
  // Returns true although 9 is more than the 6 hearts: a finished party is not asked to leave
  // again, and its hearts stay as they were for the tip.
  EXPECT_TRUE(paying->LoseMood(9, -1, &rings));
  EXPECT_EQ(paying->GetHearts(), 6);
  paying->AddMood(2, false);
  EXPECT_EQ(paying->GetHearts(), 6) << "no hearts after paying";

  auto happy = Make(1);
  happy->AddMood(9, true);
  // 6 + 9 is held at the maximum of 10. The negative amount after it is ignored, since losing
  // hearts goes through LoseMood.
  EXPECT_EQ(happy->GetHearts(), 10);
  happy->AddMood(-2, true);
  EXPECT_EQ(happy->GetHearts(), 10);
  EXPECT_TRUE(happy->GetMembers()[0]->GetArt().heartGrow->IsAnimating(0));
  auto moodless = std::make_unique<TParty>(2, std::vector<int>{eColorRed}, 0, false, "default",
                                           types.get(), "NoSuchDish");
  moodless->AddMood(2, true);
  EXPECT_EQ(moodless->GetHearts(), 6);
}

TEST_F(PartyTest, DrinksEndWithTheDrinkTimelineAndThenGiveTheirHearts) {
  auto party = Make(2, "default");
  auto table = Table();
  Seat(*party, *table);
  party->SetState(eEating);
  party->GiveDrinks(2);
  EXPECT_TRUE(party->IsDrinking());
  EXPECT_EQ(party->GetMembers()[0]->GetAnimationName(), str("Drink"));
  int steps = 0;
  // The cap of 200 steps keeps a drink that does not end from hanging the test.
  while (party->IsDrinking() && steps < 200) {
    ASSERT_TRUE(Step(*party));
    ++steps;
  }
  EXPECT_NEAR(steps * 20, service_test::kDrinkMs, 60);
  // The two hearts arrive when the drinking ends, not when the tray is handed over: 6 + 2 = 8.
  EXPECT_EQ(party->GetHearts(), 8);
  EXPECT_EQ(party->GetMembers()[0]->GetAnimationName(), str("Eat"));
  EXPECT_FLOAT_EQ(party->GetStateTime(), 0) << "the state timers wait while drinking";

  // Leaving the state while drinking ends the drinks at once.
  party->GiveDrinks(1);
  // A change of state settles the drinks still under way, so their heart is not lost: 8 + 1 = 9.
  party->SetState(eCheck);
  EXPECT_FALSE(party->IsDrinking());
  EXPECT_EQ(party->GetHearts(), 9);
  party->SetState(ePaying);
  party->GiveDrinks(1);
  EXPECT_FALSE(party->IsDrinking()) << "ignored once paying";
}

TEST_F(PartyTest, ASeatedPartyLeavesOnceItsLeaveTimelineHasPlayedWithNothingDrawn) {
  auto party = Make(3);
  auto table = Table();
  Seat(*party, *table);
  TRecordingTutorial tutorial;
  tutorial.enabled = false;
  party->SetState(eLeaving);
  int steps = 0;
  // Update is called directly and the tick follows only while the party is there. Nothing is drawn
  // at all, so the leave animation must move on by the tick alone.
  while (party->Update(0.02f, score.get(), &tutorial, &rings, false, false, 1)) {
    Steps(1, [&] { party->Tick(false); });
    ASSERT_LT(++steps, 500);
  }
  EXPECT_NEAR(steps * 20, service_test::kLeaveMs, 60);
  EXPECT_EQ(tutorial.events.back(), (std::pair<int, int>{eTutorialPartyLeft, 0}));
}

TEST_F(PartyTest, ASnackRequestShowsAtItsTimeAndCostsAHeartWhenIgnored) {
  auto party = std::make_unique<TParty>(3, std::vector<int>{eColorBlue, eColorGreen}, 100, true,
                                        "default", types.get(), "NoSuchDish");
  auto table = Table();
  Seat(*party, *table);
  ASSERT_TRUE(party->IsSnackPending());
  // The chosen member is an index into a party of two.
  EXPECT_LT(party->GetChosenMember(), 2);
  int steps = 0;
  while (party->GetSnackRequest() < 0 && steps < 200) {
    Step(*party);
    ++steps;
  }
  // The request is rolled when deciding starts but shows up only later, hence pending first and a
  // snack kind after the loop.
  ASSERT_EQ(party->GetSnackRequest(), 0);
  EXPECT_EQ(party->GetRequestKind(), eSnackRequest);
  EXPECT_EQ(party->GetMembers()[0]->GetAnimationName(), str("CallWaiter"));
  // snack_MadMS of 2000 ms raised by the creation factor 1.5.
  EXPECT_FLOAT_EQ(party->GetRequestTimeLeft(), 3.0f);
  const float stateTime = party->GetStateTime();
  // Served at once: a heart for speed and one for the snack.
  auto served = std::make_unique<TParty>(3, std::vector<int>{eColorBlue}, 100, true, "default",
                                         types.get(), "NoSuchDish");
  auto otherTable = Table();
  Seat(*served, *otherTable);
  while (served->GetSnackRequest() < 0) Step(*served);
  served->ServeSnack();
  EXPECT_EQ(served->GetHearts(), 8);
  EXPECT_EQ(served->GetRequestKind(), eNoRequest);
  EXPECT_EQ(served->GetMembers()[0]->GetAnimationName(), str("ReadMenu"));

  // Ignored: the state timers wait, and after 3 s a heart goes.
  for (int i = 0; i < 150; ++i) Step(*party);
  EXPECT_EQ(party->GetHearts(), 6);
  EXPECT_FLOAT_EQ(party->GetStateTime(), stateTime);
  Step(*party);
  EXPECT_EQ(party->GetHearts(), 5);
  EXPECT_EQ(party->GetSnackRequest(), -1);
}

TEST_F(PartyTest, ATouristAsksForOnePhotoAndSmilesForIt) {
  auto party = Make(2, "tourist");
  auto table = Table();
  Seat(*party, *table);
  // A chance of 1 makes the request certain, provided a camera is at hand, which is the party's
  // default.
  ASSERT_TRUE(party->IsPhotoPending()) << "special chance 1";
  while (!party->WantsPhoto()) Step(*party);
  EXPECT_EQ(party->GetRequestKind(), ePhotoRequest);
  party->TakePhoto();
  EXPECT_FALSE(party->WantsPhoto());
  EXPECT_EQ(party->GetHearts(), 7) << "a heart for the photo; this type's time mood is 0";
  EXPECT_TRUE(party->GetMembers()[0]->IsSmiling());
  while (party->GetMembers()[0]->IsSmiling()) Step(*party);
  EXPECT_EQ(party->GetMembers()[0]->GetAnimationName(), str("ReadMenu"));
  party->SetState(eCheck);
  // A new state may roll for requests again, but a party that has had its photo must not ask for a
  // second one.
  EXPECT_FALSE(party->IsPhotoPending()) << "once per party";
}

TEST_F(PartyTest, ASpillCallsForTheMopAndCostsOrGivesAHeart) {
  auto party = Make(2);
  auto table = Table();
  Seat(*party, *table);
  party->SetState(eEating);
  // The spill timer of 1 s, then the call.
  for (int i = 0; i < 51; ++i)
    ASSERT_TRUE(party->Update(0.02f, score.get(), nullptr, &rings, true, false, 1));
  EXPECT_TRUE(party->WantsMop());
  EXPECT_EQ(party->GetRequestKind(), eSpillRequest);
  EXPECT_EQ(party->GetMembers()[0]->GetAnimationName(), str("CallWaiter"));
  // A copy of the meal's clock, compared after another step to show that it stands still while the
  // spill waits.
  const float eaten = party->GetStateClock();
  party->Update(0.02f, score.get(), nullptr, &rings, true, false, 1);
  EXPECT_FLOAT_EQ(party->GetStateClock(), eaten) << "the meal waits for the mop";
  // Mopped: a heart back, the pose again.
  party->Update(0.02f, score.get(), nullptr, &rings, false, false, 1);
  EXPECT_FALSE(party->WantsMop());
  EXPECT_EQ(party->GetHearts(), 7);
  EXPECT_EQ(party->GetMembers()[0]->GetAnimationName(), str("Eat"));
  // Left for longer than snack_MadMS (3 s after the creation's factor): a heart goes.
  for (int i = 0; i < 51; ++i) party->Update(0.02f, score.get(), nullptr, &rings, true, false, 1);
  ASSERT_TRUE(party->WantsMop());
  // 151 steps are just over 3 s: the request is dropped and the heart gained before is lost again,
  // 7 - 1 = 6.
  for (int i = 0; i < 151; ++i) party->Update(0.02f, score.get(), nullptr, &rings, true, false, 1);
  EXPECT_FALSE(party->WantsMop());
  EXPECT_EQ(party->GetHearts(), 6);
}

TEST_F(PartyTest, ARingUpsetsThePartyFromItsSide) {
  auto party = Make(1);
  auto table = Table();
  Seat(*party, *table);
  party->SetState(eEating);
  const TPoint at = party->GetPosition();
  // The member sits on the left chair, facing left: its poses are mirrored.
  ASSERT_TRUE(party->GetMembers()[0]->IsFacingLeft());
  const struct {
    TPoint from;
    const char* pose;
  } cases[] = {{{at.x + 100, at.y + 10}, "BuzzLeftMad"},
               {{at.x - 100, at.y}, "BuzzRightMad"},
               {{at.x + 5, at.y + 50}, "BuzzDownMad"},
               {{at.x, at.y - 50}, "BuzzUpMad"}};
  int hearts = party->GetHearts();
  // The side is chosen by the greater distance: (100, 10) counts as sideways and (5, 50) as below.
  // As the member is mirrored, a ring from the right plays the left pose. The four rings cost a
  // heart each, from 6 down to 2.
  for (const auto& c : cases) {
    party->Disturb(c.from.x, c.from.y, false);
    // Disturb just notes the ring; the hearts and the pose change in the next step.
    ASSERT_TRUE(Step(*party));
    EXPECT_EQ(party->GetHearts(), --hearts);
    EXPECT_EQ(party->GetMembers()[0]->GetAnimationName(), str(c.pose));
  }
  party->Disturb(at.x + 100, at.y, true);
  Step(*party);
  EXPECT_EQ(party->GetHearts(), hearts - 2) << "a love ring costs the love effect";
  EXPECT_FALSE(party->IsNoiseProof());
  // The boy type has no noise effect in the file, which makes it proof against rings.
  EXPECT_TRUE(Make(1, "boy")->IsNoiseProof());
}

TEST_F(PartyTest, AMotherWhoseBabyIsInTheHighChairMakesNoise) {
  auto party = Make(2, "mom");
  auto table = Table();
  Seat(*party, *table);
  EXPECT_EQ(party->CountBabies(), 1);
  EXPECT_EQ(party->GetBabyColor(), eColorBlue);
  // The baby in her arms cries every noise rate (1 s), whatever the mood.
  for (int i = 0; i < 49; ++i) Step(*party);
  EXPECT_TRUE(rings.empty());
  Step(*party);
  ASSERT_EQ(rings.size(), 1u);
  // In the high chair the baby is quiet; the mother is heard only when she is upset.
  party->MoveBabyToHighChair();
  EXPECT_EQ(party->CountBabies(), 0);
  EXPECT_EQ(party->GetBabyColor(), eColorGrey);
  rings.clear();
  for (int i = 0; i < 100; ++i) Step(*party);
  EXPECT_TRUE(rings.empty());
  // Losing the heart starts the ring within the call itself, without a step, which is why LoseMood
  // takes the ring list.
  party->LoseMood(1, -1, &rings);
  ASSERT_EQ(rings.size(), 1u) << "an upset mother without her baby";
  EXPECT_EQ(rings[0]->GetPosition(), FW51::TVec2(static_cast<float>(party->GetCenter().x),
                                                 static_cast<float>(party->GetCenter().y)));
  // The type's ranges of 100 and 50 unchanged, as the noise scale at a four-seat table is 1.0.
  EXPECT_FLOAT_EQ(rings[0]->GetMaxRadius(), 100);
  EXPECT_FLOAT_EQ(rings[0]->GetMaxVerticalRadius(), 50);
  EXPECT_FALSE(rings[0]->IsSmooch());
}

TEST_F(PartyTest, TheBenchSeatsTheWaitingPartyAndMakesItMorePatient) {
  Write("furniture/bench.xml", R"(<s><img name="bench.png"/><framelist>
      <frame w="200" h="40" regx="100" regy="20"><anchor name="seat1" x="-80" y="0"/>
      <anchor name="seat2" x="-40" y="0"/><anchor name="seat3" x="0" y="0"/>
      <anchor name="seat4" x="40" y="0"/></frame></framelist></s>)");
  sheets.Add("furniture/bench.png?noqueue",
             FW51::testing::TSheetTexture::Strips(200, 40, {FW51::TColor32(0xff808080)}, "b"));
  TWaitingBench bench;
  bench.SetPosition(TPoint(100, 400));
  auto party = Make(2);
  auto other = Make(1);
  party->PlaceInLine(TPoint(100, 500), false);
  ASSERT_TRUE(party->SitOnBench(&bench, 2, 2.0f));
  EXPECT_TRUE(bench.IsOccupied());
  // Refused while the first party holds the bench.
  EXPECT_FALSE(other->SitOnBench(&bench, 0, 1.0f));
  EXPECT_EQ(party->GetHearts(), 8);
  // 2000 ms x 1.5 at creation x 2 from the bench. The factor changes the party's own record, not
  // the type table.
  EXPECT_FLOAT_EQ(party->GetType().timing[eWaiting].mad, 6000);
  EXPECT_EQ(party->GetMembers()[0]->GetSeat(), 2) << "two sit from the third seat";
  // Seat 3's anchor lies at the bench's origin, so the third seat, index 2, falls on the bench's
  // position.
  EXPECT_EQ(party->GetMembers()[0]->GetPosition(), FW51::TVec2(100, 400));
  EXPECT_TRUE(party->GetMembers()[0]->IsFacingLeft());
  EXPECT_EQ(party->GetHeartsPoint(), TPoint(100, 430));
  EXPECT_TRUE(party->AreHeartsVertical());
  party->PlaceInLine(TPoint(0, 0), false);
  // The call leaves the position alone while the party sits on the bench; it works again once
  // LeaveBench has been called.
  EXPECT_EQ(party->GetPosition(), TPoint(100, 500)) << "not from the bench";
  party->LeaveBench(&bench);
  EXPECT_FALSE(bench.IsOccupied());
  EXPECT_FALSE(party->IsOnBench());
  party->PlaceInLine(TPoint(0, 0), false);
  EXPECT_EQ(party->GetPosition(), TPoint(0, 0));
}

TEST_F(PartyTest, ColouredChairsMatchTheirCustomers) {
  auto table = Table(4, {eColorRed, eColorBlue, eColorGrey, eColorBlack});
  auto party = Make(4, "default", {eColorRed, eColorRed, eColorGreen, eColorBlue});
  party->SeatAtTable(0, table.get(), false);
  EXPECT_FALSE(party->AllSeatsMatchColor(table.get())) << "red on the blue chair";
  auto matching = Make(4, "default", {eColorRed, eColorBlue, eColorGreen, eColorPurple});
  matching->SeatAtTable(0, table.get(), false);
  // Red on red and blue on blue match; green on grey and purple on black pass because those chairs
  // take any colour.
  EXPECT_TRUE(matching->AllSeatsMatchColor(table.get())) << "grey and black chairs take anyone";
  EXPECT_TRUE(table->ColorsAllowParty(matching.get()));
  auto two = Make(2, "default", {eColorRed, eColorBlue});
  EXPECT_FALSE(two->AllSeatsMatchColor(nullptr)) << "a seat without a chair mismatches";

  // Two matches: two colour-chain bonuses and a heart each (colour mood 1).
  table->SeatParty(0, matching.get(), score.get());
  // 6 hearts plus one for each of the two real matches. The grey and black chairs add none, though
  // all four members are marked afterwards.
  EXPECT_EQ(matching->GetHearts(), 8);
  EXPECT_EQ(score->GetState().colorPoints[0], 200);
  for (const auto& member : matching->GetMembers()) EXPECT_TRUE(member->IsSeatedMarked());
}

// Draws the party's hearts (point at x 184) over black and reads the icons back at the centres
// 16 px apart: 'F' filled (red), 'E' empty (blue), from the left.
std::string HeartRow(TParty& party) {
  const kxtest::TImage image =
      service_test::ServiceTest::Frame(200, 60, [&] { party.DrawHearts(); });
  std::string row;
  // Looks at eleven places from x 24 to 184, more than the five icons need. A place left black
  // adds no letter, so an icon too many or too few shows in the length of the row.
  for (int x = 184 - 16 * 10; x <= 184; x += 16) {
    if (x < 0) continue;
    const auto p = image.At(x, 30);
    if (p[0] > 128) {
      row += 'F';
    } else if (p[2] > 128) {
      row += 'E';
    }
  }
  return row;
}

TEST_F(PartyTest, FiveHeartIconsShowTheMoodFromTheHeartsPointLeftward) {
  // Declared first, so it outlives the parties and the pictures drawn with it.
  kxtest::TScopedGLContext context{200, 60};
  ASSERT_TRUE(context.IsValid());
  // 16 px icons centred on their points: heart i covers [x - 8, x + 8).
  Picture("accessories/heart", 16, 16, FW51::TColor32FromRGBA(255, 0, 0, 255));
  Picture("accessories/empty_heart", 16, 16, FW51::TColor32FromRGBA(0, 0, 255, 255));
  // An icon stands for two hearts, rounded up, and filling starts at the hearts point on the
  // right: 5 hearts fill three icons, 9 fill five.
  const struct {
    int hearts;
    const char* row;
  } cases[] = {{1, "EEEEF"}, {2, "EEEEF"}, {9, "FFFFF"}, {10, "FFFFF"}, {5, "EEFFF"}, {0, "EEEEE"}};
  for (const auto& c : cases) {
    auto party = Make(1);
    // Starts from 6: a higher count is reached by adding, a lower one by losing, as the negative
    // amount given here for those cases does nothing.
    party->AddMood(c.hearts - 6, false);
    if (c.hearts < 6) party->LoseMood(6 - c.hearts, 0, nullptr);
    ASSERT_EQ(party->GetHearts(), c.hearts);
    party->SetHeartsPosition(184, 30, false);
    EXPECT_EQ(HeartRow(*party), c.row) << c.hearts;
  }
}

TEST_F(PartyTest, DrawingBetweenStepsChangesNothing) {
  kxtest::TScopedGLContext context{100, 100};
  ASSERT_TRUE(context.IsValid());
  // The same seated party played twice: once never drawn, once drawn 100 times a step.
  const auto play = [&](int draws) {
    // Both generators and the clock are set to the same start for each run, so any difference
    // between the traces comes from the drawing.
    Session().GetRandom().Seed(5);
    TCosmeticRandom::Seed(5);
    clock->SetTime(1000);
    auto party = std::make_unique<TParty>(4, std::vector<int>{eColorRed, eColorBlue}, 100, true,
                                          "default", types.get(), "NoSuchDish");
    auto table = Table();
    Seat(*party, *table);
    std::vector<std::string> trace;
    for (int step = 0; step < 400; ++step) {
      if (step == 120) party->GiveDrinks(1);
      // Asked for only when the party has got that far, since a shown request or the drinks hold
      // back its timers.
      if (step == 200 && party->GetState() == eReady) party->SetState(eOrdered);
      if (step == 210) party->SetState(eEating);
      if (step == 260) party->SetState(ePaying);
      bool there = true;
      Steps(1, [&] {
        there = party->Update(0.02f, score.get(), nullptr, &rings, false, false, 1);
        // The food is on its way in one step of seven, which makes the pose switch back and forth,
        // while the drawing below passes true each time. If drawing changed the pose, the traces
        // would part here.
        if (there) party->Tick(step % 7 == 0);
      });
      if (!there) {
        trace.push_back("gone");
        break;
      }
      if (draws > 0) {
        Frame(100, 100, [&] {
          for (int i = 0; i < draws; ++i) {
            table->Draw();
            party->Draw(nullptr, true);
          }
        });
      }
      // One line per step: state, hearts and clock, then each member's pose, body frame, whether
      // it is animating and whether it is drinking.
      std::string line = std::to_string(party->GetState()) + " " +
                         std::to_string(party->GetHearts()) + " " +
                         std::to_string(party->GetStateClock());
      for (const auto& member : party->GetMembers()) {
        line += std::string(" ") + member->GetAnimationName().c_str() + ":" +
                std::to_string(member->GetArt().body->GetFrame()) +
                (member->IsAnimating() ? "+" : "-") + (member->IsDrinking() ? "d" : "");
      }
      trace.push_back(line);
    }
    return trace;
  };
  const std::vector<std::string> undrawn = play(0);
  const std::vector<std::string> drawn = play(100);
  // Checked first, because the loop below indexes both traces by the length of one; it then stops
  // at the first step that differs.
  ASSERT_EQ(undrawn.size(), drawn.size());
  for (size_t i = 0; i < undrawn.size(); ++i) ASSERT_EQ(undrawn[i], drawn[i]) << "step " << i;
  EXPECT_EQ(undrawn.back(), "gone") << "the party paid and walked out undrawn";
}

}  // namespace

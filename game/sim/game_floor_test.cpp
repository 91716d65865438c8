/*
 * Runs a game floor through levels written as XML text and checks what starting a level, seating,
 * dragging and sending the heroine do to it. A test first puts its files in place, then calls
 * StartLevel, and only after that reads stations, since their ids, places and settings belong to
 * the level just started. Parties are added by hand with AddParty, so their ids and colours are
 * known to the test. Expected numbers come from the XML in SetUp, the restaurant's setup and the
 * layout strings, so a change to one of those shifts the figures in several tests.
 */
#include "game/sim/game_floor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/sim/party.h"
#include "game/stations/bar.h"
#include "game/stations/bus_boy.h"
#include "game/stations/carried_item.h"
#include "game/stations/dessert_station.h"
#include "game/stations/dish_cart.h"
#include "game/stations/drink_server.h"
#include "game/stations/drink_station.h"
#include "game/stations/entertainer.h"
#include "game/stations/nelo.h"
#include "game/stations/rose_station.h"
#include "game/stations/snack_station.h"
#include "game/stations/ticket_station.h"
#include "game/testing/sim_test_support.h"

namespace {

using FW51::str;
using FW51::TPoint;
using sim_test::CareerLevel;
using sim_test::LayoutText;
using sim_test::TGroupSpec;

using sim_test::TTestTutorial;

class GameFloorTest : public sim_test::SimTest {
 protected:
  // The values here are read back in TheGlobalsAndTheLevelFileSetTheFloorsValues, so the two must
  // change together. Two customer types are put as well: a plain default, and lovers, whose second
  // member is drawn differently.
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant(
        "<closingTimeMS>12000</closingTimeMS><benchHeartBoost>2</benchHeartBoost>"
        "<highChairPatience>1.5</highChairPatience><drinkRefreshMS>7000</drinkRefreshMS>"
        "<drinkMood>3</drinkMood><waiterSpeed>250</waiterSpeed>"
        "<podiumChargeTime>3000</podiumChargeTime><entertainerTime>4</entertainerTime>");
    Put("config/customer.xml", R"(<dataroot><customer><id>default</id>
      <graphicType>guest</graphicType><waiting_MadMS>9000</waiting_MadMS></customer>
      <customer><id>lovers</id><graphicType>guest</graphicType>
      <graphicOverride1>guest</graphicOverride1><graphicOverride2>lovebird</graphicOverride2>
      </customer></dataroot>)");
  }
  // The tutorial maker is shared by the whole program, not held by the floor, so one left set
  // would carry over into the next test.
  void TearDown() override {
    ITutorial::SetMaker(nullptr);
    SimTest::TearDown();
  }

  // The file number counts from one while StartLevel counts from zero: Level(3, ...) writes
  // level_003.xml, which StartLevel(2) plays. The fixed "00" fits single-digit numbers.
  void Level(int number, const std::string& xml) {
    Put(std::string(sim_test::kFolder) + "levels/level_00" + std::to_string(number) + ".xml", xml);
  }
};

// A tourist asks for a photo only when the heroine has a camera to take it with; she holds the
// camera's prop while she takes the photo, and it leaves her hands once the photo is done.
TEST_F(GameFloorTest, ATouristAsksForAPhotoOnlyWhenTheHeroineHasACamera) {
  // Replaces the customer file from SetUp. A special chance of 1 takes luck out of the test, so
  // the camera is the one thing that differs between the two passes.
  Put("config/customer.xml", R"(<dataroot><customer><id>default</id>
      <graphicType>guest</graphicType></customer>
      <customer><id>tourists</id><graphicType>tourist</graphicType><specialChance>1</specialChance>
      <deciding_DurationMS>4000</deciding_DurationMS><special_MadMS>8000</special_MadMS>
      </customer></dataroot>)");
  for (const char* layer : {"anim", "anim_tint"}) {
    PutAnimation(std::string("customers/tourist/") + layer, 4, service_test::kCustomerW,
                 service_test::kCustomerH, service_test::kCustomerW / 2, service_test::kCustomerH,
                 service_test::CustomerPoints(), service_test::CustomerPoses());
  }
  Level(1, CareerLevel(100, LayoutText({"", "", "....r2b"}), {{100000}}));
  // The pass without a camera has to come first: the picture put in the second pass stays for
  // later level starts. It is put before StartLevel so that the heroine already has it when the
  // level begins.
  for (const bool camera : {false, true}) {
    SCOPED_TRACE(camera ? "with a camera" : "without a camera");
    if (camera) PutPicture("accessories/camera", 24, 18);
    StartLevel(0);
    TNelo& nelo = *floor->GetHeroine(0);
    EXPECT_EQ(nelo.HasCamera(), camera);
    TParty* party = AddParty(70, {0, 1}, "tourists");
    const IStation::TStationId table = floor->GetTables()[0]->GetStationId();
    Seat(70, table);
    Step();
    ASSERT_TRUE(IsSeated(party));
    EXPECT_EQ(party->IsPhotoPending(), camera);
    // Without a camera the later check state must not raise the wish either; the rest of the loop
    // needs a photo to take, so this pass ends here.
    if (!camera) {
      party->SetState(eCheck);
      EXPECT_FALSE(party->IsPhotoPending()) << "nor when the check is wanted";
      continue;
    }
    ASSERT_TRUE(StepUntil([&] { return party->WantsPhoto(); }));
    // Noted before she is sent, because the hearts are already expected to have risen while the
    // photo is still running.
    const int hearts = party->GetHearts();
    Send(table);
    ASSERT_TRUE(StepUntil([&] { return nelo.IsPhotoRunning(); }));
    EXPECT_FALSE(party->WantsPhoto());
    EXPECT_GT(party->GetHearts(), hearts);
    ASSERT_EQ(nelo.GetHand(0).kind, eCamera);
    ASSERT_TRUE(nelo.GetHand(0).prop);
    EXPECT_EQ(nelo.GetHand(0).prop, nelo.GetProp(eCamera)) << "she holds the camera's prop";
    ASSERT_TRUE(StepUntil([&] { return !nelo.IsPhotoRunning(); }));
    // The end of the photo alone does not show that her hands are free, so the item is asked for
    // separately.
    EXPECT_FALSE(nelo.HasItem(eCamera, -1));
  }
}

// The layout gives a table of two and a table of four. The twelve fixed stations hold ids 0 to 11,
// the tables take 12 and 13, and the food counters follow from 14.
TEST_F(GameFloorTest, FixedStationsTakeIdsZeroToElevenAndTheLevelsTablesFollow) {
  Level(1, CareerLevel(100, LayoutText({"r2b...4"}), {{1000}}));
  StartLevel(0);
  const TGameFloor& f = *floor;
  EXPECT_EQ(floor->GetHighChairStation().GetStationId(), 0u);
  EXPECT_EQ(floor->GetMopStation().GetStationId(), 1u);
  EXPECT_EQ(floor->GetPhoneStation().GetStationId(), 2u);
  EXPECT_EQ(floor->GetPodium().GetStationId(), 3u);
  EXPECT_EQ(f.GetDishCart()->GetStationId(), 4u);
  EXPECT_EQ(f.GetTicketStation()->GetStationId(), 5u);
  EXPECT_EQ(f.GetDessertStation()->GetStationId(), 6u);
  EXPECT_EQ(f.GetDrinkStation()->GetStationId(), 7u);
  EXPECT_EQ(f.GetRoseStation()->GetStationId(), 8u);
  EXPECT_EQ(f.GetSnackStation(0)->GetStationId(), 9u);
  EXPECT_EQ(f.GetSnackStation(1)->GetStationId(), 10u);
  EXPECT_EQ(f.GetEntertainer()->GetStationId(), 11u);
  ASSERT_EQ(f.GetTables().size(), 2u);
  EXPECT_EQ(f.GetTables()[0]->GetStationId(), 12u);
  EXPECT_EQ(f.GetTables()[1]->GetStationId(), 13u);
  ASSERT_EQ(f.GetFoodCounters().size(), 2u);
  EXPECT_EQ(f.GetFoodCounters()[0]->GetStationId(), 14u);

  // The station list: tables last to first before the ticket station, then the rest.
  const std::vector<IStation*>& list = f.GetStationList();
  ASSERT_EQ(list.size(), 14u);
  EXPECT_EQ(list[0], f.GetTables()[1].get());
  EXPECT_EQ(list[1], f.GetTables()[0].get());
  EXPECT_EQ(list[2], f.GetTicketStation());
  EXPECT_EQ(list[3], f.GetDishCart());
  EXPECT_EQ(list.back(), f.GetEntertainer());
  // The eating stations run last to first as well, so index 0 here is the table at index 1 of
  // GetTables. An index from one list must not be used in the other.
  ASSERT_EQ(f.GetEatingStations().size(), 2u);
  EXPECT_EQ(f.GetEatingStations()[0], f.GetTables()[1].get());
  // A food counter is found by its id like any table, and an id that no station holds gives null,
  // which callers have to allow for.
  EXPECT_EQ(floor->FindStation(14), f.GetFoodCounters()[0]);
  EXPECT_EQ(floor->FindStation(12), f.GetTables()[0].get());
  EXPECT_EQ(floor->FindStation(99), nullptr);

  // The ids go on counting at the next level start.
  Reset();
  // Two tables and two food counters used 12 to 15, so the first table of the next start gets 16,
  // not 12 again. A table id kept from before a reset no longer names the same table.
  EXPECT_EQ(f.GetTables()[0]->GetStationId(), 16u);
}

TEST_F(GameFloorTest, TheGlobalsAndTheLevelFileSetTheFloorsValues) {
  Level(1, CareerLevel(100, LayoutText({"r2b"}, "dr"), {{1000}},
                       "<shakefreq>5</shakefreq><shakelength>1</shakelength><bgState>2</bgState>"));
  StartLevel(0);
  TFloorLevelState& state = floor->GetLevelState();
  // Times given in milliseconds are held in seconds: 12000 becomes 12.
  EXPECT_FLOAT_EQ(state.closingTime, 12.0f);
  EXPECT_EQ(state.benchHeartBoost, 2);
  // SetUp's text names no such value, so this is what holds when the restaurant leaves it out.
  EXPECT_EQ(state.benchPatienceMultiplier, 1.0f);
  EXPECT_TRUE(state.shakeOn);
  EXPECT_EQ(state.shakeCountdown, 5.0f);
  EXPECT_EQ(state.closedSignPoint, FW51::TVec2(90, 560));
  EXPECT_EQ(floor->GetHighChairStation().GetPatienceFactor(), 1.5f);
  // The two times use different units in the file: podiumChargeTime 3000 is read as 3 seconds,
  // while entertainerTime 4 stays 4.
  EXPECT_EQ(floor->GetPodium().GetChargeTime(), 3.0f);
  EXPECT_EQ(floor->GetEntertainer()->GetInterval(), 4.0f);
  // The single waiterSpeed of 250 is expected for the heroine and the bus boy alike.
  EXPECT_EQ(floor->GetHeroine(0)->GetWalkSpeed(), 250.0f);
  EXPECT_EQ(floor->GetBusBoy()->GetSpeed(), 250.0f);
  EXPECT_EQ(floor->GetHeroine(0)->GetPosition(), FW51::TVec2(620, 400));
  EXPECT_EQ(floor->GetHeroine(1), nullptr);
  ASSERT_TRUE(floor->GetDrinkStation()->IsEnabled());
  EXPECT_FLOAT_EQ(floor->GetDrinkStation()->GetRefillTime(), 7.0f);
  EXPECT_EQ(floor->GetDrinkStation()->GetMood(), 3);
  EXPECT_FLOAT_EQ(floor->GetRoseStation()->GetRefillTime(), 10.0f) << "the default";
  EXPECT_EQ(Session().GetBackgroundState(sim_test::kRestaurant), 2);
  str restaurant;
  // Starts at -1 so that the 0 expected below can only have been written by the call.
  int level = -1;
  Session().GetLastLevelPlayed(&restaurant, &level);
  EXPECT_EQ(restaurant, str(sim_test::kRestaurant));
  EXPECT_EQ(level, 0);
  EXPECT_EQ(Session().GetGameClock()->GetTime(), 0u);
}

TEST_F(GameFloorTest, EndlessResetsTurnTheStoryStationsOffWhateverTheMarks) {
  const std::string layout = LayoutText({"r2b"}, "dreposSmhy");
  Level(1, CareerLevel(100, layout, {{1000}}));
  // Endless play reads its own file. It gets the same layout string, so the mode alone can explain
  // a difference between the passes.
  Put(std::string(sim_test::kFolder) + "levels/endless.xml",
      "<dataroot><a><level>1</level><goal1>100</goal1><layout>" + layout +
          "</layout></a></dataroot>");
  struct TCase {
    int mode;
    bool storyStations;
  };
  for (const TCase& c :
       {TCase{TGameSession::kStoryMode, true}, TCase{TGameSession::kEndlessMode, false}}) {
    StartLevel(0, c.mode);
    // These five follow the mode; the five after them keep to their marks in both modes.
    EXPECT_EQ(floor->GetDrinkStation()->IsEnabled(), c.storyStations) << c.mode;
    EXPECT_EQ(floor->GetRoseStation()->IsEnabled(), c.storyStations) << c.mode;
    EXPECT_EQ(floor->GetBench().IsEnabled(), c.storyStations) << c.mode;
    EXPECT_EQ(floor->GetPhoneStation().IsEnabled(), c.storyStations) << c.mode;
    EXPECT_EQ(floor->GetPodium().IsEnabled(), c.storyStations) << c.mode;
    EXPECT_TRUE(floor->GetDessertStation()->IsEnabled()) << c.mode;
    EXPECT_TRUE(floor->GetSnackStation(0)->IsEnabled()) << c.mode;
    EXPECT_TRUE(floor->GetSnackStation(1)->IsEnabled()) << c.mode;
    EXPECT_TRUE(floor->GetMopStation().IsEnabled()) << c.mode;
    EXPECT_TRUE(floor->GetHighChairStation().IsEnabled()) << c.mode;
    EXPECT_FALSE(floor->GetBench().IsLuxury());
    EXPECT_EQ(floor->GetPhoneStation().GetDutyTime(), 60.0f);
  }
  // Without the marks everything optional is off.
  Level(1, CareerLevel(100, LayoutText({"r2b"}), {{1000}}));
  StartLevel(0);
  EXPECT_FALSE(floor->GetDessertStation()->IsEnabled());
  EXPECT_FALSE(floor->GetMopStation().IsEnabled());
  EXPECT_FALSE(floor->GetDrinkStation()->IsEnabled());
}

TEST_F(GameFloorTest, TheLineLeavesNoSlotForABenchPartyAndKeepsTheDraggedOnesSlot) {
  Level(1, CareerLevel(100, LayoutText({"r2b"}, "e"), {}));
  StartLevel(0);
  TParty* first = AddParty(0, {eColorRed});
  TParty* second = AddParty(1, {eColorBlue, eColorBlue});
  TParty* third = AddParty(2, {eColorGreen});
  floor->LayoutWaitingLine();
  // Slot k stands at y = 690 - 70 * k, so three parties stand at 690, 620 and 550.
  EXPECT_EQ(first->GetPosition(), TPoint(90, 690));
  EXPECT_EQ(second->GetPosition(), TPoint(90, 620));
  EXPECT_EQ(third->GetPosition(), TPoint(90, 550));

  // The party on the bench still belongs to the waiting line but is passed over when slots are
  // given out, so those behind it each move up one.
  ASSERT_TRUE(first->SitOnBench(&floor->GetBench(), 0, 1.0f));
  floor->LayoutWaitingLine();
  EXPECT_EQ(second->GetPosition(), TPoint(90, 690)) << "the bench party takes no slot";
  EXPECT_EQ(third->GetPosition(), TPoint(90, 620));

  // While the second is dragged its slot stays, and its home point moves with the line.
  floor->SetDragState(1);
  floor->SetDraggedParty(second, false, TPoint());
  floor->LayoutWaitingLine();
  // With the first party on the bench, the dragged one owns slot 0. If it lost its slot, the third
  // would move up to 690 and the two would collide when the drag is cancelled.
  EXPECT_EQ(floor->GetDragHomePoint(), TPoint(90, 690));
  EXPECT_EQ(third->GetPosition(), TPoint(90, 620));
  floor->CancelDrag();
  EXPECT_EQ(floor->GetDragState(), 0);
  EXPECT_EQ(floor->GetDraggedParty(), nullptr);
  EXPECT_EQ(second->GetPosition(), TPoint(90, 690)) << "back at its home point";
}

// The bench stands where the restaurant's setup puts it, and a line longer than its room closes
// up so that its last party stands no higher than the queue's top.
TEST_F(GameFloorTest, TheBenchStandsAtItsSetupPlaceAndALongLineClosesUpBelowTheTop) {
  // The setup has to be rewritten before StartLevel, as the bench's place is checked straight
  // after the start.
  std::string setup = sim_test::kSetup;
  const std::string queue = R"(<queue x="90" y="690" xspacing="0" yspacing="-70"/>)";
  // If the queue text in kSetup ever differs from the one searched for, find returns npos and
  // replace throws, so the test fails here instead of running on the old setup.
  setup.replace(setup.find(queue), queue.size(),
                R"(<queue x="90" y="690" xspacing="0" yspacing="-70" top="480"/>)"
                R"(<bench x="250" y="260"/>)");
  Put(std::string(sim_test::kFolder) + "setup.xml", setup);
  Level(1, CareerLevel(100, LayoutText({"r2b"}, "e"), {}));
  StartLevel(0);
  EXPECT_EQ(floor->GetBench().GetPosition(), TPoint(250, 260));

  std::vector<TParty*> line;
  for (int id = 0; id < 3; ++id) line.push_back(AddParty(id, {eColorRed}));
  floor->LayoutWaitingLine();
  EXPECT_EQ(line[2]->GetPosition(), TPoint(90, 550)) << "room enough: the usual spacing";

  // Five parties at the usual spacing would put the last at 690 - 4 * 70 = 410, beyond the top of
  // 480, so the spacing has to shrink.
  for (int id = 3; id < 5; ++id) line.push_back(AddParty(id, {eColorBlue}));
  floor->LayoutWaitingLine();
  // (480 - 690) / 4, rounded toward the front.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(line[k]->GetPosition(), TPoint(90, 690 - 52 * k)) << k;
  // A step of 52 puts the last party at 690 - 208 = 482. Rounding the 52.5 the other way would
  // give 478, past the top.
  EXPECT_GE(line[4]->GetPosition().y, 480);
}

TEST_F(GameFloorTest, SeatingBlocksTheMembersAreasAndUnknownIdsOnlyLayOutTheLine) {
  Level(1, CareerLevel(100, LayoutText({"r2b.......4"}), {}));
  StartLevel(0);
  TParty* party = AddParty(0, {eColorRed, eColorBlue});
  TParty* other = AddParty(1, {eColorGreen});
  TEatingStation* table = Table(0);
  ASSERT_NE(table, nullptr);

  // First a station nobody has, then a party nobody has. Neither call seats anyone: both parties
  // stay in line, and the second keeps slot 1 at 620.
  floor->SeatParty(0, 0, 999, 0);
  floor->SeatParty(0, 7, table->GetStationId(), 0);
  EXPECT_EQ(floor->GetWaitingLine().size(), 2u);
  EXPECT_EQ(other->GetPosition(), TPoint(90, 620));

  // Seating takes the party out of the line and lays the line out again in the same call, with no
  // LayoutWaitingLine needed from the test.
  floor->SeatParty(0, 0, table->GetStationId(), 0);
  EXPECT_EQ(table->GetSeatedParty(), party);
  EXPECT_EQ(party->GetState(), eDeciding);
  // This is the table's number within the level, not the station id that SeatParty takes.
  EXPECT_EQ(party->GetTableId(), 0);
  ASSERT_EQ(floor->GetWaitingLine().size(), 1u);
  EXPECT_EQ(other->GetPosition(), TPoint(90, 690)) << "the line moved up";

  // The table's island with its seated guests goes into every walker's grid, each by its own
  // feet: the helpers' are wider than hers; the party's leaving frees its guests' place, the
  // table's own stays blocked.
  TPathFinder& grid = floor->GetHeroine(0)->GetPathFinder();
  // UpdateWalkingFloor hands the same islands to both walkers, so the difference between their
  // grids comes from their feet alone.
  TPathFinder& helper = floor->GetBusBoy()->GetPathFinder();
  const FW51::TRect island = table->GetIsland();
  const FW51::TRect cloth = table->GetBounds();
  EXPECT_LT(island.top, cloth.top) << "the seated guests' heads rise over the table";
  // Right of the island, low enough that her feet and his (which stand on his position's line)
  // are both level with it: her first free place is where her feet just clear it; his lies
  // farther out.
  const int row = (island.bottom - 3) / 6;
  // Walks right along the row from the island's middle to the first free cell. Cells are 6 px
  // wide, so the sum of both edges over 12 is the middle's column: edges 100 and 220 give 26. If
  // nothing is free it returns the last column, blocked or not.
  const auto firstFree = [&](const TPathFinder& walker) {
    int column = (island.left + island.right) / 12;
    while (column < TPathFinder::kColumns - 1 && walker.IsBlocked(row * TPathFinder::kColumns + column))
      ++column;
    return column;
  };
  const int hers = firstFree(grid);
  // The pair pins the column exactly: at it her feet clear the island, one column earlier they
  // would not. If her feet began 9 px left of her position and the island ended at 220, column 39
  // would fit (234 - 9 = 225) and 38 would not (228 - 9 = 219).
  EXPECT_GE(hers * 6 + TNelo::kFeet.left, island.right);
  EXPECT_LT((hers - 1) * 6 + TNelo::kFeet.left, island.right);
  EXPECT_GT(firstFree(helper), hers);
  // Above the cloth, under the guests' heads.
  EXPECT_TRUE(grid.IsBlocked(TPathFinder::CellOf(
      FW51::TVec2(static_cast<float>(cloth.left + 10), static_cast<float>(island.top + 24)))));
  // Taken from the cloth and not the island, because this cell has to stay blocked after the
  // guests' area is released.
  const int centre = TPathFinder::CellOf(
      FW51::TVec2((cloth.left + cloth.right) / 2.0f, (cloth.top + cloth.bottom) / 2.0f));
  EXPECT_TRUE(grid.IsBlocked(centre));
  floor->ReleaseTableArea(party, table);
  EXPECT_TRUE(grid.IsBlocked(centre)) << "the table's own area stays blocked";

  // Who may sit where.
  EXPECT_FALSE(floor->CanSeatParty(other, table, true)) << "taken";
  TEatingStation* four = Table(1);
  // The same party is accepted at a free table, which shows that the refusal above came from the
  // table being taken.
  EXPECT_TRUE(floor->CanSeatParty(other, four, true));
  TParty* crowd = AddParty(2, {0, 1, 2, 3, 4});
  // Five guests do not fit a table of four. Passing false as the last argument lifts that size
  // check.
  EXPECT_FALSE(floor->CanSeatParty(crowd, four, true));
  EXPECT_TRUE(floor->CanSeatParty(crowd, four, false));
  // This table accepted the same party a moment ago, so dirt is the only thing that changed.
  four->MakeDirty(false);
  EXPECT_FALSE(floor->CanSeatParty(other, four, true)) << "dirty";
}

TEST_F(GameFloorTest, LovebirdsSitOnlyOnSeatsZeroToTwo) {
  Level(1, CareerLevel(100, LayoutText({"r2b...4......<", "", "", "", "", "", "", ""}), {}));
  StartLevel(0);
  TParty* lovers = AddParty(0, {eColorRed, eColorBlue}, "lovers");
  ASSERT_TRUE(lovers->IsCouple());
  // Same size and colours as the lovers; only the customer type differs, and that decides whether
  // they count as a couple.
  TParty* pair = AddParty(1, {eColorRed, eColorBlue});
  ASSERT_FALSE(pair->IsCouple());
  ASSERT_NE(floor->GetBar(), nullptr);
  TEatingStation* stools = floor->GetBar()->GetSeatGroups()[0].get();
  EXPECT_TRUE(floor->CanSeatParty(lovers, Table(0), true));
  EXPECT_FALSE(floor->CanSeatParty(lovers, Table(1), true)) << "a table of four";
  EXPECT_FALSE(floor->CanSeatParty(lovers, stools, true)) << "stools 0 to 8";
  // The range's end is not included: (0, 2) means stools 0 and 1.
  stools->SetSeatRange(0, 2);
  EXPECT_TRUE(floor->CanSeatParty(lovers, stools, true)) << "stools 0 and 1";
  // Still two stools, but numbered 2 and 3. The refusal shows that the seat numbers matter to a
  // couple, not just how many seats there are.
  stools->SetSeatRange(2, 4);
  EXPECT_FALSE(floor->CanSeatParty(lovers, stools, true));
  EXPECT_TRUE(floor->CanSeatParty(pair, Table(1), true));
  // The stools still have the range (2, 4) that the couple was refused.
  EXPECT_TRUE(floor->CanSeatParty(pair, stools, true));
}

TEST_F(GameFloorTest, TheTutorialRunsInTheFirstLevelsOfTheFirstRestaurant) {
  // Set before the level starts, since the floor must already hold the test's tutorial right after
  // it.
  ITutorial::SetMaker(&TTestTutorial::Make);
  Level(1, CareerLevel(100, LayoutText({"r2b...r2b"}), {}));
  Level(3, CareerLevel(100, LayoutText({"r2b...r2b"}), {}));
  StartLevel(0);
  TTestTutorial* tutorial = TTestTutorial::last;
  ASSERT_EQ(floor->GetTutorial(), tutorial);
  EXPECT_TRUE(tutorial->enabled);
  EXPECT_EQ(tutorial->resets, 1);

  // It only lets the party sit at its table, and hears of the seating.
  tutorial->allowedTable = 1;
  TParty* party = AddParty(0, {eColorRed});
  EXPECT_FALSE(floor->CanSeatParty(party, Table(0), true));
  EXPECT_TRUE(floor->CanSeatParty(party, Table(1), true));
  floor->SeatParty(0, 0, Table(1)->GetStationId(), 0);
  // One SeatParty call reports the whole sequence in this order: the pick-up without a table (-1),
  // then three seating events, each with the table's number.
  EXPECT_EQ(tutorial->events, (std::vector<std::pair<int, int>>{{eTutorialPartyPickedUp, -1},
                                                                {eTutorialPartySeated, 1},
                                                                {eTutorialPartySeatedAgain, 1},
                                                                {eTutorialPartySeatedLast, 1}}));
  // Cancelling after the seating makes the tutorial step back once, to the seating step.
  floor->CancelDrag();
  EXPECT_EQ(tutorial->stepBacks, std::vector<int>{eTutorialPartySeated});

  StartLevel(2);
  // Read through last again, because a level start makes a new tutorial and the pointer kept above
  // belongs to the first level's.
  EXPECT_FALSE(TTestTutorial::last->enabled) << "the third level teaches nothing";
}

// A tutorial that turns itself on for the first levels of the first restaurant, as the game's
// does, stays off in an extra level (level mode 1) played there.
TEST_F(GameFloorTest, AnExtraLevelOfTheFirstRestaurantRunsNoTutorial) {
  // Switches itself on at the end of its own reset, so the floor can keep it off only by acting
  // after ResetForLevel has run.
  struct TSelfStarting : TTestTutorial {
    void ResetForLevel() override {
      TTestTutorial::ResetForLevel();
      enabled = true;
    }
    static std::unique_ptr<ITutorial> Make() {
      auto tutorial = std::make_unique<TSelfStarting>();
      // The caller owns the tutorial; last merely points at it and is good for as long as the
      // floor keeps that tutorial.
      last = tutorial.get();
      return tutorial;
    }
  };
  ITutorial::SetMaker(&TSelfStarting::Make);
  Level(1, CareerLevel(100, LayoutText({"r2b...r2b"}), {}));
  StartLevel(0);
  EXPECT_TRUE(TTestTutorial::last->enabled) << "the story's first level";
  // The mode is set before the second start. Level file and index stay the same, so the mode alone
  // decides the outcome.
  Session().SetLevelMode(1);
  StartLevel(0);
  // A count of 1 after two starts shows that this is a new tutorial, reset once itself.
  EXPECT_EQ(TTestTutorial::last->resets, 1);
  EXPECT_FALSE(TTestTutorial::last->enabled);
}

TEST_F(GameFloorTest, SendingTheHeroineQueuesAVisitOfAStationOnTheFloor) {
  Level(1, CareerLevel(100, LayoutText({"r2b"}), {}));
  StartLevel(0);
  TNelo& nelo = *floor->GetHeroine(0);
  // An unknown station, then a player without a heroine: both are dropped, and neither leaves a
  // visit in the first heroine's queue.
  floor->SendHeroineToStation(0, 999, 0);
  floor->SendHeroineToStation(1, floor->GetDishCart()->GetStationId(), 0);
  EXPECT_TRUE(nelo.GetVisits().empty());
  // The last argument is carried into the visit as its part. No time is stepped in this test, so
  // visits stay queued and can be counted.
  floor->SendHeroineToStation(0, floor->GetDishCart()->GetStationId(), 2);
  ASSERT_EQ(nelo.GetVisits().size(), 1u);
  EXPECT_EQ(nelo.GetVisits()[0].station, floor->GetDishCart()->GetStationId());
  EXPECT_EQ(nelo.GetVisits()[0].part, 2);
  // A second send is added behind the first and does not replace it.
  floor->SendHeroineToStation(0, floor->GetFoodCounters()[1]->GetStationId(), 0);
  EXPECT_EQ(nelo.GetVisits().size(), 2u) << "a food-counter slot is found too";
}

}  // namespace

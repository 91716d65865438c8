// The climb's players on the fixture's floor: they aim at what is drawn (a table's cloth, a
// party's body, a station's picture) and the game's hit test decides where the press goes; the
// first-time person serves what she carries only to a table whose need of it it has noticed;
// and the players draw from streams of their own, which leave the game's rolls as they are.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <vector>

#include "core/random.h"
#include "game/sim/cosmetic_random.h"
#include "game/stations/dessert_station.h"
#include "game/stations/floor_art.h"
#include "game/stations/ticket_station.h"
#include "game/testing/road_player_test_support.h"
#include "game/testing/sim_test_support.h"

namespace {

using FW51::TPoint;
using FW51::TRect;
using road_test::TRoadPlayer;

// The fixture's floor with a table for two and one for four, the dessert shelf, the snack
// stations and the mop, and two pairs of guests.
class ClimbPlayerTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant();
    const std::string art = std::string(sim_test::kFolder) + "furniture/";
    for (const char* suffix : {"_a", "_b"}) {
      PutPicture(art + "dessert_shelf" + suffix, 80, 60);
      PutPicture(art + "snackstation" + suffix, 60, 40);
      PutPicture(art + "snackstation2" + suffix, 60, 40);
    }
    PutPicture("furniture/mop_station_a", 20, 80);
    PutPicture("furniture/mop_station_b", 20, 80);
    PutPicture("furniture/mop_station_c", 40, 30);
    PutAnimation("furniture/spill", 2, 60, 30, 30, 15, {}, {});
    PutAnimation("furniture/ticketstation", 2, 80, 90, 40, 70, {}, {});
    Put(std::string(sim_test::kFolder) + "levels/level_001.xml",
        sim_test::CareerLevel(200, sim_test::LayoutText({"", "", "....r2b.....r4b"}, "ysSm"),
                              {{100, "default", "rb"}, {100, "default", "gy"}}));
  }

  // A player whose presses are only recorded: the game never sees them.
  struct TRecorded {
    explicit TRecorded(road_test::TPlayerOptions options)
        : pointer([this](screen_run::EPointer kind, const TPoint& at) {
            if (kind == screen_run::EPointer::kDown) presses.push_back(at);
          }),
          player(pointer, options) {}
    // The player looks at the frame; the events of what it does are sent.
    void Look(TGame& game, int frame) {
      player.Look(game, frame, true);
      for (int due = frame; pointer.IsBusy(); ++due) pointer.Send(due);
    }
    std::vector<TPoint> presses;
    road_test::TPointer pointer;
    TRoadPlayer player;
  };

  static road_test::TPlayerOptions Novice(std::uint32_t seed) {
    return {.seed = seed, .style = road_test::EStyle::kFirstTime, .slips = true};
  }
};

// The cloth's middle as drawn, the body of a guest as drawn, the ticket station's picture: each
// press of the player is at one of them.
TEST_F(ClimbPlayerTest, TapsAndDragsAimAtWhatIsDrawn) {
  StartLevel(0);
  ASSERT_TRUE(StepUntil([&] { return Party(0) != nullptr; }));
  TParty& party = *Party(0);
  TRecorded quick({});
  quick.Look(*game, 0);
  ASSERT_EQ(quick.presses.size(), 1u) << "the party picked up";
  // Of the two guests, the first one's body (both lie as near the pair's middle).
  const TCustomer& first = *party.GetMembers().front();
  EXPECT_EQ(quick.presses[0], screen_run::Centre(first.GetBounds()));
  EXPECT_EQ(TRoadPlayer::BodyRect(party), first.GetBounds());
  ASSERT_EQ(quick.player.GetDrops().size(), 1u);
  EXPECT_EQ(quick.player.GetDrops()[0].picked, party.GetPartyId());
  EXPECT_EQ(quick.player.GetMissedAims(), 0);

  // Each table's cloth, as its art is drawn around its position; the ticket station's picture.
  for (TEatingStation* table : floor->GetEatingStations()) {
    SCOPED_TRACE(table->GetTableId());
    const TPoint at = table->GetPosition();
    const TRect frame = table->GetArt()->GetFrameRect(0);
    EXPECT_EQ(TRoadPlayer::DrawnRect(*table),
              TRect(frame.left + at.x, frame.top + at.y, frame.right + at.x, frame.bottom + at.y));
    EXPECT_EQ(TRoadPlayer::AimAt(*table, 0, {}), sim_test::ClothMiddle(*table));
  }
  TTicketStation& tickets = *floor->GetTicketStation();
  EXPECT_EQ(TRoadPlayer::DrawnRect(tickets),
            SpriteBoundsAt(tickets.GetArt(), WholePoint(tickets.GetPoint())));
  EXPECT_NE(TRoadPlayer::DrawnRect(tickets), tickets.GetBounds()) << "its tap area is taller";
}

// Where a button is drawn over the middle of what is aimed at, the person aims at the nearest
// point of it that shows; where nothing of it shows, nowhere.
TEST_F(ClimbPlayerTest, AnAimCoveredByAButtonMovesToThePointThatShows) {
  const TRect drawn(100, 100, 200, 160);
  const TPoint middle(150, 130);
  EXPECT_EQ(TRoadPlayer::AimAt(drawn, middle, {}), middle);
  const std::optional<TPoint> aside = TRoadPlayer::AimAt(drawn, middle, {TRect(120, 90, 180, 170)});
  ASSERT_TRUE(aside);
  EXPECT_TRUE(drawn.Contains(*aside));
  EXPECT_FALSE(TRect(120, 90, 180, 170).Contains(*aside));
  EXPECT_FALSE(TRoadPlayer::AimAt(drawn, middle, {TRect(90, 90, 210, 170)}));
  EXPECT_FALSE(TRoadPlayer::AimAt(TRect(), TPoint(), {})) << "nothing drawn";
}

// Where the table for four is drawn over the middle of the cloth of the table for two beside
// it, a tap at that middle goes where the game's hit test sends it, to the table for four, and
// counts as a missed aim (a player aiming by the hit test would have found a point of the table
// for two that answers it); the next tap at the table for two aims at another point of it.
TEST_F(ClimbPlayerTest, ATapWhereSomethingElseIsDrawnGoesWhereTheGameSendsIt) {
  Put(std::string(sim_test::kFolder) + "levels/level_001.xml",
      sim_test::CareerLevel(200, sim_test::LayoutText({"", "", "....r2br4b"}, "ysS"),
                            {{100, "default", "rb"}}));
  StartLevel(0);
  ASSERT_TRUE(StepUntil([&] { return Party(0) != nullptr; }));
  TEatingStation& two = *Table(0);
  TEatingStation& four = *Table(1);
  Seat(0, two.GetStationId());
  Step();
  ASSERT_TRUE(IsSeated(Party(0)));
  Party(0)->SetState(eReady);
  Step();
  const TPoint middle = sim_test::ClothMiddle(two);
  ASSERT_EQ(floor->StationAt(middle, nullptr, nullptr), &four);
  ASSERT_TRUE(road_test::FindPoint(two.GetBounds(), [&](const TPoint& p) {
    return floor->StationAt(p, nullptr, nullptr) == &two;
  })) << "the hit test gives other points to the table for two";

  TRecorded quick({});
  quick.Look(*game, 0);
  ASSERT_EQ(quick.presses.size(), 1u) << "the order taken";
  EXPECT_EQ(quick.presses[0], middle);
  EXPECT_EQ(quick.player.GetMissedAims(), 1);
  // Having missed, it aims at another point of the cloth: a quarter of the way in from its left.
  quick.Look(*game, road_test::kLookFrames * 2);
  ASSERT_EQ(quick.presses.size(), 2u);
  const TRect cloth = sim_test::ClothRect(two);
  EXPECT_EQ(quick.presses[1], TPoint(cloth.left + (cloth.right - cloth.left) / 4, middle.y));
  EXPECT_EQ(floor->StationAt(quick.presses[1], nullptr, nullptr), &two);
  EXPECT_EQ(quick.player.GetMissedAims(), 1);
}

// The first-time person meets a need only once it has noticed it (a second or more after it
// showed): an order waits untaken, and a dessert, the mop, a snack or a high chair she carries
// goes to the table that asked for it (its spill) only then; until then it is what nobody wants.
TEST_F(ClimbPlayerTest, TheNoviceMeetsANeedOnlyOnceItNoticedIt) {
  // A family of three with a baby, and the high chairs.
  PutAnimation("customers/mom/anim", 4, service_test::kCustomerW, service_test::kCustomerH,
               service_test::kCustomerW / 2, service_test::kCustomerH,
               service_test::CustomerPoints(true), service_test::CustomerPoses(true));
  PutAnimation("customers/mom/anim_tint", 4, service_test::kCustomerW, service_test::kCustomerH,
               service_test::kCustomerW / 2, service_test::kCustomerH,
               service_test::CustomerPoints(true), service_test::CustomerPoses(true));
  PutPicture("customers/mom/legs", 30, 20);
  PutPicture("customers/mom/legs_tint", 30, 20);
  Put("config/customer.xml", R"(<dataroot><customer><id>default</id>
      <graphicType>guest</graphicType><timeMood>1</timeMood><colorMood>1</colorMood>
      <baseTip>10</baseTip><moodTip>3</moodTip><leavePenalty>300</leavePenalty>
      <waiting_MadMS>40000</waiting_MadMS><deciding_DurationMS>2000</deciding_DurationMS>
      <ready_HappyMS>30000</ready_HappyMS><ready_MadMS>40000</ready_MadMS>
      <ordered_HappyMS>6000</ordered_HappyMS><ordered_MadMS>11000</ordered_MadMS>
      <eating_DurationMS>6000</eating_DurationMS><check_HappyMS>3000</check_HappyMS>
      <check_MadMS>8000</check_MadMS></customer>
      <customer><id>family</id><graphicType>mom</graphicType><timeMood>1</timeMood>
      <colorMood>1</colorMood><baseTip>10</baseTip><moodTip>3</moodTip>
      <leavePenalty>300</leavePenalty><waiting_MadMS>40000</waiting_MadMS>
      <deciding_DurationMS>2000</deciding_DurationMS><ready_HappyMS>30000</ready_HappyMS>
      <ready_MadMS>40000</ready_MadMS><ordered_HappyMS>6000</ordered_HappyMS>
      <ordered_MadMS>11000</ordered_MadMS><eating_DurationMS>6000</eating_DurationMS>
      <check_HappyMS>3000</check_HappyMS><check_MadMS>8000</check_MadMS></customer>
      </dataroot>)");
  Put(std::string(sim_test::kFolder) + "levels/level_001.xml",
      sim_test::CareerLevel(200, sim_test::LayoutText({"", "", "....r2b.....r4b"}, "ysSmh"),
                            {{100, "default", "rb"}, {100, "family", "gyb"}},
                            "<snackChance>100</snackChance>"));
  const auto use = [](IStation& station, TGameFloor& floor, TNelo& nelo) {
    return station.Use(&nelo, floor.GetScoreManager(), nullptr, 0);
  };
  struct TCase {
    const char* what;
    // The table whose need it is.
    int table;
    // Makes the table's need; then puts what meets it in her hands, if anything does.
    std::function<bool(TEatingStation&)> need;
    std::function<bool(TGameFloor&, TNelo&)> fetch;
    int item;
    // What of the table the press aims at: its cloth, or its spill.
    int part;
  };
  const TCase cases[] = {
      {"an order",
       0,
       [](TEatingStation& table) {
         table.GetSeatedParty()->SetState(eReady);
         return true;
       },
       nullptr, 0, 0},
      {"a dessert asked for", 0,
       [](TEatingStation& table) {
         table.GetSeatedParty()->SetState(eOrderDessert);
         return true;
       },
       [&use](TGameFloor& floor, TNelo& nelo) {
         return use(*floor.GetDessertStation(), floor, nelo);
       },
       eDessert, 0},
      {"a spill", 0,
       [](TEatingStation& table) {
         table.Spill();
         return true;
       },
       [&use](TGameFloor& floor, TNelo& nelo) { return use(floor.GetMopStation(), floor, nelo); },
       eMop, 1},
      {"a snack asked for", 0,
       [this](TEatingStation& table) {
         return StepUntil([&table] { return table.GetSeatedParty()->GetSnackRequest() >= 0; });
       },
       [&use](TGameFloor& floor, TNelo& nelo) {
         const TParty& party = *floor.GetEatingStations()[0]->GetSeatedParty();
         return use(*floor.GetSnackStation(party.GetSnackRequest()), floor, nelo);
       },
       eSnack, 0},
      {"a high chair for the baby", 1,
       [](TEatingStation& table) { return table.BabiesWantingHighChairs() > 0; },
       [](TGameFloor&, TNelo& nelo) { return nelo.TakeItem(eHighChair, -1, 1500); }, eHighChair,
       0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    StartLevel(0);
    ASSERT_TRUE(StepUntil([&] { return Party(1) != nullptr; }));
    Seat(0, Table(0)->GetStationId());
    Seat(1, Table(1)->GetStationId());
    Step();
    TEatingStation& table = *Table(c.table);
    ASSERT_TRUE(c.need(table));
    Step();
    TNelo& nelo = *floor->GetHeroine(0);
    if (c.fetch) {
      ASSERT_TRUE(c.fetch(*floor, nelo));
      ASSERT_TRUE(nelo.HasItem(c.item == eSnack ? eSnack + table.GetSeatedParty()->GetSnackRequest()
                                                : c.item,
                               -1));
    }
    // The tables with this need: for a snack, every party asking for the one she holds.
    std::vector<TEatingStation*> askers = {&table};
    for (TEatingStation* other : floor->GetEatingStations()) {
      const TParty* party = other->GetSeatedParty();
      if (c.item == eSnack && other != &table && party &&
          party->GetSnackRequest() == table.GetSeatedParty()->GetSnackRequest())
        askers.push_back(other);
    }
    TRecorded novice(Novice(11));
    novice.Look(*game, 0);
    for (TEatingStation* asker : askers) {
      const TRect aimed = TRoadPlayer::DrawnRect(*asker, c.part);
      ASSERT_GT(aimed.right, aimed.left);
      for (const TPoint& press : novice.presses) {
        EXPECT_FALSE(aimed.Contains(press)) << "not noticed yet";
        EXPECT_NE(floor->StationAt(press, nullptr, nullptr), asker) << "not noticed yet";
      }
    }
    const size_t before = novice.presses.size();
    const int slipped = novice.player.GetSlippedTaps();
    novice.Look(*game, road_test::TSlips::kNoticeFrames[1] + 1);
    ASSERT_EQ(novice.presses.size(), before + 1);
    // Aimed at a table with the need; a tap that slips, as one in ten does, lands on another.
    const bool slips = novice.player.GetSlippedTaps() > slipped;
    bool atAsker = false;
    for (TEatingStation* other : slips ? floor->GetEatingStations() : askers)
      atAsker = atAsker || novice.presses.back() == TRoadPlayer::AimAt(*other, slips ? 0 : c.part, {});
    EXPECT_TRUE(atAsker) << "noticed: the need met at its table";
  }
}

// The players draw from streams of their own: none of them gives the numbers of the game's
// generators seeded alike (nor another day's on the seed), and a level played with a first-time
// person looking and drawing at every look (its presses kept from the game) leaves the game's
// rolls as they are without it.
TEST_F(ClimbPlayerTest, ThePlayersDrawsLeaveTheGamesRollsAsTheyAre) {
  constexpr std::uint32_t kSeed = 7;
  constexpr int kNumbers = 64;
  FW51::TRandom games;
  games.Seed(kSeed);
  std::vector<std::uint32_t> rolls;
  for (int k = 0; k < kNumbers; ++k) rolls.push_back(games.GenRand());
  for (const auto stream : {road_test::EPlayerStream::kDrops, road_test::EPlayerStream::kTaps,
                            road_test::EPlayerStream::kNotices, road_test::EPlayerStream::kRests}) {
    std::mt19937 own = road_test::PlayerStream(kSeed, stream);
    for (int k = 0; k < kNumbers; ++k) {
      const std::uint32_t drawn = own();
      EXPECT_EQ(std::count(rolls.begin(), rolls.end(), drawn), 0) << static_cast<int>(stream);
    }
  }
  EXPECT_EQ(std::mt19937(kSeed)(), rolls.front()) << "the game's generator is MT19937's";
  // Another day on the same seed slips otherwise.
  EXPECT_NE(road_test::PlayerStream(kSeed, road_test::EPlayerStream::kDrops, 1)(),
            road_test::PlayerStream(kSeed, road_test::EPlayerStream::kDrops, 2)());

  const auto play = [&](bool withPlayer) {
    StartLevel(0, TGameSession::kStoryMode, kSeed, kSeed);
    road_test::TPlayerOptions options = Novice(kSeed);
    options.paceFrames = road_test::kNovicePaceFrames;
    options.paceSpreadFrames = road_test::kNovicePaceSpreadFrames;
    TRecorded novice(options);
    for (int frame = 0; frame < 1500; ++frame) {
      if (withPlayer && frame % road_test::kLookFrames == 0) novice.Look(*game, frame);
      Step();
    }
    EXPECT_EQ(novice.presses.empty(), !withPlayer);
    if (withPlayer) {
      // Its rests come from its rests' stream, not from the game's numbers of the seed.
      const std::vector<int>& rests = novice.player.GetRests();
      EXPECT_FALSE(rests.empty());
      const auto restsOf = [&rests](auto generator) {
        std::vector<int> drawn;
        for (size_t k = 0; k < rests.size(); ++k) {
          const auto spread = static_cast<std::uint32_t>(road_test::kNovicePaceSpreadFrames);
          drawn.push_back(road_test::kNovicePaceFrames - road_test::kNovicePaceSpreadFrames +
                          static_cast<int>(generator() % (2 * spread + 1)));
        }
        return drawn;
      };
      EXPECT_EQ(rests, restsOf(road_test::PlayerStream(kSeed, road_test::EPlayerStream::kRests)));
      EXPECT_NE(rests, restsOf(std::mt19937(kSeed)));
    }
    return std::make_pair(Session().GetRandom().GetState(), TCosmeticRandom::Get().GetState());
  };
  const auto with = play(true);
  const auto without = play(false);
  EXPECT_EQ(with.first.index, without.first.index);
  EXPECT_TRUE(std::equal(std::begin(with.first.words), std::end(with.first.words),
                         std::begin(without.first.words)))
      << "the session's generator";
  EXPECT_EQ(with.second.index, without.second.index);
  EXPECT_TRUE(std::equal(std::begin(with.second.words), std::end(with.second.words),
                         std::begin(without.second.words)))
      << "the cosmetic generator";
}

}  // namespace

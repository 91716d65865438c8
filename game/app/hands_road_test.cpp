// The heroine's hands on the diner's seventh day, as a player meets them: the program started as
// ./run.sh starts it, going on from what it saved at the end of the diner's fourth to sixth days
// (road_test::TRoadSave), and played with the desktop's mouse only. The road player seats the
// day's parties and serves none; the test clicks for the heroine, a second or more apart:
// - the snack station twice while nobody asks for a snack: she carries two slices of pie, drawn
//   in her hands; then a table that wants to order: a pie nobody asks for gives way and she takes
//   the order;
// - the dish cart: the other pie is left there; then, with the ticket in her hand, a second
//   table that wants to order, and a third one: her hands full of tickets, she cannot take the
//   third order, and her full hands show over her head, so that the click is not lost unseen.
// The screens are kept in build/<preset>/artifacts/hands_road/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/party.h"
#include "game/sim/party_state.h"
#include "game/stations/carried_item.h"
#include "game/stations/dish_cart.h"
#include "game/stations/eating_station.h"
#include "game/stations/nelo.h"
#include "game/stations/snack_station.h"
#include "game/testing/road_player_test_support.h"
#include "game/testing/road_run_test_support.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"
#include "testing/image_compare.h"

namespace {

using FW51::TPoint;
using FW51::TRect;
using FW51::TWindow;
using road_test::TProgramRun;
using road_test::TRoadWalker;

constexpr std::time_t kWallClock = 1700000000;
constexpr int kFramesPerMinute = 60 * road_test::kFramesPerSecond;
// What the diner's fourth to sixth days saved (reach_screens_road_test.cpp): the seventh day next.
constexpr const char* kDinersSixthDaySave = "diner_sixth_day";
// A person's pause between two clicks: more than a second.
constexpr int kPauseFrames = 60;
// The diner's slice of pie, as its snack bubble and the heroine's hand show it ("fill-broth").
constexpr int kPie[3] = {0xf2, 0xc4, 0x60};

bool Near(const std::array<uint8_t, 4>& pixel, const int (&colour)[3], int within) {
  return std::abs(pixel[0] - colour[0]) < within && std::abs(pixel[1] - colour[1]) < within &&
         std::abs(pixel[2] - colour[2]) < within;
}

// A pixel within the box of half-size around the point is near the colour.
bool ColourAround(const kxtest::TImage& image, const TPoint& at, int half, const int (&colour)[3]) {
  for (int y = at.y - half; y <= at.y + half; ++y) {
    for (int x = at.x - half; x <= at.x + half; ++x) {
      if (x >= 0 && y >= 0 && x < image.width && y < image.height &&
          Near(image.At(x, y), colour, 24))
        return true;
    }
  }
  return false;
}

// Where the heroine's hand holds its item in the frame she is drawn in.
std::optional<TPoint> HandPoint(TNelo& nelo, int hand) {
  FW51::TAnimatedTexture* art = nelo.GetBody()->GetAnimatedTexture().get();
  int dx = 0;
  int dy = 0;
  if (!art || !art->GetFramePointAt(nelo.GetBody()->GetFrame(),
                                    ("hand" + std::to_string(hand)).c_str(), &dx, &dy))
    return std::nullopt;
  const bool mirrored = nelo.GetFacing() == eFacingLeft;
  return TPoint(static_cast<int>(nelo.GetPosition().x) + (mirrored ? -dx : dx),
                static_cast<int>(nelo.GetPosition().y) - TNelo::kDrawLift + dy);
}

// A point the game's own hit test gives to the station, clear of the shown buttons and the
// waiting line, the one nearest the middle of its area first.
std::optional<TPoint> ClickPoint(TGameFloor& floor, IStation* station) {
  std::vector<TRect> buttons;
  road_test::CollectShownButtons(screen_run::Top(), buttons);
  const TRect bounds = station->GetBounds();
  return road_test::FindPoint(
      TRect(bounds.left - 10, bounds.top - 10, bounds.right + 10, bounds.bottom + 10),
      [&](const TPoint& p) {
        if (p.x < 0 || p.y < 0 || p.x >= 1024 || p.y >= 768) return false;
        if (std::any_of(buttons.begin(), buttons.end(),
                        [&p](const TRect& button) { return button.Contains(p); }))
          return false;
        const auto& line = floor.GetWaitingLine();
        if (std::any_of(line.begin(), line.end(),
                        [&p](const TParty* party) { return party->GetBounds().Contains(p); }))
          return false;
        return floor.StationAt(p, floor.GetTutorial(), nullptr) == station;
      });
}

// A table whose party wants to order, none of those given.
TEatingStation* TableReadyToOrder(TGameFloor& floor, const std::vector<int>& besides) {
  for (const auto& table : floor.GetTables()) {
    const TParty* party = table->GetSeatedParty();
    if (party && party->GetState() == eReady &&
        std::find(besides.begin(), besides.end(), table->GetTableId()) == besides.end())
      return table.get();
  }
  return nullptr;
}

// The test's clicks, one after another, each once the heroine has done with the one before and a
// person's pause has passed.
class THandsDay {
 public:
  enum class EStep {
    kFirstSnack,
    kSecondSnack,
    kSnacksHeld,
    kOrder,
    kOrderTaken,
    kCart,
    kSecondOrder,
    kThirdOrder,
    kRefused,
    kDone,
  };

  THandsDay(TProgramRun& run, TRoadWalker& walker) : run(run), walker(walker) {}

  bool Look(TGame& game, bool seen) {
    TGameFloor& floor = *game.GetFloor();
    if (step == EStep::kDone || floor.GetLevelPhase() != ePhasePlaying) return false;
    TNelo& nelo = *floor.GetHeroine(0);
    walker.GetPlayer().SeatOnly(true);
    const bool idle = nelo.GetVisits().empty() && floor.GetDragState() == 0;
    const bool rested = run.GetFrame() >= run.GetLastInputFrame() + kPauseFrames;
    switch (step) {
      case EStep::kFirstSnack:
      case EStep::kSecondSnack: {
        TSnackStation* snacks = floor.GetSnackStation(0);
        const int held = step == EStep::kFirstSnack ? 0 : 1;
        if (!idle || !rested || nelo.CountItem(eSnack) != held || snacks->IsWanted()) return false;
        if (Click(floor, snacks))
          step = step == EStep::kFirstSnack ? EStep::kSecondSnack : EStep::kSnacksHeld;
        return false;
      }
      case EStep::kSnacksHeld: {
        if (!idle || nelo.CountItem(eSnack) < 2) return false;
        if (!seen) return true;
        const kxtest::TImage image = walker.Keep("two_pies_in_her_hands");
        for (int hand = 1; hand <= 2; ++hand) {
          const std::optional<TPoint> at = HandPoint(nelo, hand);
          if (!at) {
            ADD_FAILURE() << "no point of hand " << hand;
            continue;
          }
          EXPECT_TRUE(ColourAround(image, *at, 4, kPie))
              << "the pie in her hand " << hand << " at " << at->x << ", " << at->y;
        }
        step = EStep::kOrder;
        return false;
      }
      case EStep::kOrder: {
        TEatingStation* table = TableReadyToOrder(floor, {});
        if (!idle || !rested || !table || !nelo.IsSurplus(eSnack)) return false;
        if (Click(floor, table)) {
          tables.push_back(table->GetTableId());
          step = EStep::kOrderTaken;
        }
        return false;
      }
      case EStep::kOrderTaken:
        if (!idle || !IsAt(floor, nelo, tables.back())) return false;
        if (!seen) return true;
        walker.Keep("order_taken");
        EXPECT_TRUE(nelo.HasItem(eOrderTicket, tables.back()))
            << "with two pies nobody asks for in her hands, she takes table " << tables.back() + 1
            << "'s order";
        EXPECT_EQ(nelo.CountItem(eSnack), 1) << "a pie gave way";
        EXPECT_EQ(nelo.GetFullHandsTime(), 0.0f);
        ordersTaken = nelo.HasItem(eOrderTicket, tables.back());
        step = EStep::kCart;
        return false;
      case EStep::kCart:
        if (!idle || !rested) return false;
        if (Click(floor, floor.GetDishCart())) step = EStep::kSecondOrder;
        return false;
      case EStep::kSecondOrder:
      case EStep::kThirdOrder: {
        // The second once the pie is left at the cart; the third once both hands hold tickets.
        const int tickets = step == EStep::kSecondOrder ? 1 : 2;
        if (!idle || !rested || nelo.CountHeldItems() != tickets ||
            nelo.CountItem(eOrderTicket) != tickets)
          return false;
        TEatingStation* table = TableReadyToOrder(floor, tables);
        if (!table) return false;
        if (Click(floor, table)) {
          tables.push_back(table->GetTableId());
          step = step == EStep::kSecondOrder ? EStep::kThirdOrder : EStep::kRefused;
        }
        return false;
      }
      case EStep::kRefused: {
        if (!idle || !IsAt(floor, nelo, tables.back())) return false;
        if (!seen) return true;
        const kxtest::TImage image = walker.Keep("third_order_refused");
        const TEatingStation* third = Table(floor, tables.back());
        EXPECT_EQ(nelo.CountItem(eOrderTicket), 2) << "the first two orders in her hands";
        EXPECT_TRUE(third && third->GetSeatedParty() &&
                    third->GetSeatedParty()->GetState() == eReady)
            << "the third table still wants to order";
        EXPECT_GT(nelo.GetFullHandsTime(), 0.0f) << "her full hands show why";
        const FW51::TVec2 sign = nelo.GetSignPoint();
        for (const int dx : {-16, 16}) {
          const TPoint at(static_cast<int>(sign.x) + dx, static_cast<int>(sign.y) - 12);
          EXPECT_TRUE(ColourAround(image, at, 2, kWhite))
              << "the bubble of her full hands at " << at.x << ", " << at.y;
        }
        refusalShown = true;
        step = EStep::kDone;
        run.Stop();
        return false;
      }
      case EStep::kDone:
        return false;
    }
    return false;
  }

  bool OrdersTaken() const { return ordersTaken; }
  bool RefusalShown() const { return refusalShown; }
  EStep GetStep() const { return step; }

 private:
  static constexpr int kWhite[3] = {0xff, 0xff, 0xff};

  static const TEatingStation* Table(TGameFloor& floor, int id) {
    for (const auto& table : floor.GetTables()) {
      if (table->GetTableId() == id) return table.get();
    }
    return nullptr;
  }
  static bool IsAt(TGameFloor& floor, const TNelo& nelo, int id) {
    const TEatingStation* table = Table(floor, id);
    return table && nelo.GetCurrentStation() == table->GetStationId();
  }

  bool Click(TGameFloor& floor, IStation* station) {
    const std::optional<TPoint> at = ClickPoint(floor, station);
    if (!at) return false;
    walker.Tap(*at);
    return true;
  }

  TProgramRun& run;
  TRoadWalker& walker;
  EStep step = EStep::kFirstSnack;
  // The tables clicked for their orders, in order.
  std::vector<int> tables;
  bool ordersTaken = false;
  bool refusalShown = false;
};

TEST(HandsRoad, OnTheSeventhDayHerHandsShowWhatTheyHoldAndWhyAClickIsRefused) {
  ASSERT_TRUE(road_test::TRoadSave(kDinersSixthDaySave).Restore());
  TProgramRun run("hands_road", 6 * kFramesPerMinute);
  TRoadWalker walker(run, {.usePodium = false});
  THandsDay day(run, walker);
  walker.onPlay = [&](TGame& game, bool seen) {
    if (TGameSession::GetInstance()->GetCurrentLevel() != 6) {
      ADD_FAILURE() << "the seventh day is not the one played";
      run.Stop();
      return false;
    }
    return day.Look(game, seen);
  };
  walker.onLevelOver = [&](const road_test::TLevelResult&, TWindow*) { run.Stop(); };
  EXPECT_EQ(run.Run(kWallClock), 0);
  for (const std::string& fault : run.GetFaults()) ADD_FAILURE() << fault;
  EXPECT_TRUE(day.OrdersTaken()) << "stopped before the first order, at step "
                                 << static_cast<int>(day.GetStep());
  EXPECT_TRUE(day.RefusalShown()) << "stopped before the refusal, at step "
                                  << static_cast<int>(day.GetStep());
}

}  // namespace

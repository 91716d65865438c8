/*
 * Moves the drink server between the drink station and the tables, one step per Update. Waiting at
 * the station he takes a tray, chooses a table, walks there, hands the drinks over and heads back.
 * The target, returning, waiting and loads fields together hold his place in that round, and the
 * order of the tests in Update lets him take a tray and set out in the same step.
 */
#include "game/stations/drink_server.h"

#include "game/sim/party.h"
#include "game/stations/drink_station.h"
#include "game/stations/eating_station.h"
#include "game/stations/floor_art.h"
#include "sprites/animated_sprite.h"

namespace {

constexpr const char* kCupProp = "%sprops/cup_prop";
constexpr const char* kIdleLower = "IdleForwardLower";
constexpr const char* kTrayUpper = "OneHandForwardUpper";
// Standing upper halves by trays carried (he never carries two).
constexpr const char* kHoldingUpper[] = {kTrayUpper, kTrayUpper};

}  // namespace

// He shares the bus boy's art, with a tray of cups for the dishes.
TDrinkServer::TDrinkServer(const TiXmlDocument* globals)
    : THelperBody(globals, TBusBoy::kFolder, kPoofArt, RestaurantArt(kCupProp, "")) {}

TDrinkServer::~TDrinkServer() = default;

void TDrinkServer::Reset() {
  THelperBody::Reset();
  waiting = false;
}

TEatingStation* TDrinkServer::ChooseTable(const std::vector<TEatingStation*>& stations) const {
  TEatingStation* fewest = nullptr;
  int hearts = 0;
  for (TEatingStation* station : stations) {
    const TParty* party = station->GetSeatedParty();
    if (!party || party->IsDrinking()) continue;
    // The strict comparison keeps the earlier station on a tie: hearts of 3, 1 and 1 choose the
    // second station.
    if (!fewest || party->GetHearts() < hearts) {
      fewest = station;
      hearts = party->GetHearts();
    }
  }
  return fewest && hearts < TParty::kMaxHearts ? fewest : nullptr;
}

void TDrinkServer::Update(float seconds, const std::vector<TEatingStation*>& stations) {
  if (!drinkStation || CountDuty(seconds) || !onDuty) return;
  drinkStation->MakeReady();
  if (loads == 0 && waiting && drinkStation->IsReady()) {
    loads = 1;
    drinkStation->TakeDrinks();
    lower->PlayAnimation(kIdleLower);
    upper->PlayAnimation(kTrayUpper);
    idle->StopAnimation();
  }
  // The table may have left the list since he set out, so the target is dropped before it is used
  // again.
  if (target && !IsListed(stations)) {
    target = nullptr;
    StandWithLoads(kHoldingUpper);
  }
  if (!target && loads == 1 && !returning) {
    target = ChooseTable(stations);
    if (target) {
      SetOutFor(*target);
      waiting = false;
    }
  }
  if (!target && loads == 0 && !returning && !waiting) {
    returning = true;
    SetOutFor(*drinkStation);
    waiting = false;
  }
  if ((target || returning) && WalkStep(seconds)) {
    if (target) {
      TParty* party = target->GetSeatedParty();
      // The party can leave while he walks. He then keeps his tray, and the next update looks for
      // another table.
      if (party && !party->IsFinished()) {
        party->GiveDrinks(drinkStation->GetMood());
        --loads;
      }
      target = nullptr;
      StandWithLoads(kHoldingUpper);
    } else {
      returning = false;
      waiting = true;
      loads = 0;
      PlayIdle();
    }
    facing = 0;
  }
  // A tray taken above started a refill; this makes the station ready again within the same step.
  drinkStation->MakeReady();
}

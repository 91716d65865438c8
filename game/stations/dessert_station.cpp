/*
 * Keeps the desserts in the heroines' hands in line with the parties in the eOrderDessert state.
 * Update counts those parties and passes the count to SetWanted, then takes back what the heroines
 * hold beyond it. Use and Draw work from what the last Update left, so a change in a party's state
 * shows at the shelf only after the next Update.
 */
#include "game/stations/dessert_station.h"

#include "game/sim/party.h"
#include "game/sim/restaurant_layout.h"
#include "game/sim/score_manager.h"
#include "game/stations/eating_station.h"
#include "game/stations/floor_art.h"
#include "game/stations/floor_pass.h"
#include "game/stations/nelo.h"
#include "render/texture.h"

TDessertStation::TDessertStation(const FW51::TVec2& at)
    : TGlowingStation(at, eDessertStation),
      shelf(FW51::TTexture::Get(RestaurantArt(kArt, "_a"))),
      glow(FW51::TTexture::Get(RestaurantArt(kArt, "_b"))) {}

TDessertStation::~TDessertStation() = default;

FW51::TRect TDessertStation::GetBounds() {
  return shelf ? CentredBounds(shelf, WholePoint(point)) : FW51::TRect();
}

void TDessertStation::Update(float seconds, const std::vector<TEatingStation*>& eatingStations,
                             const std::array<TNelo*, 2>& heroines) {
  if (!enabled) return;
  SetWanted(CountAsking(
                eatingStations,
                [](const TParty& party, int) { return party.GetState() == eOrderDessert; }, 0),
            seconds);

  int carried = 0;
  for (const TNelo* heroine : heroines) carried += heroine ? heroine->CountItem(eDessert) : 0;
  int excess = carried - wantedCount;
  bool gaveBack = true;
  // The excess is checked only between passes. A pass that removes nothing leaves gaveBack false
  // and ends the loop, which could otherwise run forever.
  while (excess > 0 && gaveBack) {
    gaveBack = false;
    for (TNelo* heroine : heroines) {
      if (heroine && heroine->RemoveItem(eDessert, -1) != -1) {
        --excess;
        gaveBack = true;
      }
    }
  }
}

bool TDessertStation::HitTest(int, const FW51::TPoint& at, ITutorial*, int* outPart) {
  return HitTestBounds(at, enabled && shelf, outPart);
}

bool TDessertStation::Use(TNelo* heroine, TScoreManager* scoreManager, ITutorial*, int) {
  if (!enabled || !heroine) return false;
  // Counts this heroine's hands alone, so two heroines can together hold more than wantedCount
  // until the next Update.
  if (!wanted || heroine->CountItem(eDessert) >= wantedCount) {
    heroine->ShowSign(eSignNothingWanted);
    return false;
  }
  if (!heroine->TakeItem(eDessert, 0, 0)) return false;
  if (scoreManager) scoreManager->ResetChain(heroine->GetPlayer(), eActionDessert);
  return true;
}

void TDessertStation::Draw() {
  if (!enabled) return;
  TFloorPass pass;
  DrawWithGlow(shelf, glow, point, wanted, BlinkAlpha(blinkTime, 1.0f));
}

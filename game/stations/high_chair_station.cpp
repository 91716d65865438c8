/*
 * Hands out high chairs while more babies want one than the heroines already carry. Update
 * compares the two each step and passes the difference to SetWanted, whose flag and glow time then
 * steer Use and Draw. While the station is disabled, Update, Use and Draw return at once.
 */
#include "game/stations/high_chair_station.h"

#include "game/sim/restaurant_layout.h"
#include "game/sim/score_manager.h"
#include "game/stations/carried_item.h"
#include "game/stations/eating_station.h"
#include "game/stations/floor_art.h"
#include "game/stations/floor_pass.h"
#include "game/stations/nelo.h"
#include "render/texture.h"

THighChairStation::THighChairStation()
    : TGlowingStation(
          TRestaurantLayout::GetStationPos(TRestaurantLayout::GetInstance(), eHighChairStation),
          eHighChairStation),
      stack(FW51::TTexture::Get(kStackArt)),
      highlight(FW51::TTexture::Get(kHighlightArt)) {}

THighChairStation::~THighChairStation() = default;

FW51::TRect THighChairStation::GetBounds() { return CentredBounds(stack, WholePoint(point)); }

void THighChairStation::Update(float seconds, const std::vector<TEatingStation*>& tables,
                               const std::array<TNelo*, 2>& heroines) {
  if (!enabled) return;
  int need = 0;
  for (const TEatingStation* table : tables) need += table->BabiesWantingHighChairs();
  int carried = 0;
  for (const TNelo* heroine : heroines) carried += heroine ? heroine->CountItem(eHighChair) : 0;
  // Three babies and one carried chair leave 2 wanted; one baby and two carried chairs give -1,
  // which SetWanted stores as 0, stopping the glow.
  SetWanted(need - carried, seconds);
}

bool THighChairStation::HitTest(int, const FW51::TPoint& at, ITutorial*, int* outPart) {
  return HitTestBounds(at, enabled, outPart);
}

bool THighChairStation::Use(TNelo* heroine, TScoreManager* scoreManager, ITutorial*, int) {
  if (!enabled || !heroine) return false;
  if (!wanted) {
    heroine->ShowSign(eSignNothingWanted);
    return false;
  }
  // The factor travels as whole thousandths, cut off by the cast: 1.5 becomes 1500. A failed take
  // returns before her chain is reset.
  if (!heroine->TakeItem(eHighChair, 0, static_cast<int>(patienceFactor * 1000.0f))) return false;
  if (scoreManager) scoreManager->ResetChain(heroine->GetPlayer(), eActionNone);
  return true;
}

void THighChairStation::Draw() {
  if (!enabled) return;
  TFloorPass pass;
  DrawWithGlow(stack, highlight, point, wanted, BlinkAlpha(blinkTime, 1.0f));
}

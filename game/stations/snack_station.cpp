/*
 * Hands out snacks and glows while seated parties want them. Update counts the requests and passes
 * the count to SetWanted; Draw reads wanted and blinkTime for the glow. Use ignores the count and
 * goes by the heroine's hands alone.
 */
#include "game/stations/snack_station.h"

#include "game/sim/party.h"
#include "game/sim/restaurant_layout.h"
#include "game/sim/score_manager.h"
#include "game/stations/eating_station.h"
#include "game/stations/floor_art.h"
#include "game/stations/floor_pass.h"
#include "game/stations/nelo.h"
#include "render/texture.h"

// kind indexes the two entries of kArt, so it must be 0 or 1.
TSnackStation::TSnackStation(const FW51::TVec2& at, int kind)
    : TGlowingStation(at, eSnackStation + kind),
      snack(FW51::TTexture::Get(RestaurantArt(kArt[kind], "_a"))),
      glow(FW51::TTexture::Get(RestaurantArt(kArt[kind], "_b"))),
      variant(kind) {}

TSnackStation::~TSnackStation() = default;

FW51::TRect TSnackStation::GetBounds() {
  const FW51::TPoint at = WholePoint(point);
  const int halfWidth = snack ? static_cast<int>(snack->GetWidth()) / 2 : 0;
  const int halfHeight = snack ? static_cast<int>(snack->GetHeight()) / 2 : 0;
  // A picture 80 by 60 at (200, 300) gives (160, 210, 240, 330). Without art both halves are 0 and
  // the rectangle is empty.
  return FW51::TRect(at.x - halfWidth, at.y - 3 * halfHeight, at.x + halfWidth, at.y + halfHeight);
}

void TSnackStation::Update(float seconds, const std::vector<TEatingStation*>& eatingStations) {
  if (!enabled) return;
  SetWanted(
      CountAsking(
          eatingStations,
          [](const TParty& party, int kind) { return party.GetSnackRequest() == kind; }, variant),
      seconds);
}

bool TSnackStation::HitTest(int, const FW51::TPoint& at, ITutorial*, int* outPart) {
  return HitTestBounds(at, enabled && snack, outPart);
}

bool TSnackStation::Use(TNelo* heroine, TScoreManager* scoreManager, ITutorial*, int) {
  // TakeItem comes last, so a refused use leaves her hands and chain alone.
  if (!enabled || !heroine || !heroine->TakeItem(eSnack + variant, 0, 0)) return false;
  if (scoreManager) scoreManager->ResetChain(heroine->GetPlayer(), eActionSnack);
  return true;
}

void TSnackStation::Draw() {
  if (!enabled) return;
  TFloorPass pass;
  DrawWithGlow(snack, glow, point, wanted, BlinkAlpha(blinkTime, 2.0f));
}

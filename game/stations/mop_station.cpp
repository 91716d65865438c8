/*
 * Lends out one kind of item, the mop, depending on what the floor looks like. Update looks over
 * the tables and heroines and stores whether a spill waits and whether the mop is held; Use, Draw
 * and GetBounds then work from those stored answers. A change made by Use therefore shows in the
 * picture and bounds only after the next Update.
 */
#include "game/stations/mop_station.h"

#include <algorithm>

#include "game/sim/restaurant_layout.h"
#include "game/sim/score_manager.h"
#include "game/stations/carried_item.h"
#include "game/stations/eating_station.h"
#include "game/stations/floor_art.h"
#include "game/stations/floor_pass.h"
#include "game/stations/nelo.h"
#include "render/texture.h"
#include "sound/sound.h"

TMopStation::TMopStation()
    : TPlacedStation(
          TRestaurantLayout::GetStationPos(TRestaurantLayout::GetInstance(), eMopStation),
          eMopStation),
      bucketPoint(TRestaurantLayout::GetStationPos(TRestaurantLayout::GetInstance(), eMopBucket)),
      mop(FW51::TTexture::Get(kMopArt)),
      highlight(FW51::TTexture::Get(kHighlightArt)),
      bucket(FW51::TTexture::Get(kBucketArt)),
      pickupSound(FW51::TSound::Get(kPickupSound, false)) {}

TMopStation::~TMopStation() = default;

FW51::TRect TMopStation::GetBounds() {
  return mopOut ? CentredBounds(bucket, WholePoint(bucketPoint))
                : CentredBounds(mop, WholePoint(point));
}

FW51::TRect TMopStation::GetStandingBounds() const {
  // Unlike GetBounds, this covers both pictures at their places even while the mop is out, so the
  // area does not change during a level.
  return FW51::TRect::Union(CentredBounds(bucket, WholePoint(bucketPoint)),
                            CentredBounds(mop, WholePoint(point)));
}

void TMopStation::Update(float seconds, const std::vector<TEatingStation*>& eatingStations,
                         const std::array<TNelo*, 2>& heroines) {
  if (!enabled) return;
  spillPresent = std::any_of(eatingStations.begin(), eatingStations.end(),
                             [](const TEatingStation* station) { return station->IsSpilled(); });
  // Back to 0 without a spill, so the next spill starts its blink from the beginning.
  blinkTimer = spillPresent ? blinkTimer + seconds : 0;
  mopOut = std::any_of(heroines.begin(), heroines.end(),
                       [](const TNelo* heroine) { return heroine && heroine->HasItem(eMop, -1); });
}

bool TMopStation::HitTest(int, const FW51::TPoint& at, ITutorial*, int* outPart) {
  return HitTestBounds(at, enabled, outPart);
}

bool TMopStation::Use(TNelo* heroine, TScoreManager* scoreManager, ITutorial*, int) {
  if (!enabled || !heroine) return false;
  // Tested before the spill, so she can put the mop back after the last spill is gone.
  if (heroine->HasItem(eMop, -1)) {
    heroine->RemoveItem(eMop, -1);
    return true;
  }
  if (!spillPresent) {
    heroine->ShowSign(eSignNothingWanted);
    return false;
  }
  // With no free hand TakeItem fails, and then neither the chain nor the sound is touched.
  if (!heroine->TakeItem(eMop, 0, 0)) return false;
  if (scoreManager) scoreManager->ResetChain(heroine->GetPlayer(), eActionMop);
  PlayOnce(pickupSound);
  return true;
}

void TMopStation::Draw() {
  if (!enabled) return;
  TFloorPass pass;
  if (bucket) bucket->DrawAt(bucketPoint.x, bucketPoint.y, 1.0f, 1.0f, 0.0f, 0);
  if (!mopOut) DrawWithGlow(mop, highlight, point, spillPresent, BlinkAlpha(blinkTimer, 1.0f));
}

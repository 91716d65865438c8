#include "game/stations/mop_station.h"

#include "game/sim/restaurant_layout.h"
#include "game/stations/floor_art.h"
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

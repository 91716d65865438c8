#include "game/stations/snack_station.h"

#include "game/sim/restaurant_layout.h"
#include "game/stations/floor_art.h"
#include "render/texture.h"

TSnackStation::TSnackStation(const FW51::TVec2& at, int kind)
    : TPlacedStation(at, eSnackStation + kind),
      snack(FW51::TTexture::Get(RestaurantArt(kArt[kind], "_a"))),
      glow(FW51::TTexture::Get(RestaurantArt(kArt[kind], "_b"))),
      variant(kind) {}

TSnackStation::~TSnackStation() = default;

FW51::TRect TSnackStation::GetBounds() {
  const FW51::TPoint at = WholePoint(point);
  const int halfWidth = snack ? static_cast<int>(snack->GetWidth()) / 2 : 0;
  const int halfHeight = snack ? static_cast<int>(snack->GetHeight()) / 2 : 0;
  return FW51::TRect(at.x - halfWidth, at.y - 3 * halfHeight, at.x + halfWidth, at.y + halfHeight);
}

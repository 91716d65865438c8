#include "game/stations/flying_object.h"

#include "game/stations/floor_art.h"
#include "render/texture.h"

TFlyingObject::TFlyingObject(const FW51::TVec2& start, TEatingStation* table)
    : position(start), target(table), art(FW51::TTexture::Get(RestaurantArt("%s", kArt))) {}

TFlyingObject::~TFlyingObject() = default;

FW51::TRect TFlyingObject::GetBounds() { return CentredBounds(art, WholePoint(position)); }

FW51::TPoint TFlyingObject::GetStandPoint() { return WholePoint(position); }

bool TFlyingObject::HitTest(int, const FW51::TPoint& point, ITutorial*, int* outPart) {
  return HitTestBounds(point, false, outPart);
}

bool TFlyingObject::Use(TNelo*, TScoreManager*, ITutorial*, int) { return false; }

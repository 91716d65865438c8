#include "game/stations/flying_object.h"

#include "game/stations/carried_item.h"
#include "game/stations/eating_station.h"
#include "game/stations/floor_art.h"
#include "game/stations/floor_pass.h"
#include "game/stations/nelo.h"
#include "render/texture.h"

namespace {

constexpr float kFullTurn = 2.0f * 3.14159265f;
// A step this much longer than the rest of the way still lands on it (float rounding).
constexpr float kLandingSlack = 1.0001f;

// One axis of a move toward the way-point: true when the axis reached it in this move (an axis
// already there does not count), the value clamped onto it.
bool ArriveAxis(float from, float target, float& value) {
  if (from < target && value >= target) {
    value = target;
    return true;
  }
  if (from > target && value <= target) {
    value = target;
    return true;
  }
  return false;
}

}  // namespace

TFlyingObject::TFlyingObject(const FW51::TVec2& start, TEatingStation* table)
    : position(start), target(table), art(FW51::TTexture::Get(RestaurantArt("%s", kArt))) {}

TFlyingObject::~TFlyingObject() = default;

FW51::TVec2 TFlyingObject::GetWayPoint() const {
  if (phase >= ePhaseSecondBounce) return GetRestingPoint();
  // Without a table it comes down where it is.
  if (!target) return position;
  const FW51::TPoint number = target->GetNumberPoint();
  if (phase == ePhaseToTable) return FloatPoint(number);
  return FloatPoint(FW51::TPoint(number.x + kBounceX[0], number.y + kBounceY[0]));
}

FW51::TVec2 TFlyingObject::GetRestingPoint() const {
  if (restingPoint) return *restingPoint;
  if (!target) return position;
  const FW51::TPoint number = target->GetNumberPoint();
  return FloatPoint(FW51::TPoint(number.x + kBounceX[1], number.y + kBounceY[1]));
}

void TFlyingObject::SetRestingPoint(const FW51::TVec2& point) {
  restingPoint = point;
  if (phase == ePhaseResting) position = point;
}

void TFlyingObject::Update(float dt) {
  if (phase >= ePhaseResting) return;
  const FW51::TVec2 way = GetWayPoint();
  // A way-point reached exactly (an axis already on it did not count as arriving) moves it on
  // without a move or a turn.
  if (position.x != way.x || position.y != way.y) {
    FW51::TVec2 direction(way.x - position.x, way.y - position.y);
    const float remaining = direction.Length();
    direction.Normalize();
    const float step = kSpeed * dt;
    FW51::TVec2 next(position.x + direction.x * step, position.y + direction.y * step);
    bool xArrived = ArriveAxis(position.x, way.x, next.x);
    bool yArrived = ArriveAxis(position.y, way.y, next.y);
    // A step that covers the rest of the way lands on the way-point, however the rounding of
    // the unit direction falls.
    if (remaining <= step * kLandingSlack) {
      next = way;
      xArrived = position.x != way.x;
      yArrived = position.y != way.y;
    }
    position = next;
    spin += dt * kSpinSpeed;
    if (spin >= kFullTurn) spin -= kFullTurn;
    if (!xArrived || !yArrived) return;
  }
  if (phase == ePhaseToTable && target) target->Spill();
  ++phase;
  // It lands upright, its picture within the place kept for it on the open floor.
  if (phase == ePhaseResting) spin = 0;
}

void TFlyingObject::Draw() {
  if (taken || !art) return;
  TFloorPass pass;
  art->DrawAt(position.x, position.y, 1.0f, 1.0f, spin, 0);
}

FW51::TRect TFlyingObject::GetBounds() { return CentredBounds(art, WholePoint(position)); }

FW51::TRect TFlyingObject::GetRestingBounds() const {
  return CentredBounds(art, WholePoint(GetRestingPoint()));
}

FW51::TPoint TFlyingObject::GetStandPoint() { return WholePoint(position); }

bool TFlyingObject::HitTest(int, const FW51::TPoint& point, ITutorial*, int* outPart) {
  if (!HitTestBounds(point, phase == ePhaseResting && !taken, outPart)) return false;
  // Only where it is drawn: round its turned picture the table or guest beneath takes the tap.
  return art->IsDrawnAt(DrawParams(), FW51::TVec2(static_cast<float>(point.x) + 0.5f,
                                                  static_cast<float>(point.y) + 0.5f));
}

FW51::TDrawParams TFlyingObject::DrawParams() const {
  // As DrawAt places and turns it.
  FW51::TDrawParams params(position, 1.0f, 1.0f, 0);
  if (spin != 0.0f) params.matrix.Rotate(spin);
  return params;
}

bool TFlyingObject::Use(TNelo* heroine, TScoreManager*, ITutorial*, int) {
  if (!heroine) return false;
  if (taken) {
    heroine->ShowSign(eSignNothingWanted);
    return false;
  }
  if (!heroine->TakeItem(eFlyingObject, 0, 0)) return false;
  taken = true;
  return true;
}

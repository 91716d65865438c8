/*
 * Turns gesture names into bits and touch movement into flick, roll and pinch decisions. The
 * functions keep no state: each answer depends on the arguments alone.
 */
#include "game/stations/cooking_gesture.h"

#include <cstdlib>

namespace {

constexpr struct {
  const char* name;
  std::int32_t bit;
} kGestureNames[] = {
    {"Tap", eTap},
    {"Pinch", ePinch},
    {"Drag", eDrag},
    {"LongPressBegin", eLongPressBegin},
    {"LongPressEnd", eLongPressEnd},
    {"FlickLeftUp", eFlickLeftUp},
    {"FlickRightDown", eFlickRightDown},
    {"Roll", eRoll},
};

// Squares of 64-bit differences: window points never overflow them.
long long DistanceSquared(const FW51::TPoint& a, const FW51::TPoint& b) {
  const long long dx = static_cast<long long>(a.x) - b.x;
  const long long dy = static_cast<long long>(a.y) - b.y;
  return dx * dx + dy * dy;
}

}  // namespace

std::int32_t GestureFromName(const FW51::str& name) {
  // The bits of several names can be joined with OR, and an unknown name adds nothing.
  for (const auto& gesture : kGestureNames) {
    if (name == FW51::str(gesture.name)) return gesture.bit;
  }
  return 0;
}

std::int32_t ClassifyMotion(EDock dock, const FW51::TPoint& previous, const FW51::TPoint& current) {
  const long long dx = static_cast<long long>(current.x) - previous.x;
  const long long dy = static_cast<long long>(current.y) - previous.y;
  // On a left dock, (10, 10) to (13, 4) has |dy| 6 against |dx| 3, so it runs along the edge and
  // upward: eFlickLeftUp. A zero-length sample gives eFlickRightDown there, but eRoll on the other
  // docks.
  const bool vertical = std::llabs(dy) >= std::llabs(dx);
  if (dock == eDockLeft || dock == eDockRight) {
    if (!vertical) return eRoll;
    return current.y < previous.y ? eFlickLeftUp : eFlickRightDown;
  }
  if (vertical) return eRoll;
  return current.x < previous.x ? eFlickLeftUp : eFlickRightDown;
}

bool MovesTowardCentre(const FW51::TPoint& centre, const FW51::TPoint& previous,
                       const FW51::TPoint& current) {
  return DistanceSquared(centre, current) <= DistanceSquared(centre, previous);
}

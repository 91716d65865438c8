#pragma once
// Test support of where walkers go: what stands on the floor as the art draws it (a table's art,
// its chairs, its seated guests, the bar's counter), read from the art's sizes and frames, and
// the heroine's feet and figure at a position, so that a test can say whether she stands or
// walks on any of it, and which of it.
#include <string>
#include <vector>

#include "core/rect.h"
#include "core/vec.h"

class TEatingStation;
class TGameFloor;

namespace walk_test {

// One drawn thing that stands on the floor, and what it is ("table 2's cloth").
struct TDrawn {
  std::string what;
  FW51::TRect rect;
};

// The table's cloth (every frame of its art), the chairs of its seat range and its seated
// guests from their chair's top down; a bar seat group's stools and guests.
std::vector<TDrawn> DrawnOf(const TEatingStation& station);
// Every table's and bar seat group's, and the bar's counter.
std::vector<TDrawn> DrawnOn(TGameFloor& floor);
// The rectangle around everything drawn of the station.
FW51::TRect Around(const TEatingStation& station);

// The heroine's shoes and her standing figure with her at the position.
FW51::TRect FeetAt(const FW51::TVec2& position);
FW51::TRect FigureAt(const FW51::TVec2& position);

// What of the drawn things the rectangle touches, "" for nothing.
std::string Touched(const FW51::TRect& rect, const std::vector<TDrawn>& drawn);
std::string PointText(const FW51::TVec2& point);

}  // namespace walk_test

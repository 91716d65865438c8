#pragma once
// The gestures of the cooking mini-game, one bit each, and how the cooking gesture window turns
// the movement samples of a touch into them. There is no distance, speed or time threshold:
// every sample counts.
#include <cstdint>

#include "core/rect.h"
#include "core/str.h"
#include "game/stations/dock_layout.h"

enum ECookingGesture : std::int32_t {
  eTap = 1,              // a touch begins on the dish
  ePinch = 2,            // a touch ends whose last movement went toward the dish's centre
  eDrag = 4,             // a touch moves
  eLongPressBegin = 8,   // a touch begins on the dish (right after eTap)
  eLongPressEnd = 16,    // a touch ends
  eFlickLeftUp = 32,     // along the window's edge, leftward or upward
  eFlickRightDown = 64,  // along the window's edge, rightward or downward
  eRoll = 128,           // across the window's edge
};

// ePinch, eDrag, eFlickLeftUp, eFlickRightDown and eRoll: offered to every ingredient of a
// step. The others are point gestures, offered to the ingredients under their point.
inline constexpr std::int32_t kMotionGestures = 0xE6;

// One gesture at a point of the window (for ePinch, of the screen).
struct TGestureEvent {
  std::int32_t kind = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// The bit of a gesture's name ("Tap", "Pinch", "Drag", "LongPressBegin", "LongPressEnd",
// "FlickLeftUp", "FlickRightDown", "Roll"; exact case); 0 for any other name.
std::int32_t GestureFromName(const FW51::str& name);

// The flick class of a movement sample from previous to current while the window docks on the
// edge: eRoll across the edge, eFlickLeftUp or eFlickRightDown along it. A sample is vertical
// when |dy| >= |dx| (so a zero-length sample is vertical).
std::int32_t ClassifyMotion(EDock dock, const FW51::TPoint& previous, const FW51::TPoint& current);

// Whether the sample went toward the centre: |centre - current|^2 <= |centre - previous|^2.
bool MovesTowardCentre(const FW51::TPoint& centre, const FW51::TPoint& previous,
                       const FW51::TPoint& current);

#pragma once
// Everything drawn on the restaurant floor in depth order: the floor draws its objects every
// frame in ascending sort key (equal keys in no fixed order). Objects are destroyed through
// their own class, never through this root.
#include "core/rect.h"

class TSortedObject {
 public:
  // The draw-order key.
  virtual int GetSortKey() = 0;
  // Draws the object in its own 2D pass.
  virtual void Draw() = 0;
  // The object's screen rectangle; walkers' path grids block it.
  virtual FW51::TRect GetBounds() = 0;

  // The key of an object standing at y: truncated toward zero (312.9 gives 312, -0.5 gives 0).
  static int KeyFromPosition(float y) { return static_cast<int>(y); }

 protected:
  TSortedObject() = default;
  ~TSortedObject() = default;
  TSortedObject(const TSortedObject&) = default;
  TSortedObject& operator=(const TSortedObject&) = default;
};

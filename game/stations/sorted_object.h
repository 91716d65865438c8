#pragma once
// Everything drawn on the restaurant floor in depth order: the floor draws its objects every
// frame in ascending sort key (equal keys in no fixed order). Objects are destroyed through
// their own class, never through this root.
#include <algorithm>
#include <vector>

#include "core/rect.h"
#include "core/vec.h"

class IStation;

class TSortedObject {
 public:
  // The draw-order key.
  virtual int GetSortKey() = 0;
  // Draws the object in its own 2D pass.
  virtual void Draw() = 0;
  // The object's screen rectangle; walkers' path grids block it.
  virtual FW51::TRect GetBounds() = 0;
  // What a tap finds of the object where it is drawn at the point (a pixel's centre): the
  // station it shows there, else null. Drawn furniture that is no station sets drawn; people
  // leave it, and a tap goes through them to what lies behind.
  virtual IStation* GetStationDrawnAt(const FW51::TVec2& /*point*/, bool* /*drawn*/) {
    return nullptr;
  }

  // The key of an object standing at y: truncated toward zero (312.9 gives 312, -0.5 gives 0).
  static int KeyFromPosition(float y) { return static_cast<int>(y); }
  // In drawing order: ascending keys, equal keys in the order given.
  static void SortForDrawing(std::vector<TSortedObject*>& objects) {
    std::stable_sort(objects.begin(), objects.end(), [](TSortedObject* a, TSortedObject* b) {
      return a->GetSortKey() < b->GetSortKey();
    });
  }

 protected:
  TSortedObject() = default;
  ~TSortedObject() = default;
  TSortedObject(const TSortedObject&) = default;
  TSortedObject& operator=(const TSortedObject&) = default;
};

#pragma once
// The screen edges the cooking gesture window docks on, and the per-edge layout records that
// the instruction panel and the move button read from Lua.
#include <cstdint>

#include "core/rect.h"

namespace FW51 {
class TLuaTable;
}  // namespace FW51

enum EDock : std::int32_t {
  eDockTop = 0,
  eDockBottom = 1,
  eDockLeft = 2,
  eDockRight = 3,
};

inline constexpr int kDockCount = 4;

// A point and an angle (radians) for each edge, indexed by EDock; all 0 until read.
struct TDockLayout {
  FW51::TPoint points[kDockCount];
  float orientations[kDockCount] = {};

  // Reads "top", "bottom", "left" and "right", each a table with "x", "y" (truncated toward
  // zero) and "orientation" (0 when missing). A missing edge keeps what it had; a null table
  // changes nothing.
  void Read(const FW51::TLuaTable* table);
  // The entry of an edge; the top edge's for a value outside 0 to 3.
  const FW51::TPoint& GetPoint(int dock) const;
  float GetOrientation(int dock) const;
};

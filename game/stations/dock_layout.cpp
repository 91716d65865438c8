/*
 * Reads a point and an angle for each screen edge from a Lua table and hands them out by edge
 * number.
 */
#include "game/stations/dock_layout.h"

#include <memory>

#include "script/lua_table.h"

namespace {

// Indexed by EDock, so the order must match that enum.
constexpr const char* kEdgeKeys[kDockCount] = {"top", "bottom", "left", "right"};

int Edge(int dock) { return dock >= 0 && dock < kDockCount ? dock : eDockTop; }

}  // namespace

void TDockLayout::Read(const FW51::TLuaTable* table) {
  if (!table) return;
  for (int dock = 0; dock < kDockCount; ++dock) {
    const std::unique_ptr<FW51::TLuaTable> edge(table->GetTable(kEdgeKeys[dock]));
    if (!edge) continue;
    // Within an edge that is present, a missing number overwrites the old value with 0; only a
    // missing edge keeps its entry.
    points[dock] = FW51::TPoint(static_cast<int>(edge->GetNumber("x", 0)),
                                static_cast<int>(edge->GetNumber("y", 0)));
    orientations[dock] = static_cast<float>(edge->GetNumber("orientation", 0));
  }
}

const FW51::TPoint& TDockLayout::GetPoint(int dock) const { return points[Edge(dock)]; }

float TDockLayout::GetOrientation(int dock) const { return orientations[Edge(dock)]; }

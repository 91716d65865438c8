/*
 * Checks which entries of a dock layout a Lua table replaces and which survive, with one table
 * that mixes complete, partial, missing and malformed edges.
 */
#include "game/stations/dock_layout.h"

#include <gtest/gtest.h>

#include "game/stations/cooking_support.h"
#include "game/testing/stations_test_support.h"
#include "script/lua_table.h"

namespace {

using FW51::TPoint;
using DockLayoutTest = stations_test::StationsTest;

TEST_F(DockLayoutTest, ReadsTheEdgesGivenTruncatedAndKeepsTheOthers) {
  TDockLayout layout;
  // Values other than 0 show that the missing bottom edge is left alone rather than cleared.
  layout.points[eDockBottom] = TPoint(5, 6);
  layout.orientations[eDockBottom] = 2.0f;
  // The fractions tell truncation from rounding down: -2.9 becomes -2, not -3. The left edge lacks
  // y and orientation, the right one is a number, and "extra" names no edge.
  Eval(R"(TestLayout = {top = {x = 1.9, y = -2.9, orientation = 0.25}, left = {x = 7},
                        right = 4, extra = {x = 99}})");
  const TLuaTablePtr table(script->GetGlobalTable("TestLayout"));
  layout.Read(table.get());
  EXPECT_EQ(layout.GetPoint(eDockTop), TPoint(1, -2));
  EXPECT_FLOAT_EQ(layout.GetOrientation(eDockTop), 0.25f);
  EXPECT_EQ(layout.GetPoint(eDockLeft), TPoint(7, 0));
  EXPECT_EQ(layout.GetOrientation(eDockLeft), 0.0f);
  EXPECT_EQ(layout.GetPoint(eDockBottom), TPoint(5, 6)) << "a missing edge keeps its entry";
  EXPECT_EQ(layout.GetOrientation(eDockBottom), 2.0f);
  EXPECT_EQ(layout.GetPoint(eDockRight), TPoint(0, 0)) << "an edge that is no table";
  EXPECT_EQ(layout.GetPoint(9), TPoint(1, -2)) << "another value reads the top edge";

  layout.Read(nullptr);
  EXPECT_EQ(layout.GetPoint(eDockTop), TPoint(1, -2));
  EXPECT_EQ(TDockLayout().GetPoint(eDockRight), TPoint(0, 0));
}

}  // namespace

#include "game/stations/cooking_gesture.h"

#include <gtest/gtest.h>

namespace {

using FW51::TPoint;

TEST(CookingGesture, NamesGiveTheirBitsExactly) {
  const struct {
    const char* name;
    int bit;
  } cases[] = {
      {"Tap", eTap},
      {"Pinch", ePinch},
      {"Drag", eDrag},
      {"LongPressBegin", eLongPressBegin},
      {"LongPressEnd", eLongPressEnd},
      {"FlickLeftUp", eFlickLeftUp},
      {"FlickRightDown", eFlickRightDown},
      {"Roll", eRoll},
      {"tap", 0},
      {"Spin", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(GestureFromName(c.name), c.bit) << c.name;
  EXPECT_EQ(kMotionGestures, ePinch | eDrag | eFlickLeftUp | eFlickRightDown | eRoll);
}

TEST(CookingGesture, TheFlickClassDependsOnTheEdge) {
  const TPoint from(100, 100);
  const struct {
    EDock dock;
    TPoint to;
    int kind;
  } cases[] = {
      // On the left or right edge: along it (vertical) flicks, across it rolls.
      {eDockLeft, {100, 130}, eFlickRightDown},
      {eDockLeft, {103, 70}, eFlickLeftUp},
      {eDockRight, {130, 100}, eRoll},
      {eDockRight, {70, 110}, eRoll},
      // On the top or bottom edge: sideways flicks, up and down rolls.
      {eDockTop, {130, 100}, eFlickRightDown},
      {eDockBottom, {70, 90}, eFlickLeftUp},
      {eDockTop, {100, 130}, eRoll},
      {eDockTop, {120, 80}, eRoll},  // |dy| = |dx| counts as vertical
      // A sample that does not move is vertical.
      {eDockTop, {100, 100}, eRoll},
      {eDockLeft, {100, 100}, eFlickRightDown},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClassifyMotion(c.dock, from, c.to), c.kind)
        << "edge " << c.dock << " to " << c.to.x << ", " << c.to.y;
  }
}

TEST(CookingGesture, AMoveTowardTheCentreIncludesStandingStill) {
  const TPoint centre(50, 50);
  EXPECT_TRUE(MovesTowardCentre(centre, TPoint(0, 0), TPoint(10, 10)));
  EXPECT_FALSE(MovesTowardCentre(centre, TPoint(10, 10), TPoint(0, 0)));
  EXPECT_TRUE(MovesTowardCentre(centre, TPoint(10, 10), TPoint(10, 10)));
  EXPECT_TRUE(MovesTowardCentre(centre, TPoint(50, 0), TPoint(0, 50))) << "same distance";
  EXPECT_FALSE(MovesTowardCentre(centre, TPoint(-2000000000, 0), TPoint(2000000000, 2000000000)));
}

}  // namespace

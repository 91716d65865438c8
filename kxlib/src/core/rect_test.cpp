#include "core/rect.h"

#include <gtest/gtest.h>

#include <climits>

namespace FW51 {
namespace {

TEST(RectTest, Construction) {
  EXPECT_EQ(TRect(), TRect(0, 0, 0, 0));
  const TRect r({1, 2}, {30, 40});
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.top, 2);
  EXPECT_EQ(r.right, 30);
  EXPECT_EQ(r.bottom, 40);
}

TEST(RectTest, UnionAndIntersectionTable) {
  const struct {
    TRect a, b, unite, intersect;
  } cases[] = {
      {{0, 0, 10, 10}, {5, 5, 20, 20}, {0, 0, 20, 20}, {5, 5, 10, 10}},
      // Disjoint: the intersection is inverted, hence empty.
      {{0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 30, 30}, {20, 20, 10, 10}},
      // Touching edges share no pixel: zero width.
      {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 20, 10}, {10, 0, 10, 10}},
      // Nested.
      {{0, 0, 100, 100}, {10, 20, 30, 40}, {0, 0, 100, 100}, {10, 20, 30, 40}},
      // Negative coordinates and the full int range.
      {{-5, -5, 5, 5}, {INT_MIN, 0, INT_MAX, 1}, {INT_MIN, -5, INT_MAX, 5}, {-5, 0, 5, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TRect::Union(c.a, c.b), c.unite);
    EXPECT_EQ(TRect::Union(c.b, c.a), c.unite);
    EXPECT_EQ(TRect::Intersection(c.a, c.b), c.intersect);
    EXPECT_EQ(TRect::Intersection(c.b, c.a), c.intersect);
  }
}

TEST(RectTest, RightAndBottomAreExclusive) {
  const TRect r(0, 0, 10, 5);
  const struct {
    TPoint p;
    bool inside;
  } cases[] = {
      {{0, 0}, true},   {{9, 4}, true},   {{10, 0}, false}, {{0, 5}, false},
      {{-1, 0}, false}, {{0, -1}, false}, {{5, 2}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(r.Contains(c.p), c.inside) << c.p.x << "," << c.p.y;
  EXPECT_FALSE(TRect(20, 20, 10, 10).Contains({15, 15}));  // inverted holds nothing
}

TEST(RectTest, OverlapNeedsACommonPoint) {
  const TRect r(0, 0, 10, 5);
  const struct {
    TRect other;
    bool overlaps;
  } cases[] = {
      {{5, 2, 20, 20}, true},    // corner over corner
      {{2, 1, 4, 3}, true},      // inside
      {{10, 0, 20, 5}, false},   // touching the exclusive right edge
      {{0, 5, 10, 9}, false},    // touching the exclusive bottom edge
      {{-5, -5, 0, 0}, false},   // touching the top left corner from outside
      {{3, 3, 3, 4}, false},     // empty
      {{8, 4, 2, 1}, false},     // inverted
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TRect::Overlap(r, c.other), c.overlaps) << c.other.left << "," << c.other.top;
    EXPECT_EQ(TRect::Overlap(c.other, r), c.overlaps) << c.other.left << "," << c.other.top;
  }
}

}  // namespace
}  // namespace FW51

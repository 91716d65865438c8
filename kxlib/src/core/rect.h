#pragma once
// Integer points and rectangles of windows and clips. Right and bottom are exclusive.
#include <algorithm>
#include <cstdint>

namespace FW51 {

struct TPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;

  constexpr TPoint() = default;
  constexpr TPoint(std::int32_t x_, std::int32_t y_) : x(x_), y(y_) {}

  friend constexpr bool operator==(const TPoint& a, const TPoint& b) = default;
};

struct TRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  constexpr TRect() = default;
  constexpr TRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
      : left(l), top(t), right(r), bottom(b) {}
  constexpr TRect(const TPoint& leftTop, const TPoint& rightBottom)
      : left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y) {}

  // left <= x < right and top <= y < bottom.
  constexpr bool Contains(const TPoint& p) const {
    return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
  }

  // The smallest rectangle holding both.
  static constexpr TRect Union(const TRect& a, const TRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
  }
  // Not normalised: rectangles that do not meet give an empty or inverted result.
  static constexpr TRect Intersection(const TRect& a, const TRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
  }

  // Both hold at least one common point; an empty or inverted rectangle meets nothing.
  static constexpr bool Overlap(const TRect& a, const TRect& b) {
    return a.left < a.right && a.top < a.bottom && b.left < b.right && b.top < b.bottom &&
           a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  }

  friend constexpr bool operator==(const TRect& a, const TRect& b) = default;
};

}  // namespace FW51

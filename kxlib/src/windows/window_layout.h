#pragma once
// The arithmetic of window placement. Besides plain pixel values, a position or size can be
// given relative to the parent's centre or far edge through three numeric ranges:
//   position below 40000: from the parent's near edge;
//   40000 to 119999: pos - 80000 from the parent's centre (kCenter = 80000);
//   120000 and above: pos - 160000 from the parent's far edge (kMax = 160000);
//   size 120000 and above: the far edge at the parent's extent + size - 160000;
//   a negative size: a size of -size on the near side of the reference point.
#include <optional>

namespace FW51 {

// The placement keys of a window specification.
struct TWindowPlacement {
  // Placement constants (the Lua globals of the same names hold the same numbers).
  static constexpr int kCenter = 80000;
  static constexpr int kMax = 160000;
  static constexpr int kHAlignLeft = 0;
  static constexpr int kHAlignCenter = 1;
  static constexpr int kHAlignRight = 2;
  static constexpr int kVAlignTop = 0;
  static constexpr int kVAlignCenter = 4;
  static constexpr int kVAlignBottom = 8;
  static constexpr int kDeviceRelative = 32768;
  // Starts of the centre and far ranges.
  static constexpr int kCentreRangeStart = 40000;
  static constexpr int kFarRangeStart = 120000;
  // Values are held within this magnitude, so that no sum of the arithmetic overflows.
  static constexpr int kLimit = 1 << 28;

  int coordFrame = 0;  // kDeviceRelative lays the window out on the whole render surface
  int x = 0;
  int y = 0;
  std::optional<int> w;  // absent: the window's current width
  std::optional<int> h;
  int align = -1;  // -1 reads as 0

  // The style's numbers to int: truncated toward zero, NaN as 0, held within kLimit.
  static int ToLayoutInt(double value);
};

// One axis: pos and size from the specification become a position and size in the parent's
// coordinates. parentExtent is the parent's width or height, absent without a parent (then only
// the alignment applies).
void ResolveAxis(int& pos, int& size, std::optional<int> parentExtent, bool centre, bool far);
// A special position together with a far-relative size.
void ResolveBoth(int& pos, int& size, int parentExtent);

}  // namespace FW51

/*
 * Turns placement numbers into window edges, one axis at a time. ResolvePosition picks the values
 * and the parent's extent, ResolveAxis applies the alignment and then decodes the ranges, and
 * ResolveBoth takes over when position and size both depend on the parent. Two passes share the
 * window's edges: a near edge or size that is no longer 0 is kept, so the second pass fills in
 * what the first had to leave.
 */
#include "windows/window_layout.h"

#include <algorithm>
#include <cmath>

#include "windows/window.h"

namespace FW51 {
namespace {

using P = TWindowPlacement;

int Hold(int value) { return std::clamp(value, -P::kLimit, P::kLimit); }

bool InCentreRange(int pos) { return pos >= P::kCentreRangeStart && pos < P::kFarRangeStart; }

}  // namespace

int TWindowPlacement::ToLayoutInt(double value) {
  // NaN has to go first: clamp would let it through, and converting it to int is undefined. The
  // clamp works on doubles so that the value fits before the cast.
  if (std::isnan(value)) return 0;
  return static_cast<int>(
      std::clamp(std::trunc(value), static_cast<double>(-kLimit), static_cast<double>(kLimit)));
}

void ResolveBoth(int& pos, int& size, int parentExtent) {
  pos = Hold(pos);
  size = Hold(size);
  const int extent = Hold(parentExtent);
  if (pos >= P::kFarRangeStart) {
    pos = pos + extent - P::kMax;
    size = size - P::kMax + extent - pos;
  } else if (pos >= P::kCentreRangeStart) {
    // The window keeps a margin of at least -m / 2 on both sides, its centre at extent / 2 + o.
    const int o = pos - P::kCenter;
    const int m = size - P::kMax;
    // With extent 800, o = 50 and a size of 159980, m is -20: pos becomes 110 and size 680, so the
    // edges are 110 and 790 and the centre is 450.
    if (o >= 0) {
      pos = 2 * o - m / 2;
      size = extent + m - 2 * o;
    } else {
      pos = -m / 2;
      size = extent + m + 2 * o;
    }
  } else {
    size = size - P::kMax + extent - pos;
  }
}

void ResolveAxis(int& pos, int& size, std::optional<int> parentExtent, bool centre, bool far) {
  pos = Hold(pos);
  size = Hold(size);

  // Alignment moves plain and far-relative positions only; centre wins over far.
  if (!InCentreRange(pos) && (centre || far)) {
    if (size == 0) return;
    // Far alignment turns position 160000 with size 100 into 159900, which resolves below to 700
    // in a parent 800 wide, flush with its far edge.
    pos -= centre ? size / 2 : size;
  }
  if (!parentExtent) return;
  const int extent = Hold(*parentExtent);

  if (size >= P::kFarRangeStart) {
    if (pos >= P::kCentreRangeStart) {
      ResolveBoth(pos, size, extent);
    } else {
      size = size - P::kMax + extent - pos;
    }
    return;
  }
  if (size < 0) {
    const int s = -size;
    size = s;
    if (s >= P::kFarRangeStart) {
      // A plain position with such a magnitude is read as a far-relative size as well.
      ResolveBoth(pos, size, extent);
    } else if (pos >= P::kFarRangeStart) {
      pos = pos + extent - P::kMax - s;
    } else if (pos >= P::kCentreRangeStart) {
      pos = pos - P::kCenter + (extent - s) / 2 - s;
    } else {
      // The window ends at the given position: 300 with size -100 covers 200 to 300.
      pos -= s;
    }
    return;
  }
  if (pos >= P::kFarRangeStart) {
    pos = pos + extent - P::kMax;
  } else if (pos >= P::kCentreRangeStart) {
    pos = pos - P::kCenter + (extent - size) / 2;
  }
}

void TWindow::ResolvePosition(const TWindowPlacement& placement, int pass) {
  if (placement.coordFrame & P::kDeviceRelative) SetFlags(flags | kFlagDeviceRelative);
  const bool device = (flags & kFlagDeviceRelative) != 0;
  const int align = placement.align == -1 ? 0 : placement.align;

  struct TAxis {
    int spec;
    std::optional<int> specSize;
    int currentSize;
    bool centre;
    bool far;
    int (TWindow::*extent)() const;
  };
  const TAxis axes[2] = {
      {placement.x, placement.w, GetWidth(), (align & P::kHAlignCenter) != 0,
       (align & P::kHAlignRight) != 0, device ? &TWindow::GetDeviceWidth : &TWindow::GetWidth},
      {placement.y, placement.h, GetHeight(), (align & P::kVAlignCenter) != 0,
       (align & P::kVAlignBottom) != 0, device ? &TWindow::GetDeviceHeight : &TWindow::GetHeight},
  };

  for (int axis = 0; axis < 2; ++axis) {
    const TAxis& a = axes[axis];
    int pos = Hold(a.spec);
    int size = Hold(a.specSize.value_or(a.currentSize));
    const bool special =
        size < 0 || size >= P::kFarRangeStart || pos >= P::kCentreRangeStart || a.centre || a.far;
    std::optional<int> parentExtent;
    if (parent) parentExtent = (parent->*a.extent)();
    // What needs the parent's extent waits until the parent has one; in Init, what needs the
    // window's own size waits for PostChildrenInit.
    if (parentExtent && *parentExtent == 0 && special) continue;
    if (pass == 0 && size == 0 && (a.centre || a.far || pos >= P::kCentreRangeStart)) continue;

    ResolveAxis(pos, size, parentExtent, a.centre, a.far);

    int& nearEdge = axis == 0 ? left : top;
    int& farEdge = axis == 0 ? right : bottom;
    // A near edge still at 0 takes the position and the far edge moves along: 0 to 50 with pos 30
    // becomes 30 to 80.
    if (nearEdge == 0) {
      nearEdge = pos;
      farEdge = Hold(farEdge) + pos;
    }
    // A size the window already has, from the first pass or from fitting its children, wins over
    // the specification.
    if (farEdge - nearEdge == 0) {
      if (axis == 0) {
        SetSize(size, GetHeight());
      } else {
        SetSize(GetWidth(), size);
      }
    }
  }
  InvalidateScreen();
}

}  // namespace FW51

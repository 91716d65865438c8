#pragma once
// Test support of the floor check (bundle_floors_test.cpp): what a drawing puts on the screen,
// read back as a mask of its pixels, the pixels two masks both draw, and every mask of a run
// kept by its key, read once for all floors.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/rect.h"

namespace floor_check {

constexpr int kScreenW = 1024;
constexpr int kScreenH = 768;
// A pixel counts as drawn where the drawing covers half of it or more.
constexpr int kDrawnAlpha = 128;
// What may touch without counting: the anti-aliased rims of two outlines side by side.
constexpr int kTouchingPixels = 6;

// What a drawing puts on the screen, cut to the rectangle of the pixels it touches: each
// pixel's alpha, and its colour over black.
struct TMask {
  FW51::TRect box;
  std::vector<uint8_t> alpha;
  std::vector<std::array<uint8_t, 3>> colour;

  bool IsEmpty() const { return box.right <= box.left || box.bottom <= box.top; }
  int Width() const { return box.right - box.left; }
  uint8_t AlphaAt(int x, int y) const {
    if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) return 0;
    return alpha[static_cast<size_t>((y - box.top) * Width() + (x - box.left))];
  }
  bool Drawn(int x, int y) const { return AlphaAt(x, y) >= kDrawnAlpha; }
};

// The drawing alone over magenta, whose green is none, then over white, whose green is full:
// what the drawing lets through of the background is its green's rise between the two. Only the
// rectangle of what it changed on magenta is read back the second time.
TMask Drawn(const std::function<void()>& draw);

// The pixels both draw, and the rectangle around them.
int Overlap(const TMask& a, const TMask& b, FW51::TRect* where = nullptr);

// The pixels the mask draws inside the rectangle.
int DrawnInside(const TMask& mask, const FW51::TRect& rect, FW51::TRect* where = nullptr);

std::string RectText(const FW51::TRect& r);
std::string PointText(const FW51::TPoint& p);

// Every request bubble the guests of a level show at a station, and the guests whose face one
// covers.
struct TRequests {
  std::vector<std::pair<std::string, const TMask*>> bubbles;
  std::vector<std::pair<std::string, FW51::TRect>> faces;
};

// Every drawing read back, by its key, for all floors of the run.
class TMaskCache {
 public:
  // What a station's guests show when they ask for something, worked out once for each look of
  // the station and kinds of guest.
  const TRequests& GetRequests(const std::string& key, const std::function<TRequests()>& show);

  const TMask& Get(const std::string& key, const std::function<void()>& draw);

  // A drawing that looks the same wherever it stands (a figure, a bubble, a row of hearts): read
  // where it is first asked for, moved to the others.
  const TMask& GetMoved(const std::string& look, const FW51::TPoint& at,
                        const std::function<void()>& draw);

 private:
  std::map<std::string, TMask> masks;
  std::map<std::string, std::pair<FW51::TPoint, TMask>> looks;
  std::map<std::string, TRequests> requests;
};

std::string Key(const std::string& restaurant, const std::string& what, const FW51::TPoint& at);

}  // namespace floor_check

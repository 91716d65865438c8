/*
 * Turns a drawing into a mask of screen pixels by rendering it over two backgrounds and reading
 * the frames back, then counts the pixels that masks share. The cache runs the drawing only on a
 * key's first request; after that the key alone decides the answer, so it must name everything
 * that changes the picture. Its maps only grow and their nodes stay put, so references handed out
 * last as long as the cache.
 */
#include "game/testing/floor_mask_test_support.h"

#include <algorithm>

#include "game/testing/service_test_support.h"
#include "testing/image_compare.h"

namespace floor_check {

using FW51::TPoint;
using FW51::TRect;

// The drawing runs twice and must come out the same both times, since alpha is the difference
// between the two frames.
TMask Drawn(const std::function<void()>& draw) {
  service_test::ServiceTest::DrawFrame(kScreenW, kScreenH, draw,
                                       FW51::TColor(1.0f, 0.0f, 1.0f, 1.0f));
  const kxtest::TImage keyed = kxtest::ReadPixels(0, 0, kScreenW, kScreenH);
  // GL's rows: the bottom one first.
  const auto index = [](const kxtest::TImage& image, int x, int y) {
    // Flips the row by the image's own height, so it serves both the full frame and the smaller
    // second read: y 0 of 768 rows is row 767.
    return (static_cast<size_t>(image.height - 1 - y) * image.width + static_cast<size_t>(x)) * 4;
  };
  int left = kScreenW, top = kScreenH, right = 0, bottom = 0;
  const uint8_t* k = keyed.rgba.data();
  for (int y = 0; y < kScreenH; ++y) {
    for (int x = 0; x < kScreenW; ++x) {
      const size_t i = index(keyed, x, y);
      if (k[i] == 255 && k[i + 1] == 0 && k[i + 2] == 255) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x + 1);
      bottom = std::max(bottom, y + 1);
    }
  }
  TMask mask;
  // With no pixel changed, right is still 0 and left 1024, and the mask stays empty.
  if (right <= left) return mask;
  mask.box = TRect(left, top, right, bottom);
  service_test::ServiceTest::DrawFrame(kScreenW, kScreenH, draw,
                                       FW51::TColor(1.0f, 1.0f, 1.0f, 1.0f));
  const kxtest::TImage white =
      kxtest::ReadPixels(left, kScreenH - bottom, right - left, bottom - top);
  mask.alpha.reserve(static_cast<size_t>(right - left) * (bottom - top));
  mask.colour.reserve(mask.alpha.capacity());
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const size_t i = index(keyed, x, y);
      const size_t j = index(white, x - left, y - top);
      // Green 0 over magenta and 127 over white gives alpha 128, just enough to count as drawn.
      const int through = std::clamp(white.rgba[j + 1] - k[i + 1], 0, 255);
      mask.alpha.push_back(static_cast<uint8_t>(255 - through));
      mask.colour.push_back({k[i], k[i + 1], k[i + 2]});
    }
  }
  return mask;
}

int Overlap(const TMask& a, const TMask& b, TRect* where) {
  const int left = std::max(a.box.left, b.box.left);
  const int top = std::max(a.box.top, b.box.top);
  const int right = std::min(a.box.right, b.box.right);
  const int bottom = std::min(a.box.bottom, b.box.bottom);
  int count = 0;
  // Starts inside out, so the first shared pixel sets all four sides; where means something only
  // when the count is above 0.
  TRect around(right, bottom, left, top);
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      if (!a.Drawn(x, y) || !b.Drawn(x, y)) continue;
      ++count;
      around = TRect(std::min(around.left, x), std::min(around.top, y),
                     std::max(around.right, x + 1), std::max(around.bottom, y + 1));
    }
  }
  if (where) *where = around;
  return count;
}

// Treats the rectangle as a fully opaque mask; one of zero width or height gives 0 and leaves
// where untouched.
int DrawnInside(const TMask& mask, const TRect& rect, TRect* where) {
  TMask box;
  box.box = rect;
  box.alpha.assign(static_cast<size_t>(rect.right - rect.left) * (rect.bottom - rect.top), 255);
  return rect.right > rect.left && rect.bottom > rect.top ? Overlap(mask, box, where) : 0;
}

std::string RectText(const TRect& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
         std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

std::string PointText(const TPoint& p) {
  return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

const TRequests& TMaskCache::GetRequests(const std::string& key,
                                         const std::function<TRequests()>& show) {
  auto it = requests.find(key);
  // Looked up first because emplace would run show even for a known key.
  if (it == requests.end()) it = requests.emplace(key, show()).first;
  return it->second;
}

const TMask& TMaskCache::Get(const std::string& key, const std::function<void()>& draw) {
  auto it = masks.find(key);
  if (it == masks.end()) it = masks.emplace(key, Drawn(draw)).first;
  return it->second;
}

const TMask& TMaskCache::GetMoved(const std::string& look, const TPoint& at,
                                  const std::function<void()>& draw) {
  const std::string key = look + "@" + PointText(at);
  auto it = masks.find(key);
  if (it != masks.end()) return it->second;
  auto first = looks.find(look);
  if (first == looks.end()) first = looks.emplace(look, std::make_pair(at, Drawn(draw))).first;
  // Copies the first reading and shifts only its box: read at (100, 200) and asked for at (130,
  // 190), it moves by 30 and -10.
  TMask moved = first->second.second;
  const int dx = at.x - first->second.first.x;
  const int dy = at.y - first->second.first.y;
  moved.box = TRect(moved.box.left + dx, moved.box.top + dy, moved.box.right + dx,
                    moved.box.bottom + dy);
  return masks.emplace(key, std::move(moved)).first->second;
}

std::string Key(const std::string& restaurant, const std::string& what, const TPoint& at) {
  return restaurant + "/" + what + "@" + PointText(at);
}

}  // namespace floor_check

/*
 * Parts a texture's pixels into opaque and see-through rectangles in one pass from top to bottom.
 * Each row of cells is first judged cell by cell, then gathered into runs of one kind; a run with
 * the same sides as a rectangle ending just above lengthens it instead of starting another. One
 * read lock spans the whole scan.
 */
#include "render/texture_cover.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "core/color32.h"
#include "render/texture.h"

namespace FW51 {

TTextureCover ReadTextureCover(TTexture& texture, int cell) {
  TTextureCover cover;
  // The size first: asking it loads the texture.
  const int width = static_cast<int>(texture.GetWidth());
  const int height = static_cast<int>(texture.GetHeight());
  if (width <= 0 || height <= 0) return cover;
  const TRect whole(0, 0, width, height);
  if (!texture.IsRenderTarget() && !texture.HasAlpha()) {
    cover.opaque.push_back(whole);
    return cover;
  }
  TColor32* pixels = nullptr;
  int pitch = 0;
  // Lock comes last, so it is tried only when the other tests pass, and this return leaves no lock
  // to undo.
  if (cell < 1 || texture.IsRenderTarget() || texture.IsLocked() ||
      !texture.Lock(&pixels, &pitch, TTexture::kLockRead)) {
    cover.seeThrough.push_back(whole);
    return cover;
  }
  // Rounds up to count a cut-short column: width 40 in cells of 16 gives 55 / 16 = 3, the last 8
  // texels wide.
  const int columns = (width + cell - 1) / cell;
  std::vector<char> clear(static_cast<size_t>(columns));
  // The rectangles that reach the bottom of the row of cells above, by kind (true: see-through)
  // and index: a run of this row with the same sides lengthens its rectangle.
  std::vector<std::pair<bool, size_t>> above;
  // Holds indices, not pointers, because emplace_back may move a list's rectangles.
  std::vector<std::pair<bool, size_t>> reaching;
  const auto list = [&cover](bool seeThrough) -> std::vector<TRect>& {
    return seeThrough ? cover.seeThrough : cover.opaque;
  };
  for (int top = 0; top < height; top += cell) {
    const int bottom = std::min(top + cell, height);
    for (int column = 0; column < columns; ++column) {
      const TColor32* first = pixels + static_cast<ptrdiff_t>(column) * cell;
      const int span = std::min(cell, width - column * cell);
      bool any = false;
      for (int y = top; y < bottom && !any; ++y) {
        const TColor32* row = first + static_cast<ptrdiff_t>(y) * pitch;
        any = std::any_of(row, row + span, [](const TColor32& c) { return c.GetAlpha() != 0xFF; });
      }
      clear[static_cast<size_t>(column)] = any;
    }
    reaching.clear();
    for (int start = 0; start < columns;) {
      const bool seeThrough = clear[static_cast<size_t>(start)] != 0;
      int end = start + 1;
      while (end < columns && (clear[static_cast<size_t>(end)] != 0) == seeThrough) ++end;
      const int left = start * cell;
      const int right = std::min(end * cell, width);
      const auto same = std::find_if(above.begin(), above.end(), [&](const auto& entry) {
        const TRect& rect = list(entry.first)[entry.second];
        return entry.first == seeThrough && rect.left == left && rect.right == right;
      });
      if (same != above.end()) {
        list(seeThrough)[same->second].bottom = bottom;
        reaching.push_back(*same);
      } else {
        list(seeThrough).emplace_back(left, top, right, bottom);
        reaching.emplace_back(seeThrough, list(seeThrough).size() - 1);
      }
      start = end;
    }
    // Only rectangles that reach this row's bottom stay open. Lengthening an older one later would
    // also cover the rows between, which belong to other rectangles.
    above.swap(reaching);
  }
  texture.Unlock();
  return cover;
}

}  // namespace FW51

#pragma once
// Where a picture covers what lies below it and where it lets it show: its texels parted into
// rectangles of whole cells, the opaque ones and the see-through ones. A full-screen picture with
// a window in it (a room before its sky) is drawn unblended over its opaque part, and what lies
// behind it is drawn only where it shows; the software rasteriser fills far fewer pixels.
#include <vector>

#include "core/rect.h"

namespace FW51 {

class TTexture;

struct TTextureCover {
  // Texels, right and bottom exclusive; together they cover the picture once.
  std::vector<TRect> opaque;
  std::vector<TRect> seeThrough;
};

// The picture in square cells of the given side (the last row and column cut short): a cell is
// opaque when every texel's alpha is full. Side by side cells of one kind make one rectangle, and
// rows of the same rectangles one under the other make one. A texture without alpha is one opaque
// rectangle; one whose pixels cannot be read (a render target, one locked or that refuses the
// lock), or a side below 1, one see-through rectangle; one without size none.
TTextureCover ReadTextureCover(TTexture& texture, int cell);

}  // namespace FW51

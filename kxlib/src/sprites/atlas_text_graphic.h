#pragma once
// Text drawn from a character atlas as one strip of textured quads, without rasterising. The
// base class lays the text out in the built-in font for bounds and link queries only.
// Main thread only.
#include <memory>

#include "sprites/text_graphic.h"

namespace FW51 {

class TCharacterAtlas;

class TAtlasTextGraphic : public TTextGraphic {
 public:
  TAtlasTextGraphic(const str& text, int width, int height, int flags, const TColor& color,
                    std::shared_ptr<TCharacterAtlas> atlas);

  // Draws the plain text (markup stripped) in the box at the position, aligned by the flags as
  // measured at the first draw. The clip height and scale are not used.
  void Draw(const TVec2& position, int clipHeight, float scale, float alpha,
            const std::shared_ptr<TTexture>& target) override;

  const std::shared_ptr<TCharacterAtlas>& GetAtlas() const { return atlas; }
  // Start of the text inside the box; -1 until the first draw measured it (and then for an
  // axis without an alignment flag).
  TPoint GetOffset() const { return {offsetX, offsetY}; }

 private:
  std::shared_ptr<TCharacterAtlas> atlas;
  int offsetX = -1;
  int offsetY = -1;
};

}  // namespace FW51

#pragma once
// A sprite that shows a text: it owns a text graphic laid out in a box of its own size and
// draws it at its place in the tree (following the tree's translation, rotation, scale and
// alpha), the point of the box chosen by the alignment flags at the sprite's position. A
// texture, when it has one, draws behind the text and alone gives the sprite its bounds.
#include <memory>

#include "core/color.h"
#include "core/str.h"
#include "core/vec.h"
#include "sprites/sprite.h"

namespace FW51 {

class TTextGraphic;

class TTextSprite : public TSprite {
 public:
  // A text sprite with the text graphic's colour, font (an empty name keeps the default) and
  // size set, and the alignment when the flags are not 0.
  static std::shared_ptr<TTextSprite> Create(unsigned width, unsigned height, int flags,
                                             const str& fontName, int size, const TColor& color,
                                             int layer);
  static const void* ClassId();

  // An empty text in the default font, size 10, opaque black.
  TTextSprite(unsigned width, unsigned height, int layer);
  ~TTextSprite() override;

  const char* ClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  void Draw(const TDrawParams& parent, int depth) override;
  // The texture's (and children's) bounds; the text never widens them.
  TRect GetBounds(const TDrawParams& parent, int depth) override;
  // Inside the bounds, whether or not the sprite is visible.
  bool HitTest(int x, int y, const TDrawParams& parent, int reserved, int depth) override;

  // Flags 1 centre x, 2 right, 4 centre y, 8 bottom (also the text graphic's flags): the point
  // of the box put at the sprite's position.
  void SetAlignment(int flags);
  int GetAlignment() const { return alignmentFlags; }
  const TVec2& GetAlignmentOffset() const { return alignmentOffset; }
  // Lays out only when the text changed.
  void SetText(const str& text);
  TTextGraphic& GetTextGraphic() { return *textGraphic; }
  unsigned GetWidth() const { return width; }
  unsigned GetHeight() const { return height; }

 private:
  unsigned width;
  unsigned height;
  int alignmentFlags = 0;
  TVec2 alignmentOffset{0.0f, 0.0f};
  std::unique_ptr<TTextGraphic> textGraphic;
};

}  // namespace FW51

#pragma once
// A texture of pre-drawn characters of one font at one size, with each character's
// rectangle, and the process-wide registry that text graphics find atlases in. The registry
// holds atlases weakly: an atlas lives as long as somebody else owns it. Main thread only.
#include <map>
#include <memory>
#include <utility>

#include "core/color32.h"
#include "core/rect.h"
#include "core/str.h"

namespace FW51 {

class TTexture;

class TCharacterAtlas {
 public:
  // The characters an atlas is usually made of.
  static constexpr const char* kDefaultCharacters =
      "+:'\"$@., !?0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

  TCharacterAtlas(std::shared_ptr<TTexture> texture, const str& fontName, int size)
      : texture(std::move(texture)), fontName(fontName), size(size) {}

  // Adds an atlas to the registry (weakly).
  static void Register(const std::shared_ptr<TCharacterAtlas>& atlas);
  // The first registered atlas that covers the text in that font and size, or null; atlases
  // that no longer exist are forgotten on the way.
  static std::shared_ptr<TCharacterAtlas> FindAtlas(const str& fontName, int size,
                                                    const str& text);
  // Registry entries, live or not.
  static int GetRegisteredCount();

  // Same font name and size, and every character of the text in the atlas.
  bool Covers(const str& fontName, int size, const str& text) const;
  // Width: the characters' widths added; height: the tallest. A character not in the atlas is
  // added with an empty rectangle.
  std::pair<int, int> MeasureText(const str& text);
  // Draws the text's characters side by side from start (pixels inside the box), wrapping to a
  // new row at x 0 when a character would pass the box's right edge and stopping below its
  // bottom, into target or onto the screen. Neighbouring cells share one pixel column.
  void DrawText(const str& text, const TRect& box, const TPoint& start, float alpha,
                TColor32 color, const std::shared_ptr<TTexture>& target);

  // Sets the rectangle of a character (pixels in the texture, right and bottom exclusive).
  void SetCharacter(int code, const TRect& rect) { characters[str(code)] = rect; }
  const std::shared_ptr<TTexture>& GetTexture() const { return texture; }
  const str& GetFontName() const { return fontName; }
  int GetSize() const { return size; }

 private:
  std::shared_ptr<TTexture> texture;
  std::map<str, TRect> characters;
  str fontName;
  int size;
};

}  // namespace FW51

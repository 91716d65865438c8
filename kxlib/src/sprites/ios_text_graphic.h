#pragma once
// Text drawn with the system's fonts, for languages and fonts the vector fonts cannot serve:
// the markup is stripped, the plain text is drawn in white into a grey bitmap of the box's size
// (TIOSTextData), and the grey becomes the coverage of a texture in the text colour, drawn as
// one quad. The bitmap is made again only when the text, colour, font name or size change.
// Main thread only.
#include <memory>

#include "sprites/text_graphic.h"

namespace FW51 {

class TIOSTextGraphic : public TTextGraphic {
 public:
  // Setting naming the system font family used when the graphic's font name is not installed.
  static constexpr const char* kFontSetting = "systemfontname";

  // The font name given is not kept (SetFont names a system font).
  TIOSTextGraphic(const str& text, int width, int height, int flags, const str& fontName,
                  int size, const TColor& color);

  // Draws the text's texture with its top left at the position, at the scale, turned by the
  // graphic's rotation. The clip height and the target are not used.
  void Draw(const TVec2& position, int clipHeight, float scale, float alpha,
            const std::shared_ptr<TTexture>& target) override;

  // The texture of the last render; null before it or after a failed one.
  const std::shared_ptr<TTexture>& GetTexture() const { return texture; }
  // The family or font name a render uses: the graphic's font name when it is installed, else
  // the setting when it is not empty, else the family the system gives for "sans-serif".
  str GetSystemFontName() const;

 private:
  void Render();

  std::shared_ptr<TTexture> texture;
  int rectWidth;
  int rectHeight;
  bool rendered = false;
  str renderedText;
  TColor renderedColor;
  str renderedFontName;
  int renderedSize = 0;
};

}  // namespace FW51

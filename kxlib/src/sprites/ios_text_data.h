#pragma once
// The system's fonts for text the vector fonts cannot show: font families and names from
// fontconfig, strings measured and drawn through FreeType as white anti-aliased coverage into
// an 8-bit grey bitmap (one byte per pixel, row 0 at the top). Characters the font lacks come
// from another installed font that has them. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/color.h"
#include "core/str.h"
#include "core/vec.h"

namespace FW51 {

// A system font at one pixel size.
class TSystemFont {
 public:
  struct TFace;

  TSystemFont(TFace* face, unsigned pixelSize) : mFace(face), mPixelSize(pixelSize) {}
  unsigned GetPixelSize() const { return mPixelSize; }
  TFace* GetFace() const { return mFace; }

 private:
  TFace* mFace;  // owned by the process-wide face table
  unsigned mPixelSize;
};

class TIOSTextData {
 public:
  // Every installed font family, sorted, without repeats.
  static std::vector<str> GetFamilyNames();
  // The names (PostScript and full names) of the fonts of a family.
  static std::vector<str> GetFontNames(const str& family);
  // Whether the name is exactly that of an installed family or of one of its fonts.
  static bool IsInstalledFont(const str& name);
  // The family fontconfig gives for "sans-serif" (for the language it read from the
  // environment); "" when none.
  static str GetDefaultFamily();

  // The font of that family or font name at the pixel size, or null when there is none. With
  // a text, dimension becomes the text's size broken into lines at words (and at line feeds)
  // within the rect; without one it is (0, 0). Not written when there is no font.
  std::shared_ptr<TSystemFont> createFontWithName(const str& name, unsigned fontSize,
                                                  const str& text, float rectWidth,
                                                  float rectHeight, TVec2* dimension);
  // Draws the text in white into data (rectWidth x rectHeight bytes, zeroed by the caller):
  // the measured block placed by the alignment flags (1 centre x, 2 right, 4 centre y,
  // 8 bottom), its lines left-aligned inside it, cut at the rect's edges. The colour is not
  // used. False when the rect or the font cannot be drawn with.
  bool createCGBitmapWithString(const str& text, const TSystemFont& font, const TColor& color,
                                int alignment, float rectWidth, float rectHeight,
                                const TVec2& dimension, uint8_t* data);
};

}  // namespace FW51

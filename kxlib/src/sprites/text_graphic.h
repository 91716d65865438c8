#pragma once
// The engine's text object: a marked-up string laid out in a box in a font, size and colour,
// with alignment and behaviour flags. Layout splits the text into lines of runs (one style
// each), wraps words, aligns lines and, with autoshrink, shrinks the font until the text fits.
// Drawing goes through the vector glyph rasteriser; the factory picks one of three kinds
// (cached vector text, system-font text, character-atlas text). Main thread only.
//
// Units: layout pens advance in quarter pixels; heights are whole pixels. round() below is to
// the nearest integer with halves away from zero, trunc() toward zero.
#include <memory>
#include <optional>
#include <vector>

#include "core/color.h"
#include "core/rect.h"
#include "core/str.h"
#include "core/vec.h"
#include "sprites/text_style_stack.h"

namespace FW51 {

class TTexture;
class TVecFont;

// Text flags.
inline constexpr int kTextCenter = 0x01;      // centre each line horizontally
inline constexpr int kTextRight = 0x02;       // right-align each line
inline constexpr int kTextMiddle = 0x04;      // centre the block vertically
inline constexpr int kTextBottom = 0x08;      // align the block to the bottom
inline constexpr int kTextNoWrap = 0x10;      // lines break only at line breaks
inline constexpr int kTextAutoShrink = 0x20;  // shrink the size until the text fits

// One stretch of a line in one style.
struct TTextRun {
  const TVecFont* font = nullptr;
  // Font units to quarter pixels: 0.8 x size x 4 / (ascent + descent).
  float scale = 0.0f;
  int size = 0;      // pixels
  int baseline = 0;  // quarter pixels from the line's top
  // The style's own font when this run is drawn with the fallback font.
  const TVecFont* primaryFont = nullptr;
  TColor color;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool caret = false;  // the run ends with the text cursor
  // Character indexes into the text, inclusive; last is kOpen while the run is being read.
  static constexpr int kOpen = -2;
  int first = 0;
  int last = kOpen;
  int startX = 0;  // pixels from the line's start
  int endX = 0;
  str linkId;
  TColor linkColor;          // while its link is hovered
  float outlineSize = 0.0f;  // pixels
  TColor outlineColor;
  int track = 0;        // 1 wide, 0 narrow
  int tabPosition = 0;  // quarter pixels; the pen jumps there after the run; 0 for none
  int fontDepth = 0;    // markup font depth when the run began
};

struct TTextLine {
  // Pixels: the largest size of its runs with content, twice the outline allowance and the
  // pad of its line break.
  int height = 0;
  float outlineAllowance = 0.0f;
  int baseline = 0;             // quarter pixels from the top: the largest run baseline
  int offsetX = 0;              // pixels, from alignment
  float offsetFraction = 0.0f;  // pixels: alignment share and the first glyph's adjustment
  std::vector<TTextRun> runs;
};

class TTextGraphic {
 public:
  // A new text graphic of the kind that can show it: system-font text when the vector fonts
  // cannot (language or missing font file), else atlas text when useAtlas and an atlas for
  // the font and size is registered, else cached vector text.
  static std::unique_ptr<TTextGraphic> Create(const str& text, int width, int height, int flags,
                                              const str& fontName, int size, const TColor& color,
                                              bool useAtlas);

  // Lays the text out. A system-font graphic keeps no font name and does no vector layout.
  TTextGraphic(const str& text, int width, int height, int flags, const str& fontName, int size,
               const TColor& color, bool systemFont);
  virtual ~TTextGraphic();
  TTextGraphic(const TTextGraphic&) = delete;
  TTextGraphic& operator=(const TTextGraphic&) = delete;

  // Draws the lines from the first visible one with the box's top-left at position (pixels),
  // into target or, when null, onto the screen (offset by the renderer's viewport); at a scale
  // the whole picture (alignment and tab positions included) is enlarged about the position.
  // Lines whose bottom, scaled, falls below clipHeight (taken as unsigned: -1 clips nothing)
  // or above 0 are skipped. Nothing when scale < 0.
  virtual void Draw(const TVec2& position, int clipHeight, float scale, float alpha,
                    const std::shared_ptr<TTexture>& target);
  // Stores the text and lays out when it differs.
  virtual void SetText(const str& text);
  const str& GetText() const { return text; }

  // An empty name is the built-in font "__DEFAULT". Stored; no new layout.
  void SetFont(const str& name);
  const str& GetFontName() const { return fontName; }
  // Size asked for, in pixels; lays out when it differs from the size in use.
  void SetSize(int pixels);
  // Size in use after autoshrink.
  int GetSize() const { return size; }
  int GetRequestedSize() const { return requestedSize; }
  // Lays out when the colour changed.
  void SetColor(const TColor& color);
  void SetColor(float r, float g, float b, float a) { SetColor(TColor(r, g, b, a)); }
  const TColor& GetColor() const { return color; }
  // Lays out when the flags changed.
  void SetFlags(int flags);
  int GetFlags() const { return flags; }
  // Degrees, turning about the origin (pixels from the box's top left); lays out when changed.
  void SetRotation(float degrees, int originX, int originY);
  // Radians.
  float GetRotation() const;
  float GetRotationCos() const { return rotationCos; }
  float GetRotationSin() const { return rotationSin; }
  // Extra pixels between lines; no new layout.
  void SetLineSpacing(int pixels) { lineSpacing = pixels; }
  int GetLineSpacing() const { return lineSpacing; }
  // The box. A changed size lays out again.
  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  void SetBoxSize(int width, int height);
  // First line drawn: the integer part picks the line, the fraction moves the text up by that
  // share of the size. Written by the text window that scrolls.
  float GetScroll() const { return scroll; }
  void SetScroll(float firstLine) { scroll = firstLine; }

  const std::vector<std::shared_ptr<TTextLine>>& GetLines() const { return lines; }
  int GetLineCount() const { return static_cast<int>(lines.size()); }
  // The first line of the last screenful at the scale; 0 when every line fits the box.
  int GetLastPageLine(float scale) const;
  // Vertical anchor of the block in the box (0, height / 2 or height), its offset from there
  // and its total height, pixels.
  int GetBlockTop() const { return blockTop; }
  float GetBlockOffset() const { return blockOffset; }
  int GetBlockHeight() const { return blockHeight; }
  bool IsSystemFont() const { return systemFont; }

  // Pixels covered by the lines from the first visible one, at the scale, relative to the
  // box's top left.
  TRect GetTextBounds(float scale) const;
  // The id of the link ("a" tag with "id") under a point in the text's own unscaled pixels
  // from its top left; "" when none.
  str GetLinkAt(const TPoint& point) const;
  // Hovers the link under the point (none without a point) so that it draws in its link
  // colour; true when the hovered link changed.
  bool UpdateHoverLink(const std::optional<TPoint>& point);
  const str& GetHoverLink() const { return hoverLink; }
  // Whether the graphic's font has a glyph for the code point; else, when allowDefaultFont or
  // the graphic has no font of its own, whether "fonts/default.mvec" has one.
  bool HasGlyph(int code, bool allowDefaultFont) const;

  // Rasteriser blending into a target: accumulate, not copy (the kinds that render into
  // textures of their own).
  void SetRenderToTextureMode();
  bool IsCopyMode() const { return copyMode; }
  bool IsAccumulateMode() const { return accumulateMode; }

 protected:
  // Splits the text into lines and runs again (nothing for a system-font graphic).
  void Layout();

  str text;
  TTextStyleStack style;
  int blockTop = 0;
  int blockHeight = 0;
  int width = 0;
  int height = 0;
  float rotationCos = 1.0f;
  float rotationSin = 0.0f;
  int rotationOriginX = 0;
  int rotationOriginY = 0;
  bool copyMode = false;
  bool accumulateMode = false;
  int lineSpacing = 0;
  std::vector<std::shared_ptr<TTextLine>> lines;
  str fontName;
  int size = 0;
  TColor color;
  float scroll = 0.0f;
  float blockOffset = 0.0f;
  str hoverLink;
  int flags = 0;
  int requestedSize = 0;
  bool systemFont = false;

 private:
  struct TDrawContext;
  void DrawLine(TDrawContext& context, const TTextLine& line) const;
  void DrawRun(TDrawContext& context, const TTextLine& line, const TTextRun& run,
               bool outlinePass) const;
};

}  // namespace FW51

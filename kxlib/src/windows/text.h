#pragma once
// The window that shows text: a label laid out and drawn by a text graphic in the font, size,
// colour, alignment and rotation of its specification. Labels are looked up in the string table
// unless marked literal with a leading "#". A link ("a" tag with an id) in the text presses the
// button of that name in the same dialog, so a sentence can act as a button.
#include <memory>

#include "core/color.h"
#include "core/rect.h"
#include "core/str.h"
#include "windows/window.h"

namespace FW51 {

class TTextGraphic;

class TText : public TWindow {
 public:
  // The font a specification without "font" gets.
  static constexpr const char* kDefaultFontName = "__DEFAULT";
  static constexpr int kDefaultFontSize = 16;
  // A font size of 0 in a specification.
  static constexpr int kZeroFontSize = 12;

  TText();
  ~TText() override;

  const char* ClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  // The creation function (the window type "Text"); its address is the class id.
  static TWindow* Create();
  static const void* ClassId();

  // Reads label, font, flags, padding and rotation; a window of zero width or height is traced
  // and stays without a graphic (it draws nothing and its label calls do nothing).
  void Init(const TWindowStyle& style) override;
  void Draw() override;
  // Scrolls so that fraction 0 shows the first line and 1 the last screenful (plus slack).
  void SetScroll(float fraction) override;
  // Links: a press on a link and a release over the same link press its button.
  bool OnMouseDown(const TPoint& point) override;
  bool OnMouseUp(const TPoint& point) override;
  bool OnMouseMove(const TPoint& point) override;
  bool OnMouseLeave() override;

  // Makes the graphic and sizes the window; false (nothing made) for a zero width or height.
  bool Setup(const str& label, int width, int height, int textFlags, const str& fontName,
             int fontSize, const TColor& color);
  // Lays the text out when it differs from the shown one; nothing without a graphic.
  virtual void SetLabel(const str& text);
  // The graphic's text, "" without a graphic.
  virtual str GetLabel() const;
  // The pixels the laid-out lines cover at scale 1, in window coordinates; empty without a
  // graphic.
  void GetTextBounds(TRect& bounds) const;
  void SetColor(const TColor& color);
  // Degrees about the origin, pixels from the window's top left.
  void SetRotation(float degrees, int originX, int originY);
  void SetAlpha(float value) { alpha = value; }
  float GetAlpha() const { return alpha; }
  float GetScale() const { return scale; }

  // Null until Setup made one.
  TTextGraphic* GetGraphic() const { return graphic.get(); }
  const str& GetPressedLink() const { return pressedLink; }

  // Resolves a specification label: "#word" is the literal "word", a number ("0123456789." only)
  // stays, anything else is the string table's text. Unchanged while labels are not translated.
  static str TranslateLabel(const str& label);
  // The text with its markup characters made literal, so that it shows as written.
  static str EscapeMarkup(const str& text);

 protected:
  std::unique_ptr<TTextGraphic> graphic;
  float scale = 1.0f;
  float alpha = 1.0f;
  float scrollSlack = 0.5f;
  str pressedLink;
};

}  // namespace FW51

#pragma once
// Text markup: the state tags switch (a stack of font styles and of alignments, plus bold,
// italic, underline, link and outline), the reader of one tag, and the stripping of tags for
// the system's fonts.
//
// A tag runs from "<" to the next ">" (a "<" without one is text). Before it is read it is
// normalised: spaces outside quotes dropped, letters lower-cased and characters above 127
// dropped, except that after "=" characters stay as written until the next space; at most 127
// characters are kept. Tags, tested in this order, match when the text after "<" begins with
// the name: br /p a /a b /b i /i u /u cursor center /center left /left right /right font /font
// outline /outline tab. Attributes are found by name anywhere in the tag; the value lies
// between the next two quotes.
#include <array>

#include "core/color.h"
#include "core/str.h"

namespace FW51 {

// One entry of the font stack.
struct TFontStyle {
  str face;
  int size = 16;  // pixels
  TColor color;
};

// Alignment entries; kAlignNone leaves the text graphic's own alignment flags in force.
inline constexpr int kAlignNone = -1;
inline constexpr int kAlignLeft = 0;
inline constexpr int kAlignCenter = 1;
inline constexpr int kAlignRight = 2;

// The markup state of one text graphic.
struct TTextStyleStack {
  static constexpr int kDepth = 32;

  // Font entry 0 is the text graphic's own font; fontDepth indexes the current entry.
  std::array<TFontStyle, kDepth> fonts;
  int fontDepth = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::array<int, kDepth> alignments;
  int alignDepth = 0;
  str linkId;        // "" for none
  TColor linkColor;  // of the link's text while it is hovered
  float outlineSize = 0.0f;  // pixels; 0 for none
  TColor outlineColor;
  int track = 0;  // 1 wide (glyphs spaced by the outline), 0 narrow
  // Tags opened past the last entry of a stack: they change nothing, and their closing tags
  // only count them down, so that deeper nesting keeps the stacks balanced.
  int fontOverflow = 0;
  int alignOverflow = 0;

  TTextStyleStack();
  // The start of a layout pass: depths, flags, link and outline cleared, alignment entry 0
  // none, font entry 0 the text graphic's font.
  void Reset(const str& face, int size, const TColor& color);

  const TFontStyle& GetFont() const { return fonts[fontDepth]; }
  int GetAlignment() const { return alignments[alignDepth]; }
};

// What reading one tag reports besides its effect on the state.
struct TMarkupResult {
  int length = 0;           // characters from "<" through ">"
  bool lineBreak = false;   // br, /p
  int pad = 0;              // pixels the line grows by (br)
  bool caret = false;       // cursor: the text before the tag ends with a caret
  bool alignment = false;   // one of the six alignment tags: the current line ends
  int tabPosition = 0;      // tab: quarter pixels from the line's start; 0 for none
};

// When a tag starts at the character index of text (a "<" with a ">" after it), applies it to
// the state, fills result and answers true; otherwise answers false and changes nothing.
bool ParseMarkup(TTextStyleStack& state, const str& text, int index, TMarkupResult& result);

// The text without its tags: each "<" with a ">" after it is removed through that ">"; a "<"
// with none after it, and a lone ">", stay.
str StripMarkup(const str& text);

}  // namespace FW51

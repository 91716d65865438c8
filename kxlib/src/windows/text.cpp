/*
 * Turns a window specification into a laid-out text graphic and then works as a thin layer over
 * it: the shown text, its colour and its scroll position live in the graphic, the pressed link and
 * the drawing factors in the window. Init reads the keys, lets the base window settle the size and
 * hands both to Setup, which makes the graphic. Until then the graphic is null, so the display and
 * input methods test it first. A new text, colour or scroll position asks for a redraw when it
 * differs from the current one. Links take two steps: the press is remembered, the release acts.
 */
#include "windows/text.h"

#include <memory>
#include <optional>

#include "core/format.h"
#include "core/platform.h"
#include "core/string_table.h"
#include "core/system.h"
#include "render/renderer.h"
#include "script/lua_call_dispatcher.h"
#include "script/lua_table.h"
#include "script/window_style.h"
#include "sprites/text_graphic.h"
#include "windows/button.h"
#include "windows/modal_window.h"
#include "windows/window_layout.h"
#include "windows/window_manager.h"

namespace FW51 {
namespace {

constexpr const char* kErrorZeroSize =
    "ERROR: Attempting to create text window of size(0,0): named '%s', label '%s'";
constexpr const char* kErrorNotButton = "ERROR: Command window %s not a derived class of TButton";
constexpr const char* kErrorNotFound = "ERROR: Command window %s not found";

constexpr const char* kKeyName = "name";
constexpr const char* kKeyLabel = "label";
constexpr const char* kKeyFont = "font";
constexpr const char* kKeyDefFlags = "defflags";
constexpr const char* kKeyFlags = "flags";
constexpr const char* kKeyPadding = "padding";
constexpr const char* kKeyRotation = "rotation";
constexpr const char* kKeyRotationOriginX = "rotationOriginX";
constexpr const char* kKeyRotationOriginY = "rotationOriginY";
constexpr const char* kKeyRotationAlign = "rotationAlign";
constexpr const char* kKeyAutoShrink = "autoshrink";

constexpr TColor kDefaultColor(0.0f, 1.0f, 0.0f, 1.0f);
constexpr int kLiteralMark = '#';
constexpr const char* kNumberCharacters = "0123456789.";
// Markup characters, and the escape that makes the character after it literal.
constexpr const char* kMarkupCharacters = "\\<>";
constexpr int kEscape = '\\';

// Tests characters, not number syntax: "1.2.3" passes, while "-5" fails on its sign and goes to
// the string table. An empty label would pass too, but TranslateLabel returns before asking.
bool IsNumberLabel(const str& label) {
  const str digits(kNumberCharacters);
  for (int i = 0; i < label.Length(); ++i) {
    if (digits.FindChar(label.GetChar(i)) < 0) return false;
  }
  return true;
}

bool LabelsTranslated() {
  const TWindowManager* manager = TWindowManager::GetInstance();
  return manager && manager->GetTranslateLabels();
}

// One axis of the rotation origin: the placement rules over the window's own extent.
int ResolveOrigin(int spec, int extent, bool centre, bool far) {
  // ResolveAxis works on a position and a size; the size here is a scratch copy of the whole
  // extent, and the position alone is kept.
  int pos = spec;
  int size = extent;
  ResolveAxis(pos, size, extent, centre, far);
  return pos;
}

}  // namespace

TText::TText() = default;

TText::~TText() = default;

TWindow* TText::Create() { return new TText(); }

const void* TText::ClassId() { return reinterpret_cast<const void*>(&TText::Create); }

const char* TText::ClassName() const { return "TText"; }

// Own id first, then the base class's chain, so an object answers true for its class and for each
// class above it.
bool TText::IsKindOf(const void* classId) const {
  return classId == ClassId() || TWindow::IsKindOf(classId);
}

bool TText::IsA(const void* classId) const { return IsKindOf(classId); }

str TText::TranslateLabel(const str& label) {
  // The order of the tests matters. With translation off the label comes back whole, so "#word"
  // keeps its mark. With it on, the mark is tested before the number rule, and the rest of a
  // marked label is not examined: "#12" gives "12".
  if (label.IsEmpty() || !LabelsTranslated()) return label;
  if (label.GetChar(0) == kLiteralMark) return label.Mid(1);
  if (IsNumberLabel(label)) return label;
  TStringTable* table = TPlatform::GetStrings();
  return table ? table->GetString(label) : label;
}

str TText::EscapeMarkup(const str& text) {
  const str markup(kMarkupCharacters);
  str escaped;
  for (int i = 0; i < text.Length(); ++i) {
    const int c = text.GetChar(i);
    if (markup.FindChar(c) >= 0) escaped.AppendChar(kEscape);
    escaped.AppendChar(c);
  }
  return escaped;
}

void TText::Init(const TWindowStyle& style) {
  const str windowName = style.GetString(kKeyName, "");
  str label = style.GetString(kKeyLabel, "");

  str fontName = kDefaultFontName;
  int fontSize = kDefaultFontSize;
  TColor color = kDefaultColor;
  // The unique_ptr takes over the table GetTable hands out. Entries 1, 2 and 3 are name, size and
  // colour, and each falls back on its own default; a "font" that is not a table leaves all three
  // defaults in place.
  std::unique_ptr<TLuaTable> font(style.GetTable(kKeyFont));
  if (font && font->GetType() == LUA_TTABLE) {
    fontName = font->GetStringAt(1, kDefaultFontName);
    fontSize = LPCD::ToInteger<int>(font->GetNumberAt(2, kDefaultFontSize));
    color = font->GetColorAt(3, kDefaultColor);
  }
  // A written size of 0 gives 12, whereas a missing size has already become 16 by now.
  if (fontSize == 0) fontSize = kZeroFontSize;

  const int defaultFlags = LPCD::ToInteger<int>(style.GetNumber(kKeyDefFlags, 0));
  // "flags" replaces "defflags" and is not merged with it: defflags = 4 with flags = 1 gives 1.
  int textFlags = LPCD::ToInteger<int>(style.GetNumber(kKeyFlags, defaultFlags));
  const int padding = LPCD::ToInteger<int>(style.GetNumber(kKeyPadding, 0));
  const auto rotation = static_cast<float>(style.GetNumber(kKeyRotation, 0));
  const int originX = LPCD::ToInteger<int>(style.GetNumber(kKeyRotationOriginX, 0));
  const int originY = LPCD::ToInteger<int>(style.GetNumber(kKeyRotationOriginY, 0));
  const int originAlign = LPCD::ToInteger<int>(style.GetNumber(kKeyRotationAlign, 0));
  const bool autoShrink = style.GetBool(kKeyAutoShrink, (textFlags & kTextAutoShrink) != 0);

  label = TranslateLabel(label);
  // The base Init has to come before the size test, because the width and height checked and
  // passed on below are the window's own.
  TWindow::Init(style);

  if (GetWidth() == 0 || GetHeight() == 0) {
    TSystem::DebugOut(Format(kErrorZeroSize, windowName, label));
    return;
  }
  if (autoShrink) textFlags |= kTextAutoShrink;
  // Setup refuses nothing but a zero width or height, which was ruled out above, so its answer is
  // not tested. Line spacing and rotation follow it because they are set on the graphic it makes.
  Setup(label, GetWidth(), GetHeight(), textFlags, fontName, fontSize, color);
  graphic->SetLineSpacing(padding);

  // The origin keys and their alignment bits have an effect only together with a rotation other
  // than 0.
  if (rotation != 0.0f) {
    using P = TWindowPlacement;
    const int x = ResolveOrigin(originX, GetWidth(), (originAlign & P::kHAlignCenter) != 0,
                                (originAlign & P::kHAlignRight) != 0);
    const int y = ResolveOrigin(originY, GetHeight(), (originAlign & P::kVAlignCenter) != 0,
                                (originAlign & P::kVAlignBottom) != 0);
    graphic->SetRotation(rotation, -x, -y);
  }
}

bool TText::Setup(const str& label, int width, int height, int textFlags, const str& fontName,
                  int fontSize, const TColor& color) {
  if (width == 0 || height == 0) return false;
  // Assigning a new graphic destroys an earlier one, so a pointer obtained from GetGraphic does
  // not survive a second Setup.
  graphic = TTextGraphic::Create(label, width, height, textFlags, fontName, fontSize, color, true);
  SetSize(width, height);
  // A virtual call. For a plain text it finds the label already in the graphic and returns;
  // TTextEdit's override stores the label as the edited value, puts the cursor at its end and
  // replaces the graphic's text with the escaped or masked form.
  SetLabel(label);
  return true;
}

void TText::SetLabel(const str& text) {
  // The comparison makes repeated calls cheap: TTextEdit sets its display again on every animation
  // step, mostly with the same string, and that must not cause a new layout or a redraw.
  if (!graphic || text == graphic->GetText()) return;
  InvalidateScreen();
  graphic->SetText(text);
}

str TText::GetLabel() const { return graphic ? graphic->GetText() : str(""); }

void TText::GetTextBounds(TRect& bounds) const {
  bounds = graphic ? graphic->GetTextBounds(1.0f) : TRect();
}

void TText::SetColor(const TColor& color) {
  if (!graphic || graphic->GetColor() == color) return;
  graphic->SetColor(color);
  InvalidateScreen();
}

void TText::SetRotation(float degrees, int originX, int originY) {
  if (graphic) graphic->SetRotation(degrees, originX, originY);
}

void TText::Draw() {
  if (!graphic) return;
  TRenderer* renderer = TRenderer::FindInstance();
  if (!renderer) return;
  // The 2D state lasts as long as this guard, so it has to be a named local; a temporary would end
  // before the graphic draws.
  TBegin2dGuard in2d(renderer->Begin2d());
  graphic->Draw(TVec2(0.0f, 0.0f), GetHeight(), scale, alpha, nullptr);
}

void TText::SetScroll(float fraction) {
  if (!graphic) return;
  const auto& lines = graphic->GetLines();
  const int padding = graphic->GetLineSpacing();
  // The first line that must go so that the lines after it fit the box.
  int range = 0;
  float sum = 0.0f;
  for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i) {
    sum += static_cast<float>(lines[i]->height + padding) * scale;
    if (sum > static_cast<float>(graphic->GetHeight())) {
      range = i + 1;
      break;
    }
  }
  const float firstLine = fraction * (static_cast<float>(range) + scrollSlack);
  if (firstLine == graphic->GetScroll()) return;
  graphic->SetScroll(firstLine);
  InvalidateScreen();
}

bool TText::OnMouseDown(const TPoint& point) {
  if (!graphic) return false;
  // A press off any link stores an empty string, which also clears an earlier press; the false
  // answer leaves the press unclaimed.
  pressedLink = graphic->GetLinkAt(point);
  return !pressedLink.IsEmpty();
}

bool TText::OnMouseUp(const TPoint& point) {
  if (pressedLink.IsEmpty()) return false;
  // The link is copied and the member cleared before anything else, so no way out of this method
  // leaves an old press behind. Once the press was on a link the release is claimed too, even when
  // it lands elsewhere.
  const str link = pressedLink;
  pressedLink = str();
  if (!graphic || graphic->GetLinkAt(point) != link) return true;

  // The link's button lies in the same dialog; a text outside any dialog searches its whole
  // tree.
  TWindow* scope = GetModalParent();
  if (!scope) {
    scope = this;
    while (scope->GetParent()) scope = scope->GetParent();
  }
  TWindow* target = scope->FindChild(link, -1);
  if (!target) {
    TSystem::DebugOut(Format(kErrorNotFound, link));
  } else if (auto* button = window_cast<TButton>(target)) {
    button->Press();
  } else {
    TSystem::DebugOut(Format(kErrorNotButton, link));
  }
  return true;
}

bool TText::OnMouseMove(const TPoint& point) {
  if (!graphic) return false;
  // The graphic reports whether the hovered link changed, so moving about within one link, or
  // outside all links, causes no redraw.
  const bool changed = graphic->UpdateHoverLink(point);
  if (changed) InvalidateScreen();
  SetMouseTracking(changed);
  return changed;
}

bool TText::OnMouseLeave() {
  // An empty optional stands for no pointer position, which ends the hover on whatever link had
  // it.
  if (graphic && graphic->UpdateHoverLink(std::nullopt)) InvalidateScreen();
  SetMouseTracking(false);
  return true;
}

}  // namespace FW51

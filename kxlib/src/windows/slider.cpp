/*
 * Turns a window specification into a rail with a thumb, and pointer events into a value from 0 to
 * 1. Init reads the keys, and the rail and thumb setters then derive the thickness through
 * UpdateSize. A press on the thumb records where it was grabbed, OnMouseMove turns later positions
 * into a value, and SetValue moves the thumb and tells the parent. OnMouseUp or OnMouseLeave ends
 * the drag. Orientation decides which axis counts as along the rail, so it must be settled before
 * sizes or positions are worked out.
 */
#include "windows/slider.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/effect.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "script/window_style.h"
#include "windows/image.h"
#include "windows/message.h"
#include "windows/window_manager.h"

namespace FW51 {
namespace {

// Specification keys.
constexpr const char* kKeyWidth = "w";
constexpr const char* kKeyHeight = "h";
constexpr const char* kKeyHorizontal = "hslider";
constexpr const char* kKeyRailTop = "railtop";
constexpr const char* kKeyRailMiddle = "railmid";
constexpr const char* kKeyRailBottom = "railbot";
constexpr const char* kKeyThumb = "sliderimage";
constexpr const char* kKeyThumbRollOver = "sliderrollimage";
constexpr const char* kKeyName = "name";
constexpr const char* kKeyScale = "scale";
constexpr const char* kKeyThumbOffset = "yoffset";
constexpr const char* kKeyValue = "value";

constexpr float kRailDepth = 0.1f;
// The corners of a piece's two triangles, as (u, v): u across the rail, v along it.
constexpr float kCorners[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};

// A missing or empty name gives null without a lookup; the rest of the code treats null as "no
// such piece".
std::shared_ptr<TTexture> FindTexture(const TWindowStyle& style, const char* key) {
  const str name = style.GetString(key, str(""));
  return name.IsEmpty() ? nullptr : TTexture::Get(name);
}

int TextureWidth(const std::shared_ptr<TTexture>& texture) {
  return texture ? static_cast<int>(texture->GetWidth()) : 0;
}

int TextureHeight(const std::shared_ptr<TTexture>& texture) {
  return texture ? static_cast<int>(texture->GetHeight()) : 0;
}

}  // namespace

// The thumb exists from the start, so the methods use it without a null test, even before it has a
// texture or a parent.
TSlider::TSlider() : thumb(new TImage(1)) {}

// The parent link doubles as the ownership mark: until SetThumbImages adds the thumb as a child,
// the slider itself must delete it.
bool TSlider::HasThumb() const { return thumb->GetParent() == this; }

TSlider::~TSlider() {
  if (!HasThumb()) delete thumb;
}

TWindow* TSlider::Create() { return new TSlider(); }

const void* TSlider::ClassId() { return reinterpret_cast<const void*>(&TSlider::Create); }

const char* TSlider::ClassName() const { return "TSlider"; }

bool TSlider::IsKindOf(const void* classId) const {
  return classId == ClassId() || TWindow::IsKindOf(classId);
}

bool TSlider::IsA(const void* classId) const { return IsKindOf(classId); }

void TSlider::Init(const TWindowStyle& style) {
  TWindow::Init(style);
  // The base keys are read on every call, but the slider's own only once, so a repeated Init can't
  // undo a value set since.
  if (initialised) return;
  initialised = true;

  // The default of -1 marks a missing key, so an explicit negative number also leaves the choice
  // to the shape.
  if (style.GetNumber(kKeyHorizontal, -1.0) >= 0.0) {
    horizontal = style.GetBool(kKeyHorizontal, false);
  } else {
    // Both sizes are cut to whole pixels before comparing, and a square counts as vertical.
    horizontal = static_cast<int>(style.GetNumber(kKeyHeight, 0.0)) <
                 static_cast<int>(style.GetNumber(kKeyWidth, 0.0));
  }
  // The thumb has no texture yet, so this position is provisional; the PositionThumb call at the
  // end repeats it with the real thumb length.
  SetValue(static_cast<float>(style.GetNumber(kKeyValue, 0.0)), true);
  const std::shared_ptr<TTexture> thumbTexture = FindTexture(style, kKeyThumb);
  const std::shared_ptr<TTexture> rollOverTexture = FindTexture(style, kKeyThumbRollOver);
  name = style.GetString(kKeyName, str(""));
  // Scale and offset must be set before SetRail and SetThumbImages, which use them to work out the
  // thickness.
  scale = static_cast<float>(style.GetNumber(kKeyScale, 1.0));
  thumbOffset = static_cast<int>(style.GetNumber(kKeyThumbOffset, 0.0));
  SetRail(FindTexture(style, kKeyRailTop), FindTexture(style, kKeyRailMiddle),
          FindTexture(style, kKeyRailBottom));
  SetThumbImages(thumbTexture, rollOverTexture);
  PositionThumb();
}

void TSlider::SetValue(float newValue, bool silent) {
  // NaN is caught first because clamp's comparisons are all false for it and would let it through.
  value = std::isnan(newValue) ? 0.0f : std::clamp(newValue, 0.0f, 1.0f);
  PositionThumb();
  // The message goes out even when the clamped value is the same as before.
  if (!silent) Notify(TMessage::kSliderValChanged);
}

void TSlider::SetRail(const std::shared_ptr<TTexture>& start,
                      const std::shared_ptr<TTexture>& middle,
                      const std::shared_ptr<TTexture>& end) {
  railStart = start;
  railMiddle = middle;
  railEnd = end;
  UpdateSize();
}

void TSlider::SetThumbImages(const std::shared_ptr<TTexture>& thumbTexture,
                             const std::shared_ptr<TTexture>& rollOverTexture) {
  thumbImage = thumbTexture;
  thumbRollImage = rollOverTexture;
  thumb->SetTexture(thumbImage, scale);
  // The thumb joins once; later calls only change the pictures of the same child.
  if (!thumb->GetParent()) AddChild(thumb, true);
  UpdateSize();
}

int TSlider::ThumbStart() const {
  return horizontal ? thumb->GetRect().left : thumb->GetRect().top;
}

int TSlider::ThumbLength() const { return horizontal ? thumb->GetWidth() : thumb->GetHeight(); }

void TSlider::PositionThumb() {
  // The value scales the free travel, not the whole length, so that at 1 the thumb ends flush with
  // the rail. With length 200, thumb 20 and value 0.5 this is 0.5 * 180 = 90; fractions are cut
  // off.
  const auto along = static_cast<int>(value * static_cast<float>(Length() - ThumbLength()));
  if (horizontal) {
    thumb->SetPosition(along, thumbOffset);
  } else {
    thumb->SetPosition(thumbOffset, along);
  }
}

void TSlider::UpdateSize() {
  // The offset counts by its size whatever its sign: a thumb 40 across with offset -3 needs 43.
  int across = (horizontal ? thumb->GetHeight() : thumb->GetWidth()) + std::abs(thumbOffset);
  // Pointers are listed because a list of the shared_ptrs themselves would copy each one.
  for (const auto* texture : {&railStart, &railMiddle, &railEnd}) {
    if (*texture) {
      across =
          std::max(across, static_cast<int>(static_cast<float>((*texture)->GetWidth()) * scale));
    }
  }
  thickness = across;
  // Only the size across the rail is replaced; the length, which the value is mapped onto, stays
  // as it was.
  if (horizontal) {
    SetSize(GetWidth(), thickness);
  } else {
    SetSize(thickness, GetHeight());
  }
}

void TSlider::ShowThumb(bool rollOver) {
  const std::shared_ptr<TTexture>& shown = rollOver && thumbRollImage ? thumbRollImage : thumbImage;
  // The two pictures may differ in size, so a swap can change ThumbLength and with it the travel
  // that OnMouseMove divides by.
  if (thumb->GetTexture() != shown) thumb->SetTexture(shown, scale);
}

void TSlider::Notify(int type) {
  // Without a parent nobody could hear the message, so none is made.
  if (parent) parent->SendMessage(new TMessage(type, name, nullptr));
}

std::vector<TSlider::TRailPiece> TSlider::GetRailPieces() const {
  // Rail textures are laid with their height along the rail in both orientations: a cap 8 wide and
  // 6 high takes up 6 pixels of length.
  const int startLength = TextureHeight(railStart);
  const int endLength = TextureHeight(railEnd);
  // A slider shorter than its caps draws no middle rather than a turned-over one.
  const int middleLength = std::max(0, Length() - startLength - endLength);
  // The entries hold references to the members, so this table must not outlive the call.
  const struct {
    const std::shared_ptr<TTexture>& texture;
    int offset;
    int length;
  } pieces[] = {
      {railStart, 0, startLength},
      {railMiddle, startLength, middleLength},
      {railEnd, startLength + middleLength, endLength},
  };
  // Alpha goes in the top byte over white, leaving the texture's colours unchanged; an alpha of
  // 0.5 gives 0x7fffffff.
  const uint32_t color =
      static_cast<uint32_t>(static_cast<int>(railAlpha * 255.0f) & 0xff) << 24 | 0x00ffffffu;
  std::vector<TRailPiece> out;
  for (const auto& piece : pieces) {
    // A missing cap has length 0, so the middle already reaches to that end.
    if (!piece.texture) continue;
    const int width = TextureWidth(piece.texture);
    const int centre = (thickness - width) / 2;
    TRailPiece drawn{piece.texture, {}};
    for (size_t i = 0; i < drawn.vertices.size(); ++i) {
      const float u = kCorners[i][0];
      const float v = kCorners[i][1];
      const float across = static_cast<float>(centre) + u * static_cast<float>(width);
      const float along = static_cast<float>(piece.offset) + v * static_cast<float>(piece.length);
      // A horizontal slider swaps the axes. With thickness 14, a middle 8 wide at offset 6 and 188
      // long has its (1, 1) corner at x = 194, y = 3 + 8 = 11.
      drawn.vertices[i] = TColorTexturedVertex{
          horizontal ? along : across, horizontal ? across : along, kRailDepth, color, u, v};
    }
    out.push_back(std::move(drawn));
  }
  return out;
}

void TSlider::Draw() {
  TRenderer* renderer = TRenderer::FindInstance();
  if (!renderer) return;
  // The guard leaves 2D mode on every way out, including the return just below.
  TBegin2dGuard in2d(renderer->Begin2d());
  const std::shared_ptr<T2dEffect>& effect = renderer->Get2dEffect();
  if (!effect) return;
  // The effect is shared through the renderer and may hold another drawer's modes, so both are set
  // on each draw.
  effect->SetBlendMode(TEffect::kBlendAlpha);
  // Swapping the axes reverses the winding of the triangles, so culling either side would lose the
  // rail in one orientation.
  effect->SetCullMode(TEffect::kCullNone);
  for (TRailPiece& piece : GetRailPieces()) {
    effect->SetTexture(piece.texture);
    TVertexSet set;
    set.kind = TVertexSet::kSprite;
    // The set only points at the vertices, so the piece must live until DrawVertices returns.
    set.data = piece.vertices.data();
    set.count = static_cast<int>(piece.vertices.size());
    renderer->DrawVertices(TRenderer::kTriangles, set);
  }
}

bool TSlider::OnMouseDown(const TPoint& point) {
  if (!HasThumb()) return false;
  const TRect thumbRect = thumb->GetRect();
  if (thumbRect.Contains(point)) {
    // Remembering the grab point keeps the thumb from jumping under the pointer: grabbed 5 pixels
    // in, a move to 95 puts its start at 90.
    dragOffsetX = point.x - thumbRect.left;
    dragOffsetY = point.y - thumbRect.top;
    dragging = true;
    SetMouseTracking(true);
    return true;
  }
  // The value stays put; paging is up to the receiver. A press beside the thumb but not before its
  // start counts as page down.
  Notify(Along(point) < ThumbStart() ? TMessage::kSliderPageUp : TMessage::kSliderPageDown);
  return true;
}

bool TSlider::OnMouseMove(const TPoint& point) {
  // This runs before the travel is computed, since the roll-over picture may change the thumb's
  // length. A drag keeps that picture even when the pointer is off the thumb.
  ShowThumb(dragging || thumb->GetRect().Contains(point));
  if (GetLocalRect().Contains(point) || dragging) {
    SetMouseTracking(true);
  } else {
    SetMouseTracking(false);
    ShowThumb(false);
  }
  // Plain hovering updates the picture and tracking but leaves the event unconsumed.
  if (!dragging) return false;
  const int travel = Length() - ThumbLength();
  // A thumb at least as long as the slider has nowhere to go.
  const float newValue =
      travel <= 0 ? 0.0f
                  : static_cast<float>(Along(point) - (horizontal ? dragOffsetX : dragOffsetY)) /
                        static_cast<float>(travel);
  // Positions beyond either end give values outside 0 .. 1, which SetValue clamps.
  SetValue(newValue, false);
  return true;
}

bool TSlider::OnMouseUp(const TPoint& point) {
  if (!dragging) return false;
  dragging = false;
  ShowThumb(thumb->GetRect().Contains(point));
  // Released inside, the slider keeps tracking, as for a hovering pointer; released outside, it
  // lets go.
  if (!GetLocalRect().Contains(point)) {
    SetMouseTracking(false);
    ShowThumb(false);
  }
  Notify(TMessage::kSliderMouseUp);
  dragOffsetX = 0;
  dragOffsetY = 0;
  return true;
}

bool TSlider::OnMouseLeave() {
  // A held pointer that only left the slider drags on; otherwise the drag ends where it is.
  const TWindowManager* manager = TWindowManager::GetInstance();
  if (dragging && manager && manager->IsHeldPointerLeaving()) return true;
  // A drag cut short sends the same message as a release, so the receiver need not tell them
  // apart; the value stays as the last move left it.
  if (dragging) {
    dragging = false;
    dragOffsetX = 0;
    dragOffsetY = 0;
    Notify(TMessage::kSliderMouseUp);
  }
  ShowThumb(false);
  SetMouseTracking(false);
  return true;
}

}  // namespace FW51

/*
 * Builds and walks a tree of sprites, where drawing, bounds and point tests all work the same way:
 * CombineParams folds the parent's parameters into the sprite's own, and the result is handed down
 * to the children with the depth reduced by one. Drawing relies on the child list being in layer
 * order, which AddChild and SetLayer restore unless told not to. Ownership runs downwards through
 * shared pointers, while the link to the parent is a raw pointer that RemoveChild and the
 * destructor must clear. Init fills a sprite from a script table, and a shared counter follows
 * construction and destruction.
 */
#include "sprites/sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/format.h"
#include "core/platform.h"
#include "core/screen_mark.h"
#include "render/texture.h"
#include "script/lua_table.h"
#include "script/window_style.h"

namespace FW51 {
namespace {

constexpr const char* kSpriteCountSetting = "current_sprite_count";

// Keys of the attribute table read by Init.
constexpr const char* kKeyName = "name";
constexpr const char* kKeyLayer = "layer";
constexpr const char* kKeyImage = "image";
constexpr const char* kKeyVisible = "visible";
constexpr const char* kKeyAlpha = "alpha";
constexpr const char* kKeyFlags = "flags";
constexpr const char* kKeyTint = "tint";
constexpr const char* kKeyMatrix = "matrix";
constexpr const char* kKeyX = "x";
constexpr const char* kKeyY = "y";
constexpr const char* kKeyScale = "scale";
constexpr const char* kKeyRotate = "rotate";
constexpr const char* kKeyGeometry = "geometry";

// Changed only by the constructor and destructor, so derived kinds are counted too; it is a plain
// int with no locking.
int gLiveSprites = 0;

void PublishLiveCount() { TPlatform::SetSetting(kSpriteCountSetting, Format("%d", gLiveSprites)); }

// A script number truncated toward zero, clamped into int (NaN gives 0).
int TruncateToInt(double value) {
  // NaN has to be caught first: it would pass through the clamp unchanged, and converting it to
  // int is undefined.
  if (std::isnan(value)) return 0;
  constexpr double kMin = std::numeric_limits<int>::min();
  constexpr double kMax = std::numeric_limits<int>::max();
  // Clamping happens while the value is still a double, because casting an out-of-range double is
  // undefined. For example, -2.7 gives -2 and 1e12 gives the largest int.
  return static_cast<int>(std::clamp(std::trunc(value), kMin, kMax));
}

// The address of this function serves as the class id and is later called through TFactory, so its
// signature must stay identical to that type.
std::shared_ptr<TSprite> MakeSprite() { return TSprite::Create(0); }

}  // namespace

std::shared_ptr<TSprite> TSprite::Create(int layer, const std::shared_ptr<TTexture>& texture) {
  auto sprite = std::make_shared<TSprite>(layer);
  if (texture) sprite->SetTexture(texture);
  return sprite;
}

const void* TSprite::ClassId() { return reinterpret_cast<const void*>(&MakeSprite); }

// The id is cast back to a function pointer and called, so apart from null it must be a value that
// came from a kind's ClassId.
std::shared_ptr<TSprite> TSprite::CreateFromClassId(const void* classId) {
  if (!classId) return nullptr;
  return reinterpret_cast<TFactory>(const_cast<void*>(classId))();
}

int TSprite::GetLiveCount() { return gLiveSprites; }

TSprite::TSprite(int layer) : layer(layer) {
  ++gLiveSprites;
  PublishLiveCount();
}

TSprite::~TSprite() {
  // Children can outlive this sprite when someone else holds a reference, so their raw parent
  // pointers are reset before they dangle.
  for (const std::shared_ptr<TSprite>& child : children) child->parent = nullptr;
  children.clear();
  --gLiveSprites;
  PublishLiveCount();
}

const char* TSprite::ClassName() const { return "TSprite"; }

// This is the root kind, with no base to ask, so the test is the same as in IsA.
bool TSprite::IsKindOf(const void* classId) const { return classId == TSprite::ClassId(); }

bool TSprite::IsA(const void* classId) const { return classId == TSprite::ClassId(); }

TDrawParams TSprite::CombineParams(const TDrawParams& parentParams) const {
  TDrawParams combined = params;
  combined.matrix = params.matrix * parentParams.matrix;
  combined.alpha = params.alpha * parentParams.alpha;
  // Only the two lowest flag bits are inherited, and they toggle: own 1 under parent 3 gives 2,
  // and own 1 under parent 1 cancels to 0. Higher parent bits are dropped.
  combined.flags = params.flags ^ (parentParams.flags & 3);
  if (params.blendMode == TDrawParams::kKeepBlendMode) combined.blendMode = parentParams.blendMode;
  return combined;
}

void TSprite::Draw(const TDrawParams& parentParams, int depth) {
  if (!visible) return;
  const TDrawParams combined = CombineParams(parentParams);
  // A negative depth keeps falling as it is passed down and so never meets this test, which is how
  // it reaches the whole subtree.
  if (depth == 0) {
    DrawSelf(combined);
    return;
  }
  // Indexes and a held reference keep the walk safe when a child changes the list as it draws.
  size_t i = 0;
  // Stops at the first child whose layer is not negative, so the list must be sorted: layers -2,
  // -1, 0, 3 put two children behind the texture. A negative layer left unsorted after a 0 would
  // draw in front.
  for (; i < children.size() && children[i]->layer < 0; ++i) {
    const std::shared_ptr<TSprite> child = children[i];
    child->Draw(combined, depth - 1);
  }
  DrawSelf(combined);
  for (; i < children.size(); ++i) {
    const std::shared_ptr<TSprite> child = children[i];
    child->Draw(combined, depth - 1);
  }
}

bool TSprite::RemoveChild(const std::shared_ptr<TSprite>& child) {
  const auto it = std::find(children.begin(), children.end(), child);
  if (it == children.end()) return false;
  (*it)->parent = nullptr;
  // The parent pointer is cleared before this step because erasing may release the last reference
  // and destroy the child.
  children.erase(it);
  TScreenMark::Set();
  return true;
}

TRect TSprite::GetOwnBounds(const TDrawParams& combined) {
  if (!texture) return kEmptyBounds;
  TVec2 corners[4];
  texture->GetQuad(combined, corners, nullptr);
  // The quad may be rotated or flipped, so no corner can be assumed to be the top left; the box
  // grows from the first corner over all four.
  float left = corners[0].x, top = corners[0].y, right = corners[0].x, bottom = corners[0].y;
  for (const TVec2& corner : corners) {
    left = std::min(left, corner.x);
    top = std::min(top, corner.y);
    right = std::max(right, corner.x);
    bottom = std::max(bottom, corner.y);
  }
  // Edges are cut toward zero, not rounded outwards: x from -2.7 to 10.9 gives left -2 and right
  // 10.
  return TRect(TruncateToInt(left), TruncateToInt(top), TruncateToInt(right),
               TruncateToInt(bottom));
}

TRect TSprite::GetBounds(const TDrawParams& parentParams, int depth) {
  const TDrawParams combined = CombineParams(parentParams);
  TRect bounds = GetOwnBounds(combined);
  if (depth == 0) return bounds;
  for (size_t i = 0; i < children.size(); ++i) {
    const std::shared_ptr<TSprite> child = children[i];
    bounds = TRect::Union(bounds, child->GetBounds(combined, depth - 1));
  }
  return bounds;
}

bool TSprite::HitTest(int x, int y, const TDrawParams& parentParams, int, int depth) {
  if (!visible) return false;
  // Visibility is checked for this sprite alone; GetBounds does not look at it, so the area of a
  // hidden child still counts as a hit here, unlike in IsDrawnAt.
  return GetBounds(parentParams, depth).Contains(TPoint(x, y));
}

bool TSprite::IsDrawnAt(const TVec2& point, const TDrawParams& parentParams, int depth) {
  if (!visible) return false;
  const TDrawParams combined = CombineParams(parentParams);
  // The answer is only yes or no, so layer order does not matter and the search ends at the first
  // texture that shows something.
  if (texture && texture->IsDrawnAt(combined, point)) return true;
  if (depth == 0) return false;
  for (size_t i = 0; i < children.size(); ++i) {
    const std::shared_ptr<TSprite> child = children[i];
    if (child->IsDrawnAt(point, combined, depth - 1)) return true;
  }
  return false;
}

void TSprite::SetTexture(const std::shared_ptr<TTexture>& value) {
  if (value == texture) return;
  texture = value;
  TScreenMark::Set();
}

void TSprite::PostInit(const TWindowStyle&) {}

void TSprite::SortChildren() {
  std::sort(children.begin(), children.end(),
            [](const std::shared_ptr<TSprite>& a, const std::shared_ptr<TSprite>& b) {
              return a->layer < b->layer;
            });
}

void TSprite::DrawSelf(const TDrawParams& combined) {
  if (texture) texture->Draw(combined);
}

void TSprite::AddChild(const std::shared_ptr<TSprite>& child, bool noSort) {
  if (!child || child->parent == this) return;
  // A sprite cannot become its own descendant: the tree would own itself.
  for (const TSprite* up = this; up; up = up->parent) {
    if (up == child.get()) return;
  }
  // Leaving the old parent must come first: RemoveChild resets the parent pointer, which is set to
  // this sprite further down, and the child never sits in two lists.
  if (child->parent) child->parent->RemoveChild(child);
  children.push_back(child);
  // With noSort a caller can add several children and then call SortChildren once; until then Draw
  // may put them on the wrong side of the texture.
  if (!noSort) SortChildren();
  child->parent = this;
  TScreenMark::Set();
}

void TSprite::SetLayer(int value, bool noSort) {
  if (value == layer) return;
  layer = value;
  // The order lives in the parent's list, so a sprite without a parent has nothing to re-sort.
  if (parent && !noSort) parent->SortChildren();
  TScreenMark::Set();
}

std::shared_ptr<TSprite> TSprite::FindChild(const str& wanted, int depth) {
  // Locking the weak pointer yields null, where shared_from_this would throw, if no shared pointer
  // owns the sprite.
  if (name.Equals(wanted)) return weak_from_this().lock();
  if (depth == 0) return nullptr;
  for (const std::shared_ptr<TSprite>& child : children) {
    if (std::shared_ptr<TSprite> found = child->FindChild(wanted, depth - 1)) return found;
  }
  return nullptr;
}

// The third matrix row holds the translation, so this is the position relative to the parent, not
// on the screen.
TVec2 TSprite::GetPosition() const { return TVec2(params.matrix[2].x, params.matrix[2].y); }

void TSprite::SetPosition(const TVec2& position) {
  if (params.matrix[2].x == position.x && params.matrix[2].y == position.y) return;
  params.matrix[2].x = position.x;
  params.matrix[2].y = position.y;
  TScreenMark::Set();
}

void TSprite::SetVisible(bool on) {
  if (visible == on) return;
  visible = on;
  TScreenMark::Set();
}

void TSprite::Init(const TWindowStyle& style) {
  name = style.GetString(kKeyName, "");
  // The current layer is the default, so a table without this key leaves it alone; alpha and flags
  // work likewise, whereas a missing visible key turns the sprite visible.
  const int newLayer = TruncateToInt(style.GetNumber(kKeyLayer, layer));
  if (newLayer != layer) SetLayer(newLayer, false);
  const str image = style.GetString(kKeyImage, "");
  if (!image.IsEmpty()) SetTexture(TTexture::Get(image));
  visible = style.GetBool(kKeyVisible, true);
  params.alpha = static_cast<float>(style.GetNumber(kKeyAlpha, params.alpha));
  params.flags = TruncateToInt(style.GetNumber(kKeyFlags, params.flags));

  if (const std::unique_ptr<TLuaTable> tint{style.GetTable(kKeyTint)};
      tint && tint->GetType() == LUA_TTABLE) {
    TColor& color = params.tint;
    // Each channel defaults to its present value, so a table of {1, 0.5} changes red and green and
    // keeps blue and alpha.
    color = TColor(static_cast<float>(tint->GetNumberAt(1, color.r)),
                   static_cast<float>(tint->GetNumberAt(2, color.g)),
                   static_cast<float>(tint->GetNumberAt(3, color.b)),
                   static_cast<float>(tint->GetNumberAt(4, color.a)));
  }

  if (const std::unique_ptr<TLuaTable> matrix{style.GetTable(kKeyMatrix)};
      matrix && matrix->GetType() == LUA_TTABLE) {
    const double defaults[6] = {1, 0, 0, 1, 0, 0};
    float m[6];
    // Script indexes start at 1, and missing entries come from the identity matrix. {2, 0, 0, 2,
    // 30, 40} doubles the size and places the sprite at (30, 40).
    for (int i = 0; i < 6; ++i) m[i] = static_cast<float>(matrix->GetNumberAt(i + 1, defaults[i]));
    params.matrix = TMat3(m[0], m[1], 0, m[2], m[3], 0, m[4], m[5], 1);
    // A matrix table replaces the whole transform, so x, y, scale, rotate and geometry are not
    // read at all.
    return;
  }

  const TVec2 xy(static_cast<float>(style.GetNumber(kKeyX, 0.0)),
                 static_cast<float>(style.GetNumber(kKeyY, 0.0)));
  const float scale = static_cast<float>(style.GetNumber(kKeyScale, 1.0));
  const float rotate = static_cast<float>(style.GetNumber(kKeyRotate, 0.0));
  if (scale != 1.0f) params.matrix.Scale(scale);
  if (rotate != 0.0f) params.matrix.Rotate(rotate);
  const str geometry = style.GetString(kKeyGeometry, "");
  // The position goes in last because it overwrites the translation row, whatever scaling and
  // rotating did to it. A geometry text takes precedence over x and y.
  SetPosition(geometry.IsEmpty() ? xy : GeometryCentre(geometry));
}

TVec2 GeometryCentre(const str& geometry) {
  const char* text = geometry.c_str();
  char* end = nullptr;
  const float width = static_cast<float>(std::strtoul(text, &end, 0));
  // Text with no 'x' after the first number is taken as a width alone: "200" gives (100, 0).
  if (*end != 'x') return TVec2(width / 2.0f, 0.0f);
  const float height = static_cast<float>(std::strtoul(end + 1, &end, 0));
  // Each call resumes where the previous one stopped, and strtol accepts the sign itself, so the
  // '+' or '-' needs no skipping. "200x100+10-20" gives x 10 and y -20, hence the centre (110,
  // 30).
  const float x = static_cast<float>(std::strtol(end, &end, 10));
  const float y = static_cast<float>(std::strtol(end, &end, 10));
  return TVec2(x + width / 2.0f, y + height / 2.0f);
}

}  // namespace FW51

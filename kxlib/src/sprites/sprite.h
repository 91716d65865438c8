#pragma once
// The 2D scene-graph node: an optional texture drawn with the sprite's own draw parameters, a
// layer, a name, a visible flag and children kept sorted by layer. Children on negative layers
// draw before the parent's texture, the others after it. Sprites are always held by shared
// pointers; a parent owns its children. A change of position, visibility, layer, texture or
// children marks the screen (core/screen_mark.h); the parameters reached through GetParams do
// not. Main thread only.
#include <memory>
#include <vector>

#include "core/rect.h"
#include "core/str.h"
#include "render/draw_params.h"

namespace FW51 {

class TTexture;
class TWindowStyle;

class TSprite : public std::enable_shared_from_this<TSprite> {
 public:
  // Makes a sprite of layer 0; a sprite kind's class id is the address of its factory.
  using TFactory = std::shared_ptr<TSprite> (*)();

  // Bounds of a sprite that has nothing of its own: any union with a real rectangle gives it.
  static constexpr TRect kEmptyBounds{10000000, 10000000, -10000000, -10000000};

  // A new sprite of the layer; a non-null texture goes through SetTexture.
  static std::shared_ptr<TSprite> Create(int layer,
                                         const std::shared_ptr<TTexture>& texture = nullptr);
  static const void* ClassId();
  // A new sprite from the factory behind a class id; null for a null id.
  static std::shared_ptr<TSprite> CreateFromClassId(const void* classId);
  // Sprites alive now, of every kind (also in the setting "current_sprite_count").
  static int GetLiveCount();

  explicit TSprite(int layer);
  TSprite(const TSprite&) = delete;
  TSprite& operator=(const TSprite&) = delete;

  virtual const char* ClassName() const;
  // True for the class ids of this kind and its bases.
  virtual bool IsKindOf(const void* classId) const;
  virtual bool IsA(const void* classId) const;
  virtual ~TSprite();
  // Draws the subtree under the parent's parameters; depth 0 draws only the sprite's own
  // texture, a negative depth the whole subtree.
  virtual void Draw(const TDrawParams& parent, int depth);
  // False when the child is not in the list.
  virtual bool RemoveChild(const std::shared_ptr<TSprite>& child);
  // The subtree's extent under the parent's parameters (visible or not); kEmptyBounds when
  // nothing has a texture.
  virtual TRect GetBounds(const TDrawParams& parent, int depth);
  // True when the sprite is visible and the point lies in its bounds (right and bottom edges
  // outside). reserved is not read.
  virtual bool HitTest(int x, int y, const TDrawParams& parent, int reserved, int depth);
  // Whether drawing the subtree under the parent's parameters shows a texel at the point: where
  // a texture is seen, not just its rectangle. An invisible sprite and its children show none.
  virtual bool IsDrawnAt(const TVec2& point, const TDrawParams& parent, int depth);
  virtual void SetTexture(const std::shared_ptr<TTexture>& texture);
  // Reads name, layer, image, visible, alpha, flags, tint, matrix or x/y/scale/rotate/geometry.
  virtual void Init(const TWindowStyle& style);
  // After the specification's children were created from Lua; nothing here.
  virtual void PostInit(const TWindowStyle& style);
  // Orders the children by layer, ascending (equal layers in no fixed order).
  virtual void SortChildren();
  // Draws the texture with the combined parameters; nothing without a texture.
  virtual void DrawSelf(const TDrawParams& params);

  // Moves the child here from any other parent; a child already here stays where it is.
  void AddChild(const std::shared_ptr<TSprite>& child, bool noSort = false);
  // Re-sorts the parent's children unless noSort or the layer is unchanged.
  void SetLayer(int layer, bool noSort = false);
  void SetVisible(bool on);
  // The sprite itself when its name matches, else the first match among the children down to
  // depth levels (negative: the whole subtree); null when none.
  std::shared_ptr<TSprite> FindChild(const str& name, int depth);

  // The own parameters with the parent's applied: matrices multiplied (own first), alphas
  // multiplied, the parent's flips toggling the own ones, the parent's blend mode when the own
  // one is -1.
  TDrawParams CombineParams(const TDrawParams& parent) const;

  const str& GetName() const { return name; }
  void SetName(const str& value) { name = value; }
  int GetLayer() const { return layer; }
  bool IsVisible() const { return visible; }
  const std::shared_ptr<TTexture>& GetTexture() const { return texture; }
  TDrawParams& GetParams() { return params; }
  const TDrawParams& GetParams() const { return params; }
  TVec2 GetPosition() const;
  void SetPosition(const TVec2& position);
  TSprite* GetParent() const { return parent; }
  const std::vector<std::shared_ptr<TSprite>>& GetChildren() const { return children; }

 protected:
  // The extent of the sprite's own texture drawn with the combined parameters; kEmptyBounds
  // without a texture.
  virtual TRect GetOwnBounds(const TDrawParams& combined);

 private:
  TSprite* parent = nullptr;
  bool visible = true;
  int layer;
  std::shared_ptr<TTexture> texture;
  TDrawParams params{TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0};
  str name;
  std::vector<std::shared_ptr<TSprite>> children;
};

// The position of a window-script geometry text "WxH+X+Y": the centre of that rectangle.
TVec2 GeometryCentre(const str& geometry);

}  // namespace FW51

#pragma once
// The draw helpers of the screens, the floor, the stations and the HUD: each builds the draw
// parameters of one textured quad from plain arguments and makes the one draw call. The
// caller opens the renderer's 2D mode around them. Angles are radians; the flags are those of
// FW51::TDrawParams, passed through unchanged. A null texture or sprite draws nothing.
#include <functional>
#include <memory>

#include "core/color.h"
#include "core/rect.h"
#include "core/vec.h"

namespace FW51 {
class TAnimatedSprite;
class TRenderer;
class TTexture;
}  // namespace FW51

namespace TDrawUtil {

// Runs the drawing inside the renderer's 2D mode, handing it the renderer; nothing without a
// renderer or outside a frame.
void DrawIn2d(const std::function<void(FW51::TRenderer& renderer)>& draw);

// At the position, uniformly scaled, then turned; the registration point when given.
void DrawTexture(const std::shared_ptr<FW51::TTexture>& texture, const FW51::TVec2& position,
                 float alpha, float scale, float rotation, const FW51::TVec2* registration,
                 int flags);

// Scaled by the two factors along the axes, then turned; the registration point, tint and
// source rectangle (texture pixels) when given.
void DrawTextureTinted(const std::shared_ptr<FW51::TTexture>& texture, const FW51::TVec2& position,
                       float alpha, float scaleX, float scaleY, float rotation,
                       const FW51::TVec2* registration, const FW51::TColor* tint, int flags,
                       const FW51::TRect* sourceRect);

void DrawTextureAt(const std::shared_ptr<FW51::TTexture>& texture, float x, float y, float alpha,
                   float scale, float rotation, int flags);

// The sprite's own draw (an animated sprite advances its animation first), its whole tree.
void DrawAnimatedSpriteAt(const std::shared_ptr<FW51::TAnimatedSprite>& sprite, float x, float y,
                          float alpha, float scale, float rotation, int flags);

}  // namespace TDrawUtil

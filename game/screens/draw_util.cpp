/*
 * Turns plain arguments into the draw parameters of one call and makes that call on a texture or
 * an animated sprite. Each helper fills the scale first, then turns the matrix, then sets the
 * optional fields, and returns early when there is nothing to draw. DrawIn2d supplies the 2D mode
 * that the other helpers expect around them.
 */
#include "game/screens/draw_util.h"

#include "render/draw_params.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "sprites/animated_sprite.h"

namespace TDrawUtil {
namespace {

// Every depth of the sprite's tree.
constexpr int kAllChildren = -1;

// A turn of 0 leaves the matrix as it is; skipping it saves the per-draw product.
void Turn(FW51::TDrawParams& params, float rotation) {
  if (rotation != 0.0f) params.matrix.Rotate(rotation);
}

}  // namespace

void DrawIn2d(const std::function<void(FW51::TRenderer& renderer)>& draw) {
  FW51::TRenderer* renderer = FW51::TRenderer::FindInstance();
  if (!renderer) return;
  // The guard holds the 2D mode until the function returns, so it covers the whole drawing.
  // Begin2d may not succeed, hence the check before the drawing runs.
  FW51::TBegin2dGuard in2d(renderer->Begin2d());
  if (renderer->IsIn2d()) draw(*renderer);
}

void DrawTexture(const std::shared_ptr<FW51::TTexture>& texture, const FW51::TVec2& position,
                 float alpha, float scale, float rotation, const FW51::TVec2* registration,
                 int flags) {
  if (!texture) return;
  FW51::TDrawParams params(position, alpha, scale, flags);
  Turn(params, rotation);
  if (registration) params.registration = *registration;
  texture->Draw(params);
}

void DrawTextureTinted(const std::shared_ptr<FW51::TTexture>& texture, const FW51::TVec2& position,
                       float alpha, float scaleX, float scaleY, float rotation,
                       const FW51::TVec2* registration, const FW51::TColor* tint, int flags,
                       const FW51::TRect* sourceRect) {
  if (!texture) return;
  FW51::TDrawParams params(position, alpha, 1.0f, 0);
  // The two factors replace the diagonal before the turn; written after it, they would overwrite
  // parts of the rotation. With factors 3 and 1 and a quarter turn, the axes (3, 0) and (0, 1)
  // become (0, 3) and (-1, 0).
  params.matrix[0].x = scaleX;
  params.matrix[1].y = scaleY;
  Turn(params, rotation);
  if (registration) params.registration = *registration;
  // Optional values only fill their fields. No flag bit is added for them, so the caller passes
  // bits such as kUseSourceRect itself.
  if (tint) params.tint = *tint;
  params.flags = flags;
  if (sourceRect) params.sourceRect = *sourceRect;
  texture->Draw(params);
}

void DrawTextureAt(const std::shared_ptr<FW51::TTexture>& texture, float x, float y, float alpha,
                   float scale, float rotation, int flags) {
  if (!texture) return;
  FW51::TDrawParams params(FW51::TVec2(x, y), alpha, scale, flags);
  Turn(params, rotation);
  texture->Draw(params);
}

void DrawAnimatedSpriteAt(const std::shared_ptr<FW51::TAnimatedSprite>& sprite, float x, float y,
                          float alpha, float scale, float rotation, int flags) {
  if (!sprite) return;
  FW51::TDrawParams params(FW51::TVec2(x, y), alpha, scale, flags);
  Turn(params, rotation);
  sprite->Draw(params, kAllChildren);
}

}  // namespace TDrawUtil

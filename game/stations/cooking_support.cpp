/*
 * Converts numbers from data to int, makes sprites from animation names, and draws or hit-tests a
 * sprite at a point. Drawing and hit-testing build their parameters in the same helper, so a point
 * counts as hit by the same placement that is shown.
 */
#include "game/stations/cooking_support.h"

#include <cmath>
#include <limits>

#include "core/format.h"
#include "core/system.h"
#include "render/draw_params.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"

namespace {

constexpr const char kNoAnimation[] = "Cooking: no animation file for \"%s\"";
// Every depth of the sprite's tree.
constexpr int kWholeTree = -1;

FW51::TDrawParams SpriteParams(float x, float y, float scale, float rotation) {
  FW51::TDrawParams params(FW51::TVec2(x, y), 1.0f, scale, 0);
  // Turns a matrix that already holds position and scale.
  if (rotation != 0.0f) params.matrix.Rotate(rotation);
  return params;
}

}  // namespace

int TruncateToInt(double value) {
  // NaN fails every comparison below and would reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  constexpr double kLow = std::numeric_limits<int>::min();
  constexpr double kHigh = std::numeric_limits<int>::max();
  // Clamping comes before the cast for the same reason: 1e10 gives the largest int, while -3.7
  // passes through and becomes -3.
  if (value <= kLow) return std::numeric_limits<int>::min();
  if (value >= kHigh) return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}

std::shared_ptr<FW51::TAnimatedSprite> MakeAnimation(const FW51::str& name,
                                                     const std::shared_ptr<FW51::TClock>& clock) {
  if (name.IsEmpty()) return nullptr;
  auto sprite = FW51::TAnimatedSprite::Create(0);
  if (clock) sprite->SetClock(clock);
  if (auto texture = FW51::TAnimatedTexture::Get(name, false)) {
    sprite->SetTexture(texture);
  } else {
    FW51::TSystem::DebugOut(FW51::Format(kNoAnimation, name));
  }
  // Runs with or without a texture, so the caller gets a stopped sprite either way.
  sprite->StopAnimation();
  return sprite;
}

void DrawSpriteAt(const std::shared_ptr<FW51::TAnimatedSprite>& sprite, float x, float y,
                  float scale, float rotation) {
  if (sprite) sprite->Draw(SpriteParams(x, y, scale, rotation), kWholeTree);
}

bool IsSpriteDrawnAt(const std::shared_ptr<FW51::TAnimatedSprite>& sprite, float x, float y,
                     float scale, float rotation, const FW51::TVec2& point) {
  return sprite && sprite->IsDrawnAt(point, SpriteParams(x, y, scale, rotation), kWholeTree);
}

#pragma once
// Small pieces the dish, its steps, ingredients, panels and plate share: owned Lua table
// wrappers, numbers of Lua data truncated safely, animations made by name, and sprites drawn
// at a point.
#include <memory>

#include "core/str.h"
#include "core/vec.h"

namespace FW51 {
class TAnimatedSprite;
class TClock;
class TLuaTable;
}  // namespace FW51

using TLuaTablePtr = std::unique_ptr<FW51::TLuaTable>;

// Toward zero; NaN gives 0, values beyond the int range the nearest end.
int TruncateToInt(double value);

// A sprite of the named animation, stopped on frame 0, driven by the clock when one is given.
// An empty name gives null; a name that finds no animation file gives the sprite without
// texture and a trace line.
std::shared_ptr<FW51::TAnimatedSprite> MakeAnimation(
    const FW51::str& name, const std::shared_ptr<FW51::TClock>& clock = nullptr);

// The sprite's current frame at the point, scaled, then turned (radians). Nothing for null.
void DrawSpriteAt(const std::shared_ptr<FW51::TAnimatedSprite>& sprite, float x, float y,
                  float scale, float rotation);
// Whether DrawSpriteAt with these values shows the sprite at the point, a pixel's centre.
bool IsSpriteDrawnAt(const std::shared_ptr<FW51::TAnimatedSprite>& sprite, float x, float y,
                     float scale, float rotation, const FW51::TVec2& point);

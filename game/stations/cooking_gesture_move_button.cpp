/*
 * Draws the handle of the cooking gesture window and tells where it lies, at a point chosen by the
 * window's current edge. Init must come first, as it supplies the window, the layout and the
 * sprite. Drawing and bounds look up the edge on each call, so the handle follows the window
 * without being told. Without a sprite it draws nothing and has empty bounds, but still tracks its
 * press.
 */
#include "game/stations/cooking_gesture_move_button.h"

#include "game/stations/cooking_gesture_window.h"
#include "game/stations/cooking_support.h"
#include "render/renderer.h"
#include "script/lua_table.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace {

constexpr int kReleasedFrame = 0;
constexpr int kPressedFrame = 1;

}  // namespace

TCookingGestureMoveButton::TCookingGestureMoveButton() = default;

TCookingGestureMoveButton::~TCookingGestureMoveButton() = default;

void TCookingGestureMoveButton::Init(TCookingGestureWindow* owner) {
  // Kept without ownership and read on later calls, so the window must outlive its use here. It is
  // set before the early return below.
  window = owner;
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindowScript* script = manager ? manager->GetScript() : nullptr;
  const TLuaTablePtr config(script ? script->GetGlobalTable(kConfigTable) : nullptr);
  if (!config) return;
  layout.Read(config.get());
  const FW51::str anim = config->GetString("anim", "");
  if (!anim.IsEmpty()) sprite = MakeAnimation(anim);
}

// Before Init there is no window, and the top edge stands in.
int TCookingGestureMoveButton::GetDock() const { return window ? window->GetDock() : eDockTop; }

void TCookingGestureMoveButton::Draw() {
  if (!sprite) return;
  FW51::TRenderer* renderer = FW51::TRenderer::GetInstance();
  FW51::TBegin2dGuard in2d(renderer->Begin2d());
  const FW51::TPoint& at = layout.GetPoint(GetDock());
  DrawSpriteAt(sprite, static_cast<float>(at.x), static_cast<float>(at.y), 1.0f, 0.0f);
}

FW51::TRect TCookingGestureMoveButton::GetBounds() const {
  if (!sprite || !sprite->GetAnimatedTexture()) return FW51::TRect();
  const FW51::TRect frames = sprite->GetAnimatedTexture()->GetBounds();
  const FW51::TPoint& at = layout.GetPoint(GetDock());
  return FW51::TRect(frames.left + at.x, frames.top + at.y, frames.right + at.x,
                     frames.bottom + at.y);
}

void TCookingGestureMoveButton::Press() {
  pressed = true;
  if (sprite) sprite->SetFrame(kPressedFrame);
}

void TCookingGestureMoveButton::Release() {
  pressed = false;
  if (sprite) sprite->SetFrame(kReleasedFrame);
}

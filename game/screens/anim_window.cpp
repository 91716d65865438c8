/*
 * Sets a sprite up from the window's spec, fits the window to the animation's bounds and draws the
 * sprite with a coloured overlay on top. PostChildrenInit makes these choices once; Draw then
 * works from the stored offset, flip and colour. Only the main sprite is played or held on a
 * frame, and the overlay follows it.
 */
#include "game/screens/anim_window.h"

#include "core/str.h"
#include "game/screens/draw_util.h"
#include "game/sim/customer_type.h"
#include "render/draw_params.h"
#include "script/window_style.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"

namespace {

constexpr const char kAnimKey[] = "anim";
constexpr const char kTextureKey[] = "texture";
constexpr const char kScriptKey[] = "script";
constexpr const char kTintKey[] = "tint";
constexpr const char kColorKey[] = "color";
constexpr const char kFlipKey[] = "flip";
constexpr const char kFrameKey[] = "frame";
constexpr const char kImageOption[] = "?image=";
constexpr int kAllChildren = -1;

// The animated texture of the file, with the image set when one is given.
std::shared_ptr<FW51::TAnimatedTexture> AnimationOf(const FW51::str& anim,
                                                    const FW51::str& images) {
  return FW51::TAnimatedTexture::Get(images.IsEmpty() ? anim : anim + kImageOption + images, true);
}

}  // namespace

TAnimWindow::TAnimWindow() : sprite(FW51::TAnimatedSprite::Create(0)) {}

TAnimWindow::~TAnimWindow() = default;

void TAnimWindow::PostChildrenInit(const FW51::TWindowStyle& style) {
  FW51::TWindow::PostChildrenInit(style);
  const FW51::str anim = style.GetString(kAnimKey, "");
  const FW51::str texture = style.GetString(kTextureKey, "");
  const FW51::str script = style.GetString(kScriptKey, "");
  const FW51::str tint = style.GetString(kTintKey, "");
  colorIndex = static_cast<int>(style.GetNumber(kColorKey, -1));
  // Only exactly 1 mirrors: 2 and 0.5 leave the picture as it is.
  flip = style.GetNumber(kFlipKey, 0) == 1.0;
  const int frame = static_cast<int>(style.GetNumber(kFrameKey, -1));

  sprite->SetTexture(AnimationOf(anim, texture));
  if (!tint.IsEmpty()) {
    overlay = FW51::TAnimatedSprite::Create(0);
    overlay->SetTexture(AnimationOf(anim, tint));
  }
  if (script.IsEmpty()) {
    // A script wins over a frame, and the default of -1 leaves the sprite's frame untouched.
    if (frame >= 0) sprite->SetFrame(frame);
  } else {
    sprite->PlayAnimation(script);
    ScheduleAnimation(kStepMs, FW51::TAnimTask::kAfterRun);
  }

  const std::shared_ptr<FW51::TAnimatedTexture>& animation = sprite->GetAnimatedTexture();
  // Without an animation there are no bounds, so the window keeps the place and size of its spec.
  if (!animation) return;
  const FW51::TRect bounds = animation->GetBounds();
  SetPosition(left + bounds.left, top + bounds.top);
  // The registration point stays where the spec put the window: with bounds from (-10, -20) and a
  // spec at (100, 100), the window moves to (90, 80) and drawing starts at (10, 20) inside it.
  drawOffset = FW51::TVec2(static_cast<float>(-bounds.left), static_cast<float>(-bounds.top));
  SetSize(bounds.right - bounds.left, bounds.bottom - bounds.top);
}

bool TAnimWindow::Animate() { return true; }

void TAnimWindow::Draw() {
  TDrawUtil::DrawIn2d([this](FW51::TRenderer&) {
    FW51::TDrawParams params(drawOffset, 1.0f, 1.0f, flip ? FW51::TDrawParams::kFlipHorizontal : 0);
    sprite->Draw(params, kAllChildren);
    // Colours outside the customer table have no overlay.
    if (!overlay || colorIndex < 0 || colorIndex >= eColorCount) return;
    // A sprite draws in its own tint, not its parent's: the colour goes on the overlay itself.
    FW51::TColor tint = GetCustomerColor(colorIndex);
    tint.a = 1.0f;
    overlay->GetParams().tint = tint;
    // The overlay plays no script of its own, so it takes the sprite's frame at each draw to stay
    // in step.
    overlay->SetFrame(sprite->GetFrame());
    overlay->Draw(params, kAllChildren);
  });
}

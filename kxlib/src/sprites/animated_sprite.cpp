/*
 * Draws a sprite at its own frame of a texture that other sprites may share, and lets a running
 * animation instance choose that frame. Advance pulls the frame, and a new texture if the timeline
 * switched files, from the instance into the sprite; drawing follows in the base class. The
 * texture holds one current frame for all its users, so ShowOwnFrame has to run before base code
 * that draws, measures or hit-tests.
 */
#include "sprites/animated_sprite.h"

#include "sprites/2d_animation_instance.h"
#include "sprites/animated_texture.h"
#include "sprites/key_framed_animation.h"

namespace FW51 {
namespace {

std::shared_ptr<TSprite> MakeAnimatedSprite() { return TAnimatedSprite::Create(0); }

}  // namespace

std::shared_ptr<TAnimatedSprite> TAnimatedSprite::Create(int layer) {
  return std::make_shared<TAnimatedSprite>(layer);
}

const void* TAnimatedSprite::ClassId() {
  // The id is the factory's address, so it is unique to this class and also names a way to make a
  // sprite.
  return reinterpret_cast<const void*>(&MakeAnimatedSprite);
}

TAnimatedSprite::TAnimatedSprite(int layer) : TSprite(layer) {}

TAnimatedSprite::~TAnimatedSprite() {
  // Others may still hold the instance, so dropping the reference would not end it.
  if (instance) instance->Stop();
}

const char* TAnimatedSprite::ClassName() const { return "TAnimatedSprite"; }

bool TAnimatedSprite::IsKindOf(const void* classId) const {
  return classId == ClassId() || TSprite::IsKindOf(classId);
}

bool TAnimatedSprite::IsA(const void* classId) const { return IsKindOf(classId); }

void TAnimatedSprite::ShowOwnFrame() {
  if (animatedTexture) animatedTexture->SetFrame(frame);
}

void TAnimatedSprite::Draw(const TDrawParams& parentParams, int depth) {
  Advance();
  TSprite::Draw(parentParams, depth);
}

void TAnimatedSprite::Advance() {
  // The local copy keeps the instance alive should the member be replaced during the update.
  if (const std::shared_ptr<T2dAnimationInstance> running = instance) {
    running->Update();
    if (std::shared_ptr<TAnimatedTexture> texture = running->TakePendingTexture()) {
      // Taking the texture resets the frame; the instance's frame is the one to show.
      const int shown = running->GetTextureFrame();
      // This also hands frame 0 to the instance; SetFrame then puts the saved number back in both.
      SetTexture(texture);
      SetFrame(shown);
    } else {
      SetFrame(running->GetTextureFrame());
    }
  }
  ShowOwnFrame();
}

TRect TAnimatedSprite::GetBounds(const TDrawParams& parentParams, int depth) {
  TDrawParams& own = GetParams();
  const bool setRegistration = !(own.flags & TDrawParams::kUseRegistration) && animatedTexture;
  // The registration flag is lent for this call and cleared after it; a caller's own flag and
  // point are left alone.
  if (setRegistration) {
    own.flags |= TDrawParams::kUseRegistration;
    const TPoint registration = animatedTexture->GetFrameRegistration(frame);
    own.registration =
        TVec2(static_cast<float>(registration.x), static_cast<float>(registration.y));
  }
  ShowOwnFrame();
  const TRect bounds = TSprite::GetBounds(parentParams, depth);
  if (setRegistration) own.flags &= ~TDrawParams::kUseRegistration;
  return bounds;
}

TRect TAnimatedSprite::GetOwnBounds(const TDrawParams& combined) {
  // The texture draws its frame through the frame's transform first.
  const TAnimationFrame* current = animatedTexture ? animatedTexture->GetCurrentFrame() : nullptr;
  if (!current || !current->HasTransform()) return TSprite::GetOwnBounds(combined);
  const float* t = current->transform;
  TDrawParams transformed = combined;
  // Points are row vectors, so the left factor acts first: with 2 0 0 2 10 0, x = 8 becomes 26
  // before the sprite's matrix.
  transformed.matrix = TMat3(t[0], t[1], 0, t[2], t[3], 0, t[4], t[5], 1) * combined.matrix;
  return TSprite::GetOwnBounds(transformed);
}

bool TAnimatedSprite::HitTest(int x, int y, const TDrawParams& parentParams, int reserved,
                              int depth) {
  ShowOwnFrame();
  return TSprite::HitTest(x, y, parentParams, reserved, depth);
}

bool TAnimatedSprite::IsDrawnAt(const TVec2& point, const TDrawParams& parentParams, int depth) {
  ShowOwnFrame();
  return TSprite::IsDrawnAt(point, parentParams, depth);
}

void TAnimatedSprite::SetTexture(const std::shared_ptr<TTexture>& texture) {
  TSprite::SetTexture(texture);
  if (!texture) {
    animatedTexture.reset();
    return;
  }
  animatedTexture = texture->IsKindOf(TAnimatedTexture::ClassId())
                        ? std::static_pointer_cast<TAnimatedTexture>(texture)
                        : nullptr;
  SetFrame(0);
}

void TAnimatedSprite::SetFrame(int value) {
  if (value < -1) return;
  frame = value;
  // A number past the end stays with the sprite alone: the shared texture and the instance keep
  // theirs.
  if (!animatedTexture || value >= animatedTexture->GetFrameCount()) return;
  animatedTexture->SetFrame(value);
  if (instance) instance->SetTextureFrame(value);
}

int TAnimatedSprite::GetFrameCount() {
  return animatedTexture ? animatedTexture->GetFrameCount() : 1;
}

void TAnimatedSprite::PlayAnimation(const str& timeline) {
  if (!animatedTexture) return;
  StartAnimation(animatedTexture->GetAnimation(timeline));
}

void TAnimatedSprite::StartAnimation(const std::shared_ptr<TAnimation>& animation) {
  if (!animation) {
    StopAnimation();
    return;
  }
  instance = T2dAnimationInstance::Create(animation, clock);
}

void TAnimatedSprite::StopAnimation() {
  if (!instance) return;
  instance->Stop();
  instance.reset();
}

void TAnimatedSprite::SetClock(const std::shared_ptr<TClock>& value) {
  clock = value;
  if (instance) instance->SetClock(value);
}

bool TAnimatedSprite::IsAnimating(int depth) {
  if (instance && instance->IsPlaying()) return true;
  // Counts down per level; a negative depth never meets 0 and so searches the whole tree.
  if (depth == 0) return false;
  for (const std::shared_ptr<TSprite>& child : GetChildren()) {
    // The cast below needs this check; a child of another kind is skipped with all beneath it.
    if (!child->IsKindOf(ClassId())) continue;
    if (static_cast<TAnimatedSprite&>(*child).IsAnimating(depth - 1)) return true;
  }
  return false;
}

}  // namespace FW51

#pragma once
// A sprite showing one frame of an animated texture, with its own frame number (the texture is
// shared by every sprite of the same file, so each sets the texture's frame before using it),
// and playing the texture's timelines on a clock of its choice.
#include <memory>

#include "sprites/sprite.h"

namespace FW51 {

class TAnimatedTexture;
class TAnimation;
class T2dAnimationInstance;
class TClock;

class TAnimatedSprite : public TSprite {
 public:
  static std::shared_ptr<TAnimatedSprite> Create(int layer);
  static const void* ClassId();

  explicit TAnimatedSprite(int layer);
  // Stops the running animation.
  ~TAnimatedSprite() override;

  const char* ClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  // Advance, then draws the sprite's frame.
  void Draw(const TDrawParams& parent, int depth) override;
  // Brings the running animation up to its clock's time and shows the frame it reached,
  // without drawing. At an unchanged clock a repeat changes nothing, so a simulation can
  // advance its sprites in its step and drawing them later moves nothing on.
  void Advance();
  // Around the frame's registration point, with the frame's transform applied as drawing
  // applies it.
  TRect GetBounds(const TDrawParams& parent, int depth) override;
  bool HitTest(int x, int y, const TDrawParams& parent, int reserved, int depth) override;
  // At the sprite's own frame, without advancing its animation.
  bool IsDrawnAt(const TVec2& point, const TDrawParams& parent, int depth) override;
  // An animated texture becomes the sprite's; the frame goes back to 0.
  void SetTexture(const std::shared_ptr<TTexture>& texture) override;
  // Below -1: ignored. Frames the texture has are shown (and given to the running animation).
  virtual void SetFrame(int frame);
  virtual int GetFrame() const { return frame; }
  // 1 without an animated texture.
  virtual int GetFrameCount();

  // Plays the texture's timeline of that name; a name it has not stops the animation.
  void PlayAnimation(const str& timeline);
  // A new instance of the animation on the sprite's clock replaces the running one (which is
  // not stopped); null stops the animation.
  void StartAnimation(const std::shared_ptr<TAnimation>& animation);
  void StopAnimation();
  // Given to the running animation and to every later one; null: each gets its own clock.
  void SetClock(const std::shared_ptr<TClock>& clock);
  const std::shared_ptr<TClock>& GetClock() const { return clock; }
  const std::shared_ptr<TAnimatedTexture>& GetAnimatedTexture() const { return animatedTexture; }
  const std::shared_ptr<T2dAnimationInstance>& GetAnimationInstance() const { return instance; }
  // The sprite's animation is still playing, or (depth not 0) that of an animated child down
  // to depth levels.
  bool IsAnimating(int depth);

 protected:
  TRect GetOwnBounds(const TDrawParams& combined) override;

 private:
  void ShowOwnFrame();

  int frame = 0;
  std::shared_ptr<TAnimatedTexture> animatedTexture;
  std::shared_ptr<T2dAnimationInstance> instance;
  std::shared_ptr<TClock> clock;
};

}  // namespace FW51

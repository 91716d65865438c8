#pragma once
// The base of 3D animations: an animation that answers a pose (rotation, translation, scale)
// per bone id at a time in seconds. Skinned models blend these from their animation instances.
#include "core/quat.h"
#include "core/str.h"
#include "core/vec.h"
#include "sprites/animation.h"

namespace FW51 {

class T3dAnimation : public TAnimation {
 public:
  explicit T3dAnimation(const str& name);
  ~T3dAnimation() override;

  const char* GetClassName() const override;
  // True for this class and the kinds of TAnimation (the inner animation included).
  bool IsKindOf(const void* classId) const override;
  // This class, TAnimation and TAsset, without the inner animation.
  bool IsA(const void* classId) const override;
  static const void* ClassId();

  // The pose of the bone at the time (seconds); false, outputs untouched, when the animation
  // does not drive that bone.
  virtual bool Sample(const str& boneId, float time, TQuat& rotation, TVec3& translation,
                      TVec3& scale) const = 0;
  // Keys per second.
  virtual float GetFrameRate() const = 0;

  // The 3D animation an animation is or stands for (through its inner animations); null when
  // there is none.
  static std::shared_ptr<T3dAnimation> Find(const std::shared_ptr<TAnimation>& animation);
};

}  // namespace FW51

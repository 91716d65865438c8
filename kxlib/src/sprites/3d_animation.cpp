#include "sprites/3d_animation.h"

namespace FW51 {
namespace {

// Animations standing for each other in a loop are not followed for ever.
constexpr int kMaxInnerDepth = 16;

}  // namespace

T3dAnimation::T3dAnimation(const str& name) : TAnimation(name) {}

T3dAnimation::~T3dAnimation() = default;

const void* T3dAnimation::ClassId() {
  // The function's own address is the id: unique to the class, with no list of numbers to keep.
  return reinterpret_cast<const void*>(&T3dAnimation::ClassId);
}

const char* T3dAnimation::GetClassName() const { return "T3dAnimation"; }

bool T3dAnimation::IsKindOf(const void* classId) const {
  return classId == ClassId() || TAnimation::IsKindOf(classId);
}

bool T3dAnimation::IsA(const void* classId) const {
  return classId == ClassId() || TAnimation::IsA(classId);
}

std::shared_ptr<T3dAnimation> T3dAnimation::Find(const std::shared_ptr<TAnimation>& animation) {
  std::shared_ptr<TAnimation> at = animation;
  for (int depth = 0; at && depth < kMaxInnerDepth; ++depth) {
    if (at->IsA(ClassId())) return std::static_pointer_cast<T3dAnimation>(at);
    at = at->GetInnerAnimation();
  }
  return nullptr;
}

}  // namespace FW51

/*
 * Answers class tests for animations by comparing class ids, with IsKindOf going on to the inner
 * animation when the object's own classes do not match.
 */
#include "sprites/animation.h"

namespace FW51 {

TAnimation::TAnimation(const str& name) : name(name) {}

TAnimation::~TAnimation() = default;

const void* TAnimation::ClassId() { return reinterpret_cast<const void*>(&TAnimation::ClassId); }

const char* TAnimation::GetClassName() const { return "TAnimation"; }

bool TAnimation::IsKindOf(const void* classId) const {
  if (classId == ClassId() || TAsset::IsKindOf(classId)) return true;
  const std::shared_ptr<TAnimation> inner = GetInnerAnimation();
  // An animation that returned itself as inner would recurse without end, hence the pointer test.
  return inner && inner.get() != this && inner->IsKindOf(classId);
}

bool TAnimation::IsA(const void* classId) const {
  return classId == ClassId() || classId == TAsset::ClassId();
}

std::shared_ptr<TAnimation> TAnimation::GetInnerAnimation() const { return nullptr; }

void TAnimation::Export(google::protobuf::MessageLite*) {}

}  // namespace FW51

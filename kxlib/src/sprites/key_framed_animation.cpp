/*
 * Works out keyframe durations, the length of a timeline and the targets of its jumps. Once the
 * keyframes are filled in, ResolveJumpTargets puts an index in front of each jump name and
 * computes the length. GetKeyFrames hands out the list itself, so later changes made through it
 * leave the length as it was until ComputeLength runs again.
 */
#include "sprites/key_framed_animation.h"

#include "core/format.h"
#include "core/system.h"
#include "sprites/animated_texture.h"

namespace FW51 {
namespace {

constexpr const char* kFrameNameNotFound = "Frame name not found: %s";

}  // namespace

const T2dKeyFrame kNoKeyFrame{kTimePause, 0, T2dKeyFrame::kWait, str(), str()};

// T2dAnimation

const void* T2dAnimation::ClassId() {
  // The function's own address serves as the class id, so no numbers have to be given out.
  // IsKindOf compares against it and then asks the parent class.
  return reinterpret_cast<const void*>(&T2dAnimation::ClassId);
}

const char* T2dAnimation::GetClassName() const { return "T2dAnimation"; }

bool T2dAnimation::IsKindOf(const void* classId) const {
  return classId == ClassId() || TAnimation::IsKindOf(classId);
}

bool T2dAnimation::IsA(const void* classId) const { return IsKindOf(classId); }

int32_t T2dAnimation::GetKeyFrameDuration(const T2dKeyFrame& keyFrame,
                                          int32_t frameTimeOverride) const {
  switch (keyFrame.command) {
    case T2dKeyFrame::kJumpTo:
    case T2dKeyFrame::kSwitchToTimeline:
    case T2dKeyFrame::kRunLua:
      return 0;
    default:
      return ResolveFrameTime(keyFrame.time, frameTimeOverride);
  }
}

int32_t T2dAnimation::ResolveFrameTime(int32_t time, int32_t frameTimeOverride) const {
  if (time == kTimePause) return 0;
  if (time != kTimeDefault) return time;
  // With a default of 100, a keyframe set to kTimeDefault takes 100 ms without an override and 50
  // ms with an override of 50. A keyframe with a time of its own ignores both.
  return frameTimeOverride != kTimeDefault ? frameTimeOverride : GetDefaultFrameTime();
}

// TKeyFramedAnimation

TKeyFramedAnimation::TKeyFramedAnimation(const str& name, int32_t defaultFrameTime)
    : T2dAnimation(name), defaultFrameTime(defaultFrameTime) {}

TKeyFramedAnimation::~TKeyFramedAnimation() = default;

const void* TKeyFramedAnimation::ClassId() {
  return reinterpret_cast<const void*>(&TKeyFramedAnimation::ClassId);
}

const char* TKeyFramedAnimation::GetClassName() const { return "TKeyFramedAnimation"; }

bool TKeyFramedAnimation::IsKindOf(const void* classId) const {
  return classId == ClassId() || T2dAnimation::IsKindOf(classId);
}

bool TKeyFramedAnimation::IsA(const void* classId) const { return IsKindOf(classId); }

// Any index may be asked for; one outside the list gives the shared pause keyframe. The reference
// points into the list's array, so do not keep it across changes to the list.
const T2dKeyFrame& TKeyFramedAnimation::KeyFrameAt(int index) const {
  if (index < 0 || index >= keyFrames.Count()) return kNoKeyFrame;
  // The vector list keeps its elements in one array.
  return const_cast<TKxVectorList<T2dKeyFrame>&>(keyFrames).Front()[index];
}

int TKeyFramedAnimation::FindKeyFrame(const str& name) {
  for (int i = 0; i < keyFrames.Count(); ++i) {
    if (KeyFrameAt(i).name.Equals(name)) return i;
  }
  return -1;
}

void TKeyFramedAnimation::SetDefaultFrameTime(int32_t milliseconds) {
  defaultFrameTime = milliseconds;
  // Keyframes set to kTimeDefault last as long as this value, so the stored length would be out of
  // date.
  ComputeLength();
}

void TKeyFramedAnimation::ComputeLength() {
  double seconds = 0.0;
  for (int i = 0; i < keyFrames.Count(); ++i) {
    const T2dKeyFrame& keyFrame = KeyFrameAt(i);
    // Comments are left out by their command, because GetKeyFrameDuration would give them their
    // time value.
    if (keyFrame.command != T2dKeyFrame::kShowFrame && keyFrame.command != T2dKeyFrame::kWait) {
      continue;
    }
    // Summed as double and narrowed once at the end, so rounding does not build up: 100 ms and 250
    // ms give 0.35. A pause adds 0.
    seconds += static_cast<uint32_t>(GetKeyFrameDuration(keyFrame, kTimeDefault)) / 1000.0;
  }
  length = static_cast<float>(seconds);
}

void TKeyFramedAnimation::ResolveJumpTargets() {
  for (int i = 0; i < keyFrames.Count(); ++i) {
    T2dKeyFrame& keyFrame = keyFrames.Front()[i];
    if (keyFrame.command != T2dKeyFrame::kJumpTo) continue;
    const int first = keyFrame.argument.GetChar(0);
    // A leading digit marks an argument that already holds its index, so running this twice
    // changes nothing. A keyframe name that starts with a digit is therefore taken as an index.
    if (first >= '0' && first <= '9') continue;
    int index = FindKeyFrame(keyFrame.argument);
    if (index < 0) {
      TSystem::DebugOut(Format(kFrameNameNotFound, keyFrame.argument));
      index = 0;
    }
    // A jump to "start", found at index 3, becomes "3;start"; if the name is unknown it becomes
    // "0;start".
    keyFrame.argument = Format("%d;%s", index, keyFrame.argument);
  }
  ComputeLength();
}

std::shared_ptr<T2dAnimation> Get2dAnimation(const std::shared_ptr<TAnimation>& animation) {
  if (!animation) return nullptr;
  // IsKindOf also answers for inner animations, so the class itself is asked of the object.
  if (auto animation2d = std::dynamic_pointer_cast<T2dAnimation>(animation)) return animation2d;
  const std::shared_ptr<TAnimation> inner = animation->GetInnerAnimation();
  // An animation that gives itself as its inner one ends the search here; without that test the
  // recursion would not stop.
  return inner && inner != animation ? Get2dAnimation(inner) : nullptr;
}

}  // namespace FW51

/*
 * Plays a timeline of keyframes, which show frames, wait, jump, switch timelines or run Lua,
 * against the instance's clock. Update adds the elapsed time to balance, which holds the remaining
 * wait as a negative number; once the sum reaches 0, StepUntilWait runs keyframes until one
 * answers a wait. Step answers 0 to go on at once, otherwise the milliseconds to wait. A timeline
 * switch sets index and textureFrame to -1 and raises restarted, and Update then starts the new
 * timeline with the time left over. A step budget per update stops keyframes that circle without
 * waiting.
 */
#include "sprites/2d_animation_instance.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/format.h"
#include "core/system.h"
#include "sprites/animated_texture.h"

namespace FW51 {
namespace {

constexpr const char* kIllegalJump =
    "Animation failure: Timeline %s has a jumpto command that references an illegal keyframe %d";
constexpr const char* kInvalidSwitch =
    "Animation switch-to command has invalid target animation %s";
constexpr const char* kRewinding =
    "Fernwick doesn't support arbitrary time offsets within a keyframed animation; rewinding.";
constexpr const char* kStepLimit =
    "Animation %s: more than %d keyframes in one update; the rest waits for the next update";

// A keyframe that shows or waits for a time (not a pause).
bool IsTimed(const T2dKeyFrame& keyFrame) {
  return (keyFrame.command == T2dKeyFrame::kShowFrame || keyFrame.command == T2dKeyFrame::kWait) &&
         keyFrame.time != kTimePause;
}

// The live instances, for the question whether a shown one moved on; main thread only.
std::vector<T2dAnimationInstance*>& LiveInstances() {
  static std::vector<T2dAnimationInstance*> instances;
  return instances;
}

// Counts drawn frames; 0 is no frame, so a new instance counts as not shown.
uint64_t gDrawnFrame = 1;

}  // namespace

std::shared_ptr<T2dAnimationInstance> T2dAnimationInstance::Create(
    const std::shared_ptr<TAnimation>& animation, const std::shared_ptr<TClock>& clock) {
  return std::make_shared<T2dAnimationInstance>(animation, clock);
}

T2dAnimationInstance::T2dAnimationInstance(const std::shared_ptr<TAnimation>& animation,
                                           const std::shared_ptr<TClock>& clock)
    : TAnimationInstance(animation, clock),
      timeline(Get2dAnimation(animation)),
      lastTime(GetElapsedMilliseconds()),
      luaKey(Format("0x%08x", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)))) {
  LiveInstances().push_back(this);
}

T2dAnimationInstance::~T2dAnimationInstance() {
  std::vector<T2dAnimationInstance*>& live = LiveInstances();
  // The order of the list does not matter, so the last entry fills the gap.
  if (auto at = std::find(live.begin(), live.end(), this); at != live.end()) {
    *at = live.back();
    live.pop_back();
  }
  if (luaTableMade) RemoveLuaTable();
  pendingTexture.reset();
  timeline.reset();
}

// Hands the texture over once; a second call answers null until another switch sets it.
std::shared_ptr<TAnimatedTexture> T2dAnimationInstance::TakePendingTexture() {
  return std::exchange(pendingTexture, nullptr);
}

int T2dAnimationInstance::KeyFrameCount() const {
  return timeline ? timeline->GetKeyFrames().Count() : 0;
}

const T2dKeyFrame& T2dAnimationInstance::CurrentKeyFrame() const {
  if (!timeline || index < 0 || index >= KeyFrameCount()) return kNoKeyFrame;
  // The vector list keeps its elements in one array.
  return timeline->GetKeyFrames().Front()[index];
}

bool T2dAnimationInstance::IsDue() const {
  if (!playing || IsPaused()) return false;
  if (index == -1 || textureFrame == -1) return true;
  // The same test as in Update: with balance at -100, 40 ms give -60 and nothing is due, while 100
  // ms give 0 and the next keyframe is. The unsigned difference stays right when the millisecond
  // count wraps.
  return balance + static_cast<int32_t>(GetElapsedMilliseconds() - lastTime) >= 0;
}

void T2dAnimationInstance::NoteFrameDrawn() { ++gDrawnFrame; }

// An instance counts as shown when its Update has run since the last NoteFrameDrawn.
bool T2dAnimationInstance::AnyShownDue() {
  return std::any_of(LiveInstances().begin(), LiveInstances().end(),
                     [](const T2dAnimationInstance* instance) {
                       return instance->updatedInFrame == gDrawnFrame && instance->IsDue();
                     });
}

uint32_t T2dAnimationInstance::Update() {
  // Lua keyframes may release the last outside reference to this instance.
  const std::shared_ptr<TAnimationInstance> self = weak_from_this().lock();
  updatedInFrame = gDrawnFrame;
  const uint32_t clockTime = TAnimationInstance::Update();
  const uint32_t now = GetElapsedMilliseconds();
  // No time has passed, so there is nothing to play, unless the timeline has not started and still
  // needs its first frame.
  if (now == lastTime && index != -1) return clockTime;
  steps = 0;
  stepLimitHit = false;

  // Time a timeline switch left unused, handed to the new timeline.
  std::optional<int64_t> leftover;
  for (;;) {
    if (!playing || IsPaused()) return clockTime;
    if (index == -1 || textureFrame == -1) {
      if (index == -1) index = 0;
      textureFrame = 0;
      balance = 0;
      balance -= StepUntilWait();
      if (StoppedAtStepLimit(now)) return clockTime;
      // The first keyframes already switched away, so the new timeline has to be started in the
      // same manner.
      if (restarted) {
        restarted = false;
        continue;
      }
    }

    // The cap keeps a long stall from being played through in one update.
    int64_t delta =
        leftover ? *leftover
                 : std::min<int64_t>(static_cast<int32_t>(now - lastTime), kMaxUpdateMilliseconds);
    leftover.reset();
    for (;;) {
      const T2dKeyFrame& keyFrame = CurrentKeyFrame();
      if (!playing || balance + delta < 0) {
        lastTime = now;
        balance += delta;
        return clockTime;
      }
      // A waiting keyframe is over (also one of no time: it took its millisecond); the others
      // moved the index themselves.
      if (IsTimed(keyFrame)) {
        // Past the last keyframe: playback ends, and index goes back so that it still names a
        // valid keyframe.
        if (++index == KeyFrameCount()) {
          playing = false;
          --index;
          return clockTime;
        }
      }
      // The old balance is the wait that just ended, so adding it to delta leaves the unused time.
      // With balance -100 and delta 130, 30 ms are left; if the next keyframe waits 50, the sum is
      // -20 and the update ends with 20 ms still to wait.
      const int64_t carried = balance;
      balance = 0;
      balance -= StepUntilWait();
      if (StoppedAtStepLimit(now)) return clockTime;
      if (IsPaused()) {
        restarted = false;
        return clockTime;
      }
      delta += carried;
      if (restarted) {
        // The time the old timeline did not use goes on in the new one, not the whole frame.
        restarted = false;
        leftover = delta;
        break;
      }
    }
  }
}

// Moving lastTime to now drops this update's time, so the next update does not try to catch up on
// it. The message is traced once per instance.
bool T2dAnimationInstance::StoppedAtStepLimit(uint32_t now) {
  if (!stepLimitHit) return false;
  if (!stepLimitTraced) {
    stepLimitTraced = true;
    TSystem::DebugOut(
        Format(kStepLimit, animation ? animation->GetName() : str(), kMaxStepsPerUpdate));
  }
  lastTime = now;
  return true;
}

// Ends even when keyframes jump in a circle, because Step answers 1 once the budget is used up.
int32_t T2dAnimationInstance::StepUntilWait() {
  int32_t wait = 0;
  while ((wait = Step()) == 0) {
  }
  return wait;
}

// Called after index has moved. At the end of the timeline it stops playback, steps back to the
// last keyframe and answers 1, which also ends StepUntilWait.
int32_t T2dAnimationInstance::EndCheck() {
  if (index != KeyFrameCount()) return 0;
  playing = false;
  --index;
  return 1;
}

int32_t T2dAnimationInstance::Step() {
  if (++steps > kMaxStepsPerUpdate) {
    stepLimitHit = true;
    return 1;
  }
  // A copy: the keyframe's timeline may be released by a switch while it runs.
  const T2dKeyFrame keyFrame = CurrentKeyFrame();
  switch (keyFrame.command) {
    case T2dKeyFrame::kShowFrame:
      textureFrame = keyFrame.frame;
      [[fallthrough]];
    case T2dKeyFrame::kWait: {
      if (keyFrame.time == kTimePause) {
        // index stays on this keyframe; the resume in SetPaused steps past it.
        SetPaused(true);
        return 1;
      }
      const int32_t wait =
          timeline ? timeline->GetKeyFrameDuration(keyFrame, frameTimeOverride) : 0;
      // A duration of 0 becomes 1 ms, since 0 would tell StepUntilWait to go on while index still
      // points at this same keyframe.
      return wait == 0 ? 1 : wait;
    }
    case T2dKeyFrame::kJumpTo: {
      int32_t target = keyFrame.argument.ToInt();
      if (target < 0 || target >= KeyFrameCount()) {
        if (!illegalJumpTraced) {
          illegalJumpTraced = true;
          TSystem::DebugOut(Format(kIllegalJump, timeline ? timeline->GetName() : str(), target));
        }
        target = 0;
      }
      index = target;
      return EndCheck();
    }
    case T2dKeyFrame::kSwitchToTimeline:
      // The 1 just ends StepUntilWait. It costs the new timeline no time, because Update sets
      // balance to 0 when it starts it.
      if (SwitchTimeline(keyFrame.argument)) return 1;
      if (!invalidSwitchTraced) {
        invalidSwitchTraced = true;
        TSystem::DebugOut(Format(kInvalidSwitch, keyFrame.argument));
      }
      ++index;
      return EndCheck();
    case T2dKeyFrame::kRunLua:
      return RunLuaKeyFrame(keyFrame);
    default:
      ++index;
      return EndCheck();
  }
}

int32_t T2dAnimationInstance::RunLuaKeyFrame(const T2dKeyFrame& keyFrame) {
  if (resumePending) {
    // The hold set by this keyframe's last run is over.
    resumePending = false;
    // Goes on at the stored index instead of running the same Lua a second time.
    index = resumeIndex;
    return Step();
  }
  TScript* script = timeline && timeline->IsLuaAllowed() ? GetLuaScript() : nullptr;
  // Without a script, or where the timeline does not allow Lua, the keyframe is skipped and takes
  // no time.
  if (!script) {
    ++index;
    return EndCheck();
  }
  return RunLua(*script, keyFrame);
}

// Takes a timeline of the current texture, or one of another file as file<timeline>:
// "ui/hero<walk>" gives the file "ui/hero" and the timeline "walk". When nothing is found it
// answers false and the current timeline stays in place.
bool T2dAnimationInstance::SwitchTimeline(const str& name) {
  std::shared_ptr<TAnimation> target;
  std::shared_ptr<TAnimatedTexture> otherTexture;
  const int open = name.FindChar('<', str::kBackward);
  if (open < 0) {
    const std::shared_ptr<TAnimatedTexture> texture = timeline ? timeline->GetTexture() : nullptr;
    if (texture) target = texture->GetAnimation(name);
  } else {
    const int close = name.FindChar('>', str::kBackward);
    const str timelineName =
        close > open ? name.Mid(open + 1, close - open - 1) : name.Mid(open + 1);
    const str file = name.Mid(0, open);
    // Returns from subroutines name the texture playing now: no need to look it up.
    const std::shared_ptr<TAnimatedTexture> current = timeline ? timeline->GetTexture() : nullptr;
    if (current && current->GetName().Equals(file)) {
      otherTexture = current;
    } else {
      // Step has counted one already. The higher price makes timelines that keep switching between
      // files reach the limit sooner.
      steps += kFileSwitchSteps - 1;
      otherTexture = TAnimatedTexture::Get(file, false);
    }
    if (otherTexture) target = otherTexture->GetAnimation(timelineName);
  }
  if (!target) return false;
  // Holds a reference to the other file's texture until TakePendingTexture collects it.
  if (otherTexture) pendingTexture = otherTexture;
  SetAnimation(target);
  index = -1;
  textureFrame = -1;
  restarted = true;
  return true;
}

void T2dAnimationInstance::SetAnimation(const std::shared_ptr<TAnimation>& value) {
  TAnimationInstance::SetAnimation(value);
  timeline = Get2dAnimation(value);
}

void T2dAnimationInstance::SetPaused(bool paused) {
  const bool wasPaused = IsPaused();
  TAnimationInstance::SetPaused(paused);
  // Goes on just for a real change from paused to running; the base class is asked again in case
  // it is still paused.
  if (paused || !wasPaused || IsPaused()) return;
  if (CurrentKeyFrame().time != kTimePause) return;
  // Steps past the pause keyframe, which would otherwise pause the instance again at the next
  // update.
  if (++index == KeyFrameCount()) {
    playing = false;
    --index;
    return;
  }
  steps = 0;
  stepLimitHit = false;
  balance = -static_cast<int64_t>(StepUntilWait());
}

// The keyframes restart from the first one whatever the time is. lastTime is read after the base
// class has moved, so the jump is not played as elapsed time.
void T2dAnimationInstance::Seek(float seconds) {
  TAnimationInstance::Seek(seconds);
  playing = true;
  index = 0;
  lastTime = GetElapsedMilliseconds();
  balance = 0;
  if (seconds != 0.0f) TSystem::DebugOut(kRewinding);
}

void T2dAnimationInstance::SetClock(const std::shared_ptr<TClock>& value) {
  // Read from the old clock before it is replaced, so that Seek can carry the elapsed time over to
  // the new one.
  const float elapsed = GetElapsed();
  TAnimationInstance::SetClock(value);
  Seek(elapsed);
}

}  // namespace FW51

#include "windows/swipe_gesture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/platform.h"
#include "script/clock.h"
#include "script/task.h"
#include "script/task_list.h"

namespace FW51 {
namespace {

using TInfo = TEvent::TTouchInfo;

// Below this speed on both axes (pixels per millisecond) a fling has come to rest.
constexpr float kRestSpeed = 0.0001f;

TSwipeGesture::TEventPoster gEventPoster = nullptr;

float ClampUnit(float value) { return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); }

}  // namespace

// The fling: moves the gesture's position every frame with a decaying velocity. Owned by the
// gesture; it runs in the platform's task list through a TSwipeTaskLink.
class TSwipeTask : public TTask {
 public:
  TSwipeTask(TSwipeGesture* gesture, const TVec2& velocity, uint32_t now)
      : gesture(gesture), velocity(velocity), lastTime(now) {}

  bool IsDue(int) override { return true; }
  // Always true: the gesture decides when the task goes.
  bool DoTask() override;

  bool alive = true;
  TSwipeGesture* gesture;
  TVec2 velocity;  // pixels per millisecond
  uint32_t lastTime;
};

namespace {

// The platform's task list deletes what it runs, while the gesture owns its fling; the list
// holds this link instead, which leaves the list once the gesture has dropped the fling.
class TSwipeTaskLink : public TTask {
 public:
  explicit TSwipeTaskLink(std::weak_ptr<TSwipeTask> task) : task(std::move(task)) {}
  bool IsDue(int) override { return true; }
  bool DoTask() override {
    const std::shared_ptr<TSwipeTask> fling = task.lock();
    return fling && fling->DoTask();
  }

 private:
  std::weak_ptr<TSwipeTask> task;
};

}  // namespace

bool TSwipeTask::DoTask() {
  if (!alive) return true;
  const uint32_t now = TClock::GetPlatformTime();
  const float dt = static_cast<float>(now - lastTime);
  const TVec2 scale = gesture->GetScale();
  gesture->MoveBy(TVec2(dt * -(velocity.x * scale.x), dt * -(velocity.y * scale.y)));
  const float keep = std::pow(1.0f - gesture->GetDecay(), dt);
  velocity.x *= keep;
  velocity.y *= keep;
  alive = std::fabs(velocity.x) > kRestSpeed || std::fabs(velocity.y) > kRestSpeed;
  lastTime = now;
  // Last: a listener may end the gesture.
  if (!alive) TSwipeGesture::PostEndEvent();
  return true;
}

void TSwipeGesture::SetEventPoster(TEventPoster poster) { gEventPoster = poster; }

void TSwipeGesture::PostEndEvent() {
  if (!gEventPoster) return;
  TEvent event;
  event.type = kSwipeEndEvent;
  gEventPoster(event);
}

TSwipeGesture::TSwipeGesture(const TVec2& scale, float decay, const TVec2& maxStep)
    : scale(scale), maxStep(maxStep), decay(ClampUnit(decay)) {}

TSwipeGesture::~TSwipeGesture() = default;

const void* TSwipeGesture::ClassId() {
  return reinterpret_cast<const void*>(&TSwipeGesture::ClassId);
}

const char* TSwipeGesture::ClassName() const { return "TSwipeGesture"; }

bool TSwipeGesture::IsKindOf(const void* classId) const {
  return classId == ClassId() || TTouchHandler::IsKindOf(classId);
}

bool TSwipeGesture::IsA(const void* classId) const { return IsKindOf(classId); }

bool TSwipeGesture::IsFlinging() const { return flingTask && flingTask->alive; }

bool TSwipeGesture::OnTouchBegan(TTrackedTouch* touch) {
  if (active || !touch) return false;
  lastTouch = *touch;
  return Track(*touch, *touch);
}

bool TSwipeGesture::OnTouchChanged(TTrackedTouch* touch) {
  if (!touch) return false;
  const TTrackedTouch previous = lastTouch;
  lastTouch = *touch;
  return Track(*touch, previous);
}

void TSwipeGesture::ScrollBy(const TVec2& pixels) {
  flingTask.reset();
  // The sign makes the content follow the pointer.
  MoveBy(TVec2(-(pixels.x * scale.x), -(pixels.y * scale.y)));
}

void TSwipeGesture::MoveBy(const TVec2& step) {
  const TVec2 position = GetPosition();
  SetPosition(TVec2(ClampUnit(position.x + step.x), ClampUnit(position.y + step.y)));
}

bool TSwipeGesture::Track(const TTrackedTouch& touch, const TTrackedTouch& previous) {
  flingTask.reset();
  const float dx = static_cast<float>(touch.x) - static_cast<float>(previous.x);
  const float dy = static_cast<float>(touch.y) - static_cast<float>(previous.y);
  // The sign makes the content follow the finger.
  MoveBy(TVec2(std::min(-(dx * scale.x), maxStep.x), std::min(-(dy * scale.y), maxStep.y)));

  while (!history.empty() && static_cast<int64_t>(touch.time) >
                                 static_cast<int64_t>(history.front().time) + kHistoryMs) {
    history.pop_front();
  }
  history.push_back(touch);

  if (touch.phase != TInfo::kEnded && touch.phase != TInfo::kCancelled) {
    active = true;
    return true;
  }
  active = false;
  // A cancelled touch ends the tracking at once (its record is gone, so no end would follow);
  // the content stops where it is.
  if (touch.phase == TInfo::kCancelled) {
    PostEndEvent();
    return false;
  }
  // Without decay there is no fling: the swipe rests where the finger left it.
  const TVec2 velocity = decay == 0.0f ? TVec2() : ReleaseVelocity();
  if (velocity.x != 0.0f || velocity.y != 0.0f) {
    StartFling(velocity);
    return false;
  }
  if (previous.phase != TInfo::kEnded) PostEndEvent();
  return false;
}

void TSwipeGesture::StartFling(const TVec2& velocity) {
  TPlatform* platform = TPlatform::GetInstance();
  TTaskList* tasks = platform ? platform->GetTaskList() : nullptr;
  if (!tasks) {
    // Nothing would run the fling: the swipe rests where the finger left it.
    PostEndEvent();
    return;
  }
  flingTask = std::make_shared<TSwipeTask>(this, velocity, TClock::GetPlatformTime());
  tasks->AddTask(new TSwipeTaskLink(flingTask));
}

TVec2 TSwipeGesture::ReleaseVelocity() const {
  TVec2 velocity;
  for (size_t i = 1; i < history.size(); ++i) {
    const TTrackedTouch& from = history[i - 1];
    const TTrackedTouch& to = history[i];
    const float dt =
        static_cast<float>(static_cast<int64_t>(to.time) - static_cast<int64_t>(from.time));
    if (dt == 0.0f) continue;
    const float dx = static_cast<float>(to.x) - static_cast<float>(from.x);
    const float dy = static_cast<float>(to.y) - static_cast<float>(from.y);
    const float window = dt / static_cast<float>(kHistoryMs);
    velocity.x += dx / dt * window;
    velocity.y += dy / dt * window;
  }
  return velocity;
}

}  // namespace FW51

/*
 * Moves and animates one walking figure on two 16 ms beats that share her fields. Her task calls
 * Step, which moves the position towards the target, starts the flourish of a new walk and hands
 * the position to the figure. The window's animation calls Animate, which counts down to the
 * flourish's sound, runs the idle timer and sets the session's game clock. The busy field joins
 * them: Step and DoBackflip set it, Animate clears it, and no new flourish begins while it is not
 * 0.
 */
#include "game/screens/map_nelo.h"

#include <cmath>
#include <limits>

#include "core/platform.h"
#include "core/system.h"
#include "game/session/game_session.h"
#include "game/stations/nelo.h"
#include "script/clock.h"
#include "script/lua_call_dispatcher.h"
#include "sound/sound.h"

using FW51::str;

namespace {

constexpr const char kCartwheelSound[] = "audio/sfx/meta_nelo_anim_cartwheel?group=0";
constexpr const char kBackflipSound[] = "audio/sfx/meta_nelo_anim_backflip?group=0";
constexpr const char kHopSound[] = "audio/sfx/meta_nelo_anim_hop_angle?group=0";
constexpr const char kJumpDownSound[] = "audio/sfx/meta_nelo_anim_jump_down?group=0";
constexpr const char kBackflip[] = "backflip";
constexpr const char kIdleFormat[] = "Idle%d";
constexpr int kIdleKinds = 3;
// Milliseconds of standing still before an idle event.
constexpr uint32_t kIdleFires = 5001;
// The tap test's bounds move this far on the axis the orientation does not use.
constexpr int kOrientationShift = 128;
constexpr const char kMap[] = "chooserestaurant";

// Every sixth of a turn from straight left, y growing downwards.
const TMapNelo::TFlourish kFlourishes[] = {
    {-2.0944f, "cartwheel", 1, 3, false, kCartwheelSound},
    {-1.0472f, "backflip", 0, 2, false, kBackflipSound},
    {0.0f, "cartwheel", 0, 3, false, kCartwheelSound},
    {1.0472f, "oneleggedhop", 0, 2, true, kHopSound},
    {2.0944f, "twoleggedjumpdown", 0, 2, true, kJumpDownSound},
    {std::numeric_limits<float>::infinity(), "oneleggedhop", 1, 2, false, kHopSound},
};

// Cleared by SkipFirstFrame: the next draw leaves her out.
bool gDrawNelo = true;

}  // namespace

bool TMapNeloTask::Run() { return nelo->Step(static_cast<uint32_t>(GetTime())); }

TMapNelo::TMapNelo() : figure(std::make_unique<TNelo>(nullptr, 0)) {
  FW51::TPlatform* platform = FW51::TPlatform::GetInstance();
  random.Seed(platform ? platform->GetTime() : 0);
  if (lua_State* state = GetWindowScriptState()) {
    FW51::LPCD::RegisterFunction(state, "SkipFirstFrame", &TMapNelo::SkipFirstFrame);
  }
}

TMapNelo::~TMapNelo() {
  if (!task) return;
  FW51::TPlatform* platform = FW51::TPlatform::GetInstance();
  // The task holds a bare pointer to her, so it must leave the list before she is gone.
  if (platform && platform->RemoveTask(task)) delete task;
  task = nullptr;
}

void TMapNelo::Init(const FW51::TWindowStyle& style) {
  FW51::TWindow::Init(style);
  FW51::TWindow::SetPosition(0, 0);
}

void TMapNelo::PostChildrenInit(const FW51::TWindowStyle& style) {
  FW51::TWindow::PostChildrenInit(style);
  // The base places the window from its spec again.
  FW51::TWindow::SetPosition(0, 0);
  previousTick = FW51::TClock::GetPlatformTime();
  if (FW51::TPlatform* platform = FW51::TPlatform::GetInstance(); platform && !task) {
    task = new TMapNeloTask(this);
    task->Schedule(kStepMs, FW51::TAnimTask::kAfterRun);
    platform->AddTask(task);
  }
  ScheduleAnimation(kStepMs, FW51::TAnimTask::kAfterRun);
  UpdateScenery();
}

// The first bound above the angle wins, so a bound itself belongs to the next row. Straight down
// is 1.5708: it passes 1.0472 and stops at 2.0944, the two-legged jump.
const TMapNelo::TFlourish& TMapNelo::FindFlourish(float angle) {
  for (const TFlourish& row : kFlourishes) {
    if (angle < row.below) return row;
  }
  return kFlourishes[std::size(kFlourishes) - 1];
}

void TMapNelo::SkipFirstFrame() { gDrawNelo = false; }

// The figure gets the point in the next Step. The target stays, so a position set alone sends her
// walking to the old one.
void TMapNelo::SetPosition(const FW51::TVec2& point) {
  position = point;
  UpdateScenery();
}

void TMapNelo::UpdateScenery() {
  // Her feet as drawn: the figure stands lifted over her point.
  const int feet = static_cast<int>(position.y) - TNelo::kDrawLift;
  for (FW51::TWindow* child : GetChildren()) {
    const bool front = child->GetRect().bottom > feet;
    const uint32_t flags = child->GetFlags();
    // Only a change of visibility asks for a redraw.
    if (front == ((flags & kFlagVisible) != 0)) continue;
    child->SetFlags(front ? flags | kFlagVisible : flags & ~kFlagVisible);
    FW51::TWindow::InvalidateScreen();
  }
}

// Replaces a raised speed too; a new target given while she is busy runs at exactly this speed.
void TMapNelo::SetTarget(int x, int y, float newSpeed) {
  targetX = x;
  targetY = y;
  speed = newSpeed;
}

void TMapNelo::PlayFlourishSound(const char* name) {
  flourishSound = FW51::TSound::Get(name, true);
}

bool TMapNelo::Step(uint32_t now) {
  // The first step counts as 0 ms instead of the clock's whole reading. The time is also kept
  // while she is unplaced, so placing her causes no leap.
  if (previousStep == 0) previousStep = now;
  const float seconds = static_cast<float>(now - previousStep) / 1000.0f;
  previousStep = now;
  if (position.x == 0.0f && position.y == 0.0f) return true;

  const float dx = static_cast<float>(targetX) - position.x;
  const float dy = static_cast<float>(targetY) - position.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  // Out of this step's reach: at 180 px/s and 16 ms that is more than 2.88 px. Anything nearer
  // snaps to the target, so she can't overshoot.
  if (length > speed * seconds) {
    idleTimer = kIdleReset;
    if (busy == 0) {
      busy = 1;
      FW51::TSystem::DebugOut(kMovingLine);
      const TFlourish& flourish = FindFlourish(std::atan2(dy, dx));
      figure->PlayAnimation(flourish.animation, flourish.mirrored);
      startDelay = flourish.startDelay;
      if (flourish.speedUp && speed == kDefaultSpeed) speed = kFastSpeed;
      PlayFlourishSound(flourish.sound);
      if (soundCountdown == -1) soundCountdown = kSoundTicks;
    }
    if (startDelay < 1) {
      position.x += dx / length * speed * seconds;
      position.y += dy / length * speed * seconds;
    } else {
      // The cast drops the fraction, so any short step takes off a whole one: 2 - 0.016 becomes 1,
      // then 0, and the third step moves her.
      startDelay = static_cast<int>(static_cast<float>(startDelay) - seconds);
    }
  } else {
    position = FW51::TVec2(static_cast<float>(targetX), static_cast<float>(targetY));
  }
  figure->SetPosition(position);
  UpdateScenery();
  return true;
}

bool TMapNelo::Animate() {
  if (soundCountdown != -1) {
    // Tested before the decrement: a countdown of 10 plays on the 11th tick and ends at -1, which
    // means off.
    const int was = soundCountdown--;
    if (was == 0 && flourishSound) flourishSound->Play(false, 0.0f);
  }
  const uint32_t now = FW51::TClock::GetPlatformTime();
  idleTimer += static_cast<int>(now - previousTick);
  previousTick = now;
  // A reset to 3000 leaves 2001 ms to the first event, which only frees her if she was busy; from
  // 0 the next takes 5001 ms.
  if (static_cast<uint32_t>(idleTimer) >= kIdleFires) {
    idleTimer = 0;
    if (busy != 0) {
      busy = 0;
    } else {
      figure->PlayAnimation(str::Format(kIdleFormat, random.GenRange(1, kIdleKinds)), 0);
    }
  }
  if (TGameSession* session = TGameSession::GetInstance(); session && session->GetGameClock()) {
    session->GetGameClock()->SetTime(now);
  }
  return true;
}

void TMapNelo::DoBackflip() {
  if (busy != 0) return;
  busy = 3;
  idleTimer = kIdleReset;
  figure->PlayAnimation(kBackflip, 0);
  PlayFlourishSound(kBackflipSound);
  soundCountdown = kBackflipSoundTicks;
}

void TMapNelo::CheckTap(const FW51::TPoint& point) {
  FW51::TRect bounds = figure->GetBounds();
  if (GetDisplayOrientation() == 0) {
    bounds.left += kOrientationShift;
    bounds.right += kOrientationShift;
  } else {
    bounds.top += kOrientationShift;
    bounds.bottom += kOrientationShift;
  }
  if (point.x >= bounds.left && point.x < bounds.right && point.y >= bounds.top &&
      point.y < bounds.bottom) {
    DoBackflip();
  }
}

void TMapNelo::Draw() {
  if (!gDrawNelo) {
    gDrawNelo = true;
    return;
  }
  figure->Draw();
}

bool TMapNelo::OnMessage(FW51::TMessage* message) {
  FW51::TWindow* parent = GetParent();
  FW51::TWindow* map = parent ? parent->FindChild(kMap, -1) : nullptr;
  // Comparing with this keeps her from passing the message to herself without end if she bears
  // that name.
  return map && map != this && map->OnMessage(message);
}

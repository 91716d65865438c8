/*
 * Slides menu items along a curve from a distance to their home places, and back out when the
 * display turns. PostChildrenInit makes a record for each item it finds, places the items and
 * starts a task whose Run calls Update every 16 ms. Update changes the delay, progress and offset
 * of the records; ApplyPositions then places the windows from home plus offset, so rounding does
 * not build up. The window keeps the task's pointer and must take it off the platform's list
 * before it goes.
 */
#include "game/screens/buttons_slide.h"

#include "core/platform.h"
#include "core/system.h"
#include "game/session/lua_helpers.h"

namespace {

constexpr const char kDelayReset[] = "Set %s window delay to %d";
constexpr const char kZeroDistance[] = "AddButtonAnimation: %s has distance 0 and does not slide";

struct TItem {
  const char* name;
  int kind;
  int distance;
  int speed;
  int delay;
};

// The sign of a distance gives the side: -200 starts above or left of home, 575 to the right. The
// speed's sign has no effect, since the step is made positive.
constexpr TItem kMenuItems[] = {
    {"logo", TButtonsSlide::kAlwaysVertical, -200, 3, 0},
    {"leaf", TButtonsSlide::kAlwaysVertical, -200, 3, 0},
    {"mainmenunelo", TButtonsSlide::kAlwaysHorizontal, -450, 7, 500},
    {"vidad_uzivez_landscape", TButtonsSlide::kLandscapeOnly, -350, 10, 1100},
    {"landscape_kelvanelogo", TButtonsSlide::kLandscape, -200, 3, 300},
    {"upgrade_button", TButtonsSlide::kLandscape, -200, 7, 300},
    {"gamemode1_landscape_button_group", TButtonsSlide::kLandscape, 575, -12, 300},
    {"options_landscape_button_group", TButtonsSlide::kLandscape, 575, -12, 400},
    {"highscores_landscape_button_group", TButtonsSlide::kLandscape, 575, -12, 500},
    {"help_landscape_button_group", TButtonsSlide::kLandscape, 575, -12, 600},
};

// The x coordinate of the curve at the record's progress, truncated toward zero.
int OffsetAt(const TButtonsSlide::TSlide& slide) {
  FW51::TVec2 point;
  slide.curve.Evaluate(slide.progress, &point);
  return static_cast<int>(point.x);
}

// Waits out the delay: true while the record still waits this update.
bool Wait(TButtonsSlide::TSlide& slide) {
  // The update that uses the delay up does not move the item: 300 ms takes 19 updates and ends at
  // -4, and sliding starts with the 20th.
  if (slide.delay < 1) return false;
  slide.delay -= TButtonsSlide::kStepMs;
  return true;
}

void Forward(TButtonsSlide::TSlide& slide) {
  // The last step passes 1 slightly: 48 steps of 12 / 575 reach about 1.002, where the curve gives
  // less than one pixel and truncates to 0.
  if (slide.progress > 1.0f) return;
  slide.progress += slide.step;
  slide.offset = OffsetAt(slide);
}

void Backward(TButtonsSlide::TSlide& slide) {
  // Progress ends just below 0, and the next update re-arms the delay. An item turned back before
  // that resumes from its present progress without a fresh delay.
  if (slide.progress >= 0.0f) {
    slide.progress -= slide.step;
    slide.offset = OffsetAt(slide);
  } else if (slide.delay < slide.resetDelay) {
    slide.delay = slide.resetDelay;
    FW51::TSystem::DebugOut(FW51::str::Format(kDelayReset, slide.windowName.c_str(), slide.delay));
  }
}

}  // namespace

void TCubicBezier::Evaluate(float t, FW51::TVec2* out) const {
  if (!out) return;
  const float u = 1.0f - t;
  const float a = u * u * u;
  const float b = 3.0f * t * u * u;
  const float c = 3.0f * t * t * u;
  const float d = t * t * t;
  out->x = a * p0.x + b * p1.x + c * p2.x + d * p3.x;
  out->y = a * p0.y + b * p1.y + c * p2.y + d * p3.y;
}

bool TUpdateButtonsSlideTask::Run() {
  window->Update();
  return true;
}

TButtonsSlide::TButtonsSlide() {
  if (lua_State* state = GetWindowScriptState()) RegisterLuaFunctions(state);
}

TButtonsSlide::~TButtonsSlide() {
  if (!task) return;
  FW51::TPlatform* platform = FW51::TPlatform::GetInstance();
  // A task the list no longer holds was deleted with it.
  if (platform && platform->RemoveTask(task)) delete task;
}

void TButtonsSlide::PostChildrenInit(const FW51::TWindowStyle& style) {
  FW51::TWindow::PostChildrenInit(style);
  for (const TItem& item : kMenuItems) {
    AddButtonAnimation(item.name, item.kind, item.distance, item.speed, item.delay);
  }
  // Puts the items at their distance before the first task step, so they do not stand at home
  // until then.
  ApplyPositions();
  FW51::TPlatform* platform = FW51::TPlatform::GetInstance();
  if (!platform || task) return;
  task = new TUpdateButtonsSlideTask(this);
  task->Schedule(kStepMs, FW51::TAnimTask::kAfterRun);
  platform->AddTask(task);
}

void TButtonsSlide::AddButtonAnimation(const FW51::str& name, int kind, int distance, int speed,
                                       int delay) {
  FW51::TWindow* window = FindChild(name, -1);
  if (!window) return;
  if (distance == 0) {
    FW51::TSystem::DebugOut(FW51::str::Format(kZeroDistance, name.c_str()));
    return;
  }
  TSlide slide;
  slide.windowName = name;
  slide.kind = kind;
  slide.distance = distance;
  slide.resetDelay = delay;
  slide.offset = distance;
  slide.delay = delay;
  slide.speed = speed;
  const FW51::TRect rect = window->GetRect();
  slide.homeX = rect.left;
  slide.homeY = rect.top;
  const float quotient = static_cast<float>(speed) / static_cast<float>(distance);
  // A slide takes about distance / speed updates, signs aside: 575 / 12 gives 48.
  slide.step = quotient > 0.0f ? quotient : -quotient;
  const auto d = static_cast<float>(distance);
  // With these points x is d * (1 - t)^2 * (1 + 2t): it starts and ends with zero slope, and gives
  // half the distance at t = 0.5.
  slide.curve = TCubicBezier({d, d}, {d, 0.0f}, {0.0f, d}, {0.0f, 0.0f});
  slides.push_back(slide);
}

void TButtonsSlide::Update() {
  const int orientation = GetDisplayOrientation();
  for (TSlide& slide : slides) {
    switch (slide.kind) {
      case kAlwaysHorizontal:
      case kAlwaysVertical:
        if (!Wait(slide)) Forward(slide);
        continue;
      case kPortraitVertical:
      case kPortraitOnly:
        if (orientation == 0) {
          if (!Wait(slide)) Forward(slide);
        } else if (orientation == 1) {
          Backward(slide);
        }
        continue;
      case kLandscape:
      case kLandscapeOnly:
        if (orientation == 1) {
          if (!Wait(slide)) Forward(slide);
        } else if (orientation == 0) {
          Backward(slide);
        }
        continue;
      default:
        continue;
    }
  }
  ApplyPositions();
}

void TButtonsSlide::ApplyPositions() {
  // Orientations other than 0 and 1 are laid out as landscape, though Update moves the oriented
  // items only for 0 and 1.
  const bool landscape = GetDisplayOrientation() != 0;
  const int shift = landscape ? kLandscapeShift : 0;
  for (const TSlide& slide : slides) {
    FW51::TWindow* window = FindChild(slide.windowName, -1);
    if (!window) continue;
    const int x = slide.homeX;
    const int y = slide.homeY;
    const int offset = slide.offset;
    switch (slide.kind) {
      case kPortraitVertical:
        window->SetPosition(x, y + offset);
        break;
      case kLandscape:
        window->SetPosition(x + offset, y);
        break;
      case kAlwaysHorizontal:
        window->SetPosition(x + offset + shift, y - shift);
        break;
      case kAlwaysVertical:
        window->SetPosition(x + shift, y + offset - shift);
        break;
      case kPortraitOnly:
      case kLandscapeOnly:
        window->SetPosition(x + offset + shift, y - shift);
        // The two sides differ exactly when the item belongs to the current layout: a
        // portrait-only item in portrait gives true != false, so it is shown.
        EnableWindow(window, (slide.kind == kPortraitOnly) != landscape ? 1 : 0);
        break;
      default:
        break;
    }
  }
}

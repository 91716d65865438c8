/*
 * Drives a program run through a test's own road. The walker hands the top window to a hook, which
 * runs the next step's action if that window is its screen and moves on once the action answers
 * true. Go must set the road before the walker first looks: with no steps the road counts as done
 * and the run stops at once.
 */
#include "game/testing/reach_screens_test_support.h"

#include <gtest/gtest.h>

#include <cctype>

#include "core/string_table.h"
#include "game/testing/app_test_support.h"
#include "testing/test_support.h"

namespace reach_screens {

using app_test::Rgb;
using screen_run::Child;
using screen_run::Shown;

TSteps::TSteps(TProgramRun& run, TRoadWalker& walker) : run(run), walker(walker) {
  // The hook holds this object's address, so the object must stay alive and in place as long as
  // the walker can call it.
  walker.onLeave = [this](const std::string&, TWindow* top) { return Act(top); };
}

std::function<bool(TWindow*)> TSteps::Press(const char* button) {
  return [this, button](TWindow* top) { return walker.Press(top, button); };
}

std::function<bool(TWindow*)> TSteps::Keep(
    std::string name, std::function<void(TWindow*, const kxtest::TImage&)> check) {
  return [this, name, check](TWindow* top) {
    SCOPED_TRACE(name);
    check(top, walker.Keep(name));
    return true;
  };
}

std::function<bool(TWindow*)> TSteps::Type(const char* text) {
  return [text](TWindow*) {
    if (!screen_run::AcceptsInput()) return false;
    kxtest::PushTextInput(text);
    return true;
  };
}

std::function<bool(TWindow*)> TSteps::KeyFor(const char* key, const char* button) {
  return [key, button](TWindow* top) {
    if (!screen_run::AcceptsInput() || !Shown(top, button)) return false;
    kxtest::PushKeyDown(key);
    return true;
  };
}

std::function<bool(TWindow*)> TSteps::EnterFor(const char* button) {
  return KeyFor("Return", button);
}

std::function<bool(TWindow*)> TSteps::Done() {
  return [](TWindow*) { return true; };
}

std::optional<bool> TSteps::Act(TWindow* top) {
  if (AllDone()) {
    run.Stop();
    return true;
  }
  TStep& step = steps[next];
  // A step on "mainmenu" takes a window named scripts/mainmenu.lua or mainmenu, or one of kind
  // MainMenu, which IsKind lowers; that last match needs the step's own name in lower case.
  if (top->GetName() != FW51::str(("scripts/" + std::string(step.screen) + ".lua").c_str()) &&
      top->GetName() != FW51::str(step.screen) && !IsKind(top, step.screen))
    return std::nullopt;
  // The answer is false even after the last step: the next look finds AllDone and stops the run.
  if (step.act(top)) ++next;
  return false;
}

bool TSteps::IsKind(TWindow* top, const char* screen) {
  std::string kind = road_test::ScreenKind(top);
  for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return !kind.empty() && kind == screen;
}

std::string Text(const char* label) {
  return FW51::TPlatform::GetInstance()->GetStringTable()->GetString(label).c_str();
}

void ExpectCleanRun(const TProgramRun& run, const TSteps& steps) {
  EXPECT_FALSE(run.HasGivenUp()) << "still running at frame " << run.GetFrame();
  EXPECT_TRUE(steps.AllDone()) << "stopped before the step on \"" << steps.Pending() << "\"";
  for (const std::string& fault : run.GetFaults()) ADD_FAILURE() << fault;
}

int Drawn(const kxtest::TImage& image, int left, int top, int right, int bottom) {
  const auto background = Rgb(image, left, top);
  int drawn = 0;
  // Samples every second pixel each way, right and bottom excluded: 100 by 40 gives 50 * 20 = 1000
  // samples.
  for (int y = top; y < bottom; y += 2) {
    for (int x = left; x < right; x += 2) drawn += Rgb(image, x, y) != background;
  }
  return drawn;
}

bool PlateRinged(TWindow* top, const kxtest::TImage& image, int plate) {
  TWindow* button = Child(top, ("level" + std::to_string(plate)).c_str());
  if (!button) return false;
  const FW51::TRect at = button->GetGlobalRect();
  // A plate at (200, 300) is read at (207, 334).
  const auto rgb = Rgb(image, at.left + 7, at.top + 34);
  return rgb[0] > 180 && rgb[1] < 110 && rgb[2] < 100;
}

}  // namespace reach_screens

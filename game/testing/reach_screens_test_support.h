#pragma once
// Test support of the road tests of the screens around play (game/app/reach_*_road_test.cpp):
// a test's own road as steps on the screens it waits for, and what those tests read off the
// screens.
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/testing/road_run_test_support.h"
#include "testing/image_compare.h"

namespace reach_screens {

using FW51::TWindow;
using road_test::TProgramRun;
using road_test::TRoadWalker;

constexpr std::time_t kWallClock = 1700000000;
constexpr int kFramesPerMinute = 60 * road_test::kFramesPerSecond;

// One step of a test's own road: it waits for its screen (the window file the top modal window
// was opened from) and acts there; the action answers true once it is done. An action presses
// at most one button a call: the walker calls again once the gesture is done.
struct TStep {
  const char* screen;
  std::function<bool(TWindow* top)> act;
};

// Goes the steps in order on the walker's looks; a screen that is not the next step's is the
// walker's to leave (the reminder question, the levels). A step's screen is the window file the
// top modal window was opened from, or the modal window's own name ("xselldialog"). After the
// last step the run ends.
class TSteps {
 public:
  TSteps(TProgramRun& run, TRoadWalker& walker);

  void Go(std::vector<TStep> road) { steps = std::move(road); }
  bool AllDone() const { return next == steps.size(); }
  // The screen of the step the run stopped at.
  std::string Pending() const { return AllDone() ? "" : steps[next].screen; }

  // The steps' actions.
  std::function<bool(TWindow*)> Press(const char* button);
  std::function<bool(TWindow*)> Keep(std::string name,
                                     std::function<void(TWindow*, const kxtest::TImage&)> check);
  // Text typed on the desktop's keyboard, once the screen takes input.
  static std::function<bool(TWindow*)> Type(const char* text);
  // The key, once the button it presses is shown.
  static std::function<bool(TWindow*)> KeyFor(const char* key, const char* button);
  static std::function<bool(TWindow*)> EnterFor(const char* button);
  static std::function<bool(TWindow*)> Done();

 private:
  // Nothing on a screen that is not the next step's: the walker's way off it. Otherwise false,
  // so that the walker looks again for the next step on the same screen.
  std::optional<bool> Act(TWindow* top);

  // A screen a script swapped into another's modal window keeps that window's name: its kind
  // names it then ("MainMenu" for "mainmenu").
  static bool IsKind(TWindow* top, const char* screen);

  TProgramRun& run;
  TRoadWalker& walker;
  std::vector<TStep> steps;
  size_t next = 0;
};

std::string Text(const char* label);

void ExpectCleanRun(const TProgramRun& run, const TSteps& steps);

// Pixels of the picture inside the rectangle that differ from its colour at the corner: some
// text or art was drawn there.
int Drawn(const kxtest::TImage& image, int left, int top, int right, int bottom);

// The plate's left rim, 7 px in from its left and at its middle's height, is the picked plate's
// red ring (an unpicked plate is gold there).
bool PlateRinged(TWindow* top, const kxtest::TImage& image, int plate);

}  // namespace reach_screens

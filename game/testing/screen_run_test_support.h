#pragma once
// Test support for runs of the program's own start-up on the assembled bundle (the player's
// road, the screen tour, the layout check): the windows a test looks at, the pointer events it
// sends as the desktop would, the trace lines that fail it, the screens it keeps, and a run
// that goes through a list of stops.
#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform.h"
#include "core/rect.h"
#include "core/system.h"
#include "game/app/game_init.h"
#include "game/app/game_main.h"
#include "game/screens/buttons_slide.h"
#include "game/screens/game_loader.h"
#include "game/screens/main_menu.h"
#include "game/session/game_session.h"
#include "game/sim/game.h"
#include "game/testing/app_test_support.h"
#include "platform/app_delegate.h"
#include "platform/gl_view.h"
#include "script/clock.h"
#include "testing/gl_context.h"
#include "testing/image_compare.h"
#include "testing/test_support.h"
#include "windows/text.h"
#include "windows/window.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace screen_run {

FW51::TWindowManager* Windows();

FW51::TWindow* Top();

FW51::TWindow* Child(FW51::TWindow* top, const char* name);

// The first window of the class in the subtree, the window itself included.
template <class T>
T* FindKind(FW51::TWindow* window) {
  if (!window) return nullptr;
  if (T* found = FW51::window_cast<T>(window)) return found;
  for (FW51::TWindow* child : window->GetChildren()) {
    if (T* found = FindKind<T>(child)) return found;
  }
  return nullptr;
}

// Runs a Lua text in the window manager's script, as the game's scripts do.
void Lua(const std::string& text);

// Opens the window file in a new modal window of its name, as the game's scripts do.
void OpenFile(const char* file);

// Harness runs: the first start's reminder question over the menu, answered no at once; false
// when it is not the top screen or was answered before (a test may open its file itself).
bool AnswerReminderQuestion();

// The menu's sliding buttons are all home.
bool MenuSettled(FW51::TWindow* top);

std::string Label(FW51::TWindow* top, const char* name);

bool Shown(FW51::TWindow* top, const char* name);

FW51::TPoint Centre(const FW51::TRect& r);

// The game window, wherever it lies under the root.
TGame* GameWindow();

// False while a screen change ignores input: it ends with a short tail of real time, however far
// a test has moved the platform's time, and a tap sent then is lost (a player's would be too).
bool AcceptsInput();

// A press, a move with it held, its release; a hover is a move of the mouse with no press.
enum class EPointer { kDown, kMove, kUp, kHover };

// The window position of a logical point, through where the view shows the frame.
FW51::TPoint WindowPoint(const FW51::TPoint& point);

// Sends the mouse's event at a logical point, as the desktop delivers it.
void SendPointer(EPointer kind, const FW51::TPoint& point);

// Sends a touch screen's finger at a logical point, as the desktop delivers it; a finger does not
// hover.
void SendFinger(EPointer kind, const FW51::TPoint& point);

// The pointer of a test or a player: gestures queued whole, their events sent when due, one
// gesture after the other. Where the events go is the caller's: the desktop's mouse in a run of
// the program (SendPointer), a touch through the game's event entry in a harness.
class TPointer {
 public:
  using TSink = std::function<void(EPointer kind, const FW51::TPoint& point)>;
  // Frames between two events of a stroke.
  static constexpr int kStepFrames = 2;

  explicit TPointer(TSink sink);

  // A press at the first point, a move to each point after it and the release at the last, from
  // the frame after this one on (or after the last gesture); a press of a single point is held
  // for the frames given.
  void Stroke(int frame, const std::vector<FW51::TPoint>& path, int holdFrames = kStepFrames);
  void Tap(int frame, const FW51::TPoint& point);
  // The mouse moved to the point with no press, from the frame after this one on.
  void Hover(int frame, const FW51::TPoint& point);
  // Where the events go from now on (a test that changes device does it between gestures).
  void SetSink(TSink newSink);

  // Some event of a gesture is still to be sent.
  bool IsBusy() const;
  // The frame of the last event queued: the end of the last gesture.
  int GetLastDue() const;
  // Sends the events due by the frame, unless a screen change ignores input now (they wait
  // then); answers whether one was sent.
  bool Send(int frame);

 private:
  struct TInput {
    EPointer kind;
    int frame;
    FW51::TPoint point;
  };

  std::deque<TInput> inputs;
  int lastDue = 0;
  TSink sink;
};

// A trace line that fails a run: an error, a Lua error, or a file, sound, font, label or dish
// that is missing.
bool IsRunFaultLine(std::string_view line);

// Reads the frame back and saves it in the artifacts' folder as "NN_name.png", NN counting the
// kept screens from 1.
kxtest::TImage KeepScreen(const char* folder, size_t index, const std::string& name);

// Readies a fresh run of the program on the assembled bundle: the assets the build assembled,
// the screens kept before under the artifacts' folder given removed, and what the game keeps
// for the process (the first menu, the launch, two players) as at a program's start. False when
// the build assembled no bundle.
bool PrepareFreshRun(const char* folder);

// A run of the program's start-up through a list of stops, every frame drawn: a stop is opened
// once the pointer's gesture has settled, checked on the first frame at which it has settled and
// is ready as the frame is drawn, then left. Only that frame's pixels are filled on the screen
// (kxtest::TUnfilledFrame): a check reads back no other. The run ends after the last stop, or
// when a stop is not checked within the frames given. One run at a time.
class TStopRun {
 public:
  struct TStop {
    std::string name;
    std::function<void()> open;
    std::function<bool(FW51::TWindow* top)> ready;
    std::function<void(FW51::TWindow* top)> check;
    std::function<void(FW51::TWindow* top)> leave;
    // Frames after the stop opened before it is checked (a pointer event waits the run's own).
    int settleFrames = -1;
  };

  // Platform milliseconds a frame, frames a screen settles, frames a stop may take.
  TStopRun(uint32_t frameMs, int settleFrames, int stopFrames);

  std::vector<TStop> stops;

  // Runs the program through the stops, each trace line given to onTrace; the platform main's
  // status.
  int Run(const std::function<void(std::string_view line)>& onTrace);

  int GetFrame() const;
  // The frame the current stop was opened.
  int GetOpenedAt() const;
  TPointer& GetPointer();
  // Stops checked.
  size_t GetChecked() const;
  // The stop the run gave up on; null when all were checked.
  const TStop* GetStuck() const;

 private:
  static void Update(float seconds);

  static void Draw();

  static inline TStopRun* current = nullptr;

  uint32_t frameMs;
  int settleFrames;
  int stopFrames;
  FW51::TClock::TPlatformTimeHook* time = nullptr;
  TPointer pointer{&SendPointer};
  size_t next = 0;
  bool opened = false;
  bool gaveUp = false;
  int frames = 0;
  int openedAt = 0;
  // No pointer event yet: the first stop opens at once.
  int lastInput = std::numeric_limits<int>::min() / 2;
};

}  // namespace screen_run

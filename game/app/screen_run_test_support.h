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
#include "game/app/app_test_support.h"
#include "game/app/game_init.h"
#include "game/app/game_main.h"
#include "game/screens/buttons_slide.h"
#include "game/screens/game_loader.h"
#include "game/screens/main_menu.h"
#include "game/session/game_session.h"
#include "game/sim/game.h"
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

inline FW51::TWindowManager* Windows() { return FW51::TWindowManager::GetInstance(); }

inline FW51::TWindow* Top() { return Windows() ? Windows()->GetTopModal() : nullptr; }

inline FW51::TWindow* Child(FW51::TWindow* top, const char* name) {
  return top ? top->FindChild(name, -1) : nullptr;
}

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
inline void Lua(const std::string& text) {
  Windows()->GetScript()->DoLuaString(text.c_str(), -1, 0);
}

// Opens the window file in a new modal window of its name, as the game's scripts do.
inline void OpenFile(const char* file) { Lua(std::string("DoModal('") + file + "')"); }

// Harness runs: the first start's reminder question over the menu, answered no at once; false
// when it is not the top screen or was answered before (a test may open its file itself).
inline bool AnswerReminderQuestion() {
  FW51::TWindow* top = Top();
  const TGameSession* session = TGameSession::GetInstance();
  if (!top || top->GetName() != FW51::str(TMainMenu::kRemindersScript) || !session ||
      session->WasNotificationAlertShown())
    return false;
  Lua("AnswerReminders(false)");
  // Closed as its own button closes it: the menu's clock, paused beneath it, runs again.
  Windows()->DoPopModal(TMainMenu::kRemindersScript);
  return true;
}

// The menu's sliding buttons are all home.
inline bool MenuSettled(FW51::TWindow* top) {
  auto* slide = FindKind<TButtonsSlide>(top);
  if (!slide) return true;
  for (const TButtonsSlide::TSlide& item : slide->GetSlides()) {
    if (item.progress <= 1.0f) return false;
  }
  return true;
}

inline std::string Label(FW51::TWindow* top, const char* name) {
  auto* text = FW51::window_cast<FW51::TText>(Child(top, name));
  return text ? text->GetLabel().c_str() : "<none>";
}

inline bool Shown(FW51::TWindow* top, const char* name) {
  const FW51::TWindow* window = Child(top, name);
  return window && window->HasFlags(FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled);
}

inline FW51::TPoint Centre(const FW51::TRect& r) {
  return FW51::TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The game window, wherever it lies under the root.
inline TGame* GameWindow() {
  FW51::TWindowManager* manager = Windows();
  FW51::TWindow* root = manager ? manager->GetRootWindow() : nullptr;
  return root ? FindKind<TGame>(root) : nullptr;
}

// False while a screen change ignores input: it ends with a short tail of real time, however far
// a test has moved the platform's time, and a tap sent then is lost (a player's would be too).
inline bool AcceptsInput() {
  const TAppDelegate* delegate = TAppDelegate::getInstance();
  return !delegate || !delegate->IsIgnoringInteractionEvents();
}

// A press, a move with it held, its release; a hover is a move of the mouse with no press.
enum class EPointer { kDown, kMove, kUp, kHover };

// The window position of a logical point, through where the view shows the frame.
inline FW51::TPoint WindowPoint(const FW51::TPoint& point) {
  const FW51::TRect frame = TGLView::getInstance()->GetFrameRect();
  return FW51::TPoint(frame.left + point.x * (frame.right - frame.left) / kScreenWidth,
                      frame.top + point.y * (frame.bottom - frame.top) / kScreenHeight);
}

// Sends the mouse's event at a logical point, as the desktop delivers it.
inline void SendPointer(EPointer kind, const FW51::TPoint& point) {
  const FW51::TPoint at = WindowPoint(point);
  if (kind == EPointer::kMove || kind == EPointer::kHover) {
    kxtest::PushMouseMotion(at.x, at.y, kind == EPointer::kMove);
  } else {
    kxtest::PushMouseButton(kind == EPointer::kDown, at.x, at.y);
  }
}

// Sends a touch screen's finger at a logical point, as the desktop delivers it; a finger does not
// hover.
inline void SendFinger(EPointer kind, const FW51::TPoint& point) {
  if (kind == EPointer::kHover) return;
  const FW51::TPoint at = WindowPoint(point);
  kxtest::PushFinger(kind == EPointer::kDown ? 0 : kind == EPointer::kMove ? 1 : 2, at.x, at.y);
}

// The pointer of a test or a player: gestures queued whole, their events sent when due, one
// gesture after the other. Where the events go is the caller's: the desktop's mouse in a run of
// the program (SendPointer), a touch through the game's event entry in a harness.
class TPointer {
 public:
  using TSink = std::function<void(EPointer kind, const FW51::TPoint& point)>;
  // Frames between two events of a stroke.
  static constexpr int kStepFrames = 2;

  explicit TPointer(TSink sink) : sink(std::move(sink)) {}

  // A press at the first point, a move to each point after it and the release at the last, from
  // the frame after this one on (or after the last gesture); a press of a single point is held
  // for the frames given.
  void Stroke(int frame, const std::vector<FW51::TPoint>& path, int holdFrames = kStepFrames) {
    if (path.empty()) return;
    int due = std::max(frame, lastDue) + 1;
    inputs.push_back({EPointer::kDown, due, path.front()});
    for (size_t i = 1; i < path.size(); ++i) {
      due += kStepFrames;
      inputs.push_back({EPointer::kMove, due, path[i]});
    }
    due += path.size() == 1 ? holdFrames : kStepFrames;
    inputs.push_back({EPointer::kUp, due, path.back()});
    lastDue = due;
  }
  void Tap(int frame, const FW51::TPoint& point) { Stroke(frame, {point}); }
  // The mouse moved to the point with no press, from the frame after this one on.
  void Hover(int frame, const FW51::TPoint& point) {
    lastDue = std::max(frame, lastDue) + 1;
    inputs.push_back({EPointer::kHover, lastDue, point});
  }
  // Where the events go from now on (a test that changes device does it between gestures).
  void SetSink(TSink newSink) { sink = std::move(newSink); }

  // Some event of a gesture is still to be sent.
  bool IsBusy() const { return !inputs.empty(); }
  // Sends the events due by the frame, unless a screen change ignores input now (they wait
  // then); answers whether one was sent.
  bool Send(int frame) {
    if (!AcceptsInput()) return false;
    bool sent = false;
    while (!inputs.empty() && inputs.front().frame <= frame) {
      sink(inputs.front().kind, inputs.front().point);
      inputs.pop_front();
      sent = true;
    }
    return sent;
  }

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
inline bool IsRunFaultLine(std::string_view line) {
  for (const char* text : {"ERROR", "Lua Error", "Lua error", "missing", "Missing", "Failed to find",
                           "No valid sound file", "Using default", "no Lua table"}) {
    if (line.find(text) != std::string_view::npos) return true;
  }
  return false;
}

// Reads the frame back and saves it in the artifacts' folder as "NN_name.png", NN counting the
// kept screens from 1.
inline kxtest::TImage KeepScreen(const char* folder, size_t index, const std::string& name) {
  const kxtest::TImage image = kxtest::ReadPixels(0, 0, kScreenWidth, kScreenHeight, true);
  const std::filesystem::path dir = std::filesystem::path(kxtest::ArtifactDir()) / folder;
  std::filesystem::create_directories(dir);
  char number[8];
  std::snprintf(number, sizeof number, "%02zu_", index + 1);
  kxtest::SavePng((dir / (number + name + ".png")).string(), image);
  return image;
}

// Readies a fresh run of the program on the assembled bundle: the assets the build assembled,
// the screens kept before under the artifacts' folder given removed, and what the game keeps
// for the process (the first menu, the launch, two players) as at a program's start. False when
// the build assembled no bundle.
inline bool PrepareFreshRun(const char* folder) {
  const std::filesystem::path assets = app_test::BuiltAssets();
  if (!std::filesystem::exists(assets / kMainLoopScript)) {
    ADD_FAILURE() << "no bundle in " << assets;
    return false;
  }
  setenv("KX_ASSET_DIR", assets.c_str(), 1);
  std::filesystem::remove_all(std::filesystem::path(kxtest::ArtifactDir()) / folder);
  TMainMenu::ResetFirstMenuForTests();
  TGameLoader::ResetLaunchedForTests();
  TGame::ResetTwoPlayerState();
  return true;
}

// A run of the program's start-up through a list of stops, every frame drawn: a stop is opened
// once the pointer's gesture has settled, checked on the first drawn frame at which it has
// settled and is ready, then left. The run ends after the last stop, or when a stop is not
// checked within the frames given. One run at a time.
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
  TStopRun(uint32_t frameMs, int settleFrames, int stopFrames)
      : frameMs(frameMs), settleFrames(settleFrames), stopFrames(stopFrames) {}

  std::vector<TStop> stops;

  // Runs the program through the stops, each trace line given to onTrace; the platform main's
  // status.
  int Run(const std::function<void(std::string_view line)>& onTrace) {
    FW51::TClock::TPlatformTimeHook platformTime(1000);
    // The run keeps its own time: the frame loop's waits between ticks pass at once.
    FW51::TSystem::TSleepSkip noWaits;
    time = &platformTime;
    current = this;
    int status = -1;
    {
      FW51::TSystem::TDebugOutHook hook(onTrace);
      status = app_test::RunGame(&GameInitCallback, &GameEventCallback, &Draw, &Update);
    }
    current = nullptr;
    time = nullptr;
    return status;
  }

  int GetFrame() const { return frames; }
  // The frame the current stop was opened.
  int GetOpenedAt() const { return openedAt; }
  TPointer& GetPointer() { return pointer; }
  // Stops checked.
  size_t GetChecked() const { return next; }
  // The stop the run gave up on; null when all were checked.
  const TStop* GetStuck() const { return gaveUp ? &stops[next] : nullptr; }

 private:
  static void Update(float seconds) {
    GameUpdateCallback(seconds);
    AnswerReminderQuestion();
    app_test::DrawNextFrame();
    TStopRun& run = *current;
    ++run.frames;
    run.time->Advance(run.frameMs);
    if (run.pointer.Send(run.frames)) run.lastInput = run.frames;
    const bool done = run.next == run.stops.size();
    if (!done && !run.opened && !run.pointer.IsBusy() &&
        run.frames >= run.lastInput + run.settleFrames) {
      run.opened = true;
      run.openedAt = run.frames;
      if (run.stops[run.next].open) run.stops[run.next].open();
    }
    if (done || run.frames - run.openedAt > run.stopFrames) {
      run.gaveUp = !done;
      FW51::TPlatform::GetInstance()->RequestExit();
    }
  }

  static void Draw() {
    GameDrawCallback();
    TStopRun& run = *current;
    if (run.next == run.stops.size() || !run.opened || run.pointer.IsBusy()) return;
    TStop& stop = run.stops[run.next];
    const int settle = stop.settleFrames >= 0 ? stop.settleFrames : run.settleFrames;
    if (run.frames < run.openedAt + settle || run.frames < run.lastInput + run.settleFrames)
      return;
    FW51::TWindow* top = Top();
    if (!top || (stop.ready && !stop.ready(top))) return;
    {
      SCOPED_TRACE(stop.name);
      if (stop.check) stop.check(top);
    }
    ++run.next;
    run.opened = false;
    if (stop.leave) stop.leave(top);
  }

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

#pragma once
// Test support for runs of the program's own start-up on the assembled bundle (the player's
// road, the screen tour): the windows a test looks at, the pointer events it sends as the desktop
// would, the trace lines that fail it and the screens it keeps.
#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/rect.h"
#include "game/app/game_init.h"
#include "game/screens/buttons_slide.h"
#include "game/screens/main_menu.h"
#include "game/session/game_session.h"
#include "game/sim/game.h"
#include "platform/app_delegate.h"
#include "platform/gl_view.h"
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

enum class EPointer { kDown, kMove, kUp };

// Sends a pointer event at a logical point, through where the view shows the frame.
inline void SendPointer(EPointer kind, const FW51::TPoint& point) {
  const TGLView* view = TGLView::getInstance();
  const FW51::TRect frame = view->GetFrameRect();
  const int x = frame.left + point.x * (frame.right - frame.left) / kScreenWidth;
  const int y = frame.top + point.y * (frame.bottom - frame.top) / kScreenHeight;
  if (kind == EPointer::kMove) {
    kxtest::PushMouseMotion(x, y);
  } else {
    kxtest::PushMouseButton(kind == EPointer::kDown, x, y);
  }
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

}  // namespace screen_run

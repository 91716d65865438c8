#pragma once
// Helpers of the window tests: windows that record what reaches them, a listener that keeps
// copies of the messages it sees, and a fixture with a window manager and a root screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/system.h"
#include "windows/event.h"
#include "windows/message.h"
#include "windows/modal_window.h"
#include "windows/screen.h"
#include "windows/window.h"
#include "windows/window_manager.h"

namespace FW51::testing {

// A window that logs its operations as "<name>:<operation>" and handles what it is told to.
class TLogWindow : public TWindow {
 public:
  TLogWindow(std::vector<std::string>* log, const char* windowName, int l, int t, int r, int b)
      : log(log) {
    name = windowName;
    SetPosition(l, t);
    SetSize(r - l, b - t);
  }
  ~TLogWindow() override {
    if (destroyed) ++*destroyed;
  }

  bool OnMouseDown(const TPoint& p) override { return Note("down", p, handleDown); }
  bool OnMouseUp(const TPoint& p) override { return Note("up", p, handleUp); }
  bool OnMouseMove(const TPoint& p) override { return Note("move", p, handleMove); }
  bool OnMouseLeave() override {
    Note("leave");
    if (stopTrackingOnLeave) SetMouseTracking(false);
    return false;
  }
  bool OnKeyDown(int8_t key, int modifiers) override {
    Note("key " + std::to_string(key) + " " + std::to_string(modifiers));
    return handleKeys;
  }
  bool OnChar(const str& text) override {
    Note(std::string("char ") + text.c_str());
    return handleKeys;
  }
  bool OnMessage(TMessage* message) override {
    Note(std::string("message ") + std::to_string(message->type) + " " + message->name.c_str());
    return consumeMessages;
  }
  void OnModalClosed() override { Note("modal closed"); }
  void OnGainFocus(TWindow*) override { Note("focus"); }
  bool Animate() override {
    Note("animate");
    return keepAnimating;
  }
  void Draw() override { Note("draw"); }

  bool Note(const std::string& what, const TPoint& p, bool answer) {
    Note(what + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    return answer;
  }
  void Note(const std::string& what) {
    if (log) log->push_back(std::string(name.c_str()) + ":" + what);
  }

  std::vector<std::string>* log;
  int* destroyed = nullptr;
  bool handleDown = false;
  bool handleUp = false;
  bool handleMove = false;
  bool handleKeys = false;
  bool consumeMessages = false;
  bool stopTrackingOnLeave = false;
  bool keepAnimating = true;
};

// Keeps "<type> <name>" of every message offered; consumes them when told to.
class TLogListener : public TMessageListener {
 public:
  explicit TLogListener(std::vector<std::string>* seen, bool consume = false)
      : seen(seen), consume(consume) {}
  bool OnMessage(TMessage* message) override {
    seen->push_back(std::to_string(message->type) + " " + message->name.c_str());
    return consume;
  }
  std::vector<std::string>* seen;
  bool consume;
};

inline TEvent MakeEvent(int type, int x = 0, int y = 0, int code = 0, int modifiers = 0) {
  TEvent event;
  event.type = type;
  event.x = x;
  event.y = y;
  event.code = code;
  event.modifiers = modifiers;
  return event;
}

// A window manager with a 1024 x 768 root screen, and the trace lines written meanwhile.
class WindowManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* screen = new TScreen();
    manager.SetRootWindow(screen);
    screen->SetSize(1024, 768);
    root = screen;
  }

  // A new modal window of the size, pushed on the stack.
  TModalWindow* PushDialog(const char* dialogName, int l = 0, int t = 0, int r = 1024,
                           int b = 768) {
    auto* dialog = new TModalWindow();
    dialog->SetName(dialogName);
    manager.PushModal(dialog);
    dialog->SetPosition(l, t);
    dialog->SetSize(r - l, b - t);
    return dialog;
  }

  std::vector<std::string> lines;
  TSystem::TDebugOutHook hook{[this](std::string_view line) { lines.emplace_back(line); }};
  std::vector<std::string> log;
  TWindowManager manager;
  TScreen* root = nullptr;
};

}  // namespace FW51::testing

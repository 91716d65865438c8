#pragma once
// A step task of a screen window, run from a modal window's task list, and the window's hold on
// it: whichever ends first lets go of the other. The task never reaches a window that is gone,
// and a window closed before its task ended takes the task off the list. Main thread only.
#include "script/anim_task.h"

namespace FW51 {
class TModalWindow;
}

class TScreenTaskHold;

class TScreenTask : public FW51::TAnimTask {
 public:
  TScreenTask() = default;
  // Tells the hold that the task is gone.
  ~TScreenTask() override;

 private:
  friend class TScreenTaskHold;
  TScreenTaskHold* hold = nullptr;
};

class TScreenTaskHold {
 public:
  TScreenTaskHold() = default;
  // Release.
  ~TScreenTaskHold();
  TScreenTaskHold(const TScreenTaskHold&) = delete;
  TScreenTaskHold& operator=(const TScreenTaskHold&) = delete;

  // Adds the task to the modal window's list, which owns it from then on, and holds it. Without
  // a modal window (or its list) the task is deleted, a trace line names the screen, and the
  // answer is false.
  bool Start(TScreenTask* task, FW51::TModalWindow* modal, const char* screen);
  // Takes an unfinished task off its list and deletes it.
  void Release();

  TScreenTask* Get() const { return task; }
  FW51::TModalWindow* GetOwner() const { return owner; }

 private:
  friend class TScreenTask;
  TScreenTask* task = nullptr;
  FW51::TModalWindow* owner = nullptr;
};

// The window manager's top modal window when it is a modal window; null otherwise.
FW51::TModalWindow* GetTopModalWindow();

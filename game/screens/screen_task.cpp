/*
 * Ties a running task to the window that started it. The modal window's list owns the task, while
 * the task and the hold point at each other, and whichever ends first clears the other's pointer.
 */
#include "game/screens/screen_task.h"

#include "core/format.h"
#include "core/system.h"
#include "windows/modal_window.h"
#include "windows/window_manager.h"

namespace {

constexpr const char kNoModal[] = "%1%: no modal window for its task; it does not run";

}  // namespace

TScreenTask::~TScreenTask() {
  if (hold && hold->task == this) {
    hold->task = nullptr;
    hold->owner = nullptr;
  }
}

TScreenTaskHold::~TScreenTaskHold() { Release(); }

bool TScreenTaskHold::Start(TScreenTask* newTask, FW51::TModalWindow* modal, const char* screen) {
  // Comes before the checks, so a failed start also ends the task held until now.
  Release();
  if (!modal || !modal->GetTaskList()) {
    FW51::TSystem::DebugOut(FW51::Format(kNoModal, screen));
    delete newTask;
    return false;
  }
  task = newTask;
  owner = modal;
  task->hold = this;
  modal->AddTask(task);
  return true;
}

void TScreenTaskHold::Release() {
  if (!task) return;
  TScreenTask* running = task;
  // Unlinked first, so the task's destructor does not write back into this hold.
  running->hold = nullptr;
  if (owner && owner->RemoveTask(running)) delete running;
  task = nullptr;
  owner = nullptr;
}

FW51::TModalWindow* GetTopModalWindow() {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  return FW51::window_cast<FW51::TModalWindow>(manager ? manager->GetTopModal() : nullptr);
}

#include "script/task_list.h"

#include <algorithm>

#include "core/system.h"

namespace FW51 {
namespace {

constexpr const char* kNestedUpdate = "TTaskList::Update: already updating; nested pass ignored";

bool Holds(const std::vector<TTask*>& list, const TTask* task) {
  return std::find(list.begin(), list.end(), task) != list.end();
}

// Removes the first occurrence; false when there is none.
bool Drop(std::vector<TTask*>& list, const TTask* task) {
  auto it = std::find(list.begin(), list.end(), task);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

}  // namespace

TTaskList::~TTaskList() { Clear(); }

bool TTaskList::Contains(const TTask* task) const { return Holds(tasks, task); }

void TTaskList::AddTask(TTask* task) {
  if (!task) return;
  // Added back in the pass that removed it: it simply stays.
  if (updating && Drop(pendingRemoval, task)) return;
  tasks.push_back(task);
}

bool TTaskList::RemoveTask(TTask* task) {
  if (!Holds(tasks, task)) return false;
  if (updating) {
    if (!Holds(pendingRemoval, task)) pendingRemoval.push_back(task);
    return true;
  }
  Drop(tasks, task);
  return true;
}

void TTaskList::Update(int pass) {
  // Indexes below would go wrong if a task ran the list that runs it.
  if (updating) {
    TSystem::DebugOut(kNestedUpdate);
    return;
  }
  updating = true;
  // By index: tasks appended during the pass are reached in it.
  for (size_t i = 0; i < tasks.size();) {
    TTask* task = tasks[i];
    if (Holds(pendingRemoval, task) || !task->IsDue(pass) || task->DoTask()) {
      ++i;
      continue;
    }
    // Finished. Its Run may have removed it (its caller owns it again) or cleared the list
    // (deleted here, once); no pending entry may outlive it.
    tasks.erase(tasks.begin() + static_cast<std::ptrdiff_t>(i));
    const bool handedBack = Drop(pendingRemoval, task);
    const bool doomed = Drop(pendingDeletion, task);
    if (!handedBack || doomed) delete task;
  }
  updating = false;

  std::vector<TTask*> removals;
  removals.swap(pendingRemoval);
  for (TTask* task : removals) Drop(tasks, task);
  std::vector<TTask*> deletions;
  deletions.swap(pendingDeletion);
  for (TTask* task : deletions) delete task;
}

void TTaskList::Clear() {
  if (updating) {
    for (TTask* task : tasks) {
      // A task removed earlier in the pass belongs to its caller again.
      if (Holds(pendingRemoval, task)) continue;
      pendingRemoval.push_back(task);
      if (!Holds(pendingDeletion, task)) pendingDeletion.push_back(task);
    }
    return;
  }
  std::vector<TTask*> doomed;
  doomed.swap(tasks);
  for (TTask* task : doomed) {
    if (!Holds(pendingRemoval, task) && !Holds(pendingDeletion, task)) delete task;
  }
  for (TTask* task : pendingDeletion) delete task;
  pendingRemoval.clear();
  pendingDeletion.clear();
}

}  // namespace FW51

#pragma once
// An ordered list of owned tasks run once per pass. Tasks may add, remove or clear tasks of the
// list that runs them: removals and deletions asked for during a pass wait for its end.
#include <cstddef>
#include <vector>

#include "script/task.h"

namespace FW51 {

class TTaskList {
 public:
  TTaskList() = default;
  // Clear.
  ~TTaskList();
  TTaskList(const TTaskList&) = delete;
  TTaskList& operator=(const TTaskList&) = delete;

  // Appends the task; the list owns it. A task added during a pass runs in that pass when due.
  void AddTask(TTask* task);
  // Takes the task out without deleting it (the caller owns it again); during a pass it leaves
  // at the end of the pass and is skipped until then. False when the task is not in the list.
  bool RemoveTask(TTask* task);
  // Runs every due task in order; a task whose DoTask answers false is deleted.
  void Update(int pass);
  // Deletes every task; during a pass the tasks are deleted at its end.
  void Clear();

  size_t GetTaskCount() const { return tasks.size(); }
  bool Contains(const TTask* task) const;
  bool IsUpdating() const { return updating; }

 private:
  bool updating = false;
  std::vector<TTask*> tasks;
  std::vector<TTask*> pendingRemoval;
  std::vector<TTask*> pendingDeletion;
};

}  // namespace FW51

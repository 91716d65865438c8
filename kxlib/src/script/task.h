#pragma once
// A unit of work that a task list asks every frame whether it is due.

namespace FW51 {

class TTask {
 public:
  // Passes of TTaskList::Update.
  static constexpr int kUpdatePass = 0;
  static constexpr int kDrawPass = 1;

  TTask() = default;
  TTask(const TTask&) = delete;
  TTask& operator=(const TTask&) = delete;
  virtual ~TTask() = default;

  virtual bool IsDue(int pass) = 0;
  // Runs the task; false when it has finished and its list should delete it.
  virtual bool DoTask() = 0;
};

}  // namespace FW51

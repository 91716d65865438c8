#pragma once
// A task that runs at times measured in milliseconds on a clock: a TClock, or the platform's
// millisecond clock when it has none.
#include <cstdint>
#include <memory>

#include "script/clock.h"
#include "script/task.h"

namespace FW51 {

class TAnimTask : public TTask {
 public:
  // Scheduling modes.
  static constexpr int kEveryPass = 0;      // due at every pass
  static constexpr int kAfterRun = 1;       // due delay ms after each run
  static constexpr int kPeriodic = 2;       // due every delay ms
  static constexpr int kCatchUp = 3;        // every delay ms, missed runs repeated at once
  static constexpr int kNotScheduled = -1;  // dueTime of a task that never runs

  // The task is due at once (it runs at every pass until scheduled otherwise).
  explicit TAnimTask(std::shared_ptr<TClock> clock = nullptr);

  bool IsDue(int pass) override;
  bool DoTask() override;
  // The task's work; false ends the task.
  virtual bool Run() = 0;

  // Milliseconds on the task's time base.
  int GetTime() const;
  // Sets the delay and the mode's due time (see the modes above); answers the new due time.
  int Schedule(int delay, int mode);
  // The task never runs until it is scheduled again.
  void Unschedule();
  // Milliseconds since the task became due (negative before); -1 when not scheduled.
  int GetTimeSinceDue() const;
  // Changes the time base; a scheduled task stays due as many milliseconds from now.
  void SetClock(std::shared_ptr<TClock> newClock);

  const std::shared_ptr<TClock>& GetClock() const { return clock; }
  int GetDueTime() const { return dueTime; }
  int GetDelay() const { return delay; }
  bool IsScheduled() const { return dueTime != kNotScheduled; }
  // The answer of IsDue in the draw pass.
  void SetDrawPass(bool due) { drawPass = due; }
  bool GetDrawPass() const { return drawPass; }

 protected:
  bool drawPass = false;
  int dueTime = kNotScheduled;
  int delay = 0;
  bool relative = false;  // the next due time counts from the run (mode 1)
  bool catchUp = false;   // missed runs are repeated within one DoTask (mode 3)
  std::shared_ptr<TClock> clock;
};

}  // namespace FW51

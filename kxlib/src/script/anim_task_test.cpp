/*
 * Checks when a TAnimTask falls due, how often one DoTask runs it and which due time that leaves.
 * The tests set the platform time by hand through TPlatformTimeHook, schedule a recording task,
 * move the time on and then ask IsDue or call DoTask. The hook must exist before the task, whose
 * constructor takes the current time as its first due time.
 */
#include "script/anim_task.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "script/clock.h"

namespace FW51 {
namespace {

// Records the time of every run; an optional action runs inside Run.
class TRecordingTask : public TAnimTask {
 public:
  explicit TRecordingTask(std::shared_ptr<TClock> clock = nullptr) : TAnimTask(std::move(clock)) {}
  bool Run() override {
    runs.push_back(GetTime());
    if (action) action(*this);
    return keep;
  }
  std::vector<int> runs;
  std::function<void(TRecordingTask&)> action;
  bool keep = true;
};

// A new task has a delay of 0, so DoTask leaves the due time at 500 and the task is due again at
// 516, 532 and 548.
TEST(AnimTaskTest, UnscheduledTaskIsDueAtEveryPass) {
  TClock::TPlatformTimeHook now(500);
  TRecordingTask task;
  EXPECT_EQ(task.GetDueTime(), 500);
  for (int i = 0; i < 3; ++i) {
    now.Advance(16);
    ASSERT_TRUE(task.IsDue(TTask::kUpdatePass));
    EXPECT_TRUE(task.DoTask());
  }
  EXPECT_EQ(task.runs.size(), 3u);
}

// The lateness counts from the due time 10100; a negative expectedNextDueAfterNow means the task
// is still overdue after DoTask.
struct TLateRunCase {
  int mode;
  int late;
  int expectedRuns;
  int expectedNextDueAfterNow;
};

// Catching up at 450 late, now is 10550 and the due time moves from 10100 in steps of 100 to
// 10600: five runs, 50 to go. At 1000 late the tenth run brings it exactly to now, which ends the
// loop. At 1500 it first jumps to now, so one run leaves 100. The periodic task at 450 runs once
// and stands at 10200, 350 behind.
TEST(AnimTaskTest, LateRunsByMode) {
  const TLateRunCase cases[] = {
      {TAnimTask::kAfterRun, 30, 1, 100},  // counted from the run
      {TAnimTask::kPeriodic, 30, 1, 70},   // fixed period
      {TAnimTask::kCatchUp, 30, 1, 70},
      {TAnimTask::kCatchUp, 450, 5, 50},    // due times catch up past now
      {TAnimTask::kCatchUp, 1000, 10, 0},   // the most a second of lateness brings
      {TAnimTask::kCatchUp, 1500, 1, 100},  // more than a second late: resynchronised
      {TAnimTask::kPeriodic, 450, 1, -350},
  };
  for (const TLateRunCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " late " << c.late);
    TClock::TPlatformTimeHook now(10000);
    TRecordingTask task;
    EXPECT_EQ(task.Schedule(100, c.mode), 10100);
    now.Set(10100 + c.late);
    ASSERT_TRUE(task.IsDue(TTask::kUpdatePass));
    EXPECT_TRUE(task.DoTask());
    EXPECT_EQ(static_cast<int>(task.runs.size()), c.expectedRuns);
    EXPECT_EQ(task.GetDueTime() - task.GetTime(), c.expectedNextDueAfterNow);
  }
}

TEST(AnimTaskTest, ScheduleModes) {
  TClock::TPlatformTimeHook now(1000);
  TRecordingTask task;
  EXPECT_EQ(task.Schedule(40, TAnimTask::kEveryPass), 1000);
  EXPECT_EQ(task.GetDelay(), 0);
  // Modes 2 and 3 count on from the current due time, mode 1 from now.
  EXPECT_EQ(task.Schedule(40, TAnimTask::kPeriodic), 1040);
  EXPECT_EQ(task.Schedule(40, TAnimTask::kCatchUp), 1080);
  now.Advance(5);
  EXPECT_EQ(task.Schedule(40, TAnimTask::kAfterRun), 1045);
  // From an unscheduled task they count from now.
  task.Unschedule();
  EXPECT_EQ(task.Schedule(25, TAnimTask::kPeriodic), 1030);
  task.Unschedule();
  EXPECT_EQ(task.Schedule(25, TAnimTask::kEveryPass), 1005);
}

TEST(AnimTaskTest, UnscheduledTaskNeverRuns) {
  TClock::TPlatformTimeHook now(0);
  TRecordingTask task;
  // Set first, to show that Unschedule clears the draw flag as well.
  task.SetDrawPass(true);
  task.Unschedule();
  now.Advance(100000);
  EXPECT_FALSE(task.IsDue(TTask::kUpdatePass));
  EXPECT_FALSE(task.IsDue(TTask::kDrawPass));
  // A scheduled task 1 ms early also reads -1; IsScheduled tells the two apart.
  EXPECT_EQ(task.GetTimeSinceDue(), -1);
}

TEST(AnimTaskTest, DrawPassAnswersTheDrawFlag) {
  TClock::TPlatformTimeHook now(0);
  TRecordingTask task;
  task.Schedule(1000, TAnimTask::kPeriodic);
  EXPECT_FALSE(task.IsDue(TTask::kDrawPass));
  task.SetDrawPass(true);
  EXPECT_TRUE(task.IsDue(TTask::kDrawPass));
  EXPECT_FALSE(task.IsDue(TTask::kUpdatePass));
}

// DoTask moves the due time on before Run, so what Run sets stands. The first task is 500 late yet
// runs once; the second is moved to 800, then Run makes it 700 + 500 = 1200.
TEST(AnimTaskTest, RunMayRescheduleItsTask) {
  TClock::TPlatformTimeHook now(0);
  TRecordingTask task;
  task.Schedule(100, TAnimTask::kCatchUp);
  task.action = [](TRecordingTask& t) { t.Unschedule(); };
  now.Set(600);
  EXPECT_TRUE(task.DoTask());
  EXPECT_EQ(task.runs.size(), 1u);  // no catching up once unscheduled
  EXPECT_FALSE(task.IsScheduled());

  TRecordingTask slower;
  slower.Schedule(100, TAnimTask::kPeriodic);
  slower.action = [](TRecordingTask& t) { t.Schedule(500, TAnimTask::kAfterRun); };
  now.Set(700);
  slower.DoTask();
  EXPECT_EQ(slower.GetDueTime(), 1200);
}

// Adding 0 keeps the due time at 0, below 500, so without the check for a positive delay the loop
// would not end.
TEST(AnimTaskTest, CatchUpWithoutDelayRunsOncePerPass) {
  TClock::TPlatformTimeHook now(0);
  TRecordingTask task;
  task.Schedule(0, TAnimTask::kCatchUp);
  now.Set(500);
  EXPECT_TRUE(task.DoTask());
  EXPECT_EQ(task.runs.size(), 1u);
}

// At 450 four runs are owed, for 100 to 400; the false from the first ends the loop.
TEST(AnimTaskTest, FinishedRunEndsCatchUp) {
  TClock::TPlatformTimeHook now(0);
  TRecordingTask task;
  task.Schedule(100, TAnimTask::kCatchUp);
  task.keep = false;
  now.Set(450);
  EXPECT_FALSE(task.DoTask());
  EXPECT_EQ(task.runs.size(), 1u);
}

TEST(AnimTaskTest, RunsOnItsClock) {
  TClock::TPlatformTimeHook now(50000);
  auto clock = TClock::Create();
  clock->Start();
  TRecordingTask task(clock);
  EXPECT_EQ(task.Schedule(100, TAnimTask::kPeriodic), 100);
  clock->Pause();
  now.Advance(10000);
  // The paused clock stands at 0 while the platform moves on by 10000, so the task is still 100
  // early.
  EXPECT_FALSE(task.IsDue(TTask::kUpdatePass));
  EXPECT_EQ(task.GetTimeSinceDue(), -100);
  clock->Start();
  now.Advance(100);
  EXPECT_TRUE(task.IsDue(TTask::kUpdatePass));
  EXPECT_EQ(task.GetTimeSinceDue(), 0);
}

TEST(AnimTaskTest, SetClockKeepsTheTimeToGo) {
  TClock::TPlatformTimeHook now(70000);
  TRecordingTask task;
  task.Schedule(300, TAnimTask::kPeriodic);
  now.Advance(100);
  auto clock = TClock::Create();
  clock->Start();
  now.Advance(20);
  task.SetClock(clock);
  // At platform time 70120 the task had 180 left until 70300, and the new clock reads 20.
  EXPECT_EQ(task.GetDueTime(), 20 + 180);
  now.Advance(179);
  EXPECT_FALSE(task.IsDue(TTask::kUpdatePass));
  now.Advance(1);
  EXPECT_TRUE(task.IsDue(TTask::kUpdatePass));
  // Back to the platform clock; an unscheduled task stays unscheduled.
  task.Unschedule();
  task.SetClock(nullptr);
  EXPECT_FALSE(task.IsScheduled());
  EXPECT_EQ(task.GetTime(), 70300);
}

// The due time passes INT_MAX and turns negative while now is still positive. Compared directly,
// the task would be due at once; the wrapped difference is -100.
TEST(AnimTaskTest, DueTimesWrapWithThePlatformClock) {
  TClock::TPlatformTimeHook now(static_cast<uint32_t>(INT_MAX) - 50);
  TRecordingTask task;
  task.Schedule(100, TAnimTask::kPeriodic);
  now.Advance(99);
  EXPECT_FALSE(task.IsDue(TTask::kUpdatePass));
  now.Advance(1);
  EXPECT_TRUE(task.IsDue(TTask::kUpdatePass));
  EXPECT_EQ(task.GetTimeSinceDue(), 0);
  EXPECT_TRUE(task.DoTask());
  now.Advance(100);
  EXPECT_TRUE(task.IsDue(TTask::kUpdatePass));
}

}  // namespace
}  // namespace FW51

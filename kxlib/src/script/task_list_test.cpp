/*
 * Checks the list's order and ownership rules with tasks that log their name when run and "~" plus
 * the name when deleted. One log thus shows what ran, what was deleted, in which order and how
 * often. Many cases change the list from a task's action, in the middle of a pass, and compare the
 * log afterwards. The last two use anim tasks with the platform time set by hand.
 */
#include "script/task_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/system.h"
#include "script/anim_task.h"
#include "script/clock.h"

namespace FW51 {
namespace {

// A task that logs its runs and its deletion by name; its action runs inside DoTask.
class TLoggingTask : public TTask {
 public:
  TLoggingTask(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
  ~TLoggingTask() override { log.push_back("~" + name); }
  bool IsDue(int pass) override { return pass == duePass; }
  bool DoTask() override {
    log.push_back(name);
    // The action runs while the list is updating, so whatever it removes or clears is put off to
    // the end of the pass.
    if (action) action();
    return keep;
  }
  std::string name;
  std::vector<std::string>& log;
  std::function<void()> action;
  bool keep = true;
  int duePass = TTask::kUpdatePass;
};

class TaskListTest : public ::testing::Test {
 protected:
  TLoggingTask* Add(const std::string& name) {
    auto* task = new TLoggingTask(name, log);
    list.AddTask(task);
    return task;
  }
  // Must be declared before the list: the list's destructor deletes its tasks, and their
  // destructors still write to this log.
  std::vector<std::string> log;
  TTaskList list;
};

using Log = std::vector<std::string>;

TEST_F(TaskListTest, RunsDueTasksInOrderAndDeletesFinishedOnes) {
  Add("a");
  TLoggingTask* b = Add("b");
  Add("c")->duePass = TTask::kDrawPass;
  b->keep = false;
  list.Update(TTask::kUpdatePass);
  EXPECT_EQ(log, (Log{"a", "b", "~b"}));
  EXPECT_EQ(list.GetTaskCount(), 2u);
  log.clear();
  list.Update(TTask::kDrawPass);
  EXPECT_EQ(log, (Log{"c"}));
}

TEST_F(TaskListTest, TaskAddedDuringAPassRunsInIt) {
  TLoggingTask* a = Add("a");
  a->action = [&] {
    a->action = nullptr;
    Add("late");
  };
  list.Update(TTask::kUpdatePass);
  EXPECT_EQ(log, (Log{"a", "late"}));
}

TEST_F(TaskListTest, RemoveTaskHandsTheTaskBack) {
  TLoggingTask* a = Add("a");
  TLoggingTask other("other", log);
  EXPECT_FALSE(list.RemoveTask(&other));
  EXPECT_TRUE(list.RemoveTask(a));
  EXPECT_FALSE(list.Contains(a));
  list.Update(TTask::kUpdatePass);
  EXPECT_EQ(log, Log{});
  // RemoveTask gave the task back, so the test has to delete it.
  delete a;
}

TEST_F(TaskListTest, TaskRemovingItselfLeavesAfterThePassUndeleted) {
  TLoggingTask* a = Add("a");
  TLoggingTask* b = Add("b");
  bool removed = false;
  a->action = [&] { removed = list.RemoveTask(a); };
  b->action = [&] {
    // Removing a task that already ran this pass: it is skipped until the pass ends.
    EXPECT_TRUE(list.RemoveTask(b));
    // The removal is pending, so the task still counts as contained until the pass is over.
    EXPECT_TRUE(list.Contains(b));
  };
  list.Update(TTask::kUpdatePass);
  EXPECT_TRUE(removed);
  EXPECT_EQ(log, (Log{"a", "b"}));
  EXPECT_EQ(list.GetTaskCount(), 0u);
  delete a;
  delete b;
}

TEST_F(TaskListTest, FinishedTaskThatRemovedItselfIsNotDeleted) {
  TLoggingTask* a = Add("a");
  a->keep = false;
  // A false answer from DoTask would normally delete the task. Update finds the pending removal
  // first and leaves the task to its caller.
  a->action = [&] { list.RemoveTask(a); };
  list.Update(TTask::kUpdatePass);
  EXPECT_EQ(log, (Log{"a"}));  // its caller owns it again
  EXPECT_EQ(list.GetTaskCount(), 0u);
  delete a;
}

TEST_F(TaskListTest, RemovedTaskIsSkippedForTheRestOfThePass) {
  TLoggingTask* a = Add("a");
  TLoggingTask* b = Add("b");
  a->action = [&] { list.RemoveTask(b); };
  list.Update(TTask::kUpdatePass);
  EXPECT_EQ(log, (Log{"a"}));
  EXPECT_FALSE(list.Contains(b));
  delete b;
}

TEST_F(TaskListTest, ClearDuringAPassDeletesEveryTaskAfterIt) {
  TLoggingTask* a = Add("a");
  TLoggingTask* b = Add("b");
  Add("c");
  TLoggingTask* kept = Add("kept");
  // Runs before the Clear in b, so kept already belongs to the test again and Clear passes over
  // it. Clear then marks a, b and c, which are deleted in list order once the pass ends.
  a->action = [&] { list.RemoveTask(kept); };
  b->action = [&] { list.Clear(); };
  list.Update(TTask::kUpdatePass);
  // c is skipped; the deletions come after the pass, each once; the removed task survives.
  EXPECT_EQ(log, (Log{"a", "b", "~a", "~b", "~c"}));
  EXPECT_EQ(list.GetTaskCount(), 0u);
  delete kept;
}

TEST_F(TaskListTest, ClearFromAFinishingTaskDeletesItOnce) {
  TLoggingTask* a = Add("a");
  Add("b");
  a->keep = false;
  // Clear marks both tasks for deletion. When a then answers false, Update drops its pending
  // entries and deletes it at once; b is skipped and deleted after the pass.
  a->action = [&] { list.Clear(); };
  list.Update(TTask::kUpdatePass);
  EXPECT_EQ(log, (Log{"a", "~a", "~b"}));
}

TEST_F(TaskListTest, TaskRemovedAndAddedBackInOnePassStays) {
  TLoggingTask* a = Add("a");
  a->action = [&] {
    list.RemoveTask(a);
    // Adding back cancels the pending removal and does not append a second entry, so the count
    // stays 1.
    list.AddTask(a);
  };
  list.Update(TTask::kUpdatePass);
  EXPECT_TRUE(list.Contains(a));
  EXPECT_EQ(list.GetTaskCount(), 1u);
}

TEST_F(TaskListTest, NestedUpdateIsRefused) {
  std::vector<std::string> lines;
  TSystem::TDebugOutHook hook([&](std::string_view line) { lines.emplace_back(line); });
  TLoggingTask* a = Add("a");
  // Without the refusal this would run a again from inside itself, without end. The inner call
  // writes one line and returns.
  a->action = [&] { list.Update(TTask::kUpdatePass); };
  list.Update(TTask::kUpdatePass);
  EXPECT_EQ(log, (Log{"a"}));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("TTaskList::Update"), std::string::npos);
}

TEST_F(TaskListTest, ClearAndDestructionDeleteTheTasks) {
  Add("a");
  list.Clear();
  EXPECT_EQ(log, (Log{"~a"}));
  {
    TTaskList other;
    other.AddTask(new TLoggingTask("b", log));
  }
  EXPECT_EQ(log, (Log{"~a", "~b"}));
}

// An anim task on the list, driven by explicit platform times.
class TCountingTask : public TAnimTask {
 public:
  explicit TCountingTask(int& runs) : runs(runs) {}
  // True after the first and second run, false after the third, which makes the list delete the
  // task.
  bool Run() override { return ++runs < 3; }
  int& runs;
};

TEST(TaskListTimeTest, RunsAnimTasksWhenDue) {
  TClock::TPlatformTimeHook now(0);
  TTaskList list;
  int runs = 0;
  auto* task = new TCountingTask(runs);
  task->Schedule(100, TAnimTask::kPeriodic);
  list.AddTask(task);
  // Steps of 20 land exactly on 100, 200 and 300. The times up to 400 show that nothing more runs
  // once the task is gone.
  for (int t = 0; t <= 400; t += 20) {
    now.Set(static_cast<uint32_t>(t));
    list.Update(TTask::kUpdatePass);
  }
  EXPECT_EQ(runs, 3);  // at 100, 200 and 300; the third run ends it
  EXPECT_EQ(list.GetTaskCount(), 0u);
}

TEST(TaskListTimeTest, LateCatchUpTaskRunsFiveTimesInOnePass) {
  TClock::TPlatformTimeHook now(2000);
  TTaskList list;
  int runs = 0;
  struct TCatchUpTask : TAnimTask {
    explicit TCatchUpTask(int& runs) : runs(runs) {}
    bool Run() override {
      ++runs;
      return true;
    }
    int& runs;
  };
  auto* task = new TCatchUpTask(runs);
  task->Schedule(100, TAnimTask::kCatchUp);
  list.AddTask(task);
  // Scheduled at 2000 with a period of 100, the task was due at 2100, 2200, 2300, 2400 and 2500.
  // At 2550 all five are made up in one pass, and the next is due at 2600.
  now.Set(2100 + 450);
  list.Update(TTask::kUpdatePass);
  EXPECT_EQ(runs, 5);
  EXPECT_EQ(task->GetDueTime(), 2600);
}

}  // namespace
}  // namespace FW51

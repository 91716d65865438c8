/*
 * Checks the worker thread's life cycle and numbering with bodies that loop until their stop flag
 * is set. Looper reports its progress through atomics, and the tests call WaitRunning before
 * relying on them, since Start may return before the body has begun. The numbering counter is
 * shared by the whole process, so an exact worker index is expected only in the test that runs in
 * a fresh one.
 */
#include "core/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <future>
#include <set>
#include <thread>

namespace FW51 {
namespace {

// A body that loops on the flag, counting its passes.
class Looper : public TThread {
 public:
  // Joins while the atomics below still exist; the base destructor runs only after they are gone.
  ~Looper() override { Stop(); }
  void Run(const std::atomic<bool>* stop) override {
    index = GetCurrentThreadIndex();
    // Set after index, so whoever returns from WaitRunning reads the final index.
    running = true;
    while (!*stop) {
      passes.fetch_add(1);
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    sawStop = true;
  }
  void WaitRunning() const {
    while (!running) std::this_thread::yield();
  }

  std::atomic<bool> running{false}, sawStop{false};
  std::atomic<int> passes{0}, index{-1};
};

TEST(ThreadTest, DestroyingStopsAndJoinsTheBody) {
  std::atomic<bool> sawStop{false}, returned{false};
  {
    struct Body : TThread {
      Body(std::atomic<bool>& s, std::atomic<bool>& r) : saw(s), done(r) {}
      ~Body() override { Stop(); }
      void Run(const std::atomic<bool>* stop) override {
        while (!*stop) std::this_thread::yield();
        saw = true;
        // The pause separates seeing the flag from finishing: a destructor that did not join would
        // return with done still false.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        done = true;
      }
      std::atomic<bool>&saw, &done;
    } thread(sawStop, returned);
    ASSERT_EQ(thread.Start(), 0);
  }
  EXPECT_TRUE(sawStop);
  EXPECT_TRUE(returned);  // joined, not merely told
}

TEST(ThreadTest, StopJoinsAndTheThreadCanStartAgain) {
  Looper looper;
  ASSERT_EQ(looper.Start(), 0);
  looper.WaitRunning();
  EXPECT_EQ(looper.Start(), EBUSY);  // one thread per object at a time
  looper.Stop();
  EXPECT_TRUE(looper.sawStop);
  const int passes = looper.passes;
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(looper.passes, passes);  // joined: nothing runs any more

  // Stop resets only its own flag; left true, running would let WaitRunning return before the
  // second body began.
  looper.running = false;
  looper.sawStop = false;
  ASSERT_EQ(looper.Start(), 0);
  looper.WaitRunning();
  EXPECT_FALSE(looper.sawStop);  // the flag was cleared by Stop
  looper.Stop();
  EXPECT_TRUE(looper.sawStop);
}

TEST(ThreadTest, StopCallsTheOverriddenRequestStop) {
  struct Custom : Looper {
    void RequestStop() override {
      requested = true;
      // The base raises the flag; without this call the body would loop on and Stop would wait
      // forever.
      TThread::RequestStop();
    }
    std::atomic<bool> requested{false};
  } thread;
  ASSERT_EQ(thread.Start(), 0);
  thread.WaitRunning();
  thread.Stop();
  EXPECT_TRUE(thread.requested);
  EXPECT_TRUE(thread.sawStop);
}

TEST(ThreadTest, StopWithoutStartIsHarmless) {
  Looper looper;
  looper.Stop();
  EXPECT_FALSE(looper.running);
}

TEST(ThreadTest, MainAndForeignThreadsReadZeroStartedThreadsDistinctIndexes) {
  TThread::InitMainThread();
  EXPECT_EQ(TThread::GetCurrentThreadIndex(), 0);
  // This thread never passes through Entry, so its slot is unset and reads 0.
  EXPECT_EQ(std::async(std::launch::async, [] { return TThread::GetCurrentThreadIndex(); }).get(),
            0);
  Looper a, b;
  ASSERT_EQ(a.Start(), 0);
  ASSERT_EQ(b.Start(), 0);
  a.WaitRunning();
  b.WaitRunning();
  EXPECT_GE(a.index, 1);
  EXPECT_GE(b.index, 1);
  EXPECT_NE(a.index, b.index);
  EXPECT_EQ(TThread::GetCurrentThreadIndex(), 0);
}

TEST(ThreadTest, FirstStartedThreadGetsOne) {
  // In a fresh process, so that no earlier test has numbered threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The exit code carries the verdict: 0 only when the main thread still reads 0 and the worker
  // reads 1.
  EXPECT_EXIT(
      {
        TThread::InitMainThread();
        Looper first;
        first.Start();
        first.WaitRunning();
        const bool ok = TThread::GetCurrentThreadIndex() == 0 && first.index == 1;
        first.Stop();
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ThreadTest, ThreadsStartedTogetherNeverShareAnIndex) {
  constexpr int kCount = 8;
  Looper threads[kCount];
  for (auto& t : threads) ASSERT_EQ(t.Start(), 0);
  std::set<int> indexes;
  for (auto& t : threads) {
    t.WaitRunning();
    indexes.insert(t.index);
  }
  // A set drops duplicates, so two threads with one index would leave fewer than 8 entries.
  EXPECT_EQ(indexes.size(), static_cast<size_t>(kCount));
  EXPECT_EQ(indexes.count(0), 0u);
}

}  // namespace
}  // namespace FW51

#include "core/mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "core/system.h"
#include "core/thread.h"

namespace FW51 {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

struct TraceLines {
  std::vector<std::string> lines;
  TSystem::TDebugOutHook hook{[this](std::string_view line) { lines.emplace_back(line); }};
};

std::string Hex(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%08" PRIxPTR, reinterpret_cast<uintptr_t>(p));
  return text;
}

// Holds a mutex on another thread until released.
class Holder {
 public:
  explicit Holder(TMutex& mutex)
      : mThread([this, &mutex] {
          mutex.Lock(-1);
          mLocked.set_value();
          mRelease.get_future().wait();
          mutex.Unlock();
        }) {
    mLocked.get_future().wait();
  }
  ~Holder() { Release(); }
  void Release() {
    if (!mThread.joinable()) return;
    mRelease.set_value();
    mThread.join();
  }

 private:
  std::promise<void> mLocked, mRelease;
  std::thread mThread;
};

TEST(MutexTest, NameCarriesTheWholeAddress) {
  TMutexData data;
  EXPECT_EQ(std::string(data.GetName().c_str()), "FernWickMutex." + Hex(&data));
  TMutex a, b;
  EXPECT_NE(std::string(a.GetName().c_str()), std::string(b.GetName().c_str()));
}

TEST(MutexTest, LockWithoutWaitFailsWhileAnotherThreadHoldsIt) {
  TMutex mutex;
  Holder holder(mutex);
  TraceLines trace;
  const auto start = steady_clock::now();
  EXPECT_FALSE(mutex.Lock(0));
  EXPECT_GE(steady_clock::now() - start, milliseconds(1));
  EXPECT_EQ(trace.lines, (std::vector<std::string>{"Failed to lock TMutex " +
                                                   std::string(mutex.GetName().c_str()) + "."}));
  EXPECT_EQ(mutex.GetLockCount(), 1);
  EXPECT_EQ(mutex.GetDepth(), 1);
}

TEST(MutexTest, TimedLockWaitsItsTimeThenGivesUp) {
  TMutex mutex;
  Holder holder(mutex);
  TraceLines trace;
  const auto start = steady_clock::now();
  EXPECT_FALSE(mutex.Lock(30));
  // The engine clock counts whole milliseconds, so the wait may be a fraction short.
  EXPECT_GE(steady_clock::now() - start, milliseconds(29));
  EXPECT_EQ(trace.lines.size(), 1u);
}

TEST(MutexTest, TimedLockSucceedsWhenReleasedInTime) {
  TMutex mutex;
  Holder holder(mutex);
  std::thread releaser([&] {
    std::this_thread::sleep_for(milliseconds(20));
    holder.Release();
  });
  TraceLines trace;
  EXPECT_TRUE(mutex.Lock(5000));
  releaser.join();
  EXPECT_TRUE(trace.lines.empty());
  EXPECT_EQ(mutex.GetDepth(), 1);
  mutex.Unlock();
}

TEST(MutexTest, RecursiveHoldsNeedOneUnlockEach) {
  TMutex mutex;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(mutex.Lock(-1));
  EXPECT_EQ(mutex.GetDepth(), 3);
  EXPECT_EQ(mutex.GetLockCount(), 3);
  EXPECT_EQ(mutex.GetOwner(), TThread::GetCurrentThreadIndex());
  TraceLines trace;
  for (int expected : {2, 1}) {
    mutex.Unlock();
    EXPECT_EQ(mutex.GetDepth(), expected);
    // Still held: another thread cannot take it.
    EXPECT_FALSE(std::async(std::launch::async, [&] { return mutex.Lock(0); }).get());
  }
  mutex.Unlock();
  EXPECT_EQ(mutex.GetDepth(), 0);
  EXPECT_EQ(mutex.GetLockCount(), 0);
  EXPECT_TRUE(std::async(std::launch::async, [&] {
                bool locked = mutex.Lock(0);
                if (locked) mutex.Unlock();
                return locked;
              }).get());
  EXPECT_EQ(trace.lines.size(), 2u);  // the two refused attempts
}

TEST(MutexTest, UnlockingAFreeMutexIsReportedAndIgnored) {
  TMutexData data;
  TraceLines trace;
  EXPECT_FALSE(data.Unlock());
  EXPECT_EQ(trace.lines, (std::vector<std::string>{"Attempt to unlock FernWickMutex." + Hex(&data) +
                                                   " by TMutexData 0x" + Hex(&data) +
                                                   " that does not have lock."}));
  EXPECT_EQ(data.GetDepth(), 0);

  TMutex mutex;
  mutex.Unlock();
  EXPECT_EQ(mutex.GetDepth(), 0);
  EXPECT_EQ(mutex.GetLockCount(), 0);
  EXPECT_TRUE(mutex.Lock(0));
  mutex.Unlock();
}

TEST(MutexTest, UnlockByAnotherThreadIsRefused) {
  TMutex mutex;
  ASSERT_TRUE(mutex.Lock(-1));
  TraceLines trace;
  std::thread([&] { mutex.Unlock(); }).join();
  EXPECT_EQ(
      trace.lines,
      (std::vector<std::string>{"TMutex::Unlock : Failed with error code Mutex not locked(1)"}));
  EXPECT_EQ(mutex.GetDepth(), 1);
  EXPECT_EQ(mutex.GetLockCount(), 1);
  EXPECT_FALSE(std::async(std::launch::async, [&] { return mutex.Lock(0); }).get());
  mutex.Unlock();
  EXPECT_EQ(mutex.GetDepth(), 0);
}

TEST(MutexTest, KeepsTwoThreadsApart) {
  TMutex mutex;
  int counter = 0;  // unguarded but for the mutex: a sanitizer or a lost update shows a fault
  auto work = [&] {
    for (int i = 0; i < 20000; ++i) {
      mutex.Lock(-1);
      counter = counter + 1;
      mutex.Unlock();
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(counter, 40000);
  EXPECT_EQ(mutex.GetLockCount(), 0);
  EXPECT_EQ(mutex.GetDepth(), 0);
}

TEST(MutexTest, RecordsTheThreadIndexOfTheLastLock) {
  struct Locker : TThread {
    explicit Locker(TMutex& m) : mutex(m) {}
    ~Locker() override { Stop(); }
    void Run(const std::atomic<bool>*) override {
      index = GetCurrentThreadIndex();
      mutex.Lock(-1);
      mutex.Unlock();
    }
    TMutex& mutex;
    std::atomic<int> index{-1};
  };
  TMutex mutex;
  Locker locker(mutex);
  ASSERT_EQ(locker.Start(), 0);
  locker.Stop();
  EXPECT_GE(locker.index.load(), 1);
  EXPECT_EQ(mutex.GetOwner(), locker.index.load());
}

}  // namespace
}  // namespace FW51

/*
 * Checks the core services registry through its public calls: one instance exists between Create
 * and Destroy, it keeps an ordered list of distinct services, and its platform task updates them
 * at a fixed interval. Counting services write their ids to a shared log, so a test can read both
 * the number and the order of updates. Time moves only through Tick.
 */
#include "services/core_services.h"

#include <gtest/gtest.h>

#include <vector>

#include "services/services_test_support.h"

namespace {

using services_testing::ServicesTest;

class TCountingService : public TService {
 public:
  // With a null log only the tick counter works. The log is not owned and must outlive the last
  // update.
  explicit TCountingService(std::vector<int>* log = nullptr, int id = 0) : log(log), id(id) {}
  bool Start() override { return true; }
  bool Stop() override { return false; }
  void Update() override {
    ++ticks;
    if (log) log->push_back(id);
  }
  int ticks = 0;

 private:
  std::vector<int>* log;
  int id;
};

class CoreServicesTest : public ServicesTest {
 protected:
  size_t TaskCount() const { return platform->GetTaskList()->GetTaskCount(); }
};

TEST_F(CoreServicesTest, CreateOnceWithItsTask) {
  // Later counts are compared with this baseline, so any tasks the fixture has already scheduled
  // do not matter.
  const size_t before = TaskCount();
  EXPECT_EQ(TCoreServices::GetInstance(), nullptr);
  TCoreServices::Create(prefs.get());
  TCoreServices* registry = TCoreServices::GetInstance();
  ASSERT_NE(registry, nullptr);
  TCoreServicesSettings* settings = registry->GetSettings();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->GetPrefs(), prefs.get());
  EXPECT_EQ(TaskCount(), before + 1);
  EXPECT_TRUE(platform->GetTaskList()->Contains(registry->GetTask()));

  // A second Create must leave the registry, its settings and the task count as they were, even
  // when it is handed null preferences.
  TCoreServices::Create(nullptr);
  EXPECT_EQ(TCoreServices::GetInstance(), registry);
  EXPECT_EQ(registry->GetSettings(), settings);
  EXPECT_EQ(TaskCount(), before + 1);

  TCoreServices::Destroy();
  EXPECT_EQ(TCoreServices::GetInstance(), nullptr);
  EXPECT_EQ(TaskCount(), before);
  TCoreServices::Destroy();
  // Ticks after the end reach nothing.
  Tick();
  Tick();
}

TEST_F(CoreServicesTest, ServicesAreListedOnce) {
  TCoreServices::Create(prefs.get());
  TCoreServices* registry = TCoreServices::GetInstance();
  TCountingService a, b, c;
  registry->AddService(&a);
  registry->AddService(&b);
  registry->AddService(&a);
  registry->AddService(nullptr);
  // c was never added, so removing it must change nothing.
  registry->RemoveService(&c);
  EXPECT_EQ(registry->GetServices(), (std::vector<TService*>{&a, &b}));
  registry->AddService(&c);
  registry->RemoveService(&a);
  EXPECT_EQ(registry->GetServices(), (std::vector<TService*>{&b, &c}));
  // The registry keeps plain pointers and is not destroyed in this test, so the locals are taken
  // out before their scope ends.
  registry->RemoveService(&b);
  registry->RemoveService(&c);
}

TEST_F(CoreServicesTest, TicksEveryQuarterSecondInOrder) {
  std::vector<int> log;
  TCountingService first(&log, 1), second(&log, 2), late(&log, 3);
  TCoreServices::Create(prefs.get());
  TCoreServices* registry = TCoreServices::GetInstance();
  registry->AddService(&first);
  registry->AddService(&second);

  Tick(TCoreServices::kTickMs - 1);
  EXPECT_EQ(log, std::vector<int>{});
  Tick(1);
  EXPECT_EQ(log, (std::vector<int>{1, 2}));
  // A frame late: the next run is due 250 ms after this one.
  Tick(TCoreServices::kTickMs + 40);
  EXPECT_EQ(first.ticks, 2);
  registry->AddService(&late);
  // The late run came at 250 + 290 = 540 ms, so the next is due at 790. A fixed grid would have
  // fired at 750 and failed the check at 789.
  Tick(TCoreServices::kTickMs - 1);
  EXPECT_EQ(first.ticks, 2);
  Tick(1);
  EXPECT_EQ(log, (std::vector<int>{1, 2, 1, 2, 1, 2, 3}));
  registry->RemoveService(&first);
  registry->RemoveService(&second);
  registry->RemoveService(&late);
  // With nothing registered the task stays scheduled.
  Tick();
  EXPECT_TRUE(platform->GetTaskList()->Contains(registry->GetTask()));
}

TEST_F(CoreServicesTest, DestroyAfterThePlatformWentIsSafe) {
  TCoreServices::Create(prefs.get());
  TCountingService service;
  TCoreServices::GetInstance()->AddService(&service);
  windows.reset();
  platform.reset();
  // The registry must notice that its task died with the platform; otherwise Destroy would work on
  // a stale pointer.
  EXPECT_EQ(TCoreServices::GetInstance()->GetTask(), nullptr);
  TCoreServices::Destroy();
  EXPECT_EQ(TCoreServices::GetInstance(), nullptr);
}

TEST_F(CoreServicesTest, WithoutAPlatformThereIsNoTask) {
  windows.reset();
  platform.reset();
  TCoreServices::Create(prefs.get());
  TCountingService service;
  TCoreServices::GetInstance()->AddService(&service);
  // UpdateAll reaches the services directly, so it works with no task to drive it.
  TCoreServices::GetInstance()->UpdateAll();
  EXPECT_EQ(service.ticks, 1);
  TCoreServices::Destroy();
}

}  // namespace

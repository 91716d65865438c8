/*
 * Checks that a slot keeps one value per thread, that slots do not share values, and that a slot
 * whose key could not be created reports this once and then does nothing.
 */
#include "core/kx_tls.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cerrno>
#include <future>
#include <string>
#include <vector>

#include "core/system.h"

namespace FW51 {
namespace {

TEST(KxTlsTest, EachThreadSeesItsOwnValue) {
  TKxTLS slot;
  int mine = 0, theirs = 0;
  EXPECT_EQ(slot.Get(), nullptr);
  EXPECT_EQ(slot.Set(&mine), 0);
  // The async policy forces a second thread; a deferred call would run on this one and see its
  // value. Calling get waits for that thread to finish.
  auto other = std::async(std::launch::async, [&] {
                 void* before = slot.Get();
                 slot.Set(&theirs);
                 return std::make_pair(before, slot.Get());
               }).get();
  EXPECT_EQ(other.first, nullptr);
  EXPECT_EQ(other.second, &theirs);
  EXPECT_EQ(slot.Get(), &mine);
}

TEST(KxTlsTest, TwoSlotsAreIndependent) {
  TKxTLS a, b;
  int x = 0;
  a.Set(&x);
  EXPECT_EQ(b.Get(), nullptr);
}

TEST(KxTlsTest, SlotThatCouldNotBeCreatedIsReportedAndInert) {
  // Use up every key the system has, so that the next creation fails.
  std::vector<pthread_key_t> keys;
  pthread_key_t key;
  while (pthread_key_create(&key, nullptr) == 0) keys.push_back(key);
  std::vector<std::string> lines;
  {
    TSystem::TDebugOutHook hook([&](std::string_view line) { lines.emplace_back(line); });
    TKxTLS slot;
    int value = 0;
    EXPECT_EQ(slot.Set(&value), EINVAL);
    EXPECT_EQ(slot.Get(), nullptr);
  }
  for (pthread_key_t k : keys) pthread_key_delete(k);
  // The slot is destroyed before the hook, so a single line also shows that its destructor tried
  // no deletion.
  EXPECT_EQ(lines,
            (std::vector<std::string>{"ERROR: TKxTLS failed pthread_key_create.  error code = " +
                                      std::to_string(EAGAIN)}));
}

}  // namespace
}  // namespace FW51

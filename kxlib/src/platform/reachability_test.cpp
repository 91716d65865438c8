/*
 * Checks the reachability rule on made-up interfaces, then the real listing on the machine that
 * runs the test.
 */
#include "platform/reachability.h"

#include <gtest/gtest.h>

#include <vector>

namespace FW51 {
namespace {

using TInterface = TReachability::TInterface;

TEST(ReachabilityTest, OnlyAnInterfaceOtherThanLoopbackThatIsUpWithAnAddressCounts) {
  // The flags follow the struct's order: up, running, loopback, has an internet address. Each
  // unusable entry fails at least one condition, and only "wired" meets them all.
  const TInterface loopback{"lo", true, true, true, true};
  const TInterface wired{"eth0", true, true, false, true};
  const TInterface down{"eth0", false, false, false, true};
  const TInterface notRunning{"wlan0", true, false, false, true};
  const TInterface linkOnly{"eth1", true, true, false, false};
  struct Case {
    std::vector<TInterface> interfaces;
    bool reachable;
  };
  const Case cases[] = {
      {{}, false},
      {{loopback}, false},
      {{loopback, down, notRunning, linkOnly}, false},
      {{loopback, wired}, true},
      {{down, wired}, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(TReachability::IsReachable(cases[i].interfaces), cases[i].reachable);
  }
}

TEST(ReachabilityTest, TheSystemListsItsLoopbackInterface) {
  const std::vector<TInterface> interfaces = TReachability::ListInterfaces();
  bool sawLoopback = false;
  for (const TInterface& item : interfaces) sawLoopback = sawLoopback || item.loopback;
  EXPECT_TRUE(sawLoopback);
  // The system is listed a second time here, so the two results agree only if the network does not
  // change in between.
  EXPECT_EQ(TReachability::IsNetworkReachable(), TReachability::IsReachable(interfaces));
}

}  // namespace
}  // namespace FW51

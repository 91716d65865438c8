#include "testing/x_server.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "testing/test_support.h"
#include "testing/x_client.h"

namespace kxtest {
namespace {

// Servers started at the same moment, as program tests running side by side start theirs: each
// holds a display of its own, which still takes clients once another server has ended.
TEST(XServerTest, ServersStartedSideBySideEachHoldADisplayOfTheirOwn) {
  if (!std::filesystem::exists(TXServer::kProgram)) {
    GTEST_SKIP() << TXServer::kProgram << " is missing (scripts/install-deps installs it)";
  }
  constexpr int kServers = 6;
  std::vector<std::unique_ptr<TXServer>> servers;
  for (int i = 0; i < kServers; ++i) servers.push_back(std::make_unique<TXServer>());
  std::vector<int> started(kServers, 0);
  {
    std::vector<std::thread> starts;
    for (int i = 0; i < kServers; ++i) {
      starts.emplace_back([&servers, &started, i] {
        started[i] = servers[i]->Start(
            "64x64x24", ArtifactDir() + "/x_server_side_by_side_" + std::to_string(i) + ".log");
      });
    }
    for (std::thread& start : starts) start.join();
  }
  std::set<std::string> displays;
  for (int i = 0; i < kServers; ++i) {
    ASSERT_TRUE(started[i]) << "server " << i;
    displays.insert(servers[i]->Display());
  }
  EXPECT_EQ(displays.size(), static_cast<size_t>(kServers)) << "two servers share a display";

  const std::string first = servers[0]->Display();
  servers[0].reset();
  for (int i = 1; i < kServers; ++i) {
    const TXClient client(servers[i]->Display());
    EXPECT_TRUE(client.IsOpen()) << servers[i]->Display() << " once " << first << " ended";
  }
}

}  // namespace
}  // namespace kxtest

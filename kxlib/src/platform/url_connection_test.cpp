#include "platform/url_connection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_test_fixture.h"
#include "core/platform.h"
#include "core/system.h"
#include "platform/simple_http.h"
#include "testing/hostile_http_server.h"
#include "testing/http_server.h"

namespace FW51 {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Collects the trace lines while it lives.
class TraceLog {
 public:
  int Count(std::string_view part) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(part) != std::string::npos;
    }));
  }
  std::vector<std::string> lines;

 private:
  TSystem::TDebugOutHook mHook{[this](std::string_view line) { lines.emplace_back(line); }};
};

class UrlConnectionTest : public testing::FileSystemTest {
 protected:
  void TearDown() override {
    TPlatform::ClearSettings();
    testing::FileSystemTest::TearDown();
  }
};

TEST(UrlLimitsTest, DefaultsAndSettings) {
  TPlatform::ClearSettings();
  TUrlLimits limits = TUrlLimits::FromSettings();
  EXPECT_EQ(limits.maxReplyBytes, 64 * 1024 * 1024);
  EXPECT_EQ(limits.timeLimitMs, 600000);
  EXPECT_EQ(limits.lowSpeedBytes, 1024);
  EXPECT_EQ(limits.lowSpeedSeconds, 20);
  TPlatform::SetSetting("httpmaxreply", "5000");
  TPlatform::SetSetting("httptimelimit", "2500");
  TPlatform::SetSetting("httplowspeed", "10");
  TPlatform::SetSetting("httplowspeedtime", "3");
  limits = TUrlLimits::FromSettings();
  EXPECT_EQ(limits.maxReplyBytes, 5000);
  EXPECT_EQ(limits.timeLimitMs, 2500);
  EXPECT_EQ(limits.lowSpeedBytes, 10);
  EXPECT_EQ(limits.lowSpeedSeconds, 3);
  // Nothing can switch a limit off.
  for (const char* value : {"0", "-1", "none", ""}) {
    TPlatform::SetSetting("httpmaxreply", value);
    TPlatform::SetSetting("httptimelimit", value);
    limits = TUrlLimits::FromSettings();
    EXPECT_EQ(limits.maxReplyBytes, TUrlLimits::kDefaultMaxReplyBytes) << value;
    EXPECT_EQ(limits.timeLimitMs, TUrlLimits::kDefaultTimeLimitMs) << value;
  }
  TPlatform::ClearSettings();
}

// Servers that never end their reply: each transfer, in memory and into a file, fails within
// the limit that applies to it, never holds or writes more than its cap, and leaves no file.
TEST_F(UrlConnectionTest, HostileServersFailWithinTheirLimits) {
  constexpr int64_t kCap = 256 * 1024;
  constexpr int64_t kTimeLimitMs = 3000;
  constexpr int64_t kLowSpeedSeconds = 2;
  // Time past a limit that a loaded machine may take to notice.
  constexpr int64_t kSlackMs = 2500;
  TPlatform::SetSetting("httpmaxreply", std::to_string(kCap).c_str());
  TPlatform::SetSetting("httptimelimit", std::to_string(kTimeLimitMs).c_str());
  TPlatform::SetSetting("httplowspeed", "100");
  TPlatform::SetSetting("httplowspeedtime", std::to_string(kLowSpeedSeconds).c_str());

  kxtest::THostileHttpServer endless(kxtest::THostileHttpServer::kEndlessChunk, 0);
  kxtest::THostileHttpServer trickle(1, 1000);
  kxtest::THostileHttpServer silent(0, 0);
  // Fast enough for the low-speed limit, too slow to reach the cap before the time limit.
  kxtest::THostileHttpServer steady(1000, 100);
  struct TCase {
    const char* name;
    kxtest::THostileHttpServer* server;
    int64_t limitMs;  // the limit that ends it
    std::string trace;
    std::string destination;
    std::unique_ptr<TSimpleHttp> client = nullptr;
    int64_t elapsedMs = -1;
    int64_t mostHeld = 0;
    int64_t mostWritten = 0;
  };
  std::vector<TCase> cases;
  const std::string tooLarge =
      "stopped: the reply is larger than " + std::to_string(kCap) + " bytes";
  const std::string tooSlow = "stopped: Operation too slow";
  const std::string tooLong = "stopped: Operation timed out";
  for (const char* destination : {"", "cache:hostile/"}) {
    cases.push_back({"endless", &endless, 0, tooLarge, destination});
    cases.push_back({"trickle", &trickle, kLowSpeedSeconds * 1000, tooSlow, destination});
    cases.push_back({"silent", &silent, kLowSpeedSeconds * 1000, tooSlow, destination});
    cases.push_back({"steady", &steady, kTimeLimitMs, tooLong, destination});
  }
  TraceLog log;
  const Clock::time_point start = Clock::now();
  for (TCase& c : cases) {
    if (!c.destination.empty()) c.destination += std::string(c.name) + ".bin";
    c.client = std::make_unique<TSimpleHttp>();
    c.client->Request(c.server->Url("/").c_str(), false, c.destination.c_str());
    c.client->Send();
  }
  // All run side by side; each is watched after every pump.
  const bool ended = kxtest::PumpUntil(
      [&] {
        bool all = true;
        for (TCase& c : cases) {
          if (c.elapsedMs >= 0) continue;
          c.mostHeld = std::max<int64_t>(c.mostHeld, c.client->GetReplyLength());
          if (!c.destination.empty()) {
            std::error_code error;
            const auto size = fs::file_size(Cache("hostile/") + c.name + ".bin.part", error);
            if (!error)
              c.mostWritten = std::max<int64_t>(c.mostWritten, static_cast<int64_t>(size));
          }
          if (c.client->GetStatus() == 0) {
            all = false;
            continue;
          }
          c.elapsedMs =
              std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        }
        return all;
      },
      20000);
  ASSERT_TRUE(ended);
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + (c.destination.empty() ? "in memory" : "to a file"));
    EXPECT_EQ(c.client->GetStatus(), 2);
    EXPECT_LE(c.elapsedMs, c.limitMs + kSlackMs);
    // A limit of time is not met much before its time.
    if (c.limitMs > 0) EXPECT_GE(c.elapsedMs, c.limitMs - 500);
    EXPECT_LE(c.mostHeld, kCap);
    EXPECT_LE(c.mostWritten, kCap);
    EXPECT_EQ(c.client->GetReplyData(), nullptr);
    EXPECT_GE(log.Count(c.server->Host() + "/ " + c.trace), 1) << c.trace;
  }
  EXPECT_TRUE(fs::is_empty(Cache("hostile"))) << "a file or a part was left";
  // The endless server was cut off at the cap, not drained: what it sent beyond is what the
  // sockets buffer.
  EXPECT_LT(endless.BytesSent(), 64 << 20);
}

// A request's own cap and time limit stand in for the settings.
TEST_F(UrlConnectionTest, ARequestCarriesItsOwnLimits) {
  kxtest::THostileHttpServer endless(kxtest::THostileHttpServer::kEndlessChunk, 0);
  kxtest::THostileHttpServer steady(1000, 100);
  TraceLog log;
  TSimpleHttp capped;
  capped.Request(endless.Url("/").c_str(), false, "");
  capped.SetMaxReplyLength(1000);
  capped.Send();
  TSimpleHttp timed;
  timed.Request(steady.Url("/").c_str(), false, "");
  timed.SetTimeLimit(500);
  timed.Send();
  const Clock::time_point start = Clock::now();
  ASSERT_TRUE(kxtest::PumpUntil([&] { return capped.GetStatus() != 0 && timed.GetStatus() != 0; }));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(capped.GetStatus(), 2);
  EXPECT_EQ(timed.GetStatus(), 2);
  EXPECT_EQ(log.Count("stopped: the reply is larger than 1000 bytes"), 1);
  EXPECT_EQ(log.Count("stopped: Operation timed out"), 1);
}

// A delegate that throws while a callback of curl runs: the exception stays on this side, the
// transfer fails with a trace line, and the next transfer works.
class TThrowingDelegate : public TUrlConnectionDelegate {
 public:
  explicit TThrowingDelegate(bool onResponse) : throwOnResponse(onResponse) {}
  void OnResponse(TUrlConnection&, const TUrlResponse&) override {
    if (throwOnResponse) throw std::runtime_error("response");
  }
  bool OnData(TUrlConnection&, const char*, size_t) override { throw std::bad_alloc(); }
  void OnFail(TUrlConnection&, const std::string& reason) override { failure = reason; }
  void OnFinish(TUrlConnection&) override { finished = true; }

  bool throwOnResponse;
  std::string failure;
  bool finished = false;
};

TEST_F(UrlConnectionTest, NoExceptionCrossesCurl) {
  kxtest::THttpServer server;
  server.Get("/a", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("some bytes", "text/plain");
  });
  server.Start();
  for (const bool onResponse : {true, false}) {
    SCOPED_TRACE(onResponse ? "in the response" : "in the data");
    TraceLog log;
    TThrowingDelegate delegate(onResponse);
    TUrlRequest request;
    request.url = server.Url("/a");
    std::unique_ptr<TUrlConnection> connection = TUrlConnection::Create(request, &delegate);
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !connection->IsRunning(); }));
    EXPECT_FALSE(delegate.finished);
    EXPECT_EQ(delegate.failure, "the reply could not be kept");
    EXPECT_EQ(log.Count("/a stopped: the reply could not be kept"), 1);
  }
  TSimpleHttp client;
  client.Request(server.Url("/a").c_str(), false, "");
  client.Send();
  ASSERT_TRUE(kxtest::PumpUntil([&] { return client.GetStatus() != 0; }));
  EXPECT_EQ(client.GetStatus(), 1);
}

// Trace lines name the address without its query, which may carry what a log should not.
TEST_F(UrlConnectionTest, TraceLinesLeaveTheQueryOut) {
  kxtest::THostileHttpServer endless(kxtest::THostileHttpServer::kEndlessChunk, 0);
  TraceLog log;
  TSimpleHttp client;
  client.Request(endless.Url("/path?token=secret").c_str(), false, "");
  client.AddField("email", "someone@example.com");
  client.SetMaxReplyLength(10);
  client.Send();
  ASSERT_TRUE(kxtest::PumpUntil([&] { return client.GetStatus() != 0; }));
  ASSERT_EQ(log.Count("HTTP transfer from " + endless.Url("/path") + " stopped"), 1);
  for (const std::string& line : log.lines) {
    EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    EXPECT_EQ(line.find("someone"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace FW51

/*
 * Exercises the metrics manager against real files and a local HTTP server. The tests prepare a
 * records file or record metrics, drive Idle by hand until a post has ended, and then compare the
 * server's requests, the remaining records, the file and the debug output. Several tests rely on
 * scopes, because destroying a manager flushes its records.
 */
#include "platform/metrics_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/file_test_fixture.h"
#include "core/platform.h"
#include "core/system.h"
#include "testing/http_server.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace {

using FW51::str;
using FW51::TPlatform;

// A records file: each record as a 4-byte little-endian length and its bytes.
std::string RecordsFile(const std::vector<std::string>& records) {
  std::string out;
  // The layout matches what FlushMetrics writes, so the result serves both as input for loading
  // and as the expected file content.
  for (const std::string& record : records) {
    const uint32_t size = static_cast<uint32_t>(record.size());
    out.append(reinterpret_cast<const char*>(&size), sizeof size);
    out += record;
  }
  return out;
}

std::vector<std::string> Records(const TMetricsManager& manager) {
  std::vector<std::string> out;
  for (const str& record : manager.GetRecords()) out.emplace_back(record.c_str());
  return out;
}

// Settings are static to the platform class, so they are cleared before and after a test to keep
// one test's address or limit out of the next.
class MetricsManagerTest : public FW51::testing::FileSystemTest {
 protected:
  void SetUp() override {
    FW51::testing::FileSystemTest::SetUp();
    TPlatform::ClearSettings();
    server.Post("/record", [this](const httplib::Request&, httplib::Response& response) {
      // The status is read when a request arrives, so a test can switch from 500 to 200 between
      // two posts.
      response.status = replyStatus;
      response.set_content("thanks", "text/plain");
    });
    server.Start();
  }
  void TearDown() override {
    TPlatform::ClearSettings();
    FW51::testing::FileSystemTest::TearDown();
  }

  // Idles until the post under way has ended.
  void FinishPost(TMetricsManager& manager) {
    manager.Idle();
    EXPECT_TRUE(kxtest::PumpUntil([&] {
      manager.Idle();
      // The end of a post is noticed only inside Idle, hence the call before this check. If Idle
      // starts a waiting post at once, IsPosting stays true and the wait covers that post as well.
      return !manager.IsPosting();
    }));
  }

  kxtest::THttpServer server;
  std::atomic<int> replyStatus{200};
  std::vector<std::string> lines;
};

TEST_F(MetricsManagerTest, PostsTheOldestRecordsAndRemovesThemOnlyAfterSuccess) {
  ASSERT_TRUE(kxtest::WriteFile(User("metrics.dat"), RecordsFile({"r1", "r2", "r3"})));
  TPlatform::SetSetting("metricsurl", server.Url("/record").c_str());
  // A limit below the number of records shows that the first two go out and the third stays.
  TPlatform::SetSetting("metricslimit", "2");
  TMetricsManager manager("user:metrics.dat");
  ASSERT_EQ(Records(manager), (std::vector<std::string>{"r1", "r2", "r3"}));

  replyStatus = 500;
  manager.PostMetrics();
  FinishPost(manager);
  ASSERT_EQ(server.Requests().size(), 1u);
  // The closing bracket right after r2 proves that r3 was not sent.
  EXPECT_NE(server.Requests()[0].body.find("events:[r1, r2]}"), std::string::npos);
  // The 500 reply must leave all three records in place, so the next post sends the same two
  // again.
  EXPECT_EQ(Records(manager), (std::vector<std::string>{"r1", "r2", "r3"}));

  replyStatus = 200;
  manager.PostMetrics();
  FinishPost(manager);
  ASSERT_EQ(server.Requests().size(), 2u);
  EXPECT_NE(server.Requests()[1].body.find("events:[r1, r2]}"), std::string::npos);
  EXPECT_EQ(Records(manager), (std::vector<std::string>{"r3"}));

  manager.FlushMetrics();
  std::string file;
  ASSERT_TRUE(kxtest::ReadFile(User("metrics.dat"), file));
  // The removal reaches the file through this flush, which rewrites it with the one record left.
  EXPECT_EQ(file, RecordsFile({"r3"}));
}

TEST_F(MetricsManagerTest, TheBodyCarriesTheDeviceButNotItsName) {
  const struct {
    const char* name;
    const char* value;
  } settings[] = {
      {"device.model", "PC"},   {"device.systemName", "Linux"}, {"device.systemVersion", "12"},
      {"device.name", "Kim's"}, {"version", "1.0.0"},           {"computerid", "C1"},
      {"user_id", "u7"},
  };
  // The device's name is set as well, so the search for "Kim" below would find it if the body
  // carried it. No metrics id is set, so the computer id C1 has to appear in its place.
  for (const auto& s : settings) TPlatform::SetSetting(s.name, s.value);
  TPlatform::SetSetting("metricsurl", server.Url("/record").c_str());
  TMetricsManager manager("user:metrics.dat");
  manager.RecordMetric("tap", "{\"x\":1}");
  manager.RecordMetric("say \"hi\"", "{}");

  lines.clear();
  {
    // The hook lives just for this block, so lines holds the two traces of the post and nothing
    // from later calls.
    FW51::TSystem::TDebugOutHook hook([&](std::string_view line) { lines.emplace_back(line); });
    manager.PostMetrics();
    FinishPost(manager);
  }
  ASSERT_EQ(server.Requests().size(), 1u);
  const kxtest::TRecordedRequest request = server.Requests()[0];
  EXPECT_TRUE(manager.GetRecords().empty());
  // The comparison stops at "time=", because the value after it changes from run to run.
  const std::string expectedStart =
      "{ header:{model:\"PC\", systemName:\"Linux\", systemVersion:\"12\", gameVersion:\"1.0.0\", "
      "sdkVersion:\"5, 1, 45, 0\", metricsId:\"C1\", user_id:\"u7\" },events:[{ id:\"click\", "
      "time=";
  EXPECT_EQ(request.body.substr(0, expectedStart.size()), expectedStart);
  EXPECT_NE(request.body.find(", name=\"tap\", {\"x\":1}}, { id:\"click\", time="),
            std::string::npos);
  EXPECT_NE(request.body.find("name=\"say \"hi\"\", {}}]}"), std::string::npos);
  EXPECT_EQ(request.body.find("Kim"), std::string::npos);
  EXPECT_FALSE(request.HasHeader("Content-Type"));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "TMetricsManager::Idle(url=\"" + server.Url("/record") + "\", records=2)",
                       "TMetricsManager::Idle(reply=\"thanks\")"}));

  TPlatform::SetSetting("metricsid", "M9");
  int count = 0;
  // Once set, the metrics id wins over the computer id. The records were posted away, so the body
  // is built from an empty queue and the count is 0.
  EXPECT_NE(manager.BuildBody(count).Find("metricsId:\"M9\""), -1);
  EXPECT_EQ(count, 0);
}

TEST_F(MetricsManagerTest, PostsOnlyWhenAskedAndWhenThereIsSomewhereToPost) {
  TMetricsManager manager("user:metrics.dat");
  manager.PostMetrics();
  manager.Idle();
  EXPECT_FALSE(manager.IsPosting());  // no records: the request is forgotten

  manager.RecordMetric("m", "{}");
  // Had the earlier request survived the empty queue, this Idle would act on it now that a record
  // exists.
  manager.Idle();
  EXPECT_FALSE(manager.IsPosting());  // not asked
  {
    FW51::TSystem::TDebugOutHook hook([&](std::string_view line) { lines.emplace_back(line); });
    manager.PostMetrics();
    manager.Idle();
  }
  EXPECT_FALSE(manager.IsPosting());  // no "metricsurl"
  EXPECT_EQ(
      lines,
      (std::vector<std::string>{"TMetricsManager::Idle: no \"metricsurl\" setting, records kept"}));
  // The missing address uses up the request but not the record, which a later post can still send.
  EXPECT_EQ(manager.GetRecords().size(), 1u);
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(MetricsManagerTest, APostAskedForDuringAnotherFollowsIt) {
  TPlatform::SetSetting("metricsurl", server.Url("/record").c_str());
  // A limit of 0 keeps the record in the queue. Otherwise the first post would empty it, and Idle
  // would drop the second request for want of records.
  TPlatform::SetSetting("metricslimit", "0");
  TMetricsManager manager("user:metrics.dat");
  manager.RecordMetric("m", "{}");
  manager.PostMetrics();
  manager.Idle();
  ASSERT_TRUE(manager.IsPosting());
  // Asked while the first post runs, this request stays pending until Idle sees that post end.
  manager.PostMetrics();
  // The second post starts in the frame that ends the first.
  FinishPost(manager);
  ASSERT_EQ(server.Requests().size(), 2u);
  for (const auto& request : server.Requests()) {
    EXPECT_NE(request.body.find("events:[]}"), std::string::npos);
  }
  EXPECT_EQ(manager.GetRecords().size(), 1u);  // a limit of 0 sends and removes nothing
}

TEST_F(MetricsManagerTest, LoadingDropsADamagedTail) {
  const std::string whole = RecordsFile({"one", "two"});
  const struct {
    std::string file;
    std::vector<std::string> records;
  } cases[] = {
      {whole, {"one", "two"}},
      {whole + RecordsFile({"three"}).substr(0, 6), {"one", "two"}},
      {whole + "\x01\x02", {"one", "two"}},
      {RecordsFile({""}) + "\xff\xff\xff\x7f", {""}},
      {"", {}},
  };
  // In the second case the cut leaves a length of 5 followed by 2 bytes, and in the third 2 bytes
  // are too few for a length. In the fourth an empty record is kept, then a length of 2147483647
  // with nothing behind it ends the loading.
  for (const auto& c : cases) {
    ASSERT_TRUE(kxtest::WriteFile(User("metrics.dat"), c.file));
    TMetricsManager manager("user:metrics.dat");
    EXPECT_EQ(Records(manager), c.records);
  }
}

// The scopes run in sequence on the same file, so each one starts from what the one before left on
// disk.
TEST_F(MetricsManagerTest, FlushingReplacesTheFileWholeOrDeletesIt) {
  {
    TMetricsManager manager("user:metrics.dat");
    manager.RecordMetric("a", "{}");
  }  // the destructor writes the file
  {
    TMetricsManager manager("user:metrics.dat");
    ASSERT_EQ(manager.GetRecords().size(), 1u);
    EXPECT_NE(manager.GetRecords()[0].Find("name=\"a\""), -1);
  }
  // A failed write keeps the old file and the records.
  {
    // One record is longer than 8 bytes, so the write must fail. The order of declaration matters:
    // the hook goes first, then the manager, whose destructor tries to write again, and the limit
    // last. That second attempt therefore fails too, and its trace is not added to lines.
    kxtest::TFileSizeLimit limit(8);
    TMetricsManager manager("user:metrics.dat");
    manager.RecordMetric("b", "{}");
    FW51::TSystem::TDebugOutHook hook([&](std::string_view line) { lines.emplace_back(line); });
    manager.FlushMetrics();
    EXPECT_EQ(manager.GetRecords().size(), 2u);
  }
  EXPECT_EQ(
      lines,
      (std::vector<std::string>{"TMetricsManager::FlushMetrics: cannot write user:metrics.dat"}));
  {
    TMetricsManager manager("user:metrics.dat");
    // Only the record "a" is loaded; "b" never reached the file.
    EXPECT_EQ(manager.GetRecords().size(), 1u);
  }

  // Posted away: the file goes.
  TPlatform::SetSetting("metricsurl", server.Url("/record").c_str());
  {
    TMetricsManager manager("user:metrics.dat");
    manager.PostMetrics();
    FinishPost(manager);
    EXPECT_TRUE(manager.GetRecords().empty());
  }
  // Success emptied the queue and marked it dirty, so the manager's destructor deleted the file.
  EXPECT_FALSE(std::filesystem::exists(User("metrics.dat")));
}

TEST_F(MetricsManagerTest, ScriptsRecordFlushAndPost) {
  TPlatform::SetSetting("metricsurl", server.Url("/record").c_str());
  // The manager's functions reach the screens' script.
  FW51::TWindowManager windows;
  FW51::TWindowScript script;
  // The script has to be set before the manager is constructed, because its constructor looks the
  // script up to bind the functions.
  windows.SetScript(&script);
  TMetricsManager manager("user:metrics.dat");
  script.DoLuaString("RecordMetric('level \"2\"', { score = 12 }) FlushMetrics() PostMetrics()");
  // PostMetrics in the script only sets the request, so the record is still here until FinishPost
  // calls Idle.
  ASSERT_EQ(manager.GetRecords().size(), 1u);
  const std::string record = manager.GetRecords()[0].c_str();
  EXPECT_NE(record.find("name=\"level \"2\"\", { \"score\":12 }}"), std::string::npos) << record;
  // This file comes from the script's own FlushMetrics call, as the manager has not been destroyed
  // yet.
  EXPECT_TRUE(std::filesystem::exists(User("metrics.dat")));
  FinishPost(manager);
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_TRUE(manager.GetRecords().empty());
  // The script is destroyed before the window manager, so its pointer is taken out first.
  windows.SetScript(nullptr);
}

TEST_F(MetricsManagerTest, WithoutAPlatformThereIsNoManager) {
  // The fixture creates no platform object, and the lookup must then give null instead of
  // following a null pointer.
  EXPECT_EQ(TMetricsManager::GetInstance(), nullptr);
}

}  // namespace

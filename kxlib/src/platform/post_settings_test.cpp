/*
 * Runs the post settings and exit statistics against HTTP servers started inside the test and
 * checks what was asked, sent, stored and traced. The first test needs only a parsed document and
 * a date. The others share a fixture whose server answers from fields a test can change between
 * calls, and whose settings are cleared before and after, since TPlatform keeps them outside any
 * object. Files under the user folder carry state from one call to the next: the stored post
 * settings decide whether the next call may report, and the log supplies the form's data.
 */
#include "platform/post_settings.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "core/asset_manager.h"
#include "core/file_test_fixture.h"
#include "core/platform.h"
#include "core/string_table.h"
#include "core/system.h"
#include "platform/engine_platform.h"
#include "platform/platform_data.h"
#include "testing/hostile_http_server.h"
#include "testing/http_server.h"

namespace FW51 {
namespace {

// A file that cannot be read gives "<missing>", so a failed comparison tells it apart from an
// empty file.
std::string Contents(const std::string& path) {
  std::string text;
  return kxtest::ReadFile(path, text) ? text : "<missing>";
}

// The date must lie strictly after today: until 20300101 is still in force on 20250101 but no
// longer on 20300101 itself. A number too large for an int counts as a far date, while text, a
// missing attribute, another element or an empty document leaves reporting on.
TEST(PostSettingsDocumentTest, UntilSwitchesReportingOff) {
  const struct {
    const char* xml;
    int today;
    bool disabled;
  } cases[] = {
      {"<disablepostmetrics until=\"-1\"/>", 20250101, true},
      {"<disablepostmetrics until=\"0\"/>", 20250101, false},
      {"<disablepostmetrics until=\"20300101\"/>", 20250101, true},
      {"<disablepostmetrics until=\"20300101\"/>", 20300101, false},
      {"<disablepostmetrics until=\"20200101\"/>", 20250101, false},
      {"<disablepostmetrics until=\"soon\"/>", 20250101, false},
      {"<disablepostmetrics until=\"99999999999999999999\"/>", 20250101, true},
      {"<disablepostmetrics/>", 20250101, false},
      {"<other until=\"-1\"/>", 20250101, false},
      {"", 20250101, false},
  };
  for (const auto& c : cases) {
    TiXmlDocument document;
    document.Parse(c.xml);
    EXPECT_EQ(IsPostMetricsDisabled(document, c.today), c.disabled) << c.xml << " " << c.today;
  }
}

// Gives each test its own server and cleared settings. Reporting starts out not permitted, so a
// test that wants requests calls AllowPosting first.
class PostSettingsTest : public testing::FileSystemTest {
 protected:
  void SetUp() override {
    testing::FileSystemTest::SetUp();
    TPlatform::ClearSettings();
    // The handler reads status and reply when a request arrives, so a test can change the answer
    // between two fetches without registering it again.
    server.Get("/servlet/postSettings",
               [this](const httplib::Request&, httplib::Response& response) {
                 response.status = settingsStatus;
                 response.set_content(settingsReply, "text/xml");
               });
    server.Post("/servlet/exitStats", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("ok", "text/plain");
    });
    server.Start();
    // The space in the name shows up as %20 in the request target, which proves the name is
    // escaped.
    TPlatform::SetSetting("gamename", "nelo table");
  }
  void TearDown() override {
    TPlatform::ClearSettings();
    testing::FileSystemTest::TearDown();
  }

  void AllowPosting() {
    TPlatform::SetSetting("postmetrics", "1");
    TPlatform::SetSetting("site", server.Host().c_str());
  }

  kxtest::THttpServer server;
  // Atomic because the server's handler reads it while the test's own thread writes it.
  std::atomic<int> settingsStatus{200};
  std::string settingsReply = "<disablepostmetrics until=\"0\"/>";
  // Debug output collected by the hooks that the tests install.
  std::vector<std::string> lines;
};

TEST_F(PostSettingsTest, FetchingAsksTheSiteAndReadsItsAnswer) {
  AllowPosting();
  // No settings file exists yet, and its absence does not forbid reporting. Without fetch the
  // answer comes without any request.
  EXPECT_TRUE(PostSettings(false));
  EXPECT_TRUE(server.Requests().empty());

  EXPECT_TRUE(PostSettings(true));
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].target, "/servlet/postSettings?game=nelo%20table");
  EXPECT_EQ(Contents(User("postsettings.xml")), settingsReply);

  settingsReply = "<disablepostmetrics until=\"-1\"/>";
  // This setting replaces the whole default query, so the game name is no longer sent.
  TPlatform::SetSetting("postsettingsparam", "?id=7");
  // The call that downloads the new answer already obeys it: the stored until of 0 is overwritten
  // by -1 before the decision is made.
  EXPECT_FALSE(PostSettings(true));
  EXPECT_EQ(server.Requests().back().target, "/servlet/postSettings?id=7");
  // Switched off: no further fetch, with or without fetching.
  EXPECT_FALSE(PostSettings(true));
  EXPECT_FALSE(PostSettings(false));
  // Still the two requests made before reporting was switched off.
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(PostSettingsTest, AFailedFetchLeavesTheEarlierSettingsInForce) {
  AllowPosting();
  ASSERT_TRUE(kxtest::WriteFile(User("postsettings.xml"), "<disablepostmetrics until=\"0\"/>"));
  // The error reply carries a body that would switch reporting off, so the test fails if the body
  // of a failed fetch is stored or obeyed.
  settingsStatus = 500;
  settingsReply = "<disablepostmetrics until=\"-1\"/>";
  EXPECT_TRUE(PostSettings(true));
  // One request proves that the fetch was tried and the old file was not simply used without
  // asking.
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(Contents(User("postsettings.xml")), "<disablepostmetrics until=\"0\"/>");
}

TEST_F(PostSettingsTest, NothingIsAskedWithoutPermissionOrSite) {
  EXPECT_FALSE(PostSettings(true));  // "postmetrics" off by default
  TPlatform::SetSetting("postmetrics", "1");
  {
    // The hook lives only in this block, so just the call without a site is recorded, not the
    // earlier one with "postmetrics" off.
    TSystem::TDebugOutHook hook([&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_FALSE(PostSettings(true));  // no "site"
  }
  EXPECT_EQ(lines,
            (std::vector<std::string>{"PostSettings: no \"site\" setting, nothing is posted"}));
  // The log has content, so the missing site is what keeps it from being posted.
  ASSERT_TRUE(kxtest::WriteFile(User("metrics.txt"), "line\r\n"));
  PostExitStats();
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(PostSettingsTest, ExitStatisticsAreAFormWithTheLog) {
  AllowPosting();
  const struct {
    const char* name;
    const char* value;
  } settings[] = {{"kxgamehandle", "nelo"},
                  {"version", "1.0.0"},
                  {"portalname", "web&co"},
                  {"computerid", "C1"}};
  for (const auto& s : settings) TPlatform::SetSetting(s.name, s.value);
  ASSERT_TRUE(
      kxtest::WriteFile(User("metrics.txt"), "Games Played,01.02.2025,10:00:00,3,\"Story\"\r\n"));
  {
    TSystem::TDebugOutHook hook([&](std::string_view line) { lines.emplace_back(line); });
    PostExitStats();
  }
  ASSERT_EQ(server.Requests().size(), 1u);
  const kxtest::TRecordedRequest request = server.Requests()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/servlet/exitStats");
  EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
  // Values are escaped in the body, so "web&co" cannot split into two fields and the log's CR LF
  // becomes %0D%0A. The trace line shows the same values unescaped and leaves out the log.
  EXPECT_EQ(request.body,
            "game=nelo&game_version=1.0.0&game_variant=macintosh&portalname=web%26co&guid=C1&"
            "game_data=Games%20Played%2C01.02.2025%2C10%3A00%3A00%2C3%2C%22Story%22%0D%0A");
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "PostMetrics{ game = 'nelo', game_version = '1.0.0', game_variant = "
                       "'macintosh', portalname = 'web&co', guid = 'C1' }"}));
  // Posting does not delete the log.
  EXPECT_TRUE(std::filesystem::exists(User("metrics.txt")));

  // "postmetricsid" names the guid; at most 65536 bytes of the log go.
  TPlatform::SetSetting("postmetricsid", "P2");
  // The letter a needs no escaping, so the length of the value in the body equals the number of
  // log bytes taken: 65536 of the 70000.
  ASSERT_TRUE(kxtest::WriteFile(User("metrics.txt"), std::string(70000, 'a')));
  PostExitStats();
  ASSERT_EQ(server.Requests().size(), 2u);
  const std::string body = server.Requests()[1].body;
  EXPECT_NE(body.find("&guid=P2&"), std::string::npos);
  // "game_data=" has 10 characters and is the last field, so the rest of the body is exactly the
  // log's value.
  EXPECT_EQ(body.substr(body.find("game_data=") + 10), std::string(65536, 'a'));
}

// The first call finds no log at all, the second an empty one; neither may reach the server.
TEST_F(PostSettingsTest, AnEmptyOrMissingLogSendsNothing) {
  AllowPosting();
  PostExitStats();
  ASSERT_TRUE(kxtest::WriteFile(User("metrics.txt"), ""));
  PostExitStats();
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(PostSettingsTest, ThePlatformPostsTheExitStatisticsAtItsEnd) {
  ASSERT_TRUE(kxtest::WriteFile(User("metrics.txt"), "Games Played,x\r\n"));
  auto platform = std::make_unique<TEnginePlatform>(
      new TPlatformData(nullptr, new TAssetManager, new TStringTable));
  AllowPosting();
  TPlatform::SetSetting("gamename", "nelotable");
  TPlatform::SetSetting("kxgamehandle", "nelo");
  // Destroying the platform is what sends both requests, so the settings must be in place before
  // this line.
  platform.reset();
  const std::vector<kxtest::TRecordedRequest> requests = server.Requests();
  // The order matters: the post settings are asked first because their answer can still forbid the
  // post.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/servlet/postSettings?game=nelotable");
  EXPECT_EQ(requests[1].target, "/servlet/exitStats");
  // The 31 characters end inside the third field's name, enough to check the handle and the
  // version without fixing the rest.
  EXPECT_EQ(requests[1].body.substr(0, 31), "game=nelo&game_version=1.0.0&ga");
}

// However the site behaves, each wait at quit ends within its limit ("postmetricswait", here
// shortened from 15 s); the post settings take at most 64 KiB, and neither a file nor a part is
// left behind.
TEST_F(PostSettingsTest, QuitTimeWaitsEndWithinTheirLimits) {
  constexpr int kWaitMs = 1500;
  constexpr int kSlackMs = 2000;
  ASSERT_TRUE(kxtest::WriteFile(User("metrics.txt"), "Games Played,x\r\n"));
  kxtest::THostileHttpServer endless(kxtest::THostileHttpServer::kEndlessChunk, 0);
  kxtest::THostileHttpServer trickle(1, 1000);
  kxtest::THostileHttpServer silent(0, 0);
  // The wait and the transfer's own time limit end together; either may tell.
  const std::regex outOfTime("(within 1500 ms, given up|stopped: Operation timed out after)");
  const std::regex tooLarge("stopped: the reply is larger than 65536 bytes");
  // A limit of 0 marks the case that must end through the size cap rather than the wait, so it
  // gets only the slack of 2000 ms.
  const struct {
    const char* name;
    kxtest::THostileHttpServer& server;
    int limitMs;
    const std::regex& trace;
  } cases[] = {
      {"endless", endless, 0, tooLarge},
      {"trickle", trickle, kWaitMs, outOfTime},
      {"silent", silent, kWaitMs, outOfTime},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPlatform::SetSetting("postmetrics", "1");
    TPlatform::SetSetting("site", c.server.Host().c_str());
    TPlatform::SetSetting("postmetricswait", std::to_string(kWaitMs).c_str());
    // Emptied for each server, so the count of matching lines below covers this case alone.
    lines.clear();
    TSystem::TDebugOutHook hook([&](std::string_view line) { lines.emplace_back(line); });
    for (const bool exitStats : {false, true}) {
      const auto start = std::chrono::steady_clock::now();
      if (exitStats) {
        PostExitStats();
      } else {
        // No settings file was ever stored, so a failed fetch leaves reporting allowed.
        EXPECT_TRUE(PostSettings(true));
      }
      const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - start)
                                 .count();
      EXPECT_LE(elapsedMs, c.limitMs + kSlackMs) << exitStats;
      // The lower bound, 1400 ms for a wait of 1500, shows that the call really waited and did not
      // fail early for another reason.
      if (c.limitMs > 0) EXPECT_GE(elapsedMs, c.limitMs - 100) << exitStats;
    }
    EXPECT_EQ(c.server.RequestLines(),
              (std::vector<std::string>{"GET /servlet/postSettings?game=nelo%20table HTTP/1.1",
                                        "POST /servlet/exitStats HTTP/1.1"}));
    // Two matches are one for the fetch and one for the post, so each must end for the expected
    // reason.
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [&](const std::string& line) { return std::regex_search(line, c.trace); }),
        2);
    EXPECT_FALSE(std::filesystem::exists(User("postsettings.xml")));
    EXPECT_FALSE(std::filesystem::exists(User("postsettings.xml.part")));
  }
  // Cut off at the cap: what was sent beyond it is what the sockets buffer.
  EXPECT_LT(endless.BytesSent(), 64 << 20);
}

TEST_F(PostSettingsTest, ThePlatformPostsNothingByDefault) {
  ASSERT_TRUE(kxtest::WriteFile(User("metrics.txt"), "Games Played,x\r\n"));
  auto platform = std::make_unique<TEnginePlatform>(
      new TPlatformData(nullptr, new TAssetManager, new TStringTable));
  // Only the site is set. With "postmetrics" left at its default, not even the post settings are
  // fetched at the end.
  TPlatform::SetSetting("site", server.Host().c_str());
  platform.reset();
  EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
}  // namespace FW51

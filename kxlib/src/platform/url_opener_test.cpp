#include "platform/url_opener.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/platform.h"
#include "core/system.h"
#include "platform/platform_data.h"
#include "platform/platform_main.h"
#include "platform/platform_services.h"
#include "testing/http_server.h"
#include "testing/test_support.h"
#include "windows/event.h"

namespace FW51 {
namespace {

TEST(UrlOpenerTest, OnlyHttpHttpsAndMailtoAreOpenable) {
  struct Case {
    const char* url;
    bool openable;
    bool web;
  };
  const Case cases[] = {
      {"http://example.com/", true, true},
      {"HTTPS://example.com/a?b=c", true, true},
      {"mailto:chef@example.com", true, false},
      {"file:///etc/passwd", false, false},
      {"javascript:alert(1)", false, false},
      {"ftp://example.com/", false, false},
      {"/relative/path", false, false},
      {"-http://example.com", false, false},
      {"", false, false},
      {":nothing", false, false},
      {"http://", false, false},
      {"HTTPS:", false, false},
      {"http:example.com", false, false},
      {"mailto:", false, false},
      {" http://example.org/", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(IsOpenableUrl(c.url), c.openable);
    EXPECT_EQ(IsWebUrl(c.url), c.web);
  }
}

TEST(UrlOpenerTest, EscapingLeavesReservedCharactersAndEscapes) {
  struct Case {
    std::string_view url;
    const char* escaped;
  };
  const Case cases[] = {
      {"http://a.com/x?y=1&z=%20#top", "http://a.com/x?y=1&z=%20#top"},
      {"http://a.com/a b", "http://a.com/a%20b"},
      {"http://a.com/\"<>\\^`{|}", "http://a.com/%22%3C%3E%5C%5E%60%7B%7C%7D"},
      {"http://a.com/caf\xc3\xa9", "http://a.com/caf%C3%A9"},
      {std::string_view("http://a.com/\n\x7f\0", 16), "http://a.com/%0A%7F%00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escaped);
    EXPECT_EQ(EscapeUrl(c.url), c.escaped);
  }
}

// Collects the events raised and the trace lines; URLs are only traced ("openurl.dryrun").
class OpenUrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TPlatform::SetSetting("openurl.dryrun", "1");
    gEvents = &events;
    TPlatformCallbacks callbacks;
    callbacks.event = &Record;
    SetUpPlatformMain(0, nullptr, callbacks);
  }
  void TearDown() override {
    ResetPlatformMain();
    gEvents = nullptr;
    gNextUrl.clear();
    // Also ends a load still running.
    delete new TPlatformData(nullptr, nullptr, nullptr);
    TPlatform::ClearSettings();
  }

  bool Traced(const std::string& line) const {
    for (const std::string& l : lines) {
      if (l == line) return true;
    }
    return false;
  }

  // Pumps the transfers until an event came.
  bool WaitForEvent() {
    return kxtest::PumpUntil([this] { return !events.empty(); });
  }

  // The game's event callback: keeps the types; with gNextUrl set, the first event opens it.
  static int Record(const TEvent* event) {
    if (!gEvents) return 0;
    gEvents->push_back(event->type);
    if (gEvents->size() == 1 && !gNextUrl.empty()) {
      TPlatformData::OpenURL(gNextUrl.c_str(), 0, 1);
    }
    return 0;
  }
  static inline std::vector<int>* gEvents = nullptr;
  static inline std::string gNextUrl;

  std::vector<int> events;
  std::vector<std::string> lines;
  TSystem::TDebugOutHook hook{[this](std::string_view line) { lines.emplace_back(line); }};
};

TEST_F(OpenUrlTest, OpenBrowserEscapesTracesOpensAndRaises17) {
  TPlatformData::OpenBrowser("http://example.com/a b");
  EXPECT_EQ(lines,
            (std::vector<std::string>{"TPlatformData::OpenBrowser: URL = http://example.com/a%20b",
                                      "OpenURL: http://example.com/a%20b"}));
  EXPECT_EQ(events, std::vector<int>{TEvent::kUrlOpened});
}

TEST_F(OpenUrlTest, OtherSchemesAreRefusedWith16) {
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share"}) {
    SCOPED_TRACE(url);
    events.clear();
    lines.clear();
    TPlatformData::OpenBrowser(url);
    EXPECT_EQ(events, std::vector<int>{TEvent::kUrlFailed});
    EXPECT_TRUE(Traced(std::string("OpenURL: refused \"") + url +
                       "\": only http, https and mailto URLs open"));
    events.clear();
    TPlatformData::OpenURL(url, 0, 1);
    EXPECT_EQ(events, std::vector<int>{TEvent::kUrlFailed});
  }
}

TEST_F(OpenUrlTest, AnUnescapedControlCharacterIsRefused) {
  TPlatformData::OpenURL("http://example.com/\nx", 0, 0);
  EXPECT_EQ(events, std::vector<int>{TEvent::kUrlFailed});
  events.clear();
  TPlatformData::OpenURL("http://example.com/\nx", 1, 0);
  EXPECT_EQ(events, std::vector<int>{TEvent::kUrlOpened});
  EXPECT_TRUE(Traced("OpenURL: http://example.com/%0Ax"));
}

TEST_F(OpenUrlTest, WithoutRedirectsTheURLOpensAtOnceAndANullOneDoesNothing) {
  TPlatformData::OpenURL(nullptr, 1, 1);
  TPlatformData::OpenURL(nullptr, 0, 0);
  EXPECT_TRUE(events.empty());
  TPlatformServices::OpenURL("mailto:chef@example.com", 0, 0);
  // A mailto URL has nothing to follow: it opens at once even when asked to follow.
  TPlatformServices::OpenURL("mailto:chef@example.com?subject=Hi there", 1, 1);
  EXPECT_EQ(events, (std::vector<int>{TEvent::kUrlOpened, TEvent::kUrlOpened}));
  EXPECT_TRUE(Traced("OpenURL: mailto:chef@example.com?subject=Hi%20there"));
}

// The desktop's opener is a script of the test's on the PATH (the PATH holds nothing else): it
// notes the URL it was given and ends with the status asked for; without it there is none.
class DesktopOpenerTest : public OpenUrlTest {
 protected:
  void SetUp() override {
    OpenUrlTest::SetUp();
    TPlatform::SetSetting("openurl.dryrun", "0");
    const char* path = std::getenv("PATH");
    savedPath = path ? path : "";
    std::filesystem::create_directories(folder);
    setenv("PATH", folder.c_str(), 1);
  }
  void TearDown() override {
    // The frame's poll reaps every opener that ended: none is left running or unreaped.
    for (const pid_t pid : Started()) {
      EXPECT_TRUE(PollUntil([pid] { return Reaped(pid); })) << "opener " << pid << " left";
    }
    setenv("PATH", savedPath.c_str(), 1);
    OpenUrlTest::TearDown();
  }

  // The opener notes its process id and the URL it was given.
  void WriteOpener(int status) {
    const std::string script = "#!/bin/sh\necho $$ >> '" + folder +
                               "/pids'\nprintf '%s' \"$1\" > '" + folder + "/opened'\nexit " +
                               std::to_string(status) + "\n";
    ASSERT_TRUE(kxtest::WriteFile(folder + "/xdg-open", script));
    std::filesystem::permissions(folder + "/xdg-open", std::filesystem::perms::owner_all);
  }
  std::string Opened() const {
    std::string url;
    return kxtest::ReadFile(folder + "/opened", url) ? url : "<none>";
  }
  // The process ids of the openers started.
  std::vector<pid_t> Started() const {
    std::string text;
    std::vector<pid_t> pids;
    if (!kxtest::ReadFile(folder + "/pids", text)) return pids;
    std::istringstream lines(text);
    for (long pid = 0; lines >> pid;) pids.push_back(static_cast<pid_t>(pid));
    return pids;
  }
  // No child of the test's any more: it ended and was waited for.
  static bool Reaped(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == -1 &&
           errno == ECHILD;
  }
  // The frame's poll of the openers, until the condition holds (10 s of real time at most).
  static bool PollUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      PollUrlOpeners();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  const std::string folder = kxtest::TempRoot() + "/opener";
  std::string savedPath;
};

// The page counts as opened only once the opener has said so by ending well: until then no
// event; after, event 17, the opener having had the escaped URL.
TEST_F(DesktopOpenerTest, AnOpenerThatEndsWellOpensThePageOnceItHasEnded) {
  WriteOpener(0);
  TPlatformData::OpenBrowser("http://example.com/a b");
  EXPECT_TRUE(events.empty()) << "the frame loop does not wait for the opener";
  ASSERT_TRUE(PollUntil([this] { return !events.empty(); }));
  EXPECT_EQ(events, std::vector<int>{TEvent::kUrlOpened});
  EXPECT_EQ(Opened(), "http://example.com/a%20b");
}

// No opener on the PATH, or one that finds no program for the page (xdg-open's status 3): the
// page did not open, event 16 and a trace line say so.
TEST_F(DesktopOpenerTest, NoOpenerOrOneThatFailsIsAPageNotOpened) {
  const struct {
    const char* what;
    int status;  // -1: no opener at all
    const char* trace;
  } kCases[] = {
      {"no opener", -1,
       "OpenURL: could not open \"http://example.com/\": No such file or directory"},
      {"no program for the page", 3,
       "OpenURL: could not open \"http://example.com/\": the opener ended with status 3"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    events.clear();
    lines.clear();
    std::filesystem::remove(folder + "/xdg-open");
    if (c.status >= 0) WriteOpener(c.status);
    TPlatformData::OpenBrowser("http://example.com/");
    ASSERT_TRUE(PollUntil([this] { return !events.empty(); }));
    PollUrlOpeners();
    EXPECT_EQ(events, std::vector<int>{TEvent::kUrlFailed});
    EXPECT_TRUE(Traced(c.trace));
  }
  // The single-URL opening answers whether an opener started.
  std::filesystem::remove(folder + "/xdg-open");
  events.clear();
  EXPECT_FALSE(TPlatformServices::OpenURL(str("http://example.com/")));
  EXPECT_EQ(events, std::vector<int>{TEvent::kUrlFailed});
}

class RedirectTest : public OpenUrlTest {
 protected:
  void SetUp() override {
    OpenUrlTest::SetUp();
    server.Get("/start", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("/middle");
    });
    server.Get("/middle", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("/final?x=1");
    });
    server.Get("/final", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("the page", "text/html");
    });
    server.Get("/elsewhere", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("file:///etc/passwd");
    });
    server.Get("/missing",
               [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
    server.Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
      server.Hold();
      response.set_content("late", "text/plain");
    });
    server.Start();
  }

  kxtest::THttpServer server;
};

TEST_F(RedirectTest, TheAddressFinallyReachedIsOpenedLater) {
  TPlatformServices::OpenURL(str(server.Url("/start").c_str()), 0, 1);
  // Following redirects raises nothing at once.
  EXPECT_TRUE(events.empty());
  ASSERT_TRUE(WaitForEvent());
  EXPECT_EQ(events, std::vector<int>{TEvent::kUrlOpened});
  EXPECT_TRUE(Traced("OpenURL: " + server.Url("/final?x=1")));
  EXPECT_FALSE(Traced("OpenURL: " + server.Url("/middle")));
}

TEST_F(RedirectTest, WithoutARedirectTheOriginalIsOpened) {
  TPlatformServices::OpenURL(str(server.Url("/final").c_str()), 0, 1);
  ASSERT_TRUE(WaitForEvent());
  EXPECT_EQ(events, std::vector<int>{TEvent::kUrlOpened});
  EXPECT_TRUE(Traced("OpenURL: " + server.Url("/final")));
}

TEST_F(RedirectTest, FailuresRaise16AndOpenNothing) {
  const std::string paths[] = {server.Url("/elsewhere"), server.Url("/missing"),
                               "http://127.0.0.1:1/"};
  for (const std::string& url : paths) {
    SCOPED_TRACE(url);
    events.clear();
    lines.clear();
    TPlatformData::OpenURL(url.c_str(), 0, 1);
    EXPECT_TRUE(events.empty());
    ASSERT_TRUE(WaitForEvent());
    EXPECT_EQ(events, std::vector<int>{TEvent::kUrlFailed});
    for (const std::string& line : lines) EXPECT_NE(line.rfind("OpenURL: http", 0), 0u) << line;
  }
}

TEST_F(RedirectTest, ANewURLReplacesTheRunningLoad) {
  TPlatformData::OpenURL(server.Url("/slow").c_str(), 0, 1);
  kxtest::PumpUntil([] { return false; }, 100);
  TPlatformData::OpenURL(server.Url("/final").c_str(), 0, 1);
  server.Release();
  ASSERT_TRUE(WaitForEvent());
  kxtest::PumpUntil([] { return false; }, 200);
  EXPECT_EQ(events, std::vector<int>{TEvent::kUrlOpened});
  EXPECT_TRUE(Traced("OpenURL: " + server.Url("/final")));
  EXPECT_FALSE(Traced("OpenURL: " + server.Url("/slow")));
}

TEST_F(RedirectTest, AHandlerMayOpenTheNextURLFromTheResultEvent) {
  // The first result opens the next address while its own load is still on the stack.
  gNextUrl = server.Url("/start");
  TPlatformData::OpenURL(server.Url("/missing").c_str(), 0, 1);
  ASSERT_TRUE(kxtest::PumpUntil([this] { return events.size() == 2; }));
  EXPECT_EQ(events, (std::vector<int>{TEvent::kUrlFailed, TEvent::kUrlOpened}));
  EXPECT_TRUE(Traced("OpenURL: " + server.Url("/final?x=1")));
}

}  // namespace
}  // namespace FW51

// The game's main: the data encryption before anything loads, the callbacks, and a whole run of
// the game on the content bundle, headless: start-up in stages, the frame loop, the first
// screen drawn, a mouse press and release on its Quit button, and the exit it asks for.
#include "game/app/game_main.h"
#include "game/testing/screen_run_test_support.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/encrypt.h"
#include "core/platform.h"
#include "core/system.h"
#include "game/app/analytics.h"
#include "game/app/app_events.h"
#include "game/app/data_key.h"
#include "game/app/game_init.h"
#include "game/session/game_session.h"
#include "game/testing/app_test_support.h"
#include "platform/engine_platform.h"
#include "platform/gl_view.h"
#include "platform/local_notifications.h"
#include "platform/platform_main.h"
#include "platform/simple_http.h"
#include "script/clock.h"
#include "script/lua_call_dispatcher.h"
#include "testing/gl_context.h"
#include "testing/http_server.h"
#include "testing/image_compare.h"
#include "testing/test_support.h"
#include "windows/event.h"
#include "windows/message.h"
#include "windows/window.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace {

using app_test::TCondenseGuard;
using FW51::str;
using FW51::TPlatform;

TEST(GameMain, TheProgramsKeyWinsOverTheSettingsFileAndIsNeverTraced) {
  TCondenseGuard condense;
  TiXmlBase::SetCondenseWhiteSpace(false);
  ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/settings.xml",
                                "<?xml version=\"1.0\"?>\n<settings>\n"
                                "  <encryption>none</encryption>\n"
                                "  <encryptionkey>SETTINGSKEY</encryptionkey>\n"
                                "  <windowtitle>  spaced  </windowtitle>\n"
                                "</settings>\n"));
  std::vector<std::string> lines;
  {
    FW51::TSystem::TDebugOutHook hook([&](std::string_view line) { lines.emplace_back(line); });
    PrepareGameMain();
  }
  EXPECT_EQ(TPlatform::GetSetting("encryption", ""), str("qpndemoe37"));
  const str key = TPlatform::GetSetting("encryptionkey", "");
  EXPECT_EQ(key, str(kDataEncryptionKey));
  ASSERT_EQ(key.Length(), 56);
  for (const char c : std::string(key.c_str())) {
    EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '2' && c <= '7')) << c;
  }
  // The settings file was read before: with its white space.
  EXPECT_EQ(TPlatform::GetSetting("windowtitle", ""), str("  spaced  "));
  // Every document parsed afterwards condenses it.
  EXPECT_TRUE(TiXmlBase::IsWhiteSpaceCondensed());
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find(kDataEncryptionKey), std::string::npos) << line;
  }
}

TEST(GameMain, AnUpdateTickGoesToTheWindowManagerThenOnceToThePromotionalNetwork) {
  static std::vector<std::string> calls;
  calls.clear();
  const TUpdateSteps saved = GetUpdateSteps();
  GetUpdateSteps() = {[](float seconds) { calls.push_back("windows " + std::to_string(seconds)); },
                      [] { calls.push_back("promotion"); }};
  GameUpdateCallback(0.016f);
  GetUpdateSteps() = saved;
  EXPECT_EQ(calls, (std::vector<std::string>{"windows " + std::to_string(0.016f), "promotion"}));
}

class GameCallbacksTest : public app_test::GameTest {};

TEST_F(GameCallbacksTest, TheCallbacksDriveTheGame) {
  EXPECT_TRUE(GameInitCallback("--anything"));
  EXPECT_NE(TGameSession::GetInstance(), nullptr);
  // An event goes to the game's handler; a null one reaches nobody.
  FW51::TEvent event;
  event.type = FW51::TEvent::kMemoryWarning;
  EXPECT_EQ(GameEventCallback(&event), 1);
  EXPECT_EQ(GameEventCallback(nullptr), 0);
  // The real update steps: posted messages are delivered in the window manager's frame.
  windows->PostMessage(new FW51::TMessage(kAppForegroundMessage, "", nullptr));
  GameUpdateCallback(0.016f);
  EXPECT_EQ(windows->GetPostedMessageCount(), 0u);
  // Whatever the code and value, notify shuts the game down once.
  GameShutdownCallback(3, 9);
  EXPECT_EQ(TGameSession::GetInstance(), nullptr);
  const size_t reminders = FW51::TLocalNotifications::GetScheduledNotifications().size();
  GameShutdownCallback(0, 5);
  EXPECT_EQ(FW51::TLocalNotifications::GetScheduledNotifications().size(), reminders);
}

// The whole run.

// The main menu's Quit button, in logical pixels.
constexpr int kQuitX = 884;
constexpr int kQuitY = 20;
constexpr int kQuitW = 120;
constexpr int kQuitH = 48;
// The first menu of a run fades in over 2 s; its buttons slide in meanwhile.
constexpr uint32_t kMenuSettleMs = 2500;
// Frames after which the test gives up on the screen and ends the program itself.
constexpr int kFrameLimit = 600;

struct TRun {
  int inits = 0;
  int frames = 0;
  int initDoneEvents = 0;
  bool pressed = false;
  bool released = false;
  bool gaveUp = false;
  kxtest::TImage screen;
  int pressFrame = 0;
  uint32_t quitSeen = 0;
  str rootName;
  bool sessionAtInit = false;
};
TRun* gRun = nullptr;

// The window position of a logical point, through where the view shows the frame.
void PushMouse(bool down, int x, int y) {
  const TGLView* view = TGLView::getInstance();
  const FW51::TRect frame = view->GetFrameRect();
  kxtest::PushMouseButton(down, frame.left + x * (frame.right - frame.left) / kScreenWidth,
                          frame.top + y * (frame.bottom - frame.top) / kScreenHeight);
}

FW51::TWindow* QuitButton() {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindow* top = manager ? manager->GetTopModal() : nullptr;
  return top ? top->FindChild("quit", -1) : nullptr;
}

bool Init(const char* commandLine) {
  ++gRun->inits;
  const bool result = GameInitCallback(commandLine);
  gRun->sessionAtInit = TGameSession::GetInstance() != nullptr;
  gRun->rootName = FW51::TWindowManager::GetInstance()->GetRootWindow()->GetName();
  return result;
}

int HandleEvent(const FW51::TEvent* event) {
  if (event->type == FW51::TEvent::kInitDone) ++gRun->initDoneEvents;
  return GameEventCallback(event);
}

void Draw() {
  GameDrawCallback();
  // The first frame after the menu has settled is kept, as the engine drew it into the view.
  if (gRun->screen.width != 0 || !QuitButton()) return;
  const uint32_t now = FW51::TClock::GetPlatformTime();
  if (gRun->quitSeen == 0) gRun->quitSeen = now;
  if (now - gRun->quitSeen >= kMenuSettleMs) {
    gRun->screen = kxtest::ReadPixels(0, 0, kScreenWidth, kScreenHeight, true);
  }
}

void Update(float seconds) {
  GameUpdateCallback(seconds);
  app_test::DrawNextFrame();
  ++gRun->frames;
  screen_run::AnswerReminderQuestion();
  if (gRun->screen.width != 0 && !gRun->pressed) {
    PushMouse(true, kQuitX + kQuitW / 2, kQuitY + kQuitH / 2);
    gRun->pressed = true;
    gRun->pressFrame = gRun->frames;
  } else if (gRun->pressed && !gRun->released && gRun->frames > gRun->pressFrame + 2) {
    PushMouse(false, kQuitX + kQuitW / 2, kQuitY + kQuitH / 2);
    gRun->released = true;
  }
  if (gRun->frames == kFrameLimit) {
    gRun->gaveUp = true;
    TPlatform::GetInstance()->RequestExit();
  }
}

TEST(GameMain, RunsTheMainLoopsMainMenuAndQuitsFromItsButton) {
  // This test checks the bundle itself, as the build assembled it. The first start's reminder
  // question, the game's panel over the menu, is answered "no" at once.
  FW51::TPlatform::SetSetting("alert.autoanswer", "0");
  const std::filesystem::path assets = app_test::BuiltAssets();
  ASSERT_TRUE(std::filesystem::exists(assets / "settings.xml")) << assets;
  ASSERT_TRUE(std::filesystem::exists(assets / kMainLoopScript));
  ASSERT_TRUE(std::filesystem::exists(assets / kNonLocalizedStrings));
  setenv("KX_ASSET_DIR", assets.c_str(), 1);

  TRun run;
  gRun = &run;
  std::vector<std::string> errors;
  int status = -1;
  {
    FW51::TSystem::TDebugOutHook hook([&](std::string_view line) {
      if (line.find("ERROR") != std::string_view::npos || line.find("Lua Error") == 0) {
        errors.emplace_back(line);
      }
    });
    status = app_test::RunGame(&Init, &HandleEvent, &Draw, &Update);
  }
  gRun = nullptr;

  EXPECT_EQ(status, 0);
  // The bundle has everything a start looks for, the launch image included.
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(run.inits, 1);
  EXPECT_EQ(run.initDoneEvents, 1);
  EXPECT_TRUE(run.sessionAtInit);
  EXPECT_EQ(run.rootName, str(kSplashScreenName));
  EXPECT_FALSE(run.gaveUp) << "the Quit button did not end the program";
  EXPECT_TRUE(run.released);
  // The notify callback ended the game.
  EXPECT_EQ(TGameSession::GetInstance(), nullptr);
  ASSERT_EQ(run.screen.width, kScreenWidth) << "the first screen never came up";
  kxtest::SavePng(kxtest::ArtifactDir() + "/game_main_first_screen.png", run.screen);
  // The street's sky, clear of the fade, and the face of the Quit button.
  app_test::ExpectNear(app_test::Rgb(run.screen, 300, 230), {0xa9, 0xdc, 0xf2}, "sky", 8);
  app_test::ExpectNear(app_test::Rgb(run.screen, kQuitX + 10, kQuitY + 30), {0xb2, 0x3a, 0x48},
                       "Quit button", 8);
  EXPECT_EQ(TPlatform::GetInstance(), nullptr);
}

// The running game's own loop moves HTTP: a main loop whose Lua posts its metrics and starts a
// GET of a file, with no pumping by the test, sees both complete.
struct TDownloadRun {
  std::unique_ptr<FW51::TSimpleHttp> download;
  bool metricsReplied = false;
  bool downloaded = false;
  bool gaveUp = false;
  std::chrono::steady_clock::time_point start;
};
TDownloadRun* gDownloadRun = nullptr;

// A Lua function of the test's own that the script calls: a file download.
void LuaDownloadFile(FW51::str url, FW51::str destination) {
  gDownloadRun->download = std::make_unique<FW51::TSimpleHttp>();
  gDownloadRun->download->Request(url, false, destination);
  gDownloadRun->download->Send();
}

bool DownloadInit(const char* commandLine) {
  FW51::LPCD::RegisterFunction(FW51::TWindowManager::GetInstance()->GetScript()->GetLuaState(),
                               "DownloadFile", &LuaDownloadFile);
  return GameInitCallback(commandLine);
}

void DownloadUpdate(float seconds) {
  GameUpdateCallback(seconds);
  TDownloadRun& run = *gDownloadRun;
  if (run.download && run.download->GetStatus() == 1) run.downloaded = true;
  const bool late = std::chrono::steady_clock::now() - run.start > std::chrono::seconds(30);
  if ((run.downloaded && run.metricsReplied) || late) {
    run.gaveUp = late;
    TPlatform::GetInstance()->RequestExit();
  }
}

TEST(GameMain, TransfersStartedByTheMainLoopCompleteThroughFrameTicksAlone) {
  const std::string payload(20000, 'k');
  kxtest::THttpServer server;
  server.Post("/metrics", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("stored", "text/plain");
  });
  server.Get("/file.bin", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(payload, "application/octet-stream");
  });
  server.Start();
  const std::string assets = kxtest::AssetDir();
  ASSERT_TRUE(kxtest::WriteFile(
      assets + "/settings.xml",
      "<settings><metricsurl>" + server.Url("/metrics") + "</metricsurl></settings>\n"));
  const std::string download =
      "  DownloadFile('" + server.Url("/file.bin") + "', 'cache:fetched/file.bin')\n";
  ASSERT_TRUE(kxtest::WriteFile(assets + "/" + kMainLoopScript,
                                "return function()\n"
                                "  PushModal('first')\n"
                                "  RecordMetric('opened', {screen = 'first'})\n"
                                "  PostMetrics()\n" +
                                    download +
                                    "  while true do WaitForMessage() end\n"
                                    "end\n"));

  TDownloadRun run;
  run.start = std::chrono::steady_clock::now();
  gDownloadRun = &run;
  int status = -1;
  {
    FW51::TSystem::TDebugOutHook hook([&](std::string_view line) {
      if (line == "TMetricsManager::Idle(reply=\"stored\")") run.metricsReplied = true;
    });
    status =
        app_test::RunGame(&DownloadInit, &GameEventCallback, &GameDrawCallback, &DownloadUpdate);
  }
  run.download.reset();
  gDownloadRun = nullptr;

  EXPECT_EQ(status, 0);
  EXPECT_FALSE(run.gaveUp) << "the transfers did not move without the test pumping them";
  EXPECT_TRUE(run.metricsReplied);
  EXPECT_TRUE(run.downloaded);
  std::string fetched;
  ASSERT_TRUE(kxtest::ReadFile(kxtest::CacheDir() + "/fetched/file.bin", fetched));
  EXPECT_EQ(fetched, payload);
  std::vector<std::string> paths;
  for (const kxtest::TRecordedRequest& request : server.Requests()) paths.push_back(request.path);
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{"/file.bin", "/metrics"}));
}

}  // namespace

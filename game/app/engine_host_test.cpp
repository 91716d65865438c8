// The engine host on the content bundle, headless: start-up in stages, the frame loop, the first
// screen drawn, a mouse press and release on its Quit button, and the exit it asks for.
#include "game/app/engine_host.h"
#include "core/system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform.h"
#include "platform/engine_platform.h"
#include "platform/gl_view.h"
#include "platform/platform_main.h"
#include "platform/simple_http.h"
#include "script/lua_call_dispatcher.h"
#include "testing/gl_context.h"
#include "testing/http_server.h"
#include "testing/image_compare.h"
#include "testing/test_support.h"
#include "windows/event.h"
#include "windows/window.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace {

using FW51::TPlatform;

// The Quit button of the first screen, in logical pixels, and a point on its face.
constexpr int kQuitX = 412;
constexpr int kQuitY = 560;
constexpr int kQuitW = 200;
constexpr int kQuitH = 80;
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
};
TRun* gRun = nullptr;

// The window position of a logical point, through where the view shows the frame.
void PushMouse(bool down, int x, int y) {
  const TGLView* view = TGLView::getInstance();
  const FW51::TRect frame = view->GetFrameRect();
  kxtest::PushMouseButton(down,
                          frame.left + x * (frame.right - frame.left) / TEngineHost::kScreenWidth,
                          frame.top + y * (frame.bottom - frame.top) / TEngineHost::kScreenHeight);
}

FW51::TWindow* QuitButton() {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindow* top = manager ? manager->GetTopModal() : nullptr;
  return top ? top->FindChild("quit", -1) : nullptr;
}

bool Init(const char* commandLine) {
  ++gRun->inits;
  return TEngineHost::Init(commandLine);
}

int HandleEvent(const FW51::TEvent* event) {
  if (event->type == FW51::TEvent::kInitDone) ++gRun->initDoneEvents;
  return TEngineHost::HandleEvent(event);
}

void Draw() {
  TEngineHost::Draw();
  // The first frame with the screen up is kept, as the engine drew it into the view.
  if (gRun->screen.width == 0 && QuitButton() && gRun->frames > 2) {
    gRun->screen =
        kxtest::ReadPixels(0, 0, TEngineHost::kScreenWidth, TEngineHost::kScreenHeight, true);
  }
}

void Update(float seconds) {
  TEngineHost::Update(seconds);
  ++gRun->frames;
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

std::array<int, 3> Rgb(const kxtest::TImage& image, int x, int y) {
  const uint8_t* p = &image.rgba[static_cast<size_t>((y * image.width + x) * 4)];
  return {p[0], p[1], p[2]};
}

void ExpectNear(const std::array<int, 3>& got, const std::array<int, 3>& want, const char* what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 8) << what << " channel " << i;
}

TEST(EngineHost, RunsTheFirstScreenAndQuitsFromItsButton) {
  // This test checks the bundle itself, as the build assembled it.
  const std::filesystem::path assets =
      std::filesystem::path(kxtest::ArtifactDir()).parent_path() / "assets";
  ASSERT_TRUE(std::filesystem::exists(assets / "settings.xml")) << assets;
  ASSERT_TRUE(std::filesystem::exists(assets / TEngineHost::kFirstScreenScript));
  setenv("KX_ASSET_DIR", assets.c_str(), 1);
  { kxtest::TScopedGLContext pinDriver(8, 8); }

  TRun run;
  gRun = &run;
  std::vector<std::string> errors;
  int status = -1;
  {
    FW51::TSystem::TDebugOutHook hook([&](std::string_view line) {
      if (line.find("ERROR") != std::string_view::npos) errors.emplace_back(line);
    });
    FW51::TEnginePlatform::StartUp();
    std::string program = "nelotable";
    char* argv[] = {program.data()};
    status =
        FW51::PlatformMain(1, argv, &Init, &HandleEvent, &Draw, &Update, &TEngineHost::Notify, 1);
  }
  gRun = nullptr;
  FW51::ResetPlatformMain();

  EXPECT_EQ(status, 0);
  // The bundle has everything a start looks for, the launch image included.
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(run.inits, 1);
  EXPECT_EQ(run.initDoneEvents, 1);
  EXPECT_FALSE(run.gaveUp) << "the Quit button did not end the program";
  EXPECT_TRUE(run.released);
  ASSERT_EQ(run.screen.width, TEngineHost::kScreenWidth) << "the first screen never came up";
  kxtest::SavePng(kxtest::ArtifactDir() + "/engine_host_first_screen.png", run.screen);
  // The backdrop's title band and the face of the Quit button.
  ExpectNear(Rgb(run.screen, 20, 20), {0x7a, 0x2e, 0x2e}, "title band");
  ExpectNear(Rgb(run.screen, kQuitX + 12, kQuitY + 40), {0x2e, 0x7a, 0x3c}, "Quit button");
  EXPECT_EQ(TPlatform::GetInstance(), nullptr);
}

// The running program's own loop moves HTTP: a first screen whose Lua posts its metrics and
// starts a file download, with no pumping by the test, sees both complete.
struct TDownloadRun {
  std::unique_ptr<FW51::TSimpleHttp> download;
  bool metricsReplied = false;
  bool downloaded = false;
  bool gaveUp = false;
  std::chrono::steady_clock::time_point start;
};
TDownloadRun* gDownloadRun = nullptr;

// The game's own Lua function the script calls: a file download.
void LuaDownloadFile(FW51::str url, FW51::str destination) {
  gDownloadRun->download = std::make_unique<FW51::TSimpleHttp>();
  gDownloadRun->download->Request(url, false, destination);
  gDownloadRun->download->Send();
}

bool DownloadInit(const char* commandLine) {
  FW51::LPCD::RegisterFunction(FW51::TWindowManager::GetInstance()->GetScript()->GetLuaState(),
                               "DownloadFile", &LuaDownloadFile);
  return TEngineHost::Init(commandLine);
}

void DownloadUpdate(float seconds) {
  TEngineHost::Update(seconds);
  TDownloadRun& run = *gDownloadRun;
  if (run.download && run.download->GetStatus() == 1) run.downloaded = true;
  const bool late = std::chrono::steady_clock::now() - run.start > std::chrono::seconds(30);
  if ((run.downloaded && run.metricsReplied) || late) {
    run.gaveUp = late;
    TPlatform::GetInstance()->RequestExit();
  }
}

TEST(EngineHost, TransfersStartedByTheScreensLuaCompleteInTheRunningProgram) {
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
  ASSERT_TRUE(kxtest::WriteFile(assets + "/" + TEngineHost::kFirstScreenScript,
                                "return function()\n"
                                "  PushModal('first')\n"
                                "  RecordMetric('opened', {screen = 'first'})\n"
                                "  PostMetrics()\n" +
                                    download +
                                    "  while true do WaitForMessage() end\n"
                                    "end\n"));
  { kxtest::TScopedGLContext pinDriver(8, 8); }

  TDownloadRun run;
  run.start = std::chrono::steady_clock::now();
  gDownloadRun = &run;
  int status = -1;
  {
    FW51::TSystem::TDebugOutHook hook([&](std::string_view line) {
      if (line == "TMetricsManager::Idle(reply=\"stored\")") run.metricsReplied = true;
    });
    FW51::TEnginePlatform::StartUp();
    std::string program = "nelotable";
    char* argv[] = {program.data()};
    status = FW51::PlatformMain(1, argv, &DownloadInit, &TEngineHost::HandleEvent,
                                &TEngineHost::Draw, &DownloadUpdate, &TEngineHost::Notify, 1);
  }
  run.download.reset();
  gDownloadRun = nullptr;
  FW51::ResetPlatformMain();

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

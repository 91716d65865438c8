// The engine host on the content bundle, headless: start-up in stages, the frame loop, the first
// screen drawn, a mouse press and release on its Quit button, and the exit it asks for.
#include "game/app/engine_host.h"
#include "core/system.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform.h"
#include "platform/engine_platform.h"
#include "platform/gl_view.h"
#include "platform/platform_main.h"
#include "testing/gl_context.h"
#include "testing/image_compare.h"
#include "testing/test_support.h"
#include "windows/event.h"
#include "windows/window.h"
#include "windows/window_manager.h"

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

}  // namespace

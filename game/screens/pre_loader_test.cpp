/*
 * Follows the loading screen from opening to closing in steps of 16 ms, then the cases where the
 * preloader, its screen or the modal window is missing or goes early. OpenLoadingScreen runs a
 * small script that makes one preloader, and the tests watch its load state, the top modal window
 * and the list of kept sprites. The last test uses the bundle's real script and checks the drawn
 * pixels.
 */
#include "game/screens/pre_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/testing/screens_test_support.h"
#include "platform/activity_indicator.h"
#include "platform/platform_data.h"
#include "render/renderer.h"
#include "sprites/animated_sprite.h"
#include "testing/gl_context.h"
#include "windows/modal_window.h"
#include "windows/screen.h"

namespace {

using screens_test::ScreensTest;

constexpr const char kLoadingScript[] = "scripts/loading.lua";
// Holds nothing but the preloader, so no spinner starts by itself and no other child takes part.
constexpr const char kLoadingFile[] = "MakeDialog{ PreLoader{ name = 'preloader' } }";

class PreLoaderTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // The sprite list outlives each test, so it is emptied on both sides; otherwise IsPreloaded
    // and the sprite counts would depend on the tests run before.
    TPreLoader::ReleaseAssets();
  }
  void TearDown() override {
    TPreLoader::ReleaseAssets();
    ScreensTest::TearDown();
  }

  // Opens the loading screen as the main menu does: a new modal window named after the
  // script, the script run in it.
  FW51::TModalWindow* OpenLoadingScreen() {
    auto* loading = new FW51::TModalWindow();
    // Step closes the screen by this name, and one test below closes it early with the same name.
    loading->SetName(kLoadingScript);
    windows->PushModal(loading);
    loading->SetSize(1024, 768);
    windows->RunScriptInWindow(loading, kLoadingScript);
    return loading;
  }
};

// The clock goes 0, 15, 16, 32, 48 ms: the state stays 0 up to 15, is 1 at 16 and 2 at 32, and the
// run at 48 closes the screen.
TEST_F(PreLoaderTest, TheLoadingScreenClosesOnTheThirdTaskRunAndKeepsTheSprites) {
  Write(kLoadingScript, kLoadingFile);
  EXPECT_FALSE(TPreLoader::IsPreloaded());
  FW51::TModalWindow* loading = OpenLoadingScreen();
  auto* preLoader = Find<TPreLoader>("preloader");
  ASSERT_NE(preLoader, nullptr);
  EXPECT_TRUE(TPreLoader::IsPreloaded());
  ASSERT_EQ(TPreLoader::GetPreloadedSprites().size(), 2u);
  EXPECT_NE(preLoader->GetTask(), nullptr);
  EXPECT_TRUE(loading->GetTaskList()->Contains(preLoader->GetTask()));

  windows->Update();
  EXPECT_EQ(preLoader->GetLoadState(), 0) << "due 16 ms after it was made";
  Step(15);
  EXPECT_EQ(preLoader->GetLoadState(), 0);
  Step(1);
  EXPECT_EQ(preLoader->GetLoadState(), 1);
  EXPECT_TRUE(windows->IsDirty());
  Step(16);
  EXPECT_EQ(preLoader->GetLoadState(), 2);
  EXPECT_EQ(windows->GetTopModal(), loading);

  // Started by hand, as the test's script starts none; without it the check that the third run
  // stops the spinner would prove nothing.
  FW51::TPlatformData::StartActivityIndicator(2, 10, 10);
  Step(16);
  EXPECT_EQ(windows->GetTopModal(), dialog) << "the third run closes the loading screen";
  EXPECT_FALSE(FW51::TPlatformData::GetActivityIndicator()->IsAnimating());
  EXPECT_TRUE(TPreLoader::IsPreloaded()) << "the sprites outlive the screen";
  EXPECT_EQ(TPreLoader::GetPreloadedSprites().size(), 2u);

  TPreLoader::ReleaseAssets();
  EXPECT_FALSE(TPreLoader::IsPreloaded());
  // Releasing an already empty list is allowed and changes nothing.
  TPreLoader::ReleaseAssets();
  EXPECT_FALSE(TPreLoader::IsPreloaded());
}

// Only the texture of nelo/upper is written. A sprite whose texture is missing is kept with a null
// one, so two preloaders give 2 x 2 = 4 sprites, the first two being upper and lower of the first
// preloader.
TEST_F(PreLoaderTest, EveryPreloaderAddsItsTwoSpritesWhateverTheirTexturesAre) {
  Write("nelo/upper.xml", R"(<s><img name="upper.png"/><framelist><frame w="4" h="4"/>
    </framelist></s>)");
  WritePng("nelo/upper", 4, 4, {255, 255, 255, 255});
  Write(kLoadingScript, kLoadingFile);
  OpenLoadingScreen();
  OpenLoadingScreen();
  const auto& sprites = TPreLoader::GetPreloadedSprites();
  ASSERT_EQ(sprites.size(), 4u);
  EXPECT_NE(sprites[0]->GetTexture(), nullptr) << "nelo/upper exists";
  EXPECT_EQ(sprites[1]->GetTexture(), nullptr) << "nelo/lower does not";
}

TEST_F(PreLoaderTest, APreloaderDestroyedEarlyTakesItsTaskAlong) {
  Write(kLoadingScript, kLoadingFile);
  FW51::TModalWindow* loading = OpenLoadingScreen();
  FW51::TTaskList* tasks = loading->GetTaskList();
  // Counted while the preloader's task is on the list, so one less afterwards means that this task
  // alone has gone.
  const size_t before = tasks->GetTaskCount();
  auto* preLoader = Find<TPreLoader>("preloader");
  ASSERT_NE(preLoader, nullptr);
  Step(16);
  EXPECT_EQ(preLoader->GetLoadState(), 1);

  // The preloader goes while its loading screen stays.
  preLoader->GetParent()->RemoveChild(preLoader);
  windows->SafeDestroyWindow(preLoader);
  windows->Update();
  EXPECT_EQ(tasks->GetTaskCount(), before - 1);
  // The preloader had reached state 1, so two more runs would have closed the screen; five steps
  // leave ample time for a leftover task to show itself.
  for (int i = 0; i < 5; ++i) Step(16);
  EXPECT_EQ(windows->GetTopModal(), loading) << "nothing closes the screen any more";
  EXPECT_TRUE(TPreLoader::IsPreloaded());
}

TEST_F(PreLoaderTest, ALoadingScreenClosedEarlyLeavesNoTaskBehind) {
  Write(kLoadingScript, kLoadingFile);
  OpenLoadingScreen();
  ASSERT_NE(Find<TPreLoader>("preloader"), nullptr);
  // Closed before the task ran even once. A task left behind would call Step on a destroyed
  // preloader during the five steps below, or close something else.
  windows->DoPopModal(kLoadingScript);
  windows->Update();
  EXPECT_EQ(windows->GetTopModal(), dialog);
  for (int i = 0; i < 5; ++i) Step(16);
  EXPECT_EQ(windows->GetTopModal(), dialog);
  EXPECT_TRUE(TPreLoader::IsPreloaded());
}

TEST_F(PreLoaderTest, WithoutAModalWindowThePreloaderKeepsItsSpritesAndSaysSo) {
  // Two pops empty the modal stack, as the assertion confirms, so the constructor finds no window
  // for its task.
  windows->PopModal();
  windows->PopModal();
  ASSERT_EQ(windows->GetTopModal(), nullptr);
  lines.clear();
  // Not added to any parent, so the test owns it and deletes it at the end; its task is null and
  // the destructor returns at once.
  std::unique_ptr<FW51::TWindow> preLoader(TPreLoader::Create());
  EXPECT_TRUE(TPreLoader::IsPreloaded());
  EXPECT_TRUE(Traced("TPreLoader: no modal window for its task"));
}

// The bundle's own loading screen, as the build assembled it: the spinner shows while the
// preloader works, and the screen closes itself.
TEST_F(PreLoaderTest, TheBundlesLoadingScreenSpinsAndClosesItself) {
  const std::filesystem::path bundle =
      std::filesystem::path(kxtest::ArtifactDir()).parent_path() / "assets";
  for (const char* file : {kLoadingScript, "backgrounds/black.png"}) {
    ASSERT_TRUE(std::filesystem::exists(bundle / file)) << file;
    std::filesystem::create_directories(
        std::filesystem::path(kxtest::AssetDir() + "/" + file).parent_path());
    std::filesystem::copy_file(bundle / file, kxtest::AssetDir() + "/" + file);
  }
  // The files were copied after the fixture's set-up, so the file map is built again to include
  // them.
  FW51::ClearFileMap();
  FW51::BuildFileMap();

  kxtest::TScopedGLContext context{1024, 768};
  ASSERT_TRUE(context.IsValid());
  FW51::TRenderer* renderer = FW51::TRenderer::GetInstance();
  renderer->OnSetting("initcache", "1");
  renderer->SetViewport(FW51::TRect(0, 0, 1024, 768));
  renderer->PushClipRect(FW51::TRect(0, 0, 1024, 768));
  // White behind everything, so the black pixels checked near the corners must come from the
  // loading screen's own backdrop.
  root->color = FW51::TColor(1, 1, 1, 1);

  FW51::TModalWindow* loading = OpenLoadingScreen();
  ASSERT_NE(Find<TPreLoader>("preloader"), nullptr);
  // Updates without letting time pass: the preloader's first run is not due yet, and the spinner
  // must already be turning.
  Step(0);
  const FW51::ActivityIndicator* spinner = FW51::TPlatformData::GetActivityIndicator();
  ASSERT_NE(spinner, nullptr);
  EXPECT_TRUE(spinner->IsAnimating());
  const FW51::TRect bounds = spinner->GetBounds();
  // The centre of the 1024 x 768 screen: 1024 / 2 = 512 and 768 / 2 = 384.
  EXPECT_EQ((bounds.left + bounds.right) / 2, 512);
  EXPECT_EQ((bounds.top + bounds.bottom) / 2, 384);

  // The frame as the player sees it: the screens, then the spinner over them.
  windows->Draw();
  ASSERT_TRUE(renderer->BeginDraw());
  spinner->Draw();
  renderer->EndDraw();
  const kxtest::TImage image = kxtest::ReadPixels(0, 0, 1024, 768, true);
  kxtest::SavePng(kxtest::ArtifactDir() + "/loading_screen.png", image);
  int lit = 0;
  for (int y = bounds.top; y < bounds.bottom; ++y) {
    // Counts pixels whose red value is above 64; one is enough, so the check does not depend on
    // how far the spinner has turned.
    for (int x = bounds.left; x < bounds.right; ++x) lit += image.At(x, y)[0] > 64 ? 1 : 0;
  }
  EXPECT_GT(lit, 0) << "the spinner's dots";
  EXPECT_EQ(image.At(5, 5), (std::array<uint8_t, 4>{0, 0, 0, 255})) << "the black backdrop";
  EXPECT_EQ(image.At(1018, 762), (std::array<uint8_t, 4>{0, 0, 0, 255}));

  for (int i = 0; i < 3; ++i) Step(16);
  // Only the pointer's value is compared, as the closed window may be deleted by now.
  EXPECT_NE(windows->GetTopModal(), loading);
  EXPECT_FALSE(spinner->IsAnimating());
  // Windows go before the renderer, and both go while the GL context, a local declared above,
  // still exists.
  windows.reset();
  FW51::TRenderer::DeleteInstance();
}

}  // namespace

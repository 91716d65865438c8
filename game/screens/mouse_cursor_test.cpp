#include "game/screens/mouse_cursor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/asset_manager.h"
#include "core/file.h"
#include "core/platform.h"
#include "core/system.h"
#include "game/screens/draw_util.h"
#include "game/testing/screens_test_support.h"
#include "platform/platform_data.h"
#include "render/renderer.h"
#include "render/test_texture.h"
#include "render/texture.h"
#include "testing/engine_platform.h"
#include "testing/gl_context.h"
#include "testing/test_support.h"

namespace {

using FW51::testing::TTestTexture;

class MouseCursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FW51::TAssetManager::SetInstance(&assets);
    // Every picture but "cursor/click2", which is missing.
    for (int i = 0; i < TMouseCursor::kClick2; ++i) {
      auto picture = TTestTexture::Make(32, 32, TMouseCursor::kPictureNames[i]);
      assets.AddAsset(TMouseCursor::kPictureNames[i], picture, false);
      pictures.push_back(picture);
    }
  }
  void TearDown() override {
    TMouseCursor::DestroyInstance();
    platform.reset();
    FW51::TAssetManager::SetInstance(nullptr);
  }

  // The picture the platform was last handed; cleared by Forget.
  std::shared_ptr<FW51::TTexture> Shown() const { return platform->GetData()->cursor; }
  void Forget() { platform->GetData()->cursor = std::make_shared<TTestTexture>(1, 1, "marker"); }
  bool NothingHanded() const { return Shown() && Shown()->GetName() == FW51::str("marker"); }

  FW51::TAssetManager assets;
  std::vector<std::shared_ptr<TTestTexture>> pictures;
  std::unique_ptr<FW51::TPlatform> platform = kxtest::MakePlatform();
  std::vector<std::string> lines;
  FW51::TSystem::TDebugOutHook hook{[this](std::string_view line) { lines.emplace_back(line); }};
};

TEST_F(MouseCursorTest, TheFirstUseLoadsThePicturesAndShowsTheArrow) {
  TMouseCursor* cursor = TMouseCursor::GetInstance();
  EXPECT_EQ(TMouseCursor::GetInstance(), cursor);
  EXPECT_EQ(cursor->GetCurrent(), TMouseCursor::kArrow);
  for (int i = 0; i < TMouseCursor::kClick2; ++i) EXPECT_EQ(cursor->GetPicture(i), pictures[i]);
  EXPECT_EQ(cursor->GetPicture(TMouseCursor::kClick2), nullptr);
  EXPECT_EQ(Shown(), pictures[TMouseCursor::kArrow]);
}

TEST_F(MouseCursorTest, ThePictureIsHandedOverOnlyWhenItChanges) {
  TMouseCursor* cursor = TMouseCursor::GetInstance();
  cursor->SetCursor(TMouseCursor::kGrab);
  EXPECT_EQ(Shown(), pictures[TMouseCursor::kGrab]);
  Forget();
  cursor->SetCursor(TMouseCursor::kGrab);
  EXPECT_TRUE(NothingHanded());
  EXPECT_EQ(cursor->GetCurrent(), TMouseCursor::kGrab);

  // Apply hands the current picture over again, as the listener does on every run.
  cursor->Apply();
  EXPECT_EQ(Shown(), pictures[TMouseCursor::kGrab]);
  Forget();
  MouseTextureListener listener;
  EXPECT_TRUE(listener.IsDue(0));
  EXPECT_TRUE(listener.DoTask());
  EXPECT_EQ(Shown(), pictures[TMouseCursor::kGrab]);
}

TEST_F(MouseCursorTest, AdvanceClickMovesOnlyFromTheFirstClickPicture) {
  TMouseCursor* cursor = TMouseCursor::GetInstance();
  cursor->SetCursor(TMouseCursor::kOpen);
  Forget();
  cursor->AdvanceClick();
  EXPECT_EQ(cursor->GetCurrent(), TMouseCursor::kOpen);
  EXPECT_TRUE(NothingHanded());

  cursor->SetCursor(TMouseCursor::kClick);
  EXPECT_EQ(Shown(), pictures[TMouseCursor::kClick]);
  cursor->AdvanceClick();
  EXPECT_EQ(cursor->GetCurrent(), TMouseCursor::kClick2);
  // The missing picture is handed over all the same (the platform keeps its cursor).
  EXPECT_EQ(Shown(), nullptr);
  cursor->AdvanceClick();
  EXPECT_EQ(cursor->GetCurrent(), TMouseCursor::kClick2);
}

TEST_F(MouseCursorTest, AnIndexOutsideThePicturesIsTracedAndIgnored) {
  TMouseCursor* cursor = TMouseCursor::GetInstance();
  cursor->SetCursor(TMouseCursor::kOpen);
  Forget();
  lines.clear();
  for (int index : {-1, 5, 1000}) cursor->SetCursor(index);
  EXPECT_EQ(cursor->GetCurrent(), TMouseCursor::kOpen);
  EXPECT_TRUE(NothingHanded());
  EXPECT_EQ(lines,
            (std::vector<std::string>{"TMouseCursor::SetCursor: no cursor picture -1; ignored",
                                      "TMouseCursor::SetCursor: no cursor picture 5; ignored",
                                      "TMouseCursor::SetCursor: no cursor picture 1000; ignored"}));
}

TEST_F(MouseCursorTest, TheListenerGoesWithWhicheverEndsFirst) {
  // The platform ends first: it deletes the listener, which the cursor then leaves alone.
  TMouseCursor::GetInstance();
  platform.reset();
  TMouseCursor::DestroyInstance();

  // The cursor ends first: it takes its listener back from the platform.
  platform = kxtest::MakePlatform();
  TMouseCursor* cursor = TMouseCursor::GetInstance();
  EXPECT_EQ(Shown(), pictures[TMouseCursor::kArrow]);
  TMouseCursor::DestroyInstance();
  EXPECT_NE(TMouseCursor::GetInstance(), nullptr);
  (void)cursor;

  // Without a platform nothing is handed over and nothing is listened to.
  TMouseCursor::DestroyInstance();
  platform.reset();
  TMouseCursor::GetInstance()->SetCursor(TMouseCursor::kOpen);
  EXPECT_EQ(TMouseCursor::GetInstance()->GetCurrent(), TMouseCursor::kOpen);
}

// The bundle's own pictures, as the build assembled them: each loads as a 32 x 32 texture,
// the display takes it as the pointer, and drawn side by side over grey they can be looked at.
class BundleCursorTest : public screens_test::ScreensTest {};

TEST_F(BundleCursorTest, TheBundlesPicturesLoadShowAsThePointerAndDraw) {
  const std::filesystem::path bundle =
      std::filesystem::path(kxtest::ArtifactDir()).parent_path() / "assets";
  std::filesystem::create_directories(kxtest::AssetDir() + "/cursor");
  for (const char* picture : TMouseCursor::kPictureNames) {
    const std::string file = std::string(picture) + ".png";
    ASSERT_TRUE(std::filesystem::exists(bundle / file)) << file;
    std::filesystem::copy_file(bundle / file, kxtest::AssetDir() + "/" + file);
  }
  FW51::ClearFileMap();
  FW51::BuildFileMap();

  constexpr int kWidth = 200;
  constexpr int kHeight = 48;
  kxtest::TScopedGLContext context{kWidth, kHeight};
  ASSERT_TRUE(context.IsValid());
  lines.clear();
  TMouseCursor* cursor = TMouseCursor::GetInstance();
  for (int i = 0; i < TMouseCursor::kPictureCount; ++i) {
    const auto& picture = cursor->GetPicture(i);
    ASSERT_NE(picture, nullptr) << TMouseCursor::kPictureNames[i];
    EXPECT_EQ(picture->GetWidth(), 32u);
    EXPECT_EQ(picture->GetHeight(), 32u);
    cursor->SetCursor(i);
    EXPECT_EQ(platform->GetData()->cursor, picture);
  }
  // The offscreen driver has no pointer to show; the pictures' pixels were read all the same.
  EXPECT_FALSE(Traced("cannot be locked"));

  FW51::TRenderer* renderer = FW51::TRenderer::GetInstance();
  renderer->OnSetting("initcache", "1");
  renderer->SetViewport(FW51::TRect(0, 0, kWidth, kHeight));
  renderer->PushClipRect(FW51::TRect(0, 0, kWidth, kHeight));
  ASSERT_TRUE(renderer->BeginDraw());
  {
    FW51::TBegin2dGuard in2d(renderer->Begin2d());
    renderer->FillRect(FW51::TRect(0, 0, kWidth - 1, kHeight - 1),
                       FW51::TColor(0.4f, 0.45f, 0.5f, 1), nullptr);
    for (int i = 0; i < TMouseCursor::kPictureCount; ++i) {
      const FW51::TVec2 corner(0, 0);
      TDrawUtil::DrawTexture(cursor->GetPicture(i), FW51::TVec2(8.0f + 38.0f * i, 8.0f), 1.0f, 1.0f,
                             0.0f, &corner, FW51::TDrawParams::kUseRegistration);
    }
  }
  renderer->EndDraw();
  const kxtest::TImage image = kxtest::ReadPixels(0, 0, kWidth, kHeight, true);
  kxtest::SavePng(kxtest::ArtifactDir() + "/cursor_pictures.png", image);
  // The arrow: its light face just below the tip, its dark outline at the tip.
  const auto face = image.At(8 + 4, 8 + 10);
  const auto tip = image.At(8 + 1, 8 + 1);
  EXPECT_GT(face[0], 200);
  EXPECT_LT(tip[0], 120);
  TMouseCursor::DestroyInstance();
  windows.reset();
  FW51::TRenderer::DeleteInstance();
}

}  // namespace

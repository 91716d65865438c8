/*
 * Registers the hooks and calls them through the interface, as the game window does, then checks
 * the effect on the real fade, cursor, asset map and draw list. The hooks, the cursor and the map
 * are shared by the whole process, so the teardown clears all three.
 */
#include "game/screens/game_screen_hooks.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/asset.h"
#include "game/screens/floor_draw_list.h"
#include "game/screens/game_loader.h"
#include "game/screens/mouse_cursor.h"
#include "game/screens/screen_fade.h"
#include "game/testing/screens_test_support.h"

namespace {

using screens_test::ScreensTest;

class GameScreenHooksTest : public ScreensTest {
 protected:
  void TearDown() override {
    // The hooks object itself is static and stays; only the registration is taken back.
    IGameScreens::Set(nullptr);
    TMouseCursor::DestroyInstance();
    TGameLoader::ReleaseAssets();
    ScreensTest::TearDown();
  }
};

TEST_F(GameScreenHooksTest, TheGameWindowReachesTheFadeTheCursorTheLoaderAndTheDrawList) {
  TGameScreenHooks::Register();
  IGameScreens* hooks = IGameScreens::Get();
  ASSERT_NE(hooks, nullptr);

  Open("windows/fade.lua",
       "MakeDialog{ ScreenFade{ name = 'fade', w = 1024, h = 768 },"
       "  Window{ name = 'plain', w = 10, h = 10 } }");
  FW51::TWindow* fade = Find("fade");
  FW51::TWindow* plain = Find("plain");
  EXPECT_TRUE(hooks->IsScreenFade(fade));
  EXPECT_FALSE(hooks->IsScreenFade(plain));
  EXPECT_FALSE(hooks->IsScreenFade(nullptr));
  hooks->SetFade(fade, 0.5f);
  EXPECT_FLOAT_EQ(FW51::window_cast<TScreenFade>(fade)->GetFade(), 0.5f);
  EXPECT_FLOAT_EQ(hooks->GetFade(fade), 0.5f);
  // A plain window ignores the value, and reading it back gives 0 rather than 0.7.
  hooks->SetFade(plain, 0.7f);
  EXPECT_EQ(hooks->GetFade(plain), 0.0f) << "only a fade takes it";

  // The interface's cursor numbers are passed on unchanged, so these checks fail if the two sets
  // of constants drift apart.
  hooks->SetCursor(IGameScreens::kCursorClick);
  EXPECT_EQ(TMouseCursor::GetInstance()->GetCurrent(), TMouseCursor::kClick);
  hooks->AdvanceClick();
  EXPECT_EQ(TMouseCursor::GetInstance()->GetCurrent(), TMouseCursor::kClick2);
  hooks->SetCursor(IGameScreens::kCursorGrab);
  EXPECT_EQ(TMouseCursor::GetInstance()->GetCurrent(), TMouseCursor::kGrab);

  TGameLoader::GetLevelAssets().AddAsset("level/kept", std::make_shared<FW51::TAsset>());
  EXPECT_EQ(TGameLoader::GetLevelAssets().GetCount(), 1u);
  hooks->ReleaseLevelAssets();
  EXPECT_EQ(TGameLoader::GetLevelAssets().GetCount(), 0u);

  const std::shared_ptr<TFloorDrawList> list = hooks->MakeDrawList();
  ASSERT_NE(list, nullptr);
  // A null entry counts like another, which is enough to see the list fill and empty.
  list->Add(nullptr);
  EXPECT_EQ(list->GetCount(), 1);
  hooks->ClearDrawList(*list);
  EXPECT_EQ(list->GetCount(), 0);
}

}  // namespace

// The bundle's dishes, as the build assembled them: each loads with every picture, animation,
// font, text and sound it names (every step its loop, every pan its sizzle), finishes by time
// alone, and draws; the steps, icons and plates are left side by side in
// build/test/artifacts/bundle_dishes.png for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/file.h"
#include "core/string_table.h"
#include "game/sim/restaurant_layout.h"
#include "game/stations/cooking_gesture_ingredient.h"
#include "game/stations/cooking_step.h"
#include "game/stations/dish.h"
#include "game/testing/session_test_support.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "sprites/animated_sprite.h"
#include "testing/gl_context.h"
#include "testing/image_compare.h"
#include "testing/test_support.h"

namespace {

using FW51::TRect;

constexpr const char* kDishes[] = {"SaladDish", "SoupDish", "MinestroneSoupDish", "BurgerDish"};
constexpr int kCell = 340;
constexpr int kColumns = 5;

class BundleDishesTest : public session_test::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    const std::filesystem::path bundle =
        std::filesystem::path(kxtest::ArtifactDir()).parent_path() / "assets";
    ASSERT_TRUE(std::filesystem::exists(bundle / "scripts/dishes.lua")) << bundle;
    std::filesystem::copy(bundle, kxtest::AssetDir(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    FW51::ClearFileMap();
    FW51::BuildFileMap();
    platform->GetStringTable()->Load("strings.xml");
    TProfilesModule::Create();
    TGameSession::Create();
  }
  void TearDown() override {
    TRestaurantLayout::GetInstance()->Clear();
    TGameSession::Destroy();
    TProfilesModule::Destroy();
    SessionTest::TearDown();
  }
};

std::array<int, 3> Rgb(const kxtest::TImage& image, int x, int y) {
  const auto pixel = image.At(x, y);
  return {pixel[0], pixel[1], pixel[2]};
}

void ExpectColour(const kxtest::TImage& image, int x, int y, std::array<int, 3> want,
                  const std::string& what) {
  const auto got = Rgb(image, x, y);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 6) << what << " channel " << i;
}

TEST_F(BundleDishesTest, EveryDishLoadsWholeFinishesByTimeAloneAndDraws) {
  kxtest::TScopedGLContext context{kCell, kCell};
  ASSERT_TRUE(context.IsValid());
  setenv("LC_ALL", "en_US.UTF-8", 1);
  ASSERT_TRUE(TDish::LoadDishTables());
  // The plates take their number flag's place from the diner's layout.
  TGameSession::GetInstance()->SetCurrentRestaurant("diner");
  TRestaurantLayout::Load(TRestaurantLayout::GetInstance(), "restaurants/diner/setup.xml");
  lines.clear();

  FW51::TRenderer* renderer = FW51::TRenderer::GetInstance();
  renderer->OnSetting("initcache", "1");
  renderer->SetViewport(TRect(0, 0, kCell, kCell));
  renderer->PushClipRect(TRect(0, 0, kCell, kCell));
  kxtest::TImage sheet(kCell * kColumns, kCell * static_cast<int>(std::size(kDishes)));
  // One picture of the cell's size, drawn over grey and pasted into the sheet.
  const auto cell = [&](int column, int row, auto draw) {
    EXPECT_TRUE(renderer->BeginDraw());
    {
      FW51::TBegin2dGuard in2d(renderer->Begin2d());
      renderer->FillRect(TRect(0, 0, kCell - 1, kCell - 1), FW51::TColor(0.54f, 0.56f, 0.6f, 1),
                         nullptr);
    }
    draw();
    renderer->EndDraw();
    const kxtest::TImage image = kxtest::ReadPixels(0, 0, kCell, kCell, true);
    for (int y = 0; y < kCell; ++y) {
      for (int x = 0; x < kCell; ++x)
        sheet.Set(column * kCell + x, row * kCell + y, image.At(x, y));
    }
    return image;
  };

  for (int row = 0; row < static_cast<int>(std::size(kDishes)); ++row) {
    const char* name = kDishes[row];
    TDish dish;
    dish.Load(name);
    EXPECT_EQ(dish.GetName(), FW51::str(name));
    ASSERT_EQ(dish.GetStepCount(), 2) << name;
    ASSERT_NE(dish.GetIcon(), nullptr) << name;
    EXPECT_EQ(dish.GetIcon()->GetWidth(), 48u) << name;
    ASSERT_NE(dish.GetPlate().GetPlate(), nullptr) << name;
    EXPECT_EQ(dish.GetPlate().GetPlate()->GetFrameCount(), 4) << name;
    for (int index = 0; index < 2; ++index) {
      TCookingStep* step = dish.GetStep(index);
      ASSERT_NE(step, nullptr) << name << " step " << index;
      ASSERT_NE(step->GetBackground(), nullptr) << name;
      EXPECT_EQ(step->GetBackground()->GetWidth(), 150u) << name;
      EXPECT_EQ(step->GetBackground()->GetHeight(), 330u) << name;
      ASSERT_NE(step->GetSlot(0), nullptr) << name;
      EXPECT_TRUE(step->CanComplete()) << name;
      EXPECT_EQ(step->GetSlot(0)->GetAnimation()->GetFrameCount(), 4) << name;
      // The loop the step plays while shown, and a pan's sizzle while it is held.
      EXPECT_NE(step->GetSlot(0)->GetSound1(), nullptr) << name << " step " << index;
      for (int slot = 0; slot < 3; ++slot) {
        if (const auto* pan = dynamic_cast<const TFriedIngredient*>(step->GetSlot(slot)))
          EXPECT_NE(pan->GetSound2(), nullptr) << name << " step " << index;
      }

      // Landscape: the step in the window on a side edge, 150 x 330.
      step->SetLandscape();
      const kxtest::TImage wide = cell(index, row, [&] {
        FW51::TBegin2dGuard in2d(renderer->Begin2d());
        step->Draw();
      });
      EXPECT_EQ(step->GetRect(), TRect(0, 0, 150, 330)) << name;
      // Portrait: turned a quarter round on the top or bottom edge.
      step->SetPortrait();
      const kxtest::TImage tall = cell(2 + index, row, [&] {
        FW51::TBegin2dGuard in2d(renderer->Begin2d());
        step->Draw();
      });
      EXPECT_EQ(step->GetRect(), TRect(-5, 3, 325, 153)) << name;
      // The board's wood or the stove's steel, clear of the ingredient and the text, in both
      // layouts (the same point of the step).
      const bool board = step->GetBackground()->GetName().Find("board") >= 0;
      const std::array<int, 3> surface =
          board ? std::array<int, 3>{0xc9, 0x8b, 0x4e} : std::array<int, 3>{0xaa, 0xb4, 0xbd};
      ExpectColour(wide, 122, 265, surface, std::string(name) + " landscape");
      ExpectColour(tall, 60, 125, surface, std::string(name) + " portrait");
    }

    // The icon and the plate from full to eaten.
    cell(4, row, [&] {
      {
        FW51::TBegin2dGuard in2d(renderer->Begin2d());
        dish.DrawIcon(40, 40, 1.0f);
      }
      for (int frame = 0; frame < 4; ++frame) {
        dish.GetPlate().SetProgress(static_cast<float>(frame) / 4.0f);
        dish.GetPlate().SetTableNumber(frame == 3 ? 101 : 7);
        dish.GetPlate().Draw(80, 110.0f + 70.0f * static_cast<float>(frame), 1.0f);
      }
    });

    // Untouched, the dish is done after about the sum of its steps' times.
    int ticks = 0;
    while (!dish.IsFinished() && ticks < 5000) {
      dish.Update(0.02f);
      ++ticks;
    }
    EXPECT_TRUE(dish.IsFinished()) << name;
    EXPECT_NEAR(ticks * 0.02f, dish.GetTotalTime(), 0.2f) << name;
  }
  kxtest::SavePng(kxtest::ArtifactDir() + "/bundle_dishes.png", sheet);
  for (const std::string& line : lines) ADD_FAILURE() << "trace: " << line;
  unsetenv("LC_ALL");
}

}  // namespace

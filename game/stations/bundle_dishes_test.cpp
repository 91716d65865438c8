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
#include "game/stations/cooking_gesture.h"
#include "game/stations/cooking_gesture_ingredient.h"
#include "game/stations/cooking_step.h"
#include "game/stations/cooking_support.h"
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

  // The dishes' tables run, the plates placed by the diner's layout, and a renderer over a cell
  // of kCell x kCell.
  void StartDrawing() {
    ASSERT_TRUE(TDish::LoadDishTables());
    // The plates take their number flag's place from the diner's layout.
    TGameSession::GetInstance()->SetCurrentRestaurant("diner");
    TRestaurantLayout::Load(TRestaurantLayout::GetInstance(), "restaurants/diner/setup.xml");
    lines.clear();
    renderer = FW51::TRenderer::GetInstance();
    renderer->OnSetting("initcache", "1");
    renderer->SetViewport(TRect(0, 0, kCell, kCell));
    renderer->PushClipRect(TRect(0, 0, kCell, kCell));
  }
  // What the draw shows over grey in the cell.
  template <class Draw>
  kxtest::TImage DrawCell(Draw draw) {
    EXPECT_TRUE(renderer->BeginDraw());
    {
      FW51::TBegin2dGuard in2d(renderer->Begin2d());
      renderer->FillRect(TRect(0, 0, kCell - 1, kCell - 1), FW51::TColor(0.54f, 0.56f, 0.6f, 1),
                         nullptr);
    }
    draw();
    renderer->EndDraw();
    return kxtest::ReadPixels(0, 0, kCell, kCell, true);
  }

  FW51::TRenderer* renderer = nullptr;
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
  StartDrawing();
  kxtest::TImage sheet(kCell * kColumns, kCell * static_cast<int>(std::size(kDishes)));
  // One picture of the cell's size, drawn over grey and pasted into the sheet.
  const auto cell = [&](int column, int row, auto draw) {
    const kxtest::TImage image = DrawCell(draw);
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

// The burger as the window shows it on either edge. The patty shows its raw top in every
// picture of the step that asks to flick it, and the board after it shows the patty turned, on
// its bun, from the board's first picture: the window never shows a turned patty where it asks
// for the flick, whenever it opens. On the board the burger stands clear of every pixel of the
// patty's pan, so a click meant for the patty never stacks the burger, and a drag from the jar
// to the burger goes toward the board's middle all the way (a pinch).
TEST_F(BundleDishesTest, TheBurgersPattyTurnsBetweenItsStepsAndTheBoardKeepsClearOfThePan) {
  kxtest::TScopedGLContext context{kCell, kCell};
  ASSERT_TRUE(context.IsValid());
  StartDrawing();
  TDish burger;
  burger.Load("BurgerDish");
  ASSERT_EQ(burger.GetStepCount(), 2);
  constexpr std::array<int, 3> kRawTop{0xe5, 0x8a, 0x86};
  constexpr std::array<int, 3> kCookedPatty{0x8c, 0x4a, 0x2c};
  TCookingGestureIngredient& patty = *burger.GetStep(0)->GetSlot(0);
  ASSERT_NE(patty.GetGestureMask(), 0) << "the flick";
  TCookingStep& board = *burger.GetStep(1);
  TCookingGestureIngredient& food = *board.GetSlot(0);
  TCookingGestureIngredient& jar = *board.GetSlot(1);
  ASSERT_EQ(food.GetAnimation()->GetFrame(), 0);

  for (const bool landscape : {true, false}) {
    SCOPED_TRACE(landscape ? "side edge" : "top or bottom edge");
    if (landscape) {
      burger.SetLandscape();
    } else {
      burger.SetPortrait();
    }
    const TRect onBoard = food.GetBounds();
    // The middle of the patty's top: 8 px left of and 2 px below the picture's point (the
    // how-to drawn over it on some edges is left out).
    const TSlotLayout& pan = patty.GetCurrentLayout();
    for (int frame = 0; frame < patty.GetAnimation()->GetFrameCount(); ++frame) {
      patty.GetAnimation()->SetFrame(frame);
      const kxtest::TImage shown = DrawCell([&] {
        FW51::TBegin2dGuard in2d(renderer->Begin2d());
        DrawSpriteAt(patty.GetAnimation(), pan.x, pan.y, 1.0f, 0.0f);
      });
      const std::string picture = "the patty's picture " + std::to_string(frame + 1);
      ExpectColour(shown, static_cast<int>(pan.x) - 8, static_cast<int>(pan.y) + 2, kRawTop,
                   picture + "'s top");
      const auto background = shown.At(1, 1);
      int covered = 0;
      for (int y = std::max(onBoard.top, 0); y < std::min(onBoard.bottom, kCell); ++y) {
        for (int x = std::max(onBoard.left, 0); x < std::min(onBoard.right, kCell); ++x)
          covered += shown.At(x, y) != background;
      }
      EXPECT_EQ(covered, 0) << picture << ": pixels where the burger takes clicks";
    }

    const TSlotLayout& plate = food.GetCurrentLayout();
    const kxtest::TImage seasoned = DrawCell([&] {
      FW51::TBegin2dGuard in2d(renderer->Begin2d());
      board.Draw();
    });
    // The patty on the bun, 17 px below the picture's point.
    ExpectColour(seasoned, static_cast<int>(plate.x), static_cast<int>(plate.y) + 17, kCookedPatty,
                 "the turned patty on its bun");

    const TRect rect = board.GetRect();
    const FW51::TPoint middle((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    const TRect from = jar.GetBounds();
    const FW51::TPoint start((from.left + from.right) / 2, (from.top + from.bottom) / 2);
    const FW51::TPoint end((onBoard.left + onBoard.right) / 2, (onBoard.top + onBoard.bottom) / 2);
    constexpr int kSamples = 10;
    for (int k = 1; k <= kSamples; ++k) {
      const FW51::TPoint before(start.x + (end.x - start.x) * (k - 1) / kSamples,
                                start.y + (end.y - start.y) * (k - 1) / kSamples);
      const FW51::TPoint after(start.x + (end.x - start.x) * k / kSamples,
                               start.y + (end.y - start.y) * k / kSamples);
      EXPECT_TRUE(MovesTowardCentre(middle, before, after)) << "the jar's drag, sample " << k;
    }
  }
  for (const std::string& line : lines) ADD_FAILURE() << "trace: " << line;
}

}  // namespace

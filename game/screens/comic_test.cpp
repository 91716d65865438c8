/*
 * Checks the floating figures through what reaches the textures and through the stored positions.
 * The fixture registers recording textures under the names the panel asks for, opens a panel from
 * a small Lua dialog, draws one frame and reads back each texture's recorded draws. The clock is
 * set by hand, so expected heights can be worked out exactly.
 */
#include "game/screens/comic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/testing/screens_test_support.h"
#include "render/renderer.h"
#include "render/test_texture.h"
#include "testing/gl_context.h"

namespace {

using FW51::testing::TTestTexture;
using screens_test::ScreensTest;

constexpr const char* kFigureNames[] = {"comics/nelo", "comics/velda", "comics/veldas_cup"};

class ComicTest : public ScreensTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(context.IsValid());
    ScreensTest::SetUp();
    renderer = StartRenderer(64, 64);
    for (const char* name : kFigureNames) {
      auto texture = TTestTexture::Make(40, 80, name);
      // Registered before a panel opens, because the panel looks its textures up once, while it is
      // being initialised. The fixture keeps its own reference to read the draws later.
      manager.AddAsset(name, texture, false);
      figures.push_back(texture);
    }
  }
  void TearDown() override {
    ScreensTest::TearDown();
    // The fixture's texture references go before the renderer is deleted.
    figures.clear();
    FW51::TRenderer::DeleteInstance();
  }

  TComic* OpenPanel(const char* name) {
    Open("windows/comic.lua",
         std::string("MakeDialog{ ComicPanel{ name = '") + name + "', w = 1024, h = 768 } }");
    return FW51::window_cast<TComic>(Find(name));
  }
  // Draws the panel in a frame.
  void DrawFrame(TComic* panel) {
    // Empties the records so that they hold this frame alone; DrawnAt counts on that.
    for (const auto& figure : figures) figure->draws.clear();
    ASSERT_TRUE(renderer->BeginDraw());
    panel->Draw();
    renderer->EndDraw();
  }
  // The position the figure was drawn at in the last frame.
  FW51::TVec2 DrawnAt(size_t figure) {
    // A figure drawn not at all or more than once gives (-1, -1), which matches no expected place.
    // Otherwise the matrix's third row holds the translation.
    if (figures[figure]->draws.size() != 1) return FW51::TVec2(-1, -1);
    const FW51::TVec3& row = figures[figure]->draws[0].matrix[2];
    return FW51::TVec2(row.x, row.y);
  }

  kxtest::TScopedGLContext context{64, 64};
  FW51::TRenderer* renderer = nullptr;
  std::vector<std::shared_ptr<TTestTexture>> figures;
};

TEST_F(ComicTest, ThePanelDrawsItsFiguresWhereTheClockPutsThem) {
  now->Set(0);
  TComic* panel = OpenPanel("comic_6_1");
  ASSERT_NE(panel, nullptr);
  DrawFrame(panel);
  // At time 0 the cosine is 1 and the sine 0: 266 + 10 = 276, 303 + 0 = 303 and 344 + 7 = 351.
  EXPECT_EQ(DrawnAt(0), FW51::TVec2(103, 276));
  EXPECT_EQ(DrawnAt(1), FW51::TVec2(370, 303));
  EXPECT_EQ(DrawnAt(2), FW51::TVec2(618, 351));
  // Centred on the position: no registration flag, alpha 1, scale 1.
  const FW51::TDrawParams& params = figures[0]->draws[0];
  EXPECT_EQ(params.flags, 0);
  EXPECT_EQ(params.alpha, 1.0f);
  EXPECT_EQ(params.matrix[0].x, 1.0f);

  // 750 ms on: a quarter of the heroine's period, three tenths of Velda's.
  Step(750);
  DrawFrame(panel);
  EXPECT_NEAR(DrawnAt(0).y, 266.0f, 1e-3f);
  // 750 of 2500 ms is 0.3 of a turn, an angle of 0.6 pi; its sine is about 0.951, giving 303 +
  // 7.61.
  EXPECT_NEAR(DrawnAt(1).y, 303.0f + 8.0f * std::sin(0.6f * 3.14159265f), 1e-3f);
  EXPECT_NEAR(DrawnAt(1).y, 310.6f, 0.01f);
  EXPECT_EQ(DrawnAt(0).x, 103.0f);
}

TEST_F(ComicTest, TheWavesRepeatWithTheirPeriodsWhateverTheSteps) {
  now->Set(1234);
  TComic* panel = OpenPanel("comic_6_1");
  ASSERT_NE(panel, nullptr);
  panel->Animate();
  const auto before = panel->GetFigures();
  for (uint32_t period : {3000u, 2500u, 3300u}) {
    // Seven whole periods leave the remainder at 1234, as in 22234 % 3000, so the heights must
    // match exactly and no tolerance is needed.
    now->Set(1234 + period * 7);
    panel->Animate();
    const size_t figure = period == 3000u ? 0 : period == 2500u ? 1 : 2;
    EXPECT_EQ(panel->GetFigures()[figure].position.y, before[figure].position.y) << period;
  }
}

TEST_F(ComicTest, APanelOfAnotherNameDrawsNothing) {
  TComic* panel = OpenPanel("comic_6_2");
  ASSERT_NE(panel, nullptr);
  DrawFrame(panel);
  for (const auto& figure : figures) EXPECT_TRUE(figure->draws.empty());
  for (const auto& figure : panel->GetFigures()) EXPECT_EQ(figure.texture, nullptr);
}

TEST_F(ComicTest, AFigureWithoutItsPictureIsLeftOut) {
  // Must come before the panel opens, or the panel would already hold the texture.
  manager.RemoveAsset("comics/velda");
  TComic* panel = OpenPanel("comic_6_1");
  ASSERT_NE(panel, nullptr);
  DrawFrame(panel);
  EXPECT_EQ(DrawnAt(0).x, 103.0f);
  EXPECT_TRUE(figures[1]->draws.empty());
  EXPECT_EQ(DrawnAt(2).x, 618.0f);
}

}  // namespace

/*
 * Checks the dish display's state and loading without drawing it: the frame chosen for the eating
 * progress, the text for a table number, and what Load takes from a dish table and the restaurant
 * layout. Dish tables are written as Lua source and read back as a global, the way the display
 * receives them.
 */
#include "game/stations/plate_display.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/sim/restaurant_layout.h"
#include "game/stations/cooking_support.h"
#include "game/testing/stations_test_support.h"
#include "script/lua_table.h"
#include "sprites/animated_sprite.h"
#include "sprites/text_graphic.h"

namespace {

using FW51::str;

class PlateDisplayTest : public stations_test::StationsTest {
 protected:
  // The layout is one shared instance, so a food flag loaded by one test would otherwise still be
  // set in the next.
  void TearDown() override {
    TRestaurantLayout::GetInstance()->Clear();
    StationsTest::TearDown();
  }

  void Load(TPlateDisplay& plate, const char* lua) {
    Eval(std::string("TestDish = ") + lua);
    const TLuaTablePtr table(script->GetGlobalTable("TestDish"));
    ASSERT_NE(table, nullptr);
    plate.Load(*table);
  }
};

TEST_F(PlateDisplayTest, ANewPlateIsFullWithoutTableAndShowsItsNumber) {
  TPlateDisplay plate;
  EXPECT_EQ(plate.GetFrame(), 0);
  EXPECT_EQ(plate.GetTableNumber(), -1);
  EXPECT_TRUE(plate.IsNumberShown());
  EXPECT_EQ(plate.GetBounds(), FW51::TRect());
}

TEST_F(PlateDisplayTest, TheEatingProgressPicksAFrameOfThePlate) {
  Anim("cooking/plate", 5);
  TPlateDisplay plate;
  Load(plate, "{plate = 'cooking/plate'}");
  // With 5 frames the fraction times 5 is truncated: 0.19 gives 0.95 and frame 0, 0.2 gives frame
  // 1, 0.99 gives 4.95 and frame 4. Both 1.0 and 3.0 run past the end and stay on the last frame.
  const struct {
    float progress;
    int frame;
  } cases[] = {{0.0f, 0}, {1.0f, 4}, {0.5f, 2}, {0.99f, 4}, {0.19f, 0}, {0.2f, 1}, {3.0f, 4}};
  for (const auto& c : cases) {
    plate.SetProgress(c.progress);
    EXPECT_EQ(plate.GetFrame(), c.frame) << c.progress;
  }
  EXPECT_EQ(plate.GetBounds(), FW51::TRect(-10, -10, 10, 10));
}

TEST_F(PlateDisplayTest, TableNumbersAboveAHundredShowLetters) {
  TPlateDisplay plate;
  // 100 and 101 are the two sides of the limit between numerals and letters.
  const struct {
    int number;
    const char* text;
  } cases[] = {{7, "7"}, {101, "A"}, {108, "H"}, {100, "100"}, {1, "1"}, {-1, "-1"}};
  for (const auto& c : cases) {
    plate.SetTableNumber(c.number);
    EXPECT_EQ(plate.GetNumberText(), str(c.text)) << c.number;
  }
  plate.SetTableNumber(1000);
  // 1000 - 36 = 964 is beyond the printable characters.
  EXPECT_EQ(plate.GetNumberText(), str("1000")) << "no letter there: the number stays";
}

TEST_F(PlateDisplayTest, LoadingTakesThePicturesTheNumberTextAndTheFoodFlagOffset) {
  // The offset comes from the layout instance and not from the dish, so the layout has to be
  // loaded before the plate.
  Write("restaurants/diner/setup.xml", "<restaurant><foodflag x='12' y='-30'/></restaurant>");
  TRestaurantLayout::Load(TRestaurantLayout::GetInstance(), "restaurants/diner/setup.xml");
  auto base = Texture(TPlateDisplay::kBaseTexture, 60, 40);
  auto tray = Texture(TPlateDisplay::kTrayTexture, 32, 19);
  TPlateDisplay plate;
  Load(plate, "{}");
  EXPECT_EQ(plate.GetPlate(), nullptr) << "no plate animation named";
  EXPECT_EQ(plate.GetNumberOffset(), FW51::TVec2(12, -30));
  ASSERT_NE(plate.GetNumberGraphic(), nullptr);
  EXPECT_EQ(plate.GetNumberGraphic()->GetWidth(), TPlateDisplay::kNumberWidth);
  EXPECT_EQ(plate.GetNumberGraphic()->GetHeight(), TPlateDisplay::kNumberHeight);
  plate.SetShowNumber(false);
  EXPECT_FALSE(plate.IsNumberShown());
  plate.SetProgress(0.7f);
  // Without an animation the count is taken as 1, so 0.7 truncates to frame 0.
  EXPECT_EQ(plate.GetFrame(), 0) << "without a plate animation: one frame";
}

}  // namespace

/*
 * Checks how layout text becomes grid cells, tables, chair colours, a bar and feature marks. The
 * tests load text through a fixture that has a restaurant set up, place it, and compare exact
 * pixel positions, which pin down the rounding in CellX and CellY. As used here, the first
 * argument of LayoutText lists floor rows starting at row 3 and the second gives the feature cells
 * before them.
 */
#include "game/sim/level_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "game/stations/bar.h"
#include "game/stations/chair.h"
#include "game/stations/eating_station.h"
#include "game/testing/sim_test_support.h"

namespace {

using FW51::TPoint;

// The fixture's tables and bar outlive a call to Place, so a test can place twice to see what is
// added, or clear the tables to start again.
class LevelLayoutTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant();
    Publish();
    Session().SetCurrentRestaurant(sim_test::kRestaurant);
    TRestaurantLayout::Load(TRestaurantLayout::GetInstance(),
                            (std::string(sim_test::kFolder) + "setup.xml").c_str());
  }

  // Places the layout into the tables and bar.
  void Place(const std::string& text) {
    layout.Load(text.c_str());
    layout.PlaceTables(tables, bar, sim_test::kFolder, nullptr);
  }

  // A null draw list is passed throughout, as these tests draw nothing.
  TLevelLayout layout;
  TTableList tables;
  std::unique_ptr<TBar> bar;
};

TEST_F(LevelLayoutTest, WhitespaceBetweenGlyphsIsDroppedAndMissingCellsKeepTheirDefaults) {
  std::string compact;
  std::string spaced;
  for (int row = 0; row < TLevelLayout::kRows; ++row) {
    for (int column = 0; column < TLevelLayout::kColumns; ++column) {
      // The letters run on diagonally, so a cell shifted by one place would show a different
      // glyph.
      const char glyph = static_cast<char>('A' + (row + column) % 26);
      compact += glyph;
      // Tabs and spaces go between glyphs, and the row ends add carriage returns, line feeds and
      // form feeds, so all five dropped characters occur.
      spaced += std::string(1, glyph) + (column % 3 == 0 ? "\t" : " ");
    }
    spaced += row % 2 ? "\r\n" : "\n\f";
  }
  TLevelLayout a;
  TLevelLayout b;
  a.Load(compact.c_str());
  b.Load(spaced.c_str());
  for (int row = 0; row < TLevelLayout::kRows; ++row) {
    for (int column = 0; column < TLevelLayout::kColumns; ++column)
      ASSERT_EQ(a.GetCell(row, column), b.GetCell(row, column)) << row << "," << column;
  }
  EXPECT_EQ(a.GetCell(12, 15), 'A' + 27 % 26);

  TLevelLayout shortText;
  // Twenty glyphs fill row 0 and the first four cells of row 1, so the last one, j, lands in
  // column 3.
  shortText.Load("0123456789abcdefghij");
  EXPECT_EQ(shortText.GetCell(1, 3), 'j');
  EXPECT_EQ(shortText.GetCell(1, 4), '-') << "feature rows default to -";
  EXPECT_EQ(shortText.GetCell(2, 15), '-');
  EXPECT_EQ(shortText.GetCell(3, 0), '.') << "floor rows default to .";
  EXPECT_EQ(shortText.GetCell(13, 0), '.') << "outside the grid";

  TLevelLayout empty;
  empty.Load("");
  EXPECT_FALSE(empty.HasDessert());
  std::unique_ptr<TBar> noBar;
  TTableList none;
  empty.PlaceTables(none, noBar, sim_test::kFolder, nullptr);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(noBar, nullptr);
}

TEST_F(LevelLayoutTest, ATwoSeatTableTakesTheColoursBesideItsGlyph) {
  // The glyph 2 stands in row 3, column 5: x is 183 + 305 = 488 and y is 137 + 172 = 309.
  Place(sim_test::LayoutText({"....r2b"}));
  ASSERT_EQ(tables.size(), 1u);
  const TEatingStation& table = *tables[0];
  EXPECT_EQ(table.GetLayoutPosition(), TPoint(488, 309));
  EXPECT_EQ(table.GetSeatCount(), 2);
  EXPECT_EQ(table.GetTableId(), 0);
  EXPECT_EQ(table.GetSeatColor(0), eColorRed);
  EXPECT_EQ(table.GetSeatColor(1), eColorBlue);
  EXPECT_EQ(table.GetOrderMark(), -1);
}

TEST_F(LevelLayoutTest, TableGlyphsRepeatedInTheRowsTheyCoverMakeOneTable) {
  // Without the blanking of covered cells, the second 4 would make a table of its own one row
  // lower.
  Place(sim_test::LayoutText({"....4", "....4"}));
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0]->GetLayoutPosition(), TPoint(452, 332));
  EXPECT_EQ(tables[0]->GetSeatCount(), 4);
  EXPECT_EQ(layout.GetCell(4, 4), '-') << "the covered cell is marked";

  // Placing the same grid again adds nothing, for every size; marks and ids follow the list.
  tables.clear();
  const std::string text =
      sim_test::LayoutText({"g!y.#.%.", "....#.%.", "......%.", "", "", "", "", "", "..$", "..$"});
  Place(text);
  ASSERT_EQ(tables.size(), 4u);
  // Loading restores the repeated glyphs that the first placement blanked, so this also checks
  // that they are blanked again when the table already exists.
  Place(text);
  EXPECT_EQ(tables.size(), 4u);
  EXPECT_EQ(tables[0]->GetLayoutPosition(), TPoint(341, 309));
  EXPECT_EQ(tables[0]->GetOrderMark(), 0);
  EXPECT_EQ(tables[0]->GetSeatColor(0), eColorGreen);
  EXPECT_EQ(tables[0]->GetSeatColor(1), eColorYellow);
  EXPECT_EQ(tables[1]->GetLayoutPosition(), TPoint(452, 332));
  EXPECT_EQ(tables[1]->GetOrderMark(), 0);
  EXPECT_EQ(tables[2]->GetLayoutPosition(), TPoint(525, 343));
  EXPECT_EQ(tables[2]->GetSeatCount(), 6);
  // The glyph is in row 11, column 2: 73 + 305 = 378 across and 11.5 / 13 * 596 = 527.2, so 527 +
  // 172 = 699 down.
  EXPECT_EQ(tables[3]->GetLayoutPosition(), TPoint(378, 699));
  EXPECT_EQ(tables[3]->GetOrderMark(), 1);
  EXPECT_EQ(tables[3]->GetTableId(), 3);
}

TEST_F(LevelLayoutTest, ChairsReadTheirCellsAsOneRunAndPastTheGridAsUncoloured) {
  // Column 0 of row 3: its left is the last cell of row 2; column 15: its right is the first
  // cell of the next row.
  Place(sim_test::LayoutText({"2..............2", "p"}, std::string(47, '-') + "g"));
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0]->GetSeatColor(0), eColorGreen) << "the last cell of row 2";
  EXPECT_EQ(tables[1]->GetSeatColor(1), eColorPurple) << "row 4's first cell";

  // A 4-seat table in the last row reads cells below the grid: uncoloured, colour 6.
  tables.clear();
  // The table is at cell 12 * 16 + 1 = 193. Its second row would read cells 208 and 210, both past
  // the last cell, 207.
  Place(sim_test::LayoutText({"", "", "", "", "", "", "", "", "", "r4b"}));
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0]->GetSeatColor(0), eColorRed);
  EXPECT_EQ(tables[0]->GetSeatColor(1), 6);
  EXPECT_EQ(tables[0]->GetSeatColor(2), 6);
  EXPECT_EQ(tables[0]->GetSeatColor(3), eColorBlue);
}

TEST_F(LevelLayoutTest, TheBarTakesItsStoolColoursFromTheColumnLeftOfIt) {
  // The bar glyph is in row 5, column 1, and the eight g glyphs fill column 0 from row 5 to row
  // 12, one for each stool.
  Place(sim_test::LayoutText({"", "", "g<", "g", "g", "g", "g", "g", "g", "g"}));
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(tables.empty());
  EXPECT_EQ(bar->GetPosition(), TPoint(341, 584));
  ASSERT_EQ(bar->GetSeatGroups().size(), 1u);
  const TEatingStation& group = *bar->GetSeatGroups()[0];
  EXPECT_EQ(group.GetTableId(), TEatingStation::kFirstBarId);
  EXPECT_TRUE(group.IsBarSeatGroup());
  EXPECT_EQ(group.GetFirstSeat(), 0);
  EXPECT_EQ(group.GetEndSeat(), 8);
  for (int stool = 0; stool < TBar::kStools; ++stool)
    EXPECT_EQ(group.GetSeatColor(stool), eColorGreen) << stool;

  // A second bar glyph, one too low or in column 0 makes nothing.
  TBar* first = bar.get();
  // Comparing the pointer shows that the first bar was kept and not replaced by an equal one.
  Place(sim_test::LayoutText({"..<"}));
  EXPECT_EQ(bar.get(), first);
  std::unique_ptr<TBar> none;
  TLevelLayout low;
  // These glyphs are in rows 6 and 7, below the last row a bar may start in.
  low.Load(sim_test::LayoutText({"", "", "", "..<", "<"}).c_str());
  low.PlaceTables(tables, none, sim_test::kFolder, nullptr);
  EXPECT_EQ(none, nullptr);
}

TEST_F(LevelLayoutTest, FeatureMarksCountOnlyInTheFeatureRows) {
  struct TCase {
    char mark;
    bool (TLevelLayout::*query)() const;
  };
  const TCase cases[] = {{'d', &TLevelLayout::HasDrinks}, {'r', &TLevelLayout::HasRoses},
                         {'p', &TLevelLayout::HasPhone},  {'o', &TLevelLayout::HasPodium},
                         {'e', &TLevelLayout::HasBench},  {'y', &TLevelLayout::HasDessert},
                         {'m', &TLevelLayout::HasMop},    {'h', &TLevelLayout::HasHighChair},
                         {'s', &TLevelLayout::HasSnack},  {'S', &TLevelLayout::HasSecondSnack}};
  for (const TCase& c : cases) {
    TLevelLayout inFeatures;
    // Forty filler glyphs put the mark in row 2, column 8, inside the last feature row.
    inFeatures.Load(sim_test::LayoutText({}, std::string(40, '-') + c.mark).c_str());
    EXPECT_TRUE((inFeatures.*c.query)()) << c.mark;
    TLevelLayout onFloor;
    onFloor.Load(sim_test::LayoutText({std::string(1, c.mark) + "2"}).c_str());
    EXPECT_FALSE((onFloor.*c.query)()) << c.mark << " in a floor row is a chair colour";
  }
  TLevelLayout lower;
  // The two snack marks differ only in case, so this fails if the search ignores case.
  lower.Load(sim_test::LayoutText({}, "s").c_str());
  EXPECT_TRUE(lower.HasSnack());
  EXPECT_FALSE(lower.HasSecondSnack());
}

}  // namespace

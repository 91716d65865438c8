#pragma once
// The table layout of a level: a picture of 13 rows by 16 glyphs, rows 0-2 holding the feature
// marks (which optional stations the level opens), rows 3-12 the floor with its tables, their
// chair colours and the bar. The level manager owns one and loads it for every level, and again
// for each further layout of an endless level; PlaceTables turns the glyphs into tables and the
// bar. Main thread only.
#include <array>
#include <memory>
#include <vector>

#include "core/str.h"

class TBar;
class TEatingStation;
class TFloorDrawList;

using TTableList = std::vector<std::unique_ptr<TEatingStation>>;

class TLevelLayout {
 public:
  static constexpr int kRows = 13;
  static constexpr int kColumns = 16;
  static constexpr int kCells = kRows * kColumns;
  static constexpr int kFeatureRows = 3;
  static constexpr int kFeatureCells = kFeatureRows * kColumns;
  // The lowest row the bar glyph may stand in, and its stools.
  static constexpr int kLastBarRow = 5;
  static constexpr int kBarStools = 8;
  static constexpr char kFloorCell = '.';
  static constexpr char kFeatureCell = '-';

  TLevelLayout();

  // Replaces the grid with the layout text: every whitespace character (space, tab, line feed,
  // carriage return, form feed) is dropped, the first 208 glyphs fill the grid row by row and
  // cells without a glyph keep their default ("-" in rows 0-2, "." below).
  void Load(const FW51::str& text);
  // Appends to tables every table the grid shows that has no table at its position yet (table
  // ids follow the list's length) and sets bar when the grid shows one and there is none.
  void PlaceTables(TTableList& tables, std::unique_ptr<TBar>& bar, const FW51::str& folder,
                   TFloorDrawList* drawList);

  // The glyph at (row, column); "." outside the grid.
  char GetCell(int row, int column) const;
  // The chair colour of a glyph: 0 red, 1 blue, 2 green, 3 yellow, 4 purple, 5 grey, else 6.
  static int ColorOfGlyph(char glyph);
  // Where a table or the bar made at (row, column) stands; rowOffset is 0 for 2 seats, 0.5 for
  // 4, 0.75 for 6 and 4 for the bar.
  static int CellX(int column);
  static int CellY(int row, float rowOffset);

  // Feature marks: the mark occurs in rows 0-2.
  bool HasDrinks() const { return HasMark('d'); }
  bool HasRoses() const { return HasMark('r'); }
  bool HasPhone() const { return HasMark('p'); }
  bool HasPodium() const { return HasMark('o'); }
  bool HasBench() const { return HasMark('e'); }
  bool HasDessert() const { return HasMark('y'); }
  bool HasMop() const { return HasMark('m'); }
  bool HasHighChair() const { return HasMark('h'); }
  bool HasSnack() const { return HasMark('s'); }
  bool HasSecondSnack() const { return HasMark('S'); }
  bool HasMark(char mark) const;

 private:
  // The glyph of a cell index read as one run of 208 glyphs; "." outside it.
  char At(int index) const;
  void Set(int index, char glyph);

  std::array<char, kCells> grid;
};

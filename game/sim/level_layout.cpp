/*
 * Turns the text picture of a level into a grid of glyphs, and the grid into tables and a bar at
 * pixel positions. Load fills the grid, PlaceTables scans its floor rows, and CellX and CellY
 * convert cells to pixels. Chair and stool colours come from the glyphs beside a table or bar.
 * PlaceTables also writes to the grid, blanking cells a table covers, so the text has to be loaded
 * again to get the original picture back.
 */
#include "game/sim/level_layout.h"

#include <algorithm>
#include <cstring>

#include "core/rect.h"
#include "game/stations/bar.h"
#include "game/stations/table.h"

namespace {

constexpr const char* kWhitespace = " \t\n\r\f";
// One column is 1/16 of the floor's width, which matches kColumns.
constexpr float kColumnStep = 0.0625f;
constexpr float kFloorWidth = 588.0f;
constexpr int kFloorLeft = 305;
constexpr float kFloorHeight = 596.0f;
constexpr int kFloorTop = 172;

// The same table size has one glyph for each order mark. rowOffset moves the table's position down
// by a fraction of a row, since a larger table covers more rows.
struct TTableGlyph {
  char glyph;
  int seats;
  int orderMark;  // -1: none
  float rowOffset;
};

constexpr TTableGlyph kTableGlyphs[] = {
    {'2', 2, -1, 0.0f},  {'!', 2, 0, 0.0f},  {'@', 2, 1, 0.0f},
    {'4', 4, -1, 0.5f},  {'#', 4, 0, 0.5f},  {'$', 4, 1, 0.5f},
    {'6', 6, -1, 0.75f}, {'%', 6, 0, 0.75f}, {'^', 6, 1, 0.75f},
};
constexpr char kBarGlyph = '<';
constexpr float kBarRowOffset = 4.0f;

struct TColorGlyph {
  char lower;
  char upper;
};
// In colour order.
constexpr TColorGlyph kColorGlyphs[] = {{'r', 'R'}, {'b', 'B'}, {'g', 'G'},
                                        {'y', 'Y'}, {'p', 'P'}, {'c', 'C'}};
constexpr int kOtherColor = 6;

// Null means the glyph is no table, which lets PlaceTables go on to test for the bar.
const TTableGlyph* FindTableGlyph(char glyph) {
  for (const TTableGlyph& entry : kTableGlyphs) {
    if (entry.glyph == glyph) return &entry;
  }
  return nullptr;
}

}  // namespace

TLevelLayout::TLevelLayout() { Load(""); }

void TLevelLayout::Load(const FW51::str& text) {
  grid.fill(kFloorCell);
  std::fill(grid.begin(), grid.begin() + kFeatureCells, kFeatureCell);
  int cell = 0;
  // The loop stops at the terminator before strchr sees it; strchr would find a zero character in
  // any string and count it as whitespace.
  for (const char* c = text.c_str(); *c && cell < kCells; ++c) {
    if (std::strchr(kWhitespace, *c)) continue;
    grid[static_cast<size_t>(cell++)] = *c;
  }
}

char TLevelLayout::At(int index) const {
  return index >= 0 && index < kCells ? grid[static_cast<size_t>(index)] : kFloorCell;
}

void TLevelLayout::Set(int index, char glyph) {
  if (index >= 0 && index < kCells) grid[static_cast<size_t>(index)] = glyph;
}

char TLevelLayout::GetCell(int row, int column) const {
  if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return kFloorCell;
  return At(row * kColumns + column);
}

bool TLevelLayout::HasMark(char mark) const {
  return std::find(grid.begin(), grid.begin() + kFeatureCells, mark) !=
         grid.begin() + kFeatureCells;
}

int TLevelLayout::ColorOfGlyph(char glyph) {
  for (size_t i = 0; i < std::size(kColorGlyphs); ++i) {
    if (glyph == kColorGlyphs[i].lower || glyph == kColorGlyphs[i].upper)
      return static_cast<int>(i);
  }
  return kOtherColor;
}

// The product is cut to a whole pixel before the left edge is added: column 5 gives 5 * 0.0625 *
// 588 = 183.75, so 183 + 305 = 488.
int TLevelLayout::CellX(int column) {
  return static_cast<int>(static_cast<float>(column) * kColumnStep * kFloorWidth) + kFloorLeft;
}

// Row 3 with offset 0.5 gives 3.5 / 13 * 596 = 160.46, so 160 + 172 = 332.
int TLevelLayout::CellY(int row, float rowOffset) {
  return static_cast<int>((static_cast<float>(row) + rowOffset) / static_cast<float>(kRows) *
                          kFloorHeight) +
         kFloorTop;
}

void TLevelLayout::PlaceTables(TTableList& tables, std::unique_ptr<TBar>& bar,
                               const FW51::str& folder, TFloorDrawList* drawList) {
  for (int row = kFeatureRows; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const int index = row * kColumns + column;
      const char glyph = At(index);
      if (const TTableGlyph* table = FindTableGlyph(glyph)) {
        const FW51::TPoint at(CellX(column), CellY(row, table->rowOffset));
        // Position alone decides whether a table is already there, so placing the same grid again
        // leaves the list as it is.
        const bool exists = std::any_of(tables.begin(), tables.end(), [&at](const auto& other) {
          return other->GetLayoutPosition() == at;
        });
        if (!exists) {
          // Left and right of the glyph in the rows the table covers, read as one run of
          // glyphs: column -1 is the end of the row above, column 16 the start of the next.
          const auto left = [&](int r) { return ColorOfGlyph(At(index + r * kColumns - 1)); };
          const auto right = [&](int r) { return ColorOfGlyph(At(index + r * kColumns + 1)); };
          int colours[TEatingStation::kMaxSeats];
          std::fill(std::begin(colours), std::end(colours), kOtherColor);
          const int rows = table->seats / 2;
          // Seats are numbered down the left side and back up the right. For 4 seats the first row
          // fills seats 0 and 3, the second row seats 1 and 2.
          for (int r = 0; r < rows; ++r) {
            colours[r] = left(r);
            colours[table->seats - 1 - r] = right(r);
          }
          auto made = std::make_unique<TTable>(folder, static_cast<int>(tables.size()),
                                               table->seats, colours, at, drawList);
          if (table->orderMark >= 0) made->SetOrderMark(table->orderMark);
          tables.push_back(std::move(made));
        }
        // A table glyph repeated in the rows the table covers makes no second table.
        for (int r = 1; r < table->seats / 2 && row + r < kRows; ++r)
          Set(index + r * kColumns, kFeatureCell);
      } else if (glyph == kBarGlyph && !bar && row <= kLastBarRow && column >= 1) {
        int stools[kBarStools];
        for (int k = 0; k < kBarStools; ++k) stools[k] = ColorOfGlyph(At(index + k * kColumns - 1));
        bar = std::make_unique<TBar>(drawList, stools, CellX(column), CellY(row, kBarRowOffset));
      }
    }
  }
}

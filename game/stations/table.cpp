/*
 * Draws a free-standing table between the two halves of its base class's drawing, and finds taps
 * on the table's own picture. The picture's name comes from the restaurant folder and the seat
 * count, while the sitting and flag offsets come from the layout.
 */
#include "game/stations/table.h"

#include "core/format.h"
#include "game/sim/restaurant_layout.h"
#include "game/stations/floor_pass.h"
#include "render/draw_params.h"
#include "sprites/animated_texture.h"

TTable::TTable(const FW51::str& folder, int id, int seats, const int* colours,
               const FW51::TPoint& at, TFloorDrawList* list)
    : TEatingStation(id, seats, true),
      tableArt(FW51::TAnimatedTexture::Get(FW51::Format(kArtFormat, folder, seats), true)),
      drawList(list) {
  // Init is given tableArt, so the picture has to be fetched in the initializer list first.
  FW51::TXmlDocument* layout = TRestaurantLayout::GetInstance();
  Init(folder + kChairFolder, tableArt, colours, at.x, at.y,
       TRestaurantLayout::GetStationPos(layout, eSitOffset),
       TRestaurantLayout::GetStationPos(layout, eFlagOffset));
}

TTable::~TTable() { tableArt.reset(); }

void TTable::Draw() {
  DrawBase();
  if (tableArt) {
    // The pass lives only in this block and has ended before DrawTop runs.
    TFloorPass pass;
    const FW51::TPoint at = GetPosition();
    tableArt->DrawAt(static_cast<float>(at.x), static_cast<float>(at.y), 1.0f, 1.0f, 0.0f, 0);
  }
  DrawTop(drawList);
}

IStation* TTable::GetStationDrawnAt(const FW51::TVec2& point, bool* drawn) {
  // The base class answers first; the table's picture is tried only when it finds no station.
  if (IStation* station = TEatingStation::GetStationDrawnAt(point, drawn)) return station;
  const FW51::TPoint at = GetPosition();
  const FW51::TVec2 where(static_cast<float>(at.x), static_cast<float>(at.y));
  // The position and scale match those in Draw, so a tap meets the picture where it is seen.
  if (!tableArt || !tableArt->IsDrawnAt(FW51::TDrawParams(where, 1.0f, 1.0f, 0), point))
    return nullptr;
  if (drawn) *drawn = true;
  return this;
}

#pragma once
// A free-standing table of 2, 4 or 6 seats, from the current restaurant's art ("tables/<n>top")
// and chairs ("chairs/"), placed by the level's table layout. The floor owns it.
#include <memory>

#include "core/rect.h"
#include "core/str.h"
#include "game/stations/eating_station.h"

class TFloorDrawList;

class TTable : public TEatingStation {
 public:
  static constexpr const char* kArtFormat = "%stables/%dtop.xml";
  static constexpr const char* kChairFolder = "chairs/";

  // colours[k - 1] is the colour of chair k; drawList is the floor's (may be null).
  TTable(const FW51::str& restaurantFolder, int tableId, int seatCount, const int* colours,
         const FW51::TPoint& position, TFloorDrawList* drawList);
  ~TTable() override;

  // The chairs and what lies under the table, the table, then what stands on and in front of it.
  void Draw() override;
  // The station's own drawing or the table's art.
  IStation* GetStationDrawnAt(const FW51::TVec2& point, bool* drawn) override;

  const std::shared_ptr<FW51::TAnimatedTexture>& GetTableArt() const { return tableArt; }

 private:
  std::shared_ptr<FW51::TAnimatedTexture> tableArt;
  TFloorDrawList* drawList = nullptr;
};

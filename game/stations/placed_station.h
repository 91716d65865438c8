#pragma once
// A station that the floor builds at a point of the restaurant layout and that a walker uses
// from the stand point of its station type: the dish cart, the ticket station, the dessert,
// drink, rose and snack stations, the high-chair and mop stations. They lie under everyone
// (sort key 0). Main thread only.
#include <vector>

#include "core/vec.h"
#include "game/stations/station.h"

class TEatingStation;
class TParty;

class TPlacedStation : public IStation {
 public:
  int GetSortKey() override { return 0; }
  // The stand point, truncated to whole pixels.
  FW51::TPoint GetStandPoint() override;
  // The defaults refuse every tap and do nothing; each station has its own.
  bool HitTest(int player, const FW51::TPoint& point, ITutorial* tutorial, int* outPart) override;
  bool Use(TNelo* heroine, TScoreManager* scoreManager, ITutorial* tutorial, int part) override;

  const FW51::TVec2& GetPoint() const { return point; }

 protected:
  // standType: the layout's station type whose stand point is the station's.
  TPlacedStation(const FW51::TVec2& point, int standType);
  // How many of the stations have a seated party that asks for this station's item.
  static int CountAsking(const std::vector<TEatingStation*>& stations,
                         bool (*asks)(const TParty& party, int variant), int variant);
  ~TPlacedStation() override;

  FW51::TVec2 point;
  FW51::TVec2 standPoint;
};
